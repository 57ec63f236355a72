/*
 * Answers POI, category, charging network and motorway interchange requests from fixed tables
 * built into the program. Each request method passes request() a name, its arguments as text, the
 * ticket, a function that works out the reply and a function for the not-processed case; the reply
 * then calls the matching listener method. The work itself is done by functions that need no
 * instance, over tables built once on first use. Searches measure either the distance from a
 * centre or, when route points are given, the place along the route, and both sort by that measure
 * before cutting the list to size.
 */
#include "PoiSearchStandIn.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace qz::platform {
namespace {

namespace poi = sdk::com::quellor::pellium::poi;
using PoiSearchResult = poi::PoiSearchResult;

// The engine's detail attribute ids the stand-in fills.
constexpr uint32_t kAddress = 3;
constexpr uint32_t kPhone = 4;
constexpr uint32_t kBrand = 8;
// Written by station() and read back by chargingNetworks(), so both have to use the same id or the
// list of networks comes out empty.
constexpr uint32_t kEnergyProvider = 25;
constexpr uint32_t kChargingSpeed = 27;
constexpr uint32_t kConnector = 28;
constexpr uint32_t kOpeningHours = 32;
constexpr uint32_t kFee = 33;

// The value type and the stored value have to agree: POI_DETAIL_TEXT goes with a std::string,
// which is also the type chargingNetworks() asks for when it reads a detail back.
poi::PoiDetail text(const char* name, uint32_t id, std::string value) {
    poi::PoiDetail detail;
    detail.name = name;
    detail.attributeId = id;
    detail.valueType = poi::POI_DETAIL_TEXT;
    detail.value = std::move(value);
    return detail;
}

// Gives every entry its address and phone details, in that order; station() appends its own after
// them.
PoiSearchResult make(uint64_t id, uint16_t category, const char* name, double latitude,
                     double longitude, const char* address, const char* phone) {
    PoiSearchResult result;
    result.poiId = id;
    result.categoryId = category;
    result.name = name;
    result.latitude = latitude;
    result.longitude = longitude;
    result.details.push_back(text("address", kAddress, address));
    result.details.push_back(text("phone", kPhone, phone));
    return result;
}

// All the text parameters are const char*, so two swapped arguments still compile and only show up
// as a detail under the wrong label. The order after phone is provider, connector, speed, hours,
// fee.
PoiSearchResult station(uint64_t id, const char* name, double latitude, double longitude,
                        const char* address, const char* phone, const char* provider,
                        const char* connector, const char* speed, const char* hours,
                        const char* fee) {
    PoiSearchResult result =
        make(id, PoiSearchStandIn::kEvChargingStation, name, latitude, longitude, address, phone);
    result.details.push_back(text("energy provider", kEnergyProvider, provider));
    result.details.push_back(text("connector", kConnector, connector));
    result.details.push_back(text("charging speed", kChargingSpeed, speed));
    result.details.push_back(text("opening hours", kOpeningHours, hours));
    result.details.push_back(text("fee", kFee, fee));
    return result;
}

// Ids starting at 101 are the Ulm entries and ids starting at 201 the Munich ones; keep them
// distinct when adding a POI. The order in the table also matters a little, because the searches
// sort stably and so return equally placed entries in table order.
std::vector<PoiSearchResult> builtInPois() {
    using S = PoiSearchStandIn;
    std::vector<PoiSearchResult> pois{
        // Around the BL's default vehicle position (Ulm).
        make(101, S::kPetrolStation, "Fuel Point Ulm Mitte", 48.4001, 9.9870,
             "Olgastrasse 12, 89073 Ulm", "+49 731 100101"),
        make(102, S::kPetrolStation, "Danube Fuel", 48.3920, 10.0105,
             "Donaustrasse 3, 89231 Neu-Ulm", "+49 731 100102"),
        make(103, S::kRestaurant, "Zum Fischerviertel", 48.3972, 9.9889,
             "Fischergasse 5, 89073 Ulm", "+49 731 100103"),
        make(104, S::kHotel, "Hotel am Muenster", 48.3990, 9.9925,
             "Muensterplatz 1, 89073 Ulm", "+49 731 100104"),
        make(105, S::kParking, "Parkhaus Deutschhaus", 48.4010, 9.9880,
             "Friedrich-Ebert-Strasse 8, 89073 Ulm", "+49 731 100105"),
        make(106, S::kAtm, "Sparkasse Neue Strasse", 48.3978, 9.9940,
             "Neue Strasse 66, 89073 Ulm", "+49 731 100106"),
        make(107, S::kHospital, "Klinikum Safranberg", 48.3905, 10.0040,
             "Steinhoevelstrasse 9, 89075 Ulm", "+49 731 100107"),
        make(108, S::kVehicleRepair, "Werkstatt Blaubeurer Tor", 48.4030, 9.9700,
             "Blaubeurer Strasse 20, 89077 Ulm", "+49 731 100108"),
        station(109, "Charge Hub Ulm Hauptbahnhof", 48.3995, 9.9830,
                "Bahnhofplatz 1, 89073 Ulm", "+49 731 100109", "Voltline", "CCS", "150 kW", "00:00-24:00", "paid"),
        station(110, "Charge Hub Neu-Ulm", 48.3940, 10.0120,
                "Augsburger Strasse 15, 89231 Neu-Ulm", "+49 731 100110", "Voltline", "Type 2",
                "22 kW", "07:00-22:00", "free"),
        station(111, "Donautal Rapid Charge", 48.3700, 9.9400,
                "Donautalstrasse 40, 89079 Ulm", "+49 731 100111", "Amperion", "CHAdeMO",
                "50 kW", "00:00-24:00", "paid"),
        // Around the stand-in engine's start position (Munich).
        make(201, S::kPetrolStation, "Isar Fuel", 48.1350, 11.5800,
             "Zweibrueckenstrasse 4, 80331 Muenchen", "+49 89 200201"),
        make(202, S::kRestaurant, "Viktualien Stube", 48.1352, 11.5760,
             "Viktualienmarkt 2, 80331 Muenchen", "+49 89 200202"),
        make(203, S::kHotel, "Hotel Marienplatz", 48.1375, 11.5750,
             "Marienplatz 3, 80331 Muenchen", "+49 89 200203"),
        make(204, S::kParking, "Parkhaus Oberanger", 48.1340, 11.5700,
             "Oberanger 18, 80331 Muenchen", "+49 89 200204"),
        station(205, "Charge Hub Muenchen Zentrum", 48.1390, 11.5650,
                "Sonnenstrasse 10, 80331 Muenchen", "+49 89 200205", "Voltline", "CCS",
                "150 kW", "00:00-24:00", "paid"),
        station(206, "Isartor Charging", 48.1345, 11.5830,
                "Isartorplatz 1, 80331 Muenchen", "+49 89 200206", "Amperion", "Type 2",
                "11 kW", "06:00-23:00", "free"),
    };
    return pois;
}

// The limits are inclusive, so a latitude of 90.0 passes and 90.1 does not. NaN and infinities are
// rejected, which keeps them out of the distance calculations and of the sorting that relies on
// them.
bool validCentre(double latitude, double longitude) {
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0 &&
           std::fabs(longitude) <= 180.0;
}

bool validPoint(const poi::PoiCoordinate& point) {
    return validCentre(point.latitude, point.longitude);
}

// Changes only the bytes A to Z, independent of the locale, so "Fuel" becomes "fuel" while digits
// and the bytes of multi-byte characters stay as they are.
std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The keyword must already be in lower case, since only the name and category side is lowered
// here; search() does this once before its loop. An empty keyword matches everything. The category
// name counts too: "fuel" finds Danube Fuel by its name, while "station" finds it through the
// category "Petrol station".
bool matchesKeyword(const PoiSearchResult& p, const std::string& keyword) {
    if (keyword.empty()) return true;
    if (lowerAscii(p.name).find(keyword) != std::string::npos) return true;
    for (const auto& category : PoiSearchStandIn::categories())
        if (category.categoryId == p.categoryId &&
            lowerAscii(category.name).find(keyword) != std::string::npos)
            return true;
    return false;
}

// Metres east and north of a reference point; good enough over a route's few hundred km.
struct Flat {
    double x;
    double y;
};
// Scales longitude by the cosine of the reference latitude, because degrees of longitude shrink
// away from the equator: at 48.4 degrees one degree is about 73.8 km east-west against 111.2 km
// north-south. Points can be compared only if they were converted with the same reference
// latitude.
Flat flat(double latitude, double longitude, double referenceLatitude) {
    const double metresPerDegree = 6371000.0 * M_PI / 180.0;
    return {longitude * metresPerDegree * std::cos(referenceLatitude * M_PI / 180.0),
            latitude * metresPerDegree};
}

// The point's distance from the line through the route points and its place along the line
// (metres from the first point) at the nearest spot.
void placeOnRoute(const std::vector<poi::PoiCoordinate>& route, double latitude, double longitude,
                  double& offRoute, double& along) {
    // The route must not be empty, as its first point supplies the reference latitude for every
    // conversion below.
    const double reference = route.front().latitude;
    const Flat p = flat(latitude, longitude, reference);
    // Starts at infinity so that the first segment always replaces it.
    offRoute = HUGE_VAL;
    along = 0.0;
    double start = 0.0;
    // Runs up to and including the last point, which is paired with itself as a segment of zero
    // length. That is what gives a route of a single point a distance at all; on longer routes the
    // extra step merely repeats the end of the last segment.
    for (std::size_t i = 0; i < route.size(); ++i) {
        const Flat a = flat(route[i].latitude, route[i].longitude, reference);
        const Flat b = i + 1 < route.size()
                           ? flat(route[i + 1].latitude, route[i + 1].longitude, reference)
                           : a;
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double length = std::sqrt(dx * dx + dy * dy);
        // t is the share of the segment at which the perpendicular from p meets it. From (0,0) to
        // (100,0), the point (40,30) gives 4000 / 10000 = 0.4, so it lies 30 m off and 40 m along.
        // A zero length is caught first to avoid dividing by zero.
        double t = length > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / (length * length) : 0.0;
        // Clamping keeps the nearest spot on the segment itself. A point 20 m before the start of
        // a 100 m segment has t = -0.2, which becomes 0, so it is placed at the start and 20 m
        // away.
        t = std::max(0.0, std::min(1.0, t));
        const double ex = a.x + t * dx - p.x;
        const double ey = a.y + t * dy - p.y;
        const double distance = std::sqrt(ex * ex + ey * ey);
        // The strict comparison keeps the earlier spot when two are equally near, for instance
        // where a route passes the same place twice.
        if (distance < offRoute) {
            offRoute = distance;
            along = start + t * length;
        }
        // Added after the comparison, so start is the length of all earlier segments. With
        // segments of 100 m and 50 m, a spot at t = 0.4 on the second one is 100 + 20 = 120 m
        // along.
        start += length;
    }
}

}  // namespace

PoiSearchStandIn::PoiSearchStandIn(EngineCore& core) : ServiceStandIn(core, "poi::POISearch") {}

// These names are also what matchesKeyword() searches, so renaming a category changes which
// keywords find its POIs.
const std::vector<poi::PoiCategory>& PoiSearchStandIn::categories() {
    static const std::vector<poi::PoiCategory> list{
        {kAtm, "ATM"},
        {kEvChargingStation, "EV charging station"},
        {kHospital, "Hospital"},
        {kHotel, "Hotel"},
        {kParking, "Parking"},
        {kPetrolStation, "Petrol station"},
        {kRestaurant, "Restaurant"},
        {kVehicleRepair, "Vehicle repair"},
    };
    return list;
}

// The list is built on the first call and then lives until the program ends, which is why the
// searches can hold pointers to its elements while sorting.
const std::vector<PoiSearchResult>& PoiSearchStandIn::pois() {
    static const std::vector<PoiSearchResult> list = builtInPois();
    return list;
}

// Haversine great-circle distance on a sphere. From Fuel Point Ulm Mitte to Parkhaus Deutschhaus,
// 0.0009 degrees of latitude (100 m) and 0.001 of longitude (74 m) come to about 124 m.
double PoiSearchStandIn::distanceMetres(double latitudeA, double longitudeA, double latitudeB,
                                        double longitudeB) {
    const double radius = 6371000.0;
    const double toRadians = M_PI / 180.0;
    const double dLat = (latitudeB - latitudeA) * toRadians;
    const double dLon = (longitudeB - longitudeA) * toRadians;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(latitudeA * toRadians) * std::cos(latitudeB * toRadians) *
                         std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can push the root slightly above 1 for points on opposite sides of the globe, where
    // asin would return NaN; the minimum prevents that.
    return 2 * radius * std::asin(std::min(1.0, std::sqrt(h)));
}

// An empty category list means every category. Searching petrol stations from Fuel Point Ulm Mitte
// with a radius of 1000 m returns just that station at distance 0; with 2000 m Danube Fuel
// follows, at about 1955 m.
std::vector<PoiSearchResult> PoiSearchStandIn::search(const std::vector<uint16_t>& categoryIds,
                                                      double latitude, double longitude,
                                                      uint32_t radiusMetres, uint32_t maxResults) {
    std::vector<std::pair<double, const PoiSearchResult*>> found;
    for (const PoiSearchResult& p : pois()) {
        const bool wanted = categoryIds.empty() ||
                            std::find(categoryIds.begin(), categoryIds.end(), p.categoryId) !=
                                categoryIds.end();
        if (!wanted) continue;
        const double distance = distanceMetres(latitude, longitude, p.latitude, p.longitude);
        // The radius is inclusive. Only a pointer is kept at this stage, so entries that are later
        // cut off are never copied.
        if (distance <= radiusMetres) found.emplace_back(distance, &p);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PoiSearchResult> results;
    for (const auto& f : found) {
        // Checked before adding, after the sort, so the nearest entries are the ones that survive
        // and a maximum of 0 gives an empty list.
        if (results.size() >= maxResults) break;
        results.push_back(*f.second);
    }
    return results;
}

// Has two modes. Without route points it works like the overload above, with a keyword filter
// added. With route points the radius becomes the allowed distance from the route, and the query
// position serves only to find how far along the route the vehicle is.
std::vector<PoiSearchResult> PoiSearchStandIn::search(const poi::PoiSearchQuery& query) {
    const std::string keyword = lowerAscii(query.keyword);
    double vehicleOff = 0.0;
    double vehicleAlong = 0.0;
    // Done once before the loop, since the vehicle's place is the same for every POI. The guard is
    // needed because placeOnRoute() reads the first route point.
    if (!query.routePoints.empty())
        placeOnRoute(query.routePoints, query.latitude, query.longitude, vehicleOff, vehicleAlong);
    std::vector<std::pair<double, const PoiSearchResult*>> found;
    for (const PoiSearchResult& p : pois()) {
        const bool wanted = query.categoryIds.empty() ||
                            std::find(query.categoryIds.begin(), query.categoryIds.end(),
                                      p.categoryId) != query.categoryIds.end();
        if (!wanted || !matchesKeyword(p, keyword)) continue;
        if (query.routePoints.empty()) {
            const double distance =
                distanceMetres(query.latitude, query.longitude, p.latitude, p.longitude);
            if (distance <= query.radiusMetres) found.emplace_back(distance, &p);
            continue;
        }
        double off = 0.0;
        double along = 0.0;
        placeOnRoute(query.routePoints, p.latitude, p.longitude, off, along);
        // Drops POIs the vehicle has already passed: with the vehicle 5000 m along, one at 4000 m
        // is left out and one at 7000 m stays. The stored key is the place along the route, not
        // the distance from it, so the results come in driving order.
        if (off <= query.radiusMetres && along >= vehicleAlong) found.emplace_back(along, &p);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PoiSearchResult> results;
    for (const auto& f : found) {
        if (results.size() >= query.maxResults) break;
        results.push_back(*f.second);
    }
    return results;
}

// The table order matters only for ties, as interchangesPlaced() sorts by position on the route; a
// route driven from Munich to Ulm therefore gets the reverse order.
const std::vector<poi::MotorwayInterchange>& PoiSearchStandIn::interchanges() {
    // From Ulm towards Munich; two junctions with other motorways, and two half interchanges.
    static const std::vector<poi::MotorwayInterchange> list{
        {301, "Ulm-Ost", 48.3880, 10.0559, true, true, false},
        {302, "Elchingen", 48.3723, 10.1524, true, true, true},
        {303, "Leipheim", 48.3540, 10.2650, true, true, false},
        {304, "Guenzburg", 48.3357, 10.3776, true, true, false},
        {305, "Burgau", 48.3174, 10.4902, true, true, false},
        {306, "Zusmarshausen", 48.2939, 10.6350, true, true, false},
        {307, "Augsburg-West", 48.2678, 10.7958, true, true, false},
        {308, "Augsburg-Ost", 48.2521, 10.8923, true, true, false},
        {309, "Dasing", 48.2338, 11.0049, true, true, false},
        {310, "Odelzhausen", 48.2103, 11.1496, true, false, false},
        {311, "Sulzemoos", 48.1921, 11.2622, false, true, false},
        {312, "Muenchen-West", 48.1738, 11.3748, true, true, true},
        {313, "Muenchen-Obermenzing", 48.1555, 11.4874, true, true, false},
    };
    return list;
}

// Returns the interchanges in driving order and drops their fractions, which callers of
// interchangesPlaced() get as well.
std::vector<poi::MotorwayInterchange> PoiSearchStandIn::interchangesAlong(
    const std::vector<poi::PoiCoordinate>& routePoints, uint32_t radiusMetres) {
    std::vector<poi::MotorwayInterchange> results;
    for (const PlacedInterchange& p : interchangesPlaced(routePoints, radiusMetres))
        results.push_back(p.interchange);
    return results;
}

// Finds the stretch from the first interchange with an entry to the last one with an exit, as
// indices into placed, which has to be in driving order already. On false, entry and exit are left
// untouched.
bool PoiSearchStandIn::motorwaySpan(const std::vector<PlacedInterchange>& placed,
                                    std::size_t& entry, std::size_t& exit) {
    const auto first = std::find_if(placed.begin(), placed.end(),
                                    [](const PlacedInterchange& p) { return p.interchange.hasEntry; });
    const auto last = std::find_if(placed.rbegin(), placed.rend(),
                                   [](const PlacedInterchange& p) { return p.interchange.hasExit; });
    // base() of a reverse iterator points one past its element, hence the minus 1; a match on the
    // last of three gives end - 1, index 2. The end checks must come first, because that step back
    // is valid only after a match. Using <= also rejects a single interchange that serves as both
    // entry and exit, since no stretch lies between.
    if (first == placed.end() || last == placed.rend() || last.base() - 1 <= first) return false;
    entry = static_cast<std::size_t>(first - placed.begin());
    exit = static_cast<std::size_t>(last.base() - 1 - placed.begin());
    return true;
}

// Keeps the interchanges within the radius of the route and gives each its position as a fraction
// of the route length, so one 50 km along a 200 km route gets 0.25.
std::vector<PoiSearchStandIn::PlacedInterchange> PoiSearchStandIn::interchangesPlaced(
    const std::vector<poi::PoiCoordinate>& routePoints, uint32_t radiusMetres) {
    std::vector<PlacedInterchange> found;
    // Both the length loop and placeOnRoute() need a first point, so an empty route ends here with
    // an empty result.
    if (routePoints.empty()) return found;
    double length = 0.0;
    for (std::size_t i = 1; i < routePoints.size(); ++i) {
        // Uses the same projection and reference latitude as placeOnRoute(), so that the total
        // length and the along value are measured alike and their quotient is a true fraction.
        const Flat a = flat(routePoints[i - 1].latitude, routePoints[i - 1].longitude,
                            routePoints.front().latitude);
        const Flat b = flat(routePoints[i].latitude, routePoints[i].longitude,
                            routePoints.front().latitude);
        length += std::hypot(b.x - a.x, b.y - a.y);
    }
    for (const poi::MotorwayInterchange& i : interchanges()) {
        double off = 0.0;
        double along = 0.0;
        placeOnRoute(routePoints, i.latitude, i.longitude, off, along);
        // A route with one point, or with all its points in one place, has length 0; the fraction
        // is then set to 0 instead of dividing by it.
        if (off <= radiusMetres) found.push_back({i, length > 0.0 ? along / length : 0.0});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.fraction < b.fraction; });
    return found;
}

// Collects the distinct energy providers of the charging stations. The table meets Voltline first,
// and the final sort makes the result Amperion, Voltline whatever the table order.
std::vector<std::string> PoiSearchStandIn::chargingNetworks() {
    std::vector<std::string> names;
    for (const PoiSearchResult& p : pois()) {
        if (p.categoryId != kEvChargingStation) continue;
        for (const auto& detail : p.details) {
            // The pointer form of boost::get returns null when the value holds another type, where
            // the reference form would throw; the next line skips such details.
            const std::string* name = boost::get<std::string>(&detail.value);
            if (detail.attributeId != kEnergyProvider || name == nullptr) continue;
            if (std::find(names.begin(), names.end(), *name) == names.end())
                names.push_back(*name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

PoiSearchStandIn::RequestId PoiSearchStandIn::searchPois(const poi::PoiSearchQuery& query,
                                                         Ticket ticket) {
    std::string ids;
    // Joins the ids with commas and no leading comma, so the ids 2 and 9 give "2,9" and an empty
    // list gives an empty string.
    for (uint16_t id : query.categoryIds) ids += (ids.empty() ? "" : ",") + std::to_string(id);
    // Of the keyword and the route only the sizes are passed on as text, not the keyword itself or
    // the coordinates.
    return request(
        "SearchPois",
        {ids, std::to_string(query.keyword.size()), std::to_string(query.radiusMetres),
         std::to_string(query.routePoints.size()), std::to_string(query.maxResults)},
        ticket,
        [query] {
            // The query is captured by value, so working out the reply does not depend on the
            // caller's object. One bad route point is enough for an error, but an empty route is
            // valid and selects the search around the centre.
            const bool valid = validCentre(query.latitude, query.longitude) &&
                               std::all_of(query.routePoints.begin(), query.routePoints.end(),
                                           validPoint);
            if (!valid) return Reply([](Listener& l, Ticket t) { l.onSearchPoisError(t); });
            auto results = search(query);
            return Reply([results](Listener& l, Ticket t) { l.onSearchPois(t, results); });
        },
        [](Listener& l, Ticket t) { l.onSearchPoisNotProcessed(t); });
}

PoiSearchStandIn::RequestId PoiSearchStandIn::getChargingNetworks(Ticket ticket) {
    return request(
        "GetChargingNetworks", {}, ticket,
        [] {
            return Reply(
                [](Listener& l, Ticket t) { l.onGetChargingNetworks(t, chargingNetworks()); });
        },
        [](Listener& l, Ticket t) { l.onGetChargingNetworksNotProcessed(t); });
}

// Maps a standard id to the categories used here; one id can yield several, as 5 covers petrol and
// charging stations. An unlisted id gives an empty list, which a caller should not pass straight
// on to a search, where empty means every category.
std::vector<uint16_t> PoiSearchStandIn::standardCategory(uint16_t standardId) {
    switch (standardId) {
        case 5: return {kPetrolStation, kEvChargingStation};
        case 7: return {kRestaurant};
        case 12: return {kParking};
        case 21: return {kAtm};
        default: return {};
    }
}

PoiSearchStandIn::RequestId PoiSearchStandIn::getPoiCategoryIdsByStandardId(
    uint16_t standardId, uint16_t sameStandardId, Ticket ticket) {
    return request(
        "GetPoiCategoryIdsByStandardId",
        {std::to_string(standardId), std::to_string(sameStandardId)}, ticket,
        [standardId, sameStandardId] {
            // The two ids have to be equal: 5 and 5 returns two categories, 5 and 7 an error. An
            // equal pair with an unlisted id is still a success, with an empty list.
            if (standardId != sameStandardId)
                return Reply([](Listener& l, Ticket t) { l.onGetPoiCategoryIdsByStandardIdError(t); });
            const std::vector<uint16_t> ids = standardCategory(standardId);
            return Reply([standardId, ids](Listener& l, Ticket t) {
                l.onGetPoiCategoryIdsByStandardId(t, standardId, ids);
            });
        },
        [](Listener& l, Ticket t) { l.onGetPoiCategoryIdsByStandardIdError(t); });
}

PoiSearchStandIn::RequestId PoiSearchStandIn::searchInterchangesAlongRoute(
    const std::vector<poi::PoiCoordinate>& routePoints, uint32_t radiusMetres, Ticket ticket) {
    return request(
        "SearchInterchangesAlongRoute",
        {std::to_string(routePoints.size()), std::to_string(radiusMetres)}, ticket,
        [routePoints, radiusMetres] {
            // At least two points are required here, unlike in searchPois(), where a single point
            // or none is accepted.
            const bool valid = routePoints.size() >= 2 &&
                               std::all_of(routePoints.begin(), routePoints.end(), validPoint);
            if (!valid) {
                return Reply(
                    [](Listener& l, Ticket t) { l.onSearchInterchangesAlongRouteError(t); });
            }
            auto results = interchangesAlong(routePoints, radiusMetres);
            return Reply([results](Listener& l, Ticket t) {
                l.onSearchInterchangesAlongRoute(t, results);
            });
        },
        [](Listener& l, Ticket t) { l.onSearchInterchangesAlongRouteNotProcessed(t); });
}

PoiSearchStandIn::RequestId PoiSearchStandIn::getPoiCategories(Ticket ticket) {
    return request(
        "GetPoiCategories", {}, ticket,
        [] {
            return Reply([](Listener& l, Ticket t) { l.onGetPoiCategories(t, categories()); });
        },
        [](Listener& l, Ticket t) { l.onGetPoiCategoriesNotProcessed(t); });
}

// Gives the same results as searchPois() with no keyword and no route points, but reports through
// its own callbacks. The centre is checked before searching, and it is not among the arguments
// passed on as text.
PoiSearchStandIn::RequestId PoiSearchStandIn::searchPoisAround(
    const std::vector<uint16_t>& categoryIds, double latitude, double longitude,
    uint32_t radiusMetres, uint32_t maxResults, Ticket ticket) {
    std::string ids;
    for (uint16_t id : categoryIds) ids += (ids.empty() ? "" : ",") + std::to_string(id);
    return request(
        "SearchPoisAround", {ids, std::to_string(radiusMetres), std::to_string(maxResults)},
        ticket,
        [categoryIds, latitude, longitude, radiusMetres, maxResults] {
            if (!validCentre(latitude, longitude)) {
                return Reply([](Listener& l, Ticket t) { l.onSearchPoisAroundError(t); });
            }
            auto results = search(categoryIds, latitude, longitude, radiusMetres, maxResults);
            return Reply([results](Listener& l, Ticket t) { l.onSearchPoisAround(t, results); });
        },
        [](Listener& l, Ticket t) { l.onSearchPoisAroundNotProcessed(t); });
}

MadeService<poi::POISearch> makePoiSearchStandIn(EngineCore& core) {
    return makeStandIn<poi::POISearch, PoiSearchStandIn>(core);
}

}  // namespace qz::platform
