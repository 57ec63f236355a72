// LocationInput over JSON against a recording fake of the manager-side interface: the argument
// shapes each request accepts and refuses (the address element map, the picking result with its
// detail variant, the capitalised "ExactMatch"), the placeholders of forced registrations, the
// two keys of one record and the picking result as a peer reads it.

#include "ProviderWorld.h"

#include "idl/jsonws/common/PickingResult.h"
#include "idl/jsonws/navigation/LocationInput.h"
#include "idl/jsonws/navigation/LocationInputProvider.h"
#include "idl/testing/navigation/LocationInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {
namespace test {
namespace {

namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
namespace fake = ::qz::iface::testing::com::quellor::navigation;
using Provider = com::quellor::navigation::LocationInputProvider;
using World = ProviderWorld<Provider, fake::LocationInputFakeServer>;
using Lines = std::vector<std::string>;
using Li = mgr::LocationInput;

const std::string METHOD = "\"component\":\"PelliumBL\",\"method\":\"com.quellor.navigation.LocationInput.";
const std::string CONTEXT = "{\"hmiContext\":\"GUI\",\"appId\":\"NAVTGATION\",\"inputInstanceNumber\":1}";
const std::string ICON = "{\"iconFilePath\":\"t.png\"}";
const std::string TM = "{\"iconData\":" + ICON +
                       ",\"tmId\":12,\"tmIdValid\":true,\"headline\":\"\",\"headlineValid\":false,"
                       "\"description\":\"\",\"descriptionValid\":false}";
const std::string STORM = "{\"iconData\":" + ICON +
                          ",\"stormTypeHail\":\"POSITVE\",\"stormTypeHailValid\":true,\"stormType\":\"EMPTY\","
                          "\"stormTypeValid\":false,\"movementDirection\":\"NORTH\",\"movementDirectionValid\":false,"
                          "\"movementSpeed\":\"\",\"movementSpeedValid\":false,\"elevation\":\"\","
                          "\"elevationValid\":false,\"timeObserved\":\"\",\"timeObservedValid\":false}";
const std::string NO_COORDINATE = "{\"latitude\":0.0,\"longitude\":0.0}";

// A picking result as a peer sends it, around the given detail object.
std::string picking(const std::string& detail, const std::string& elementType = "TRAFFIC_ICON") {
    return "{\"title\":\"\",\"titleValid\":false,\"elementType\":\"" + elementType +
           "\",\"geoCoordinate\":{\"latitude\":48.1,\"longitude\":11.5},\"pickingResultDetailData\":" + detail +
           ",\"airDistance\":\"5 km\",\"airDistanceMeter\":5000000000,\"airDistanceValid\":true,"
           "\"direction\":\"NORTH\",\"directionValid\":false,\"locationId\":[],\"locationIdValid\":true}";
}
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}
std::string invalid(const std::string& op) {
    return "{\"builtinError\":\"InvalidArguments\"," + METHOD + op + "\",\"token\":1,\"type\":\"error\"}";
}
std::string done(const std::string& op) { return "{" + METHOD + op + "\",\"token\":1,\"type\":\"result\"}"; }
std::string signal(const char* name, const std::string& args, bool invalid) {
    return "{\"args\":" + args + ",\"component\":\"PelliumBL\"," + (invalid ? "\"invalid\":true," : "") +
           "\"signal\":\"com.quellor.navigation.LocationInput." + name + "\",\"type\":\"signal\"}";
}

// Answers the pending call of Tag with success and gives its argument record as printed.
template <class Tag>
std::string answeredArgument(World& world) {
    std::ostringstream printed;
    const bool answered = world.server.answer<Tag>(1, [&](typename Tag::Record& record) {
        mgr::printValue(printed, record.m_Argument);
        return true;
    });
    return answered ? printed.str() : "(no call)";
}

TEST(LocationInputJson, NameTableHoldsEveryOperationAndAttribute) {
    World world;
    world.expectNameTable<fake::LocationInputWiring>(31, 16);
    EXPECT_EQ("com.quellor.navigation.LocationInput", world.provider->getInterface());
}

struct RequestCase {
    const char* what;
    const char* method;
    std::string args;  // the "args" member, or empty for none
    std::function<std::string(World&)> argument;  // null: the request must be refused
    std::string issuedWith = "";  // the argument as printed, or a part of it after "..."
};

TEST(LocationInputJson, RequestArgumentsAreReadOrRefusedAsInvalid) {
    using Coordinates = Li::SetLocationWithCoordinatesOperation;
    using Waypoint = Li::SetLocationWithWaypointIndexOperation;
    using Stored = Li::SetLocationWithDestinationMemoryIdOperation;
    using Allow = Li::SetAllowPositionBasedDistanceAndDirectionUpdatesOperation;
    using PostCode = Li::RequestAddressElementsForPostCodeOperation;
    using Hierarchical = Li::StartFormHierarchicalAddressInputOperation;
    using Leave = Li::LeaveFormBasedAddressInputOperation;
    using Scope = Li::SetFormBasedAddressInputScopeOperation;
    using Picked = Li::SetLocationWithPickingResultOperation;
    const auto hierarchical = [](const std::string& elements) {
        return "{\"context\":" + CONTEXT + ",\"addressElement\":" + elements + "}";
    };
    const std::string context = "context={hmiContext=GUI, appId=NAVTGATION, inputInstanceNumber=1}";
    const std::vector<RequestCase> cases = {
        {"coordinates", "SetLocationWithCoordinates", "{\"latitude\":48,\"longitude\":11.5}",
         answeredArgument<Coordinates>, "{latitude=48, longitude=11.5}"},
        {"longitude missing", "SetLocationWithCoordinates", "{\"latitude\":48.0}", nullptr},
        // Coordinates outside their ranges and texts over their bounds are refused, not cut.
        {"latitude 1000, longitude -5000", "SetLocationWithCoordinates",
         "{\"latitude\":1000,\"longitude\":-5000}", nullptr},
        {"latitude just past the pole", "SetLocationWithCoordinates",
         "{\"latitude\":90.0001,\"longitude\":0}", nullptr},
        {"the poles and the date line", "SetLocationWithCoordinates",
         "{\"latitude\":-90,\"longitude\":180}", answeredArgument<Coordinates>,
         "{latitude=-90, longitude=180}"},
        {"a coordinate deep in a record", "RequestAddressDetailsForCoordinate",
         "{\"geoCoordinateDegree\":{\"latitude\":48,\"longitude\":-180.5}}", nullptr},
        {"an address element over its bound", "StartFormHierarchicalAddressInput",
         hierarchical("[[\"CITY\",\"" + std::string(1025, 'a') + "\"]]"), nullptr},
        {"an address element of the bound", "StartFormHierarchicalAddressInput",
         hierarchical("[[\"CITY\",\"" + std::string(1024, 'a') + "\"]]"), answeredArgument<Hierarchical>,
         "...addressElement={CITY: \"aaaa"},
        {"a speller text over its bound", "SetAddressSpellerString",
         "{\"spellerString\":\"" + std::string(1025, 'b') + "\",\"numFirstMatches\":5}", nullptr},
        {"largest waypoint", "SetLocationWithWaypointIndex", "{\"waypointIndex\":4294967295}",
         answeredArgument<Waypoint>, "{waypointIndex=4294967295}"},
        {"integral real", "SetLocationWithWaypointIndex", "{\"waypointIndex\":7.0}", answeredArgument<Waypoint>,
         "{waypointIndex=7}"},
        {"waypoint overflow", "SetLocationWithWaypointIndex", "{\"waypointIndex\":4294967296}", nullptr},
        {"negative waypoint", "SetLocationWithWaypointIndex", "{\"waypointIndex\":-1}", nullptr},
        {"fractional waypoint", "SetLocationWithWaypointIndex", "{\"waypointIndex\":2.5}", nullptr},
        {"64-bit id", "SetLocationWithDestinationMemoryId", "{\"destinationMemoryId\":4294967296}",
         answeredArgument<Stored>, "{destinationMemoryId=4294967296}"},
        {"flag as number", "SetAllowPositionBasedDistanceAndDirectionUpdates", "{\"allow\":1}", nullptr},
        {"flag as text", "SetAllowPositionBasedDistanceAndDirectionUpdates", "{\"allow\":\"true\"}", nullptr},
        {"flag", "SetAllowPositionBasedDistanceAndDirectionUpdates", "{\"allow\":true}", answeredArgument<Allow>,
         "{allow=true}"},
        {"post code", "RequestAddressElementsForPostCode", "{\"postCode\":\"80331\",\"ExactMatch\":true}",
         answeredArgument<PostCode>, "{postCode=\"80331\", ExactMatch=true}"},
        {"exact match in lower case", "RequestAddressElementsForPostCode",
         "{\"postCode\":\"80331\",\"exactMatch\":true}", nullptr},
        {"first text of a category wins", "StartFormHierarchicalAddressInput",
         hierarchical("[[\"CITY\",\"A\"],[\"CITY\",\"B\"]]"), answeredArgument<Hierarchical>,
         "{" + context + ", addressElement={CITY: \"A\"}}"},
        {"categories in ascending order", "StartFormHierarchicalAddressInput",
         hierarchical("[[\"TOWN\",\"T\"],[\"COUNTRY\",\"C\"]]"), answeredArgument<Hierarchical>,
         "{" + context + ", addressElement={COUNTRY: \"C\", TOWN: \"T\"}}"},
        {"no address elements", "StartFormHierarchicalAddressInput", hierarchical("[]"),
         answeredArgument<Hierarchical>, "{" + context + ", addressElement={}}"},
        {"entry without text", "StartFormHierarchicalAddressInput", hierarchical("[[\"CITY\"]]"), nullptr},
        {"entry of three", "StartFormHierarchicalAddressInput", hierarchical("[[\"CITY\",\"A\",\"x\"]]"), nullptr},
        {"not a category", "StartFormHierarchicalAddressInput", hierarchical("[[\"DISTRICT\",\"A\"]]"), nullptr},
        {"context missing", "StartFormHierarchicalAddressInput", "{\"addressElement\":[[\"CITY\",\"A\"]]}",
         nullptr},
        {"leave, no args", "LeaveFormBasedAddressInput", "", answeredArgument<Leave>, "{}"},
        {"leave, null args", "LeaveFormBasedAddressInput", "null", answeredArgument<Leave>, "{}"},
        {"leave, empty object", "LeaveFormBasedAddressInput", "{}", answeredArgument<Leave>, "{}"},
        {"leave, array args", "LeaveFormBasedAddressInput", "[]", nullptr},
        {"leave, number args", "LeaveFormBasedAddressInput", "0", nullptr},
        {"scope by name", "SetFormBasedAddressInputScope", "{\"scope\":\"TOWN\"}", answeredArgument<Scope>,
         "{scope=TOWN}"},
        {"scope by number", "SetFormBasedAddressInputScope", "{\"scope\":3}", nullptr},
        {"traffic message detail after a null key", "SetLocationWithPickingResult",
         "{\"pickingResult\":" + picking("{\"pickingResultDetailRoad\":null,\"pickingResultDetailTm\":" + TM + "}") +
             "}",
         answeredArgument<Picked>, "...pickingResultDetailData=4:{iconData={iconFilePath=\"t.png\"}, tmId=12,"},
        {"the first present key wins", "SetLocationWithPickingResult",
         "{\"pickingResult\":" +
             picking("{\"pickingResultDetail\":{\"iconData\":" + ICON + "},\"pickingResultDetailPoi\":5}") + "}",
         answeredArgument<Picked>, "...pickingResultDetailData=0:{iconData={iconFilePath=\"t.png\"}}"},
        {"the chosen detail is no object", "SetLocationWithPickingResult",
         "{\"pickingResult\":" + picking("{\"pickingResultDetailPoi\":5}") + "}", nullptr},
        {"no detail", "SetLocationWithPickingResult", "{\"pickingResult\":" + picking("{}") + "}", nullptr},
        {"cursor spelt as on the wire", "SetLocationWithPickingResult",
         "{\"pickingResult\":" + picking("{\"pickingResultDetailTm\":" + TM + "}", "CARSOR") + "}",
         answeredArgument<Picked>, "...elementType=CARSOR"},
        {"cursor spelt right", "SetLocationWithPickingResult",
         "{\"pickingResult\":" + picking("{\"pickingResultDetailTm\":" + TM + "}", "CURSOR") + "}", nullptr},
        {"hail spelt as on the wire", "SetLocationWithPickingResult",
         "{\"pickingResult\":" + picking("{\"pickingResultDetailStormAttributes\":" + STORM + "}") + "}",
         answeredArgument<Picked>, "...stormTypeHail=POSITVE"},
        {"hail spelt right", "SetLocationWithPickingResult",
         "{\"pickingResult\":" +
             picking("{\"pickingResultDetailStormAttributes\":" + replaced(STORM, "POSITVE", "POSITIVE") + "}") + "}",
         nullptr},
        {"title without its flag set", "SetLocationWithPickingResult",
         "{\"pickingResult\":" +
             replaced(picking("{\"pickingResultDetailTm\":" + TM + "}"), "\"title\":\"\"", "\"title\":null") + "}",
         nullptr},
    };
    World world;
    auto queue = world.open();
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.what);
        world.server.clearEvents();
        world.receive(queue,
                      world.request(c.method, (c.args.empty() ? "" : ",\"args\":" + c.args) + ",\"token\":1"));
        if (!c.argument) {
            EXPECT_EQ(Lines{invalid(c.method)}, World::taken(queue));
            EXPECT_TRUE(world.server.events().empty());
            continue;
        }
        const std::string printed = c.argument(world);
        if (c.issuedWith.rfind("...", 0) == 0) {
            EXPECT_NE(std::string::npos, printed.find(c.issuedWith.substr(3))) << printed;
        } else {
            EXPECT_EQ(c.issuedWith, printed);
        }
        world.settle();
        EXPECT_EQ(Lines{done(c.method)}, World::taken(queue));
    }
}

// Every key of the address input, false flags and empty texts; the same record under another key.
const std::string DEFAULT_ADDRESS =
    "{\"currentCity\":\"\",\"currentCityTownOrWard\":\"\",\"currentCoordinate\":" + NO_COORDINATE +
    ",\"currentCoordinateValid\":false,\"currentCountry\":\"\",\"currentCrossStreet\":\"\",\"currentDistrict\":\"\","
    "\"currentHouseNumber\":\"\",\"currentHouseNumberAza\":\"\",\"currentHouseNumberEdban\":\"\","
    "\"currentHouseNumberGaiku\":\"\",\"currentHouseNumberTiban\":\"\",\"currentPrefecture\":\"\","
    "\"currentPrefectureSubCC\":0,\"currentState\":\"\",\"currentStreet\":\"\",\"currentTown\":\"\","
    "\"currentWard\":\"\",\"isAmbiguityResultionRequired\":false,\"isCitySelectable\":false,"
    "\"isCityTownOrWardSelectable\":false,\"isCountrySelectable\":false,\"isCrossStreetSelectable\":false,"
    "\"isDistrictSelectable\":false,\"isHouseNumberAzaSelectable\":false,\"isHouseNumberCorrectionRequired\":false,"
    "\"isHouseNumberEdbanSelectable\":false,\"isHouseNumberGaikuSelectable\":false,"
    "\"isHouseNumberSelectable\":false,\"isHouseNumberTibanSelectable\":false,\"isPrefectureSelectable\":false,"
    "\"isStateSelectable\":false,\"isStreetSelectable\":false,\"isTownSelectable\":false,"
    "\"isValidDestination\":false,\"isWardSelectable\":false,\"noHouseNumbersAvailableInSelectedStreet\":false}";

TEST(LocationInputJson, ForcedRegistrationBeforeAnyValueGetsTheDefaultValue) {
    struct Case {
        const char* signal;
        std::string args;
    } cases[] = {
        {"CurrentLocationString", "{\"currentLocationString\":\"\"}"},
        {"RequestLocationDetailsErrorOut", "{\"locationError\":\"INTERNAL_FAILURE\"}"},
        {"LocationOnlineSearchAvailability", "{\"onlineServiceAvailability\":\"UNKNOWN\"}"},
        {"FormBasedAddressInputScope", "{\"addressCategory\":\"COUNTRY\"}"},
        {"AddressFormatInfos", "{\"addressFormatInfos\":{\"addressFormatInfos\":[]}}"},
        {"ParkingSettings",
         "{\"parkingSettings\":{\"giveParkAndRideParkingOnly\":false,\"giveParkingForReducedMobilityOnly\":false,"
         "\"useHeightRestriction\":false}}"},
        {"FormBasedAddressInputInfo", "{\"addressInputInfo\":" + DEFAULT_ADDRESS + "}"},
        {"AddressFromGeoCoordinates", "{\"addressInfo\":" + DEFAULT_ADDRESS + "}"},
        {"GeoCoordinatesFromAddress", "{\"coordinate\":" + NO_COORDINATE + "}"},
        {"AddressSpellerInfo",
         "{\"elementSpellerInfo\":{\"currentSpellerMatch\":\"\",\"nextSpellerCharacters\":\"\","
         "\"numberOfMatchingElements\":0}}"},
    };
    World world;
    auto queue = world.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        world.receive(queue, world.registration(c.signal, true));
        EXPECT_EQ(Lines{signal(c.signal, c.args, true)}, World::taken(queue));
    }
}

TEST(LocationInputJson, ValuesLeaveAsTheRecordHoldsThem) {
    World world;
    auto queue = world.open();
    for (const char* name : {"RequestLocationDetailsErrorOut", "FormBasedAddressInputScope", "AddressFormatInfos"})
        world.receive(queue, world.registration(name, false));
    world.server.push<Li::RequestLocationDetailsErrorOutAttribute>(
        Li::RequestLocationDetailsErrorOutStatus{mgr::LocationInfos::LocationError::LOCATION_IS_OFF_MAP});
    world.server.push<Li::RequestLocationDetailsErrorOutAttribute>(
        Li::RequestLocationDetailsErrorOutStatus{static_cast<mgr::LocationInfos::LocationError>(2)});
    world.server.push<Li::FormBasedAddressInputScopeAttribute>(
        Li::FormBasedAddressInputScopeStatus{static_cast<mgr::LocationInfos::AddressCategory>(15)});
    Li::AddressFormatInfosStatus formats;
    formats.addressFormatInfos.addressFormatInfos.push_back({"DEU", "%street %number, %zip %city"});
    world.server.push<Li::AddressFormatInfosAttribute>(formats);
    world.settle();
    EXPECT_EQ((Lines{signal("RequestLocationDetailsErrorOut", "{\"locationError\":\"LOCATION_IS_OFF_MAP\"}", false),
                     signal("RequestLocationDetailsErrorOut", "{\"locationError\":\"\"}", false),
                     signal("FormBasedAddressInputScope", "{\"addressCategory\":\"\"}", false),
                     signal("AddressFormatInfos",
                            "{\"addressFormatInfos\":{\"addressFormatInfos\":[{\"addressFormat\":"
                            "\"%street %number, %zip %city\",\"isoCountryCode\":\"DEU\"}]}}",
                            false)}),
              World::taken(queue));
}

// As the Map interface and a facade write it: one member for the variant, and a weather report
// with every key.
TEST(LocationInputJson, PickingResultsAreWrittenWithTheirOneDetail) {
    const std::string image =
        "{\"id\":0,\"idValid\":false,\"imageDataBlob\":[],\"imageDataPtr\":0,\"imageFilePath\":\"\",\"size\":0,"
        "\"transfer\":\"BLOB\",\"type\":\"UNDEFINED\"}";
    const std::string report =
        "{\"cityName\":\"\",\"cloudCover\":\"UNKNOWN\",\"currentTemperature\":\"\","
        "\"currentTemperatureInMilliKelvin\":0,\"currentTemperatureInMilliKelvinValid\":false,"
        "\"humidityInPercentage\":0,\"humidityInPercentageValid\":false,\"maxTemperature\":\"\","
        "\"maximumTemperatureInMilliKelvin\":0,\"maximumTemperatureInMilliKelvinValid\":false,\"minTemperature\":\"\","
        "\"minimumTemperatureInMilliKelvin\":0,\"minimumTemperatureInMilliKelvinValid\":false,"
        "\"precipitationInPercentage\":0,\"precipitationInPercentageValid\":false,\"precipitationProbability\":\"\","
        "\"relativeHumidity\":\"\",\"uVIndex\":\"UNKNOWN\",\"weatherAlertIcon\":" +
        image + ",\"weatherIconType\":\"DAY\",\"weatherSeverity\":\"UNKNOWN\",\"weatherSituation\":\"UNKNOWN\","
                "\"weatherSituationIcon\":" +
        image + ",\"windDirectionInDegree\":0,\"windDirectionInDegreeValid\":false,\"windSpeed\":\"\","
                "\"windSpeedInCentimeterSecond\":0,\"windSpeedInCentimeterSecondValid\":false}";
    const auto result = [](const std::string& detail, const char* elementType) {
        return "{\"airDistance\":\"\",\"airDistanceMeter\":0,\"airDistanceValid\":false,\"direction\":\"NORTH\","
               "\"directionValid\":false,\"elementType\":\"" +
               std::string(elementType) + "\",\"geoCoordinate\":" + NO_COORDINATE +
               ",\"locationId\":[],\"locationIdValid\":false,\"pickingResultDetailData\":" + detail +
               ",\"title\":\"\",\"titleValid\":false}";
    };
    mgr::MapInfos::PickingResult picked;
    Json::Value written;
    ASSERT_TRUE(toJson(written, picked));
    EXPECT_EQ(result("{\"pickingResultDetail\":{\"iconData\":{\"iconFilePath\":\"\"}}}", "INVALID"),
              replaced(compact(written), "\n", ""));

    picked.elementType = mgr::MapInfos::PickingResultElementType::WEATHER_ICON;
    mgr::MapInfos::PickingResultDetailWeatherIcon icon;
    icon.weatherDataInfo.locationType = mgr::WeatherInfos::WeatherLocationType::ARBITRARYLOCATION;
    icon.weatherDataInfo.weatherReportList.resize(1);
    picked.pickingResultDetailData = icon;
    written = Json::Value();
    ASSERT_TRUE(toJson(written, picked));
    EXPECT_EQ(result("{\"pickingResultDetailWeatherIcon\":{\"weatherDataInfo\":{\"destinationIndex\":0,"
                     "\"destinationIndexValid\":false,\"locationType\":\"ARBITRARYLOCATION\",\"weatherReportList\":[" +
                         report + "],\"weatherReportType\":\"OVERVIEW\"}}}",
                     "WEATHER_ICON"),
              replaced(compact(written), "\n", ""));
    // And read back whole.
    mgr::MapInfos::PickingResult read;
    ASSERT_TRUE(fromJson(written, read));
    EXPECT_EQ(9u, read.pickingResultDetailData.index());
    EXPECT_EQ(1u, std::get<9>(read.pickingResultDetailData).weatherDataInfo.weatherReportList.size());
}

}  // namespace
}  // namespace test
}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
