/*
 * Answers a free-text or telephone query from two built-in tables, one of streets and one of POIs.
 * A query is either split into folded words or reduced to telephone digits, then compared with
 * each row of the tables its sources admit. Hits are turned into result items with details and
 * gathered with streets ahead of POIs. That gathering order sets the relevance; distances, the
 * optional sort and the item ids follow in that sequence, each step relying on the one before. The
 * tables are constant and nothing is kept between calls.
 */
#include "SearchData.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace qz::platform::searchdata {

namespace {

namespace fts = sdk::com::quellor::pellium::fts;

// Works byte by byte. In the default C locale only A to Z change, so the bytes of a UTF-8 letter
// such as Ü pass through and match only in the same case. The cast to unsigned char is needed
// because std::tolower is undefined for negative values other than EOF.
std::string folded(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Splits at spaces, commas and tabs and folds each word, so "Main Street, 12" gives "main",
// "street" and "12". Runs of separators yield no empty words, and a blank text yields an empty
// list.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    // The added space closes the last word, which would otherwise never be pushed.
    for (char c : text + " ") {
        if (c == ' ' || c == ',' || c == '\t') {
            if (!word.empty()) out.push_back(folded(word));
            word.clear();
        } else {
            word += c;
        }
    }
    return out;
}

bool startsWithDigit(const std::string& word) {
    return !word.empty() && std::isdigit(static_cast<unsigned char>(word[0]));
}

// Digits only, without the international or national prefix zeros.
std::string phoneDigits(const std::string& text) {
    std::string digits;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    }
    // Only leading zeros go: "0217 555 0100" becomes "2175550100", which occurs inside
    // "12175550100" from "+1 217 555 0100". A text of zeros alone, or one without digits, gives an
    // empty string.
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? std::string() : digits.substr(first);
}

// Great-circle distance on a sphere with a radius of 6371000 metres; arguments are in degrees.
double haversineMetres(double lat1, double lon1, double lat2, double lon2) {
    const double toRadians = M_PI / 180.0;
    const double dLat = (lat2 - lat1) * toRadians;
    const double dLon = (lon2 - lon1) * toRadians;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1 * toRadians) * std::cos(lat2 * toRadians) *
                         std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can push the root slightly above 1 for nearly opposite points, where asin would
    // return NaN, hence the cap.
    return 2 * 6371000.0 * std::asin(std::min(1.0, std::sqrt(h)));
}

// An empty list admits every source, as does a default or all entry anywhere in the list.
bool wants(const std::vector<int32_t>& sources, int32_t source) {
    if (sources.empty()) return true;
    for (int32_t value : sources) {
        if (value == fts::SOURCE_DEFAULT || value == fts::SOURCE_ALL || value == source) return true;
    }
    return false;
}

fts::FtsAttribute textAttribute(const char* name, int32_t id, const std::string& text) {
    fts::FtsAttribute attribute;
    attribute.name = name;
    attribute.attributeId = id;
    attribute.valueType = fts::VALUE_TYPE_TEXT;
    attribute.value = text;
    return attribute;
}

// Gives for example "Main Street 12, Springfield, United States"; without a house number the
// street is followed directly by the comma.
std::string addressText(const std::string& street, const std::string& houseNumber,
                        const std::string& city, const std::string& country) {
    std::string text = street;
    if (!houseNumber.empty()) text += " " + houseNumber;
    return text + ", " + city + ", " + country;
}

// Appends one address result. The position is that of the street even when a house number was
// matched, since the table holds no positions per house.
void addStreet(const searchdata::Street& street, const std::string& houseNumber,
               std::vector<Found>& found) {
    Found entry;
    fts::FtsResultItem& item = entry.item;
    item.SourceValue = fts::SOURCE_LOCAL_ADDRESS_DATA;
    item.TypeValue = fts::TYPE_ADDRESS;
    item.Name = street.street + (houseNumber.empty() ? "" : " " + houseNumber) + ", " + street.city;
    item.IconPath = "icons/address.png";
    item.GeoPosition2D = {street.latitude, street.longitude};
    item.attributes.push_back(textAttribute(
        "address", fts::ATTRIBUTE_ADDRESS,
        addressText(street.street, houseNumber, street.city, street.country)));
    // Each part is paired with a numeric id that tells it apart. The id for the house number is
    // left out entirely when no house was named, rather than sent with an empty value.
    fts::FtsAddress address = {{166, street.country}, {167, street.state}, {168, street.city},
                               {169, street.zipCode}, {170, street.street}};
    if (!houseNumber.empty()) address.push_back({171, houseNumber});
    entry.detail = address;
    found.push_back(entry);
}

// Appends one POI result. The UniqueId of its details stays unset here, because the item id it
// must equal is only known after sorting in collect().
void addPoi(const searchdata::Poi& poi, std::vector<Found>& found) {
    Found entry;
    fts::FtsResultItem& item = entry.item;
    item.SourceValue = fts::SOURCE_LOCAL_POI_DATA;
    item.TypeValue = fts::TYPE_POI;
    item.Name = poi.name;
    item.CategoryIconPath = "icons/category/" + folded(poi.category) + ".png";
    item.GeoPosition2D = {poi.latitude, poi.longitude};
    const std::string address = addressText(poi.street, poi.houseNumber, poi.city, poi.country);
    item.attributes.push_back(textAttribute("address", fts::ATTRIBUTE_ADDRESS, address));
    if (!poi.phoneNumber.empty()) {
        item.attributes.push_back(
            textAttribute("phone", fts::ATTRIBUTE_PHONE_NUMBER, poi.phoneNumber));
    }
    fts::FtsPoiDetails details;
    details.Name = poi.name;
    details.Latitude = poi.latitude;
    details.Longitude = poi.longitude;
    // Copied once the address and phone are in place, so the details repeat them; the category
    // added next appears in the details only.
    details.attributes = item.attributes;
    details.attributes.push_back(textAttribute("category", fts::ATTRIBUTE_CATEGORY, poi.category));
    entry.detail = details;
    found.push_back(entry);
}

// Tests for substrings, not whole words: "spring" finds Springfield. The query words must already
// be folded, as words() leaves them, because only the haystack is folded here. An empty list
// matches everything, which lets a bare house number find each street that has it.
bool matchesAll(const std::vector<std::string>& query, const std::string& haystack) {
    const std::string text = folded(haystack);
    return std::all_of(query.begin(), query.end(), [&text](const std::string& word) {
        return text.find(word) != std::string::npos;
    });
}

}  // namespace

// Gathers, rates, sorts and numbers the results. A text without words, or without usable digits
// under the telephone option, gives an empty result.
std::vector<Found> collect(const Query& query, uint32_t firstItemId) {
    std::vector<Found> found;
    const std::vector<std::string> queryWords = words(query.text);
    if (query.searchOption == fts::SEARCHOPTION_PHONENUMBER) {
        const std::string digits = phoneDigits(query.text);
        // Empty digits must be stopped here, since an empty string is found in every number. The
        // telephone option yields POIs only, whatever sources are asked for.
        if (!digits.empty() && wants(query.sources, fts::SOURCE_LOCAL_POI_DATA)) {
            for (const auto& poi : searchdata::pois()) {
                const std::string own = phoneDigits(poi.phoneNumber);
                if (!own.empty() && own.find(digits) != std::string::npos) addPoi(poi, found);
            }
        }
    } else if (!queryWords.empty()) {
        if (wants(query.sources, fts::SOURCE_LOCAL_ADDRESS_DATA)) {
            for (const auto& street : searchdata::streets()) {
                // A number among the words names a house of the street.
                std::vector<std::string> names;
                // Rebuilt for each street, because the same word can be a house in one street and
                // plain text in another. For "Main Street 12", Springfield takes 12 as a house,
                // while Dallas keeps it as a name, fails to find it in its text and drops out.
                std::vector<std::string> houses;
                for (const std::string& word : queryWords) {
                    bool house = false;
                    if (startsWithDigit(word)) {
                        for (const std::string& number : street.houseNumbers) {
                            // The whole number must match, so "22" does not pick 221B, but "221b"
                            // does, and the table's spelling is what gets shown.
                            if (folded(number) == word) {
                                houses.push_back(number);
                                house = true;
                            }
                        }
                    }
                    // Digits that name no house still count as text, which is how a zip code such
                    // as 62701 finds its street.
                    if (!house) names.push_back(word);
                }
                // The spaces between fields keep a word from matching across two of them.
                const std::string haystack = street.street + " " + street.city + " " +
                                             street.state + " " + street.zipCode + " " +
                                             street.country + " " + street.reading;
                // A result can show one house only, so a street matched by two number words is
                // skipped; the same number typed twice counts as two.
                if (houses.size() > 1 || !matchesAll(names, haystack)) continue;
                addStreet(street, houses.empty() ? std::string() : houses.front(), found);
            }
        }
        if (wants(query.sources, fts::SOURCE_LOCAL_POI_DATA)) {
            for (const auto& poi : searchdata::pois()) {
                const std::string haystack = poi.name + " " + poi.category + " " + poi.street +
                                             " " + poi.houseNumber + " " + poi.city + " " +
                                             poi.country + " " + poi.reading;
                if (matchesAll(queryWords, haystack)) addPoi(poi, found);
            }
        }
    }
    // Either coordinate being non-zero is enough, so a centre on the equator or the zero meridian
    // still gives distances.
    const bool hasCentre = query.latitude != 0 || query.longitude != 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        fts::FtsResultItem& item = found[i].item;
        // Falls from the number of hits down to 1 in gathering order: three hits get 3, 2 and 1.
        // It is set before sorting and travels with its item.
        item.Relevance = static_cast<uint16_t>(found.size() - i);
        if (hasCentre) {
            item.Distance = static_cast<uint32_t>(
                std::lround(haversineMetres(query.latitude, query.longitude,
                                            item.GeoPosition2D.latitude,
                                            item.GeoPosition2D.longitude)));
        }
    }
    // Names compare by their folded bytes, not by a language's alphabet. Stable sorting leaves
    // equal names or distances in gathering order, and a distance sort without a centre changes
    // nothing.
    if (query.sortOrder == fts::SORT_BY_NAME) {
        std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
            return folded(a.item.Name) < folded(b.item.Name);
        });
    } else if (query.sortOrder == fts::SORT_BY_DISTANCE && hasCentre) {
        std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
            return a.item.Distance < b.item.Distance;
        });
    }
    // Numbered after sorting, so ids rise in the order the caller receives.
    uint32_t id = firstItemId;
    for (Found& entry : found) {
        entry.item.ItemId = id++;
        // The pointer form of boost::get returns null for a street's address details, which are
        // skipped.
        if (auto* poi = boost::get<fts::FtsPoiDetails>(&entry.detail)) poi->UniqueId = entry.item.ItemId;
    }
    return found;
}


// Built on the first call and kept until the program ends, so references to it stay valid. Row
// order matters: it decides relevance and the order of unsorted results. Values are positional and
// must follow the member order of Street.
const std::vector<Street>& streets() {
    static const std::vector<Street> table = {
        {"United States", "Illinois", "Springfield", "62701", "Main Street",
         {"1", "12", "100", "250"}, 39.801700, -89.643600, ""},
        {"United States", "Illinois", "Springfield", "62702", "Elm Street", {"5", "17"},
         39.806900, -89.650100, ""},
        {"United States", "Texas", "Dallas", "75201", "Main Street", {"1500", "1601"}, 32.780900,
         -96.799700, ""},
        {"United States", "Massachusetts", "Boston", "02108", "Main Street", {"3", "44"},
         42.373800, -71.065700, ""},
        {"United States", "New York", "New York", "10036", "Broadway", {"1501", "1619"},
         40.757500, -73.985800, ""},
        {"United Kingdom", "England", "London", "NW1 6XE", "Baker Street", {"221B", "18"},
         51.523800, -0.158500, ""},
        {"United Kingdom", "England", "Oxford", "OX1 3EU", "High Street", {"1", "90"},
         51.752000, -1.253200, ""},
        {"Australia", "Victoria", "Melbourne", "3000", "Collins Street", {"101", "333"},
         -37.815400, 144.965600, ""},
        {"Germany", "Bayern", "München", "80331", "Marienplatz", {"1", "8"}, 48.137154,
         11.576124, ""},
        {"Germany", "Bayern", "München", "80802", "Leopoldstraße", {"10", "77"}, 48.161400,
         11.585900, ""},
        {"Germany", "Berlin", "Berlin", "10117", "Unter den Linden", {"1", "77"}, 52.517000,
         13.388900, ""},
        {"日本", "東京都", "千代田区", "100-0005", "丸の内", {"1", "2"}, 35.681200, 139.767100,
         "マルノウチ"},
        {"日本", "東京都", "新宿区", "160-0022", "新宿", {"3", "4"}, 35.690900, 139.700300,
         "シンジュク"},
        {"日本", "大阪府", "大阪市", "530-0001", "梅田", {"1", "3"}, 34.702500, 135.495900,
         "ウメダ"},
    };
    return table;
}

// Positional like the street rows, but in the different member order of Poi. A row with an empty
// phone number, such as the parking entry, is never found by telephone and gets no phone
// attribute.
const std::vector<Poi>& pois() {
    static const std::vector<Poi> table = {
        {"Main Street Diner", "Restaurant", "+1 217 555 0100", "United States", "Springfield",
         "Main Street", "12", 39.801900, -89.643100, ""},
        {"Main Street Fuel", "Petrol station", "+1 217 555 0150", "United States", "Springfield",
         "Main Street", "250", 39.802400, -89.641800, ""},
        {"Main Street Parking", "Parking", "", "United States", "Boston", "Main Street", "44",
         42.374100, -71.066200, ""},
        {"Springfield Central Station", "Railway station", "+1 217 555 0199", "United States",
         "Springfield", "Elm Street", "5", 39.806500, -89.649800, ""},
        {"Baker Street Museum", "Museum", "+44 20 7224 3688", "United Kingdom", "London",
         "Baker Street", "221B", 51.523700, -0.158600, ""},
        {"Oxford Covered Market", "Shopping", "+44 1865 000000", "United Kingdom", "Oxford",
         "High Street", "1", 51.752300, -1.255000, ""},
        {"Viktualienmarkt", "Shopping", "+49 89 000000", "Germany", "München", "Marienplatz",
         "8", 48.135100, 11.576300, ""},
        {"Hauptbahnhof München", "Railway station", "+49 89 130810", "Germany", "München",
         "Bayerstraße", "10", 48.140200, 11.558300, ""},
        {"東京駅", "駅", "+81 3-1234-5678", "日本", "千代田区", "丸の内", "1", 35.681200,
         139.767100, "トウキョウエキ"},
        {"東京タワー", "観光", "+81 3-3433-5111", "日本", "港区", "芝公園", "4", 35.658600,
         139.745400, "トウキョウタワー"},
        {"新宿駅", "駅", "+81 3-3354-0000", "日本", "新宿区", "新宿", "3", 35.690900,
         139.700300, "シンジュクエキ"},
    };
    return table;
}

}  // namespace qz::platform::searchdata
