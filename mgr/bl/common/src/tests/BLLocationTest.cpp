/*
 * Checks BLLocation from every source the tests feed it: setters, engine attributes, POI search
 * results, destination memory entries, picking results, tour stops and stored messages. Each test
 * builds a location with small helpers, then reads it back through getters, the list of detail
 * lines or the records it fills. Detail lines are flattened into pairs so that order, type, name
 * and content are compared in one step. Where log lines matter, the capture is opened before the
 * location is built, because construction already writes them.
 */
#include "common/BLLocation.h"

#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace bl {
namespace mgr {
namespace common {
namespace {

namespace pellium = qz::sdk::com::quellor::pellium;
namespace poi = qz::sdk::com::quellor::pellium::poi;
namespace info = qz::iface::mgr::com::quellor::navigation::InfoTypes;
namespace dm = qz::iface::mgr::com::quellor::navigation::DestinationMemoryInfos;
using qz::base::log::LEVEL_DEBUG;
using qz::base::log::LEVEL_ERROR;

// One entry per detail line: the number of its type, then "typeName=content".
typedef std::vector<std::pair<int, std::string>> Lines;

// Starts from an empty details object, so the result holds just what this location writes.
Lines linesOf(const BLLocation& location) {
    info::LocationDetailInfos details;
    location.toLocationDetails(details);
    Lines lines;
    for (const auto& line : details.locationDetails) {
        lines.emplace_back(static_cast<int>(line.type), line.typeName + "=" + line.content);
    }
    return lines;
}

// Latitude comes first here, the other way round from GeoPos, which takes the longitude first.
BLLocation at(double latitude, double longitude) {
    BLLocation location;
    location.setLatitude(latitude);
    location.setLongitude(longitude);
    return location;
}

// The one-line text is the POI name if there is one, otherwise the address parts joined by ", ".
// With none of these it is the description or, failing that, the coordinate with four decimals,
// latitude first.
TEST(BLLocation, AddressStringFollowsWhatTheLocationHolds) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*fill)(BLLocation&);
        const char* expected;
    };
    // The first part is the state, or the country if no state is set, and it keeps its place when
    // both are empty: a city alone gives ", Tokyo". The district stands in for a missing street.
    // Of the house number parts one is used: the house number before aza, gaiku before tiban.
    const Case cases[] = {
        {"coordinate only", [](BLLocation&) {}, "35.6800,139.7600"},
        {"description", [](BLLocation& l) { l.setDescription("Home"); }, "Home"},
        {"poi name wins", [](BLLocation& l) { l.setPoiName("Cafe"); l.setCity("Tokyo"); }, "Cafe"},
        {"country city street",
         [](BLLocation& l) { l.setCountry("Japan"); l.setCity("Tokyo"); l.setStreet("Ginza"); },
         "Japan, Tokyo, Ginza"},
        {"state before country",
         [](BLLocation& l) { l.setCountry("Japan"); l.setState("Kanto"); l.setCity("Tokyo"); },
         "Kanto, Tokyo"},
        {"empty first part kept", [](BLLocation& l) { l.setCity("Tokyo"); }, ", Tokyo"},
        {"district without street",
         [](BLLocation& l) { l.setState("S"); l.setDistrict("Chuo"); l.setCrossStreet("X"); },
         "S, Chuo, X"},
        {"first number only",
         [](BLLocation& l) { l.setState("S"); l.setGaiku("4"); l.setTiban("5"); }, "S, 4"},
        {"house number before aza",
         [](BLLocation& l) { l.setState("S"); l.setAza("1"); l.setHouseNumber("2"); }, "S, 2"},
        // A country or zipcode alone is no address of the one-line text.
        {"country only falls back",
         [](BLLocation& l) { l.setCountry("Japan"); l.setZipcode("100"); }, "35.6800,139.7600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The coordinate is set in every case, so falling back to it shows as "35.6800,139.7600".
        BLLocation location = at(35.68, 139.76);
        c.fill(location);
        EXPECT_EQ(c.expected, location.getAddressString());
    }
}

TEST(BLLocation, LocationDetailsOfCoordinateAddressAndPoi) {
    info::LocationDetailInfos details;
    at(35.68, 139.76).toLocationDetails(details);
    EXPECT_EQ(info::LocationType::COORDINATE, details.locationType);
    EXPECT_TRUE(details.coordinateValid);
    EXPECT_DOUBLE_EQ(35.68, details.coordinate.latitude);
    // With nothing but a coordinate there is one line, of type 19 and named "Name", holding the
    // coordinate's text.
    EXPECT_EQ((Lines{{19, "Name=35.6800,139.7600"}}), linesOf(at(35.68, 139.76)));

    // Zero for both values counts as no coordinate, so coordinateValid is false although the text
    // still prints the zeros. The zipcode alone is enough to make the type ADDRESS, yet it does
    // not enter the address text, hence "0.0000,0.0000".
    BLLocation address = at(0.0, 0.0);
    address.setZipcode("100-0001");
    address.toLocationDetails(details);
    EXPECT_EQ(info::LocationType::ADDRESS, details.locationType);
    EXPECT_FALSE(details.coordinateValid);
    EXPECT_EQ((Lines{{3, "Address=0.0000,0.0000"}}), linesOf(address));

    BLLocation station = at(1.0, 2.0);
    station.setPoiName("Station");
    station.setPoiPhoneNumber("03");
    station.setPoiAddress("Street 1");
    // The charging fields are added on the message: the station is written out, completed there
    // and read back in.
    BLLocation::CommonLocation message;
    station.toProto(message);
    message.set_poievenergyprovider("Power");
    message.add_poievnochargingstations(2);
    message.add_poievnochargingstationsgroup(7);
    message.add_poievchargingspeed("fast");
    message.add_poievchargingspeedgroup(8);
    message.add_poievconnector("CHAdeMO");
    message.add_poievconnectorgroup(9);
    message.add_poievpowervolt(400);
    message.add_poievpowervoltgroup(10);
    message.add_poievpowerampere(125);
    message.add_poievpoweramperegroup(11);
    message.set_poievacdc("DC");
    message.set_poievopeninghrs("24h");
    message.set_poievfee("free");
    message.set_poiev24hrsopen(" ");
    message.add_poilongdescription("long");
    // The group is the largest 64-bit unsigned number; it must come out with all 20 digits and not
    // as a negative one.
    message.add_poilongdescriptiongroup(18446744073709551615ull);
    station.fromProto(message);
    station.toLocationDetails(details);
    EXPECT_EQ(info::LocationType::POI, details.locationType);
    // The order of the lines is part of the check. Each value of a repeated field is followed at
    // once by the line for its group, and the opening-hours flag keeps its single blank as
    // content.
    const Lines expected = {
        {19, "POIName=Station"},
        {13, "PHONE_NO=03"},
        {3, "ADDRESS=Street 1"},
        {32, "EVS_ENERGY_PROVIDER=Power"},
        {33, "EVS_NO_CHARGING_STATIONS=2"},
        {48, "EVS_NO_CHARGING_STATIONS_GROUP=7"},
        {30, "EVS_CHARGING_SPEED=fast"},
        {51, "EVS_CHARGING_SPEED_GROUP=8"},
        {31, "EVS_CONNECTOR=CHAdeMO"},
        {52, "EVS_CONNECTOR_GROUP=9"},
        {35, "EVS_POWER_VOLT=400"},
        {49, "EVS_POWER_VOLT_GROUP=10"},
        {34, "EVS_POWER_AMPERE=125"},
        {50, "EVS_POWER_AMPERE_GROUP=11"},
        {29, "EVS_ACDC=DC"},
        {37, "OPENING_HOURS=24h"},
        {47, "EVS_FEE=free"},
        {22, "TWENTY_FOUR_HOURS_OPEN= "},
        {2, "LONG_DESCRIPTION=long"},
        {53, "LONG_DESCRIPTION_GROUP=18446744073709551615"},
    };
    EXPECT_EQ(expected, linesOf(station));
}

// The records the HMI receives: each is filled from scratch, whatever it held.
TEST(BLLocation, LocationDisplayAndAddressRecords) {
    // Nearly every text is set, so that a record which drops or adds a field differs from the
    // expected one.
    BLLocation home = at(35.5, 139.5);
    home.setDescription("Home");
    home.setCountry("Japan");
    home.setState("Tokyo");
    home.setCity("Minato");
    home.setStreet("Shiba");
    home.setHouseNumber("4");
    home.setCrossStreet("Corner");
    home.setZipcode("105-0011");
    home.setDistrict("Shibakoen");
    home.setAza("1");
    home.setGaiku("2");
    home.setTiban("3");
    home.setEdban("5");
    home.setPoiCategory("Tower");
    home.setPoiPhoneNumber("03");

    BLLocation::DestinationInfoItem item;
    // Old content is placed in the record beforehand; a conversion that merely filled gaps would
    // leave "stale" or the three empty lines behind.
    item.countryCode = "stale";
    item.locationDetailInfos.locationDetails.resize(3);
    home.toLocationRecord(item);
    EXPECT_DOUBLE_EQ(35.5, item.latitude);
    EXPECT_DOUBLE_EQ(139.5, item.longitude);
    // The country is set to "Japan", but the code fields are not derived from it and end up empty.
    EXPECT_EQ("", item.countryCode);
    EXPECT_EQ("", item.subCountryCode);
    // The house number suppresses aza, gaiku, tiban and edban, and the street suppresses the
    // district. The description "Home" is not used either, as there is an address.
    EXPECT_EQ("Tokyo, Minato, Shiba, 4, Corner", item.locationString);
    // Category and phone number make this a POI even without a POI name, which is why the text
    // above is still the address.
    EXPECT_EQ(info::LocationType::POI, item.locationDetailInfos.locationType);
    EXPECT_EQ((Lines{{13, "PHONE_NO=03"}}), linesOf(home));
    ASSERT_EQ(1u, item.locationDetailInfos.locationDetails.size());
    EXPECT_EQ("03", item.locationDetailInfos.locationDetails[0].content);

    BLLocation::WaypointEntry entry;
    // These three are set to something other than their defaults, so the checks below can tell a
    // reset from a field that was not touched.
    entry.finalDestination = true;
    entry.waypointReachedInGuidedRoute = true;
    entry.routeCriterion = decltype(entry.routeCriterion)::SHORT;
    home.toDisplayRecord(entry);
    EXPECT_EQ("Tokyo, Minato, Shiba, 4, Corner", entry.locationString);
    EXPECT_DOUBLE_EQ(35.5, entry.coordinate.latitude);
    EXPECT_DOUBLE_EQ(139.5, entry.coordinate.longitude);
    EXPECT_FALSE(entry.finalDestination || entry.waypointReachedInGuidedRoute);
    // A value-initialized enum of the field's own type is the default, which saves naming the type
    // here.
    EXPECT_EQ(decltype(entry.routeCriterion)(), entry.routeCriterion);

    BLLocation::DestinationMemoryDestination destination;
    destination.destinationMemoryDestinationDetails.houseNumberAza = "stale";
    home.toAddressRecord(destination);
    EXPECT_EQ("Home", destination.name);
    EXPECT_DOUBLE_EQ(35.5, destination.latitude);
    EXPECT_DOUBLE_EQ(139.5, destination.longitude);
    const auto& texts = destination.destinationMemoryDestinationDetails;
    // Collected into one list, so a mismatch shows all the carried texts at once, in the order of
    // this list.
    const std::vector<std::string> carried = {
        texts.country, texts.sstate, texts.city, texts.street, texts.crossStreet,
        texts.houseNumber, texts.zipCode, texts.poiName, texts.poiCategory, texts.poiBrand,
        texts.poiAddress, texts.poiPhoneNumber};
    EXPECT_EQ((std::vector<std::string>{"Japan", "Tokyo", "Minato", "Shiba", "Corner", "4",
                                        "105-0011", "", "Tower", "", "", "03"}),
              carried);
    // The joined string is empty only if all four parts are, including the aza that was made stale
    // above.
    EXPECT_EQ("", texts.houseNumberAza + texts.houseNumberGaiku + texts.houseNumberTiban +
                      texts.houseNumberEdban);
    // The details of the carried texts: a POI (category and phone number) without the
    // Japanese house-number parts.
    EXPECT_EQ(info::LocationType::POI, texts.locationDetailInfos.locationType);
    // The category decides the type but makes no line of its own; the phone number gives the
    // single one.
    ASSERT_EQ(1u, texts.locationDetailInfos.locationDetails.size());
    EXPECT_EQ("03", texts.locationDetailInfos.locationDetails[0].content);

    // An address without POI texts: the details hold the address string of what is carried;
    // without the district and the Japanese parts that is the coordinate's text.
    BLLocation district = at(35.5, 139.5);
    district.setCountry("Japan");
    district.setDistrict("Shibakoen");
    district.setAza("1");
    // The same destination is used a second time, so the empty name checked at the end shows that
    // "Home" was replaced.
    district.toAddressRecord(destination);
    const auto& lines = destination.destinationMemoryDestinationDetails.locationDetailInfos;
    EXPECT_EQ(info::LocationType::ADDRESS, lines.locationType);
    ASSERT_EQ(1u, lines.locationDetails.size());
    EXPECT_EQ("35.5000,139.5000", lines.locationDetails[0].content);
    EXPECT_EQ("", destination.name);
}

// Values and groups are paired by index. Connector "A" finds group 4 at index 0, while "B" at
// index 1 lies beyond the one-element group list and gets an empty group; the charging station has
// no group list at all.
TEST(BLLocation, AShorterGroupListGivesEmptyGroupsInsteadOfReadingPastItsEnd) {
    BLLocation::CommonLocation message;
    message.add_poievconnector("A");
    message.add_poievconnector("B");
    message.add_poievconnectorgroup(4);
    message.add_poievnochargingstations(3);
    BLLocation location;
    location.fromProto(message);
    // The lines come in the fixed order of the kinds, not in the order in which the fields were
    // added: the station count precedes the connectors.
    const Lines expected = {
        {33, "EVS_NO_CHARGING_STATIONS=3"}, {48, "EVS_NO_CHARGING_STATIONS_GROUP="},
        {31, "EVS_CONNECTOR=A"},            {52, "EVS_CONNECTOR_GROUP=4"},
        {31, "EVS_CONNECTOR=B"},            {52, "EVS_CONNECTOR_GROUP="},
    };
    EXPECT_EQ(expected, linesOf(location));
}

// Attributes are pairs of a numeric id and a value whose kind varies. Each known id must reach its
// own field, so the texts all differ; the unknown id 999 must change nothing.
TEST(BLLocation, EngineAttributesFillTheirFields) {
    const pellium::Attributes attributes = {
        {160, 35.5},
        {161, 139.25},
        {166, std::string("Japan")},
        {167, std::string("Kanto")},
        {168, std::string("Tokyo")},
        {169, std::string("100")},
        {170, std::string("Main")},
        {171, std::string("1")},
        {172, std::string("Cross")},
        {173, std::string("Chuo")},
        {174, std::string("03")},
        {175, std::string("Shop")},
        {177, pellium::Bytes{1, 2, 3}},
        {1010, std::string("aza")},
        {1011, std::string("gaiku")},
        {1012, std::string("tiban")},
        {1013, std::string("edban")},
        {999, std::string("ignored")},
    };
    const BLLocation location(attributes);
    EXPECT_DOUBLE_EQ(35.5, location.getLatitude());
    EXPECT_DOUBLE_EQ(139.25, location.getLongitude());
    // The getters are listed in the order of the expected texts below; a new text goes into both
    // lists at the same place.
    const std::vector<std::string> texts = {
        location.getCountryString(),     location.getStateString(),
        location.getCityString(),        location.getZipcodeString(),
        location.getStreetString(),      location.getHouseNumberString(),
        location.getCrossStreetString(), location.getDistrictString(),
        location.getPoiPhoneNumberString(), location.getPoiNameString(),
        location.getAzaString(),         location.getGaikuString(),
        location.getTibanString(),       location.getEdbanString(),
    };
    EXPECT_EQ((std::vector<std::string>{"Japan", "Kanto", "Tokyo", "100", "Main", "1", "Cross",
                                        "Chuo", "03", "Shop", "aza", "gaiku", "tiban", "edban"}),
              texts);
    EXPECT_EQ((BLLocation::Bytes{1, 2, 3}), location.getLocationId());
    // None of the attributes above feeds the description, not even the one that is ignored.
    EXPECT_TRUE(location.getDescription().empty());
}

// An attribute of the wrong kind costs just its own field. Ids 160, 168 and 177 are rejected with
// one error line each, which makes three, while 161 and 170 around them are still taken.
TEST(BLLocation, EngineAttributeOfTheWrongKindIsSkippedWithAnErrorLine) {
    qztest::LogCapture log;
    const pellium::Attributes attributes = {
        {160, std::string("35.5")},
        {161, 139.25},
        {168, 42.0},
        {170, std::string("Main")},
        {177, std::string("not bytes")},
    };
    const BLLocation location(attributes);
    // A rejected latitude leaves the field at its default of 0.
    EXPECT_DOUBLE_EQ(0.0, location.getLatitude());
    EXPECT_DOUBLE_EQ(139.25, location.getLongitude());
    EXPECT_TRUE(location.getCityString().empty());
    EXPECT_EQ("Main", location.getStreetString());
    EXPECT_TRUE(location.getLocationId().empty());
    EXPECT_EQ(3u, log.texts(LEVEL_ERROR).size());
    EXPECT_TRUE(log.contains(LEVEL_ERROR, "unexpected Type of the AttrId of the Attribute"));
}

// Builds one search result detail. Kind and value are passed separately, so a test can also make a
// detail whose declared kind does not fit its value. The group is 0 if not given.
poi::PoiDetail detail(uint32_t id, uint32_t type, poi::PoiDetailValue value, uint64_t group = 0) {
    poi::PoiDetail d;
    d.name = "d" + std::to_string(id);
    d.attributeId = id;
    d.valueType = type;
    d.value = std::move(value);
    d.group = group;
    return d;
}

// Coordinates that are no degrees are taken as engine units, a NaN as 0 and values beyond the
// 32-bit range at its limits.
TEST(BLLocation, PoiSearchResultUnitsOutOfRangeOrNaNAreHeldAtTheirLimits) {
    // Converting a double that does not fit into a 32-bit integer is undefined in C++, so the
    // limits must apply before the conversion: 1e12 becomes 2147483647 and -1e12 becomes
    // -2147483648. The value 1193046471 fits and passes unchanged.
    const struct {
        double longitude, latitude;
        std::int32_t longitudeUnits, latitudeUnits;
    } cases[] = {
        {std::nan(""), 1e12, 0, std::numeric_limits<std::int32_t>::max()},
        {-1e12, 1193046471.0, std::numeric_limits<std::int32_t>::min(), 1193046471},
    };
    for (const auto& c : cases) {
        poi::PoiSearchResult result;
        result.longitude = c.longitude;
        result.latitude = c.latitude;
        const BLLocation location(result);
        // The raw units are compared rather than degrees, so no rounding can hide a wrong limit.
        EXPECT_EQ(location.getGeoCoordinate().longitude, c.longitudeUnits) << c.longitude;
        EXPECT_EQ(location.getGeoCoordinate().latitude, c.latitudeUnits) << c.latitude;
    }
}

// Each detail id must reach its own field; ids 0 and 77 must leave no trace. The groups are all
// different where they are given, so a group attached to the wrong value would show.
TEST(BLLocation, PoiSearchResultDetailsFillTheirFields) {
    poi::PoiSearchResult result;
    result.name = "Charger";
    result.latitude = 35.0;
    result.longitude = 139.0;
    result.details = {
        detail(0, poi::POI_DETAIL_TEXT, std::string("skipped")),
        detail(3, poi::POI_DETAIL_TEXT, std::string("Street 1")),
        detail(4, poi::POI_DETAIL_TEXT, std::string("+81312345678")),
        detail(8, poi::POI_DETAIL_TEXT, std::string("Brand")),
        detail(9, poi::POI_DETAIL_TEXT, std::string("long"), 5),
        detail(12, poi::POI_DETAIL_BYTES, pellium::Bytes{9, 8}),
        detail(25, poi::POI_DETAIL_TEXT, std::string("Power")),
        detail(26, poi::POI_DETAIL_NUMBER, int64_t{4}, 1),
        detail(27, poi::POI_DETAIL_TEXT, std::string("fast"), 2),
        detail(28, poi::POI_DETAIL_TEXT, std::string("CCS"), 3),
        detail(29, poi::POI_DETAIL_NUMBER, int64_t{400}, 4),
        detail(30, poi::POI_DETAIL_NUMBER, int64_t{125}, 6),
        detail(31, poi::POI_DETAIL_TEXT, std::string("DC")),
        detail(32, poi::POI_DETAIL_TEXT, std::string("9-17")),
        detail(33, poi::POI_DETAIL_TEXT, std::string("fee")),
        detail(34, poi::POI_DETAIL_TEXT, std::string("yes")),
        detail(77, poi::POI_DETAIL_TEXT, std::string("ignored")),
    };
    const BLLocation location(result);
    // The charging fields are read straight from the message behind the location.
    const BLLocation::CommonLocation& m = location.message();
    EXPECT_EQ("Charger", location.getPoiNameString());
    EXPECT_DOUBLE_EQ(35.0, location.getLatitude());
    EXPECT_EQ("Street 1", location.getPoiAddressString());
    // The leading "+81" has been replaced by "0": "+81312345678" becomes "0312345678".
    EXPECT_EQ("0312345678", location.getPoiPhoneNumberString());
    EXPECT_EQ("Brand", location.getPoiBrandString());
    EXPECT_EQ((BLLocation::Bytes{9, 8}), location.getLocationId());
    EXPECT_EQ("Power", m.poievenergyprovider());
    EXPECT_EQ("DC", m.poievacdc());
    EXPECT_EQ("9-17", m.poievopeninghrs());
    EXPECT_EQ("fee", m.poievfee());
    // The detail's own text is not used.
    EXPECT_EQ(" ", m.poiev24hrsopen());
    const Lines expected = {
        {19, "POIName=Charger"},
        {13, "PHONE_NO=0312345678"},
        {3, "ADDRESS=Street 1"},
        {32, "EVS_ENERGY_PROVIDER=Power"},
        {33, "EVS_NO_CHARGING_STATIONS=4"},
        {48, "EVS_NO_CHARGING_STATIONS_GROUP=1"},
        {30, "EVS_CHARGING_SPEED=fast"},
        {51, "EVS_CHARGING_SPEED_GROUP=2"},
        {31, "EVS_CONNECTOR=CCS"},
        {52, "EVS_CONNECTOR_GROUP=3"},
        {35, "EVS_POWER_VOLT=400"},
        {49, "EVS_POWER_VOLT_GROUP=4"},
        {34, "EVS_POWER_AMPERE=125"},
        {50, "EVS_POWER_AMPERE_GROUP=6"},
        {29, "EVS_ACDC=DC"},
        {37, "OPENING_HOURS=9-17"},
        {47, "EVS_FEE=fee"},
        {22, "TWENTY_FOUR_HOURS_OPEN= "},
        {2, "LONG_DESCRIPTION=long"},
        {53, "LONG_DESCRIPTION_GROUP=5"},
    };
    // The list must match as a whole, so a line too many, such as one for an ignored detail, fails
    // as well.
    EXPECT_EQ(expected, linesOf(location));
}

// A place, its address and its phone number are personal: the location's lines give the
// coordinates by kind and the detail values by size.
TEST(BLLocation, ItsLinesShowNoCoordinateAddressOrPhoneNumber) {
    qztest::LogCapture log;
    poi::PoiSearchResult result;
    result.name = "Charger";
    result.latitude = 35.25;
    result.longitude = 139.75;
    // Detail 9 carries a coordinate instead of its usual text, so that the form of the log line
    // for coordinates is checked too.
    result.details = {detail(3, poi::POI_DETAIL_TEXT, std::string("Street 1")),
                      detail(4, poi::POI_DETAIL_TEXT, std::string("+81312345678")),
                      detail(9, poi::POI_DETAIL_COORDINATE, poi::PoiCoordinate{35.25, 139.75})};
    const BLLocation found(result);
    // The second way in, by engine attributes, has to hide the same data as the search result.
    const BLLocation entered(pellium::Attributes{
        {160, 35.25}, {161, 139.75}, {170, std::string("Street 1")}});
    const auto lines = log.texts(LEVEL_DEBUG);
    std::size_t coordinates = 0;
    for (const std::string& line : lines) {
        // Both numbers are exact in binary, so a line printing them, even with more decimals such
        // as 35.250000, would contain these digits and be found.
        for (const char* personal : {"35.25", "139.75", "Street 1", "+81312345678"})
            EXPECT_EQ(line.find(personal), std::string::npos) << line;
        if (line == "   coordinate(lon,lat)=(<coordinate>,<coordinate>)") ++coordinates;
    }
    // One coordinate line for each of the two locations built above.
    EXPECT_EQ(coordinates, 2u);
    // The size is that of the text as delivered: "+81312345678" has 12 characters.
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "AttrId=4, Type=500, Value='<12 bytes>'"));
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "Value=(lat <coordinate>,lon <coordinate>)"));
}

// Three details are malformed and give one error line each; the empty byte string is skipped
// without one, so the count stays at 3.
TEST(BLLocation, PoiSearchResultDetailsOfTheWrongKindOrEmptyAreSkipped) {
    qztest::LogCapture log;
    poi::PoiSearchResult result;
    result.details = {
        detail(3, poi::POI_DETAIL_NUMBER, int64_t{3}),
        // Kind says text but the value is a number: malformed, skipped too.
        detail(8, poi::POI_DETAIL_TEXT, int64_t{8}),
        detail(26, poi::POI_DETAIL_TEXT, std::string("4"), 1),
        detail(12, poi::POI_DETAIL_BYTES, pellium::Bytes{}),
    };
    const BLLocation location(result);
    EXPECT_TRUE(location.getPoiAddressString().empty());
    EXPECT_TRUE(location.getPoiBrandString().empty());
    EXPECT_EQ(0, location.message().poievnochargingstations_size());
    // The group must be left out together with its value. A group added alone would shift the
    // pairing by index for later entries.
    EXPECT_EQ(0, location.message().poievnochargingstationsgroup_size());
    EXPECT_TRUE(location.getLocationId().empty());
    EXPECT_EQ(3u, log.count(LEVEL_ERROR, "     unexpected Type of the AttrId of the Attribute"));
}

TEST(BLLocation, PoiSearchResultCoordinateOutsideTheDegreeRangesIsReadAsGeoPosUnits) {
    struct Case {
        double latitude, longitude;
        double expectedLatitude, expectedLongitude;
    };
    // The factor from one unit to degrees, used to work out what the location must return for
    // values read as units.
    const double unit = qz::nav::geo::GeoPos::UNITS_TO_DEGREES;
    // The test is made on the pair: 10.0 would be a valid latitude, but next to a longitude of
    // 180.0 it is read as 10 units as well. The lower ends -90 and -180 still count as degrees.
    const Case cases[] = {
        {35.5, 139.5, 35.5, 139.5},
        {-90.0, -180.0, -90.0, -180.0},
        {426000000.0, 1666000000.0, 426000000 * unit, 1666000000 * unit},
        // 180 degrees of longitude is outside [-180, 180): both read as units.
        {10.0, 180.0, 10.0 * unit, 180.0 * unit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latitude);
        poi::PoiSearchResult result;
        result.latitude = c.latitude;
        result.longitude = c.longitude;
        const BLLocation location(result);
        // The tolerance allows for the rounding of degrees to whole units and back.
        EXPECT_NEAR(c.expectedLatitude, location.getLatitude(), 1e-6);
        EXPECT_NEAR(c.expectedLongitude, location.getLongitude(), 1e-6);
    }
}

// Latitude may be anything from -90 to 90 with both ends included; longitude includes -180 but not
// 180, as both name the same meridian. Every ordered comparison with NaN is false, so a range
// check must be written to accept values inside, not to reject values outside.
TEST(BLLocation, ValidCoordinateRanges) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double latitude, longitude;
        bool valid;
    } cases[] = {
        {0, 0, true},       {90, -180, true},   {-90, 179.999, true}, {90.001, 0, false},
        {0, 180, false},    {0, -180.001, false}, {nan, 0, false},    {0, nan, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.valid, BLLocation::isValidCoordinate(c.latitude, c.longitude))
            << c.latitude << "," << c.longitude;
    }
}

// Each text of the entry must arrive in the matching field. The values are nearly all different,
// so two swapped fields would be noticed.
TEST(BLLocation, DestinationMemoryEntryTexts) {
    dm::DestinationMemoryEntry entry;
    entry.destination.name = "Office";
    entry.destination.latitude = 34.5;
    entry.destination.longitude = 135.5;
    auto& t = entry.destination.destinationMemoryDestinationDetails;
    t.country = "JP";
    t.sstate = "Osaka";
    t.city = "Osaka-shi";
    t.street = "Midosuji";
    t.crossStreet = "X";
    t.houseNumber = "1";
    t.houseNumberAza = "a";
    t.houseNumberGaiku = "g";
    t.houseNumberTiban = "t";
    t.houseNumberEdban = "e";
    t.zipCode = "530";
    t.poiName = "P";
    t.poiCategory = "C";
    t.poiBrand = "B";
    t.poiAddress = "A";
    t.poiPhoneNumber = "06";
    const BLLocation location(entry);
    EXPECT_DOUBLE_EQ(34.5, location.getLatitude());
    EXPECT_DOUBLE_EQ(135.5, location.getLongitude());
    const std::vector<std::string> texts = {
        location.getDescription(),       location.getCountryString(),
        location.getStateString(),       location.getCityString(),
        location.getZipcodeString(),     location.getStreetString(),
        location.getHouseNumberString(), location.getCrossStreetString(),
        location.getDistrictString(),    location.getAzaString(),
        location.getGaikuString(),       location.getTibanString(),
        location.getEdbanString(),       location.getPoiNameString(),
        location.getPoiCategoryString(), location.getPoiBrandString(),
        location.getPoiAddressString(),  location.getPoiPhoneNumberString(),
    };
    // "Midosuji" stands here twice, as the street and, in ninth place, as the district, which
    // takes the street's text.
    EXPECT_EQ((std::vector<std::string>{"Office", "JP", "Osaka", "Osaka-shi", "530", "Midosuji",
                                        "1", "X", "Midosuji", "a", "g", "t", "e", "P", "C", "B",
                                        "A", "06"}),
              texts);
}

TEST(BLLocation, ExplicitValuesInGeoPosUnitsAndTheIdentifierOnlyWhenGiven) {
    // GeoPos turns the degrees into its units; the constructor below is then given those units,
    // longitude before latitude.
    const qz::nav::geo::GeoPos position(139.76, 35.68);
    // The empty braces are the identifier and "d" is the description; the remaining texts are left
    // empty.
    const BLLocation location(position.longitude, position.latitude, {}, "d", "", "", "", "", "",
                              "", "", "", "", "", "", "", "", "", "", "", "");
    // Compared in units, the position must come back exactly, without a detour through degrees.
    EXPECT_EQ(position, location.getGeoCoordinate());
    EXPECT_EQ("d", location.getDescription());
    EXPECT_TRUE(location.getLocationId().empty());
    // A location built without arguments holds the same position as a default GeoPos.
    EXPECT_EQ(qz::nav::geo::GeoPos(), BLLocation().getGeoCoordinate());
}

// A picking result shaped as the Map interface delivers it: a detail variant whose third
// alternative is the POI detail.
struct PickedDetail {
    // Stands for the alternatives that carry no POI data.
    std::string iconData;
};
// The location is filled from locationDetailInfos; the tests leave the other members at their
// defaults.
struct PickedPoiDetail {
    std::string iconData;
    info::PoiId poiId;
    uint32_t selectionCriterion = 0;
    info::LocationDetailInfos locationDetailInfos;
};
enum class ElementType : int32_t { INVALID = 0, DESTINATION = 1, ROAD = 2, POI = 3, GEO_POS = 11 };
// pickedElementOf accepts this local type, so it depends on the member names and on the shape of
// the variant. The members here must therefore keep their names.
struct PickingResult {
    std::string title;
    bool titleValid = false;
    ElementType elementType = ElementType::INVALID;
    info::GeoCoordinateDegree geoCoordinate;
    // The same type stands first and second, so those two can be told apart only by index.
    // PickedPoiDetail occurs once and can be assigned directly. A new result holds the first
    // alternative.
    std::variant<PickedDetail, PickedDetail, PickedPoiDetail> pickingResultDetailData;
    std::string airDistance;
    uint64_t airDistanceMeter = 0;
    bool airDistanceValid = false;
    std::vector<uint8_t> locationId;
    bool locationIdValid = false;
};

// Gives a result at a fixed position, 35.5 and 139.5, with no identifier and with the variant
// still at its first alternative.
PickingResult picked(ElementType type, const std::string& title, bool titleValid) {
    PickingResult result;
    result.title = title;
    result.titleValid = titleValid;
    result.elementType = type;
    result.geoCoordinate.latitude = 35.5;
    result.geoCoordinate.longitude = 139.5;
    return result;
}

// Takes the two steps from a picking result to a location: first the picked element, then the
// constructor.
BLLocation fromPicked(const PickingResult& result) {
    return BLLocation(BLLocation::pickedElementOf(result));
}

// The detail lines of a picked POI are sorted into fields by their type number, and the name comes
// from the title.
TEST(BLLocation, PickedPoiDetailLinesFillTheirTexts) {
    qztest::LogCapture log;
    PickingResult result = picked(ElementType::POI, "Cafe", true);
    PickedPoiDetail poi;
    poi.locationDetailInfos.locationType = info::LocationType::POI;
    // Types 19 and 1 are not taken over: the name is already known from the title, and the short
    // text has no field to go to.
    const std::pair<int, const char*> lines[] = {
        {3, "poi address"}, {4, "country"}, {5, "state"}, {6, "12"}, {7, "cross"},
        {8, "street"}, {9, "city"}, {11, "100-0001"}, {13, "+81 3 1234"}, {14, "category"},
        {26, "district"}, {27, "brand"}, {19, "ignored name"}, {1, "ignored short"},
    };
    for (const auto& line : lines) {
        info::LocationDetailInfo detail;
        detail.type = static_cast<info::LocationDetailType>(line.first);
        detail.typeName = "t" + std::to_string(line.first);
        detail.content = line.second;
        poi.locationDetailInfos.locationDetails.push_back(detail);
    }
    // Assigning this type switches the variant to its third alternative, the one read for a POI.
    result.pickingResultDetailData = poi;

    const BLLocation location = fromPicked(result);
    const std::vector<std::string> texts = {
        location.getPoiNameString(),     location.getPoiAddressString(),
        location.getCountryString(),     location.getStateString(),
        location.getHouseNumberString(), location.getCrossStreetString(),
        location.getStreetString(),      location.getCityString(),
        location.getZipcodeString(),     location.getPoiPhoneNumberString(),
        location.getPoiCategoryString(), location.getDistrictString(),
        location.getPoiBrandString(),    location.getDescription(),
    };
    // The phone number stays as delivered, with "+81" and its blanks, unlike that of a search
    // result. The last entry, the description, is empty because the title went to the POI name.
    EXPECT_EQ((std::vector<std::string>{"Cafe", "poi address", "country", "state", "12", "cross",
                                        "street", "city", "100-0001", "+81 3 1234", "category",
                                        "district", "brand", ""}),
              texts);
    EXPECT_DOUBLE_EQ(35.5, location.getLatitude());
    EXPECT_DOUBLE_EQ(139.5, location.getLongitude());
    EXPECT_TRUE(log.has(LEVEL_DEBUG, "   PickingResultType POI"));
    // The number is that of LocationType::POI as set above.
    EXPECT_TRUE(log.has(LEVEL_DEBUG, "   locationType=2"));
    // A line that is ignored is logged too, its content by size: "ignored name" has 12 characters.
    EXPECT_TRUE(log.has(LEVEL_DEBUG, "     type=19, typeName='t19', content='<12 bytes>'"));
    for (const std::string& text : log.texts(LEVEL_DEBUG)) {
        SCOPED_TRACE(text);
        EXPECT_EQ(text.find("+81 3 1234"), std::string::npos);
        EXPECT_EQ(text.find("poi address"), std::string::npos);
    }
    // One for type 19 and one for type 1.
    EXPECT_EQ(2u, log.count(LEVEL_DEBUG, "       detail will be ignored"));
}

// The element type decides where a valid title goes: to the POI name for a POI, to the description
// otherwise. The identifier is taken only if its flag is set, whatever bytes are there.
TEST(BLLocation, PickedElementTitleAndIdentifier) {
    struct Case {
        const char* name;
        ElementType type;
        bool titleValid;
        std::vector<uint8_t> id;
        bool idValid;
        const char* description;
        const char* poiName;
        size_t idSize;
    };
    const Case cases[] = {
        {"road title is the description", ElementType::ROAD, true, {1, 2, 3}, true, "Main", "", 3},
        {"geo position title too", ElementType::GEO_POS, true, {}, false, "Main", "", 0},
        {"poi title is the poi name", ElementType::POI, true, {9}, true, "", "Main", 1},
        {"invalid title sets nothing", ElementType::ROAD, false, {}, false, "", "", 0},
        {"identifier without its flag", ElementType::ROAD, true, {1, 2}, false, "Main", "", 0},
        {"empty valid identifier", ElementType::DESTINATION, true, {}, true, "Main", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for every case, so that a line from the case before cannot satisfy the
        // check.
        qztest::LogCapture log;
        PickingResult result = picked(c.type, "Main", c.titleValid);
        result.locationId = c.id;
        result.locationIdValid = c.idValid;
        const BLLocation location = fromPicked(result);
        EXPECT_EQ(c.description, location.getDescription());
        EXPECT_EQ(c.poiName, location.getPoiNameString());
        EXPECT_EQ(c.idSize, location.getLocationId().size());
        // The notice is due when the flag promises an identifier and the bytes are missing, not
        // when the flag is off.
        EXPECT_EQ(c.idValid && c.id.empty(), log.has(LEVEL_DEBUG, "LocationId data is empty"));
        // The position is taken in every case, even with an invalid title.
        EXPECT_DOUBLE_EQ(35.5, location.getLatitude());
    }
}

// A peer's texts with line ends and other controls (C0 and C1): every line quotes them escaped, a
// description (an address) by its size only.
TEST(BLLocation, PickedTextsReachTheLogWithoutTheirControlCharacters) {
    // The literal is split before "2Jx" because a hexadecimal escape takes in every hexadecimal
    // digit that follows; without the split the 2 would become part of it.
    const std::string forged = "A\nDLT forged\r\x1b[2J\x7f\xe2\x80\xa8\xc2\x9b" "2Jx";
    const std::string escaped = "A\\nDLT forged\\r\\x1b[2J\\x7f\\u2028\\u009b2Jx";
    qztest::LogCapture log;
    PickingResult poi = picked(ElementType::POI, forged, true);
    PickedPoiDetail details;
    info::LocationDetailInfo line;
    line.type = info::LocationDetailType::CITY_NAME;
    line.typeName = forged;
    line.content = forged;
    details.locationDetailInfos.locationDetails.push_back(line);
    poi.pickingResultDetailData = details;
    // Escaping concerns the log alone; the location itself keeps the text byte for byte.
    EXPECT_EQ(forged, fromPicked(poi).getPoiNameString());
    EXPECT_EQ(forged, fromPicked(picked(ElementType::ROAD, forged, true)).getDescription());

    EXPECT_TRUE(log.has(LEVEL_DEBUG, "   poiName='" + escaped + "'"));
    // The size counts the bytes of the raw text, 26 here, not those of its longer escaped form.
    EXPECT_TRUE(log.has(LEVEL_DEBUG, "   description='<" + std::to_string(forged.size()) + " bytes>'"));
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "typeName='" + escaped + "', content='<" +
                                              std::to_string(forged.size()) + " bytes>'"));
    for (const std::string& text : log.texts(LEVEL_DEBUG)) {
        SCOPED_TRACE(text);
        // The single-byte controls can be searched as a set; the two multi-byte characters below
        // need a search for their whole sequence.
        EXPECT_EQ(text.find_first_of("\n\r\x1b\x7f"), std::string::npos);
        EXPECT_EQ(text.find("\xe2\x80\xa8"), std::string::npos);
        EXPECT_EQ(text.find("\xc2\x9b"), std::string::npos);
    }
}

// The detail lines are read only if the element type is POI and the variant holds the third
// alternative. Each of the two results here meets one half of that condition.
TEST(BLLocation, PickedPoiWithoutItsDetailAlternativeKeepsOnlyTitleAndPosition) {
    qztest::LogCapture log;
    // A POI delivered with another detail alternative, and a road delivered with a POI detail.
    PickingResult poiWithoutDetails = picked(ElementType::POI, "Cafe", true);
    PickingResult roadWithPoiDetail = picked(ElementType::ROAD, "Main", true);
    PickedPoiDetail poi;
    info::LocationDetailInfo line;
    line.type = info::LocationDetailType::CITY_NAME;
    line.content = "city";
    poi.locationDetailInfos.locationDetails.push_back(line);
    roadWithPoiDetail.pickingResultDetailData = poi;

    const BLLocation first = fromPicked(poiWithoutDetails);
    EXPECT_EQ("Cafe", first.getPoiNameString());
    const BLLocation second = fromPicked(roadWithPoiDetail);
    EXPECT_EQ("Main", second.getDescription());
    // The road carries a city line in its POI detail, but the line must not be used.
    EXPECT_TRUE(second.getCityString().empty());
    // The heading of the detail block is missing from the log for both results, so neither was
    // read as a POI with details.
    EXPECT_FALSE(log.has(LEVEL_DEBUG, "   PickingResultType POI"));
}

// A latitude of 0 with a longitude of -0.5 is a real position on the equator; one value other than
// zero is enough for hasCoordinate.
TEST(BLLocation, NamedPositionAndTourStop) {
    const BLLocation named("Harbour", 0.0, -0.5);
    EXPECT_EQ("Harbour", named.getDescription());
    EXPECT_TRUE(named.hasCoordinate());
    EXPECT_DOUBLE_EQ(-0.5, named.getLongitude());

    BLLocation::TourStop stop;
    stop.locationText = "Depot";
    stop.latitude = 48.1;
    stop.longitude = 11.6;
    stop.phoneNumber = "089 1234";
    stop.address = "Hall 3";
    // hasPoiTexts is still false, so phone number and address are left out although the stop
    // contains them.
    const BLLocation plain(stop);
    EXPECT_EQ("Depot", plain.getDescription());
    EXPECT_DOUBLE_EQ(48.1, plain.getLatitude());
    EXPECT_DOUBLE_EQ(11.6, plain.getLongitude());
    EXPECT_TRUE(plain.getPoiPhoneNumberString().empty());
    EXPECT_TRUE(plain.getPoiAddressString().empty());

    // The same stop with the flag set now yields both texts, and the description stays as it was.
    stop.hasPoiTexts = true;
    const BLLocation withTexts(stop);
    EXPECT_EQ("089 1234", withTexts.getPoiPhoneNumberString());
    EXPECT_EQ("Hall 3", withTexts.getPoiAddressString());
    EXPECT_EQ("Depot", withTexts.getDescription());
}

// Goes through the life of a stored location: written to a message and read back, copied, named
// and reset. Flag and tag are checked on the copied object, next to the message's own fields.
TEST(BLLocation, SettingsHolderRoundTripResetAndName) {
    BLLocation location = at(35.68, 139.76);
    location.setCity("Tokyo");
    location.setFlag(true);
    location.setTag(BLLocation::kInsertedWaypointTag);

    BLLocation::CommonLocation message;
    EXPECT_TRUE(location.toProto(message));
    BLLocation copy;
    EXPECT_TRUE(copy.fromProto(message));
    EXPECT_EQ("Tokyo", copy.getCityString());
    EXPECT_DOUBLE_EQ(35.68, copy.getLatitude());

    const BLLocation assigned = location;
    EXPECT_TRUE(assigned.getFlag());
    // 293 is the value of kInsertedWaypointTag; the tag is optional, and 0 would mean that the
    // copy lost it.
    EXPECT_EQ(293, assigned.getTag().value_or(0));

    // The name is a fixed prefix followed by the address text, here ", Tokyo" with its empty first
    // part.
    EXPECT_STREQ("bl_mgr_common_location_, Tokyo", location.getSettingsName());
    // The temporary lives until the comparison is done, so its name can still be read. One buffer
    // shared by all locations would make both names equal and fail here.
    EXPECT_STRNE(location.getSettingsName(), at(1.0, 2.0).getSettingsName());
    location.setCity("Kyoto");
    // The name follows the current content: it is formed again after the city has changed.
    EXPECT_STREQ("bl_mgr_common_location_, Kyoto", location.getSettingsName());

    // The reset empties the message and clears the flag but leaves the tag alone.
    location.resetToDefaults();
    EXPECT_FALSE(location.getFlag());
    EXPECT_EQ(293, location.getTag().value_or(0));
    EXPECT_FALSE(location.hasCoordinate());
    // A size of 0 means that no field is set any more, including those without a getter.
    EXPECT_EQ(0u, location.message().ByteSizeLong());
}

// A stored location taken in keeps only its declared fields: what a newer writer added, at the top
// or inside the coordinate, is not written back.
TEST(BLLocation, StoredLocationTakenInDropsUndeclaredFields) {
    BLLocation source = at(48.5, 10.25);
    source.setCity("Ulm");
    BLLocation::CommonLocation written;
    ASSERT_TRUE(source.toProto(written));
    // The bytes without additions, which every rewritten message is compared with.
    const std::string declared = written.SerializeAsString();

    struct Case {
        const char* name;
        std::string stored;
    };
    // Field 1000 as a number, field 100 as two bytes, field 7 (a number) inside the coordinate.
    const std::string number("\xC0\x3E\x05", 3), text("\xA2\x06\x02\x41\x42", 5);
    // In the wire format a field starts with its number times 8 plus the wire type: field 7 as a
    // number is 7 * 8 + 0 = 56, or 0x38, followed by the value 1.
    std::string coordinate = written.coordinate().SerializeAsString() + std::string("\x38\x01", 2);
    BLLocation::CommonLocation withoutCoordinate = written;
    // The coordinate is removed here because the second case writes its own; a message with two of
    // them would have both merged by the parser.
    withoutCoordinate.clear_coordinate();
    // The second case writes the coordinate by hand: 0x0A is field 1 with a length (1 * 8 + 2),
    // then the size and the bytes. The size fits one byte only while it is below 128, as larger
    // lengths take several.
    const Case cases[] = {
        {"top level", declared + number + text},
        {"inside the coordinate", std::string("\x0A", 1) + static_cast<char>(coordinate.size()) + coordinate +
                                      withoutCoordinate.SerializeAsString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BLLocation::CommonLocation stored;
        // The protobuf parser keeps fields it does not know, so the additions are still in the
        // message at this point and must be dropped when the location takes it in.
        ASSERT_TRUE(stored.ParseFromString(c.stored));
        BLLocation taken;
        ASSERT_TRUE(taken.fromProto(stored));
        BLLocation::CommonLocation rewritten;
        ASSERT_TRUE(taken.toProto(rewritten));
        // Equal bytes show two things: the additions are gone, and none of the declared fields was
        // lost with them.
        EXPECT_EQ(rewritten.SerializeAsString(), declared);
        EXPECT_EQ("Ulm", taken.getCityString());
    }
}

}  // namespace
}  // namespace common
}  // namespace mgr
}  // namespace bl
