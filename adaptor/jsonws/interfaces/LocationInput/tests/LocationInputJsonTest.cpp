// LocationInput over JSON against a recording fake of the manager-side interface: the argument
// shapes each request accepts and refuses (the address element map, the picking result with its
// detail variant, the capitalised "ExactMatch"), the placeholders of forced registrations, the
// two keys of one record and the picking result as a peer reads it.

#include "ProviderCases.h"

#include "idl/jsonws/common/PickingResult.h"
#include "idl/jsonws/navigation/LocationInput.h"
#include "idl/jsonws/navigation/LocationInputProvider.h"
#include "idl/testing/navigation/LocationInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qz::iface::adaptor::jsonws::test {
namespace {

QZ_JSON_PROVIDER_CASES(navigation, LocationInput);
using Li = mgr::LocationInput;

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

TEST(LocationInputJson, NameTableHoldsEveryOperationAndAttribute) {
    Cases::expectNameTable<fake::LocationInputWiring>(31, 16, "com.quellor.navigation.LocationInput");
}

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
    Cases::expectRequests({
        {"coordinates", "SetLocationWithCoordinates", "{\"latitude\":48,\"longitude\":11.5}",
         Cases::answered<Coordinates>, "{latitude=48, longitude=11.5}"},
        {"longitude missing", "SetLocationWithCoordinates", "{\"latitude\":48.0}", nullptr},
        // Coordinates outside their ranges and texts over their bounds are refused, not cut.
        {"latitude 1000, longitude -5000", "SetLocationWithCoordinates",
         "{\"latitude\":1000,\"longitude\":-5000}", nullptr},
        {"latitude just past the pole", "SetLocationWithCoordinates",
         "{\"latitude\":90.0001,\"longitude\":0}", nullptr},
        {"the poles and the date line", "SetLocationWithCoordinates",
         "{\"latitude\":-90,\"longitude\":180}", Cases::answered<Coordinates>,
         "{latitude=-90, longitude=180}"},
        {"a coordinate deep in a record", "RequestAddressDetailsForCoordinate",
         "{\"geoCoordinateDegree\":{\"latitude\":48,\"longitude\":-180.5}}", nullptr},
        {"an address element over its bound", "StartFormHierarchicalAddressInput",
         hierarchical("[[\"CITY\",\"" + std::string(1025, 'a') + "\"]]"), nullptr},
        {"an address element of the bound", "StartFormHierarchicalAddressInput",
         hierarchical("[[\"CITY\",\"" + std::string(1024, 'a') + "\"]]"), Cases::answered<Hierarchical>,
         "...addressElement={CITY: \"aaaa"},
        {"a speller text over its bound", "SetAddressSpellerString",
         "{\"spellerString\":\"" + std::string(1025, 'b') + "\",\"numFirstMatches\":5}", nullptr},
        {"largest waypoint", "SetLocationWithWaypointIndex", "{\"waypointIndex\":4294967295}",
         Cases::answered<Waypoint>, "{waypointIndex=4294967295}"},
        {"integral real", "SetLocationWithWaypointIndex", "{\"waypointIndex\":7.0}", Cases::answered<Waypoint>,
         "{waypointIndex=7}"},
        {"waypoint overflow", "SetLocationWithWaypointIndex", "{\"waypointIndex\":4294967296}", nullptr},
        {"negative waypoint", "SetLocationWithWaypointIndex", "{\"waypointIndex\":-1}", nullptr},
        {"fractional waypoint", "SetLocationWithWaypointIndex", "{\"waypointIndex\":2.5}", nullptr},
        {"64-bit id", "SetLocationWithDestinationMemoryId", "{\"destinationMemoryId\":4294967296}",
         Cases::answered<Stored>, "{destinationMemoryId=4294967296}"},
        {"flag as number", "SetAllowPositionBasedDistanceAndDirectionUpdates", "{\"allow\":1}", nullptr},
        {"flag as text", "SetAllowPositionBasedDistanceAndDirectionUpdates", "{\"allow\":\"true\"}", nullptr},
        {"flag", "SetAllowPositionBasedDistanceAndDirectionUpdates", "{\"allow\":true}", Cases::answered<Allow>,
         "{allow=true}"},
        {"post code", "RequestAddressElementsForPostCode", "{\"postCode\":\"80331\",\"ExactMatch\":true}",
         Cases::answered<PostCode>, "{postCode=\"80331\", ExactMatch=true}"},
        {"exact match in lower case", "RequestAddressElementsForPostCode",
         "{\"postCode\":\"80331\",\"exactMatch\":true}", nullptr},
        {"first text of a category wins", "StartFormHierarchicalAddressInput",
         hierarchical("[[\"CITY\",\"A\"],[\"CITY\",\"B\"]]"), Cases::answered<Hierarchical>,
         "{" + context + ", addressElement={CITY: \"A\"}}"},
        {"categories in ascending order", "StartFormHierarchicalAddressInput",
         hierarchical("[[\"TOWN\",\"T\"],[\"COUNTRY\",\"C\"]]"), Cases::answered<Hierarchical>,
         "{" + context + ", addressElement={COUNTRY: \"C\", TOWN: \"T\"}}"},
        {"no address elements", "StartFormHierarchicalAddressInput", hierarchical("[]"),
         Cases::answered<Hierarchical>, "{" + context + ", addressElement={}}"},
        {"entry without text", "StartFormHierarchicalAddressInput", hierarchical("[[\"CITY\"]]"), nullptr},
        {"entry of three", "StartFormHierarchicalAddressInput", hierarchical("[[\"CITY\",\"A\",\"x\"]]"), nullptr},
        {"not a category", "StartFormHierarchicalAddressInput", hierarchical("[[\"DISTRICT\",\"A\"]]"), nullptr},
        {"context missing", "StartFormHierarchicalAddressInput", "{\"addressElement\":[[\"CITY\",\"A\"]]}",
         nullptr},
        {"leave, no args", "LeaveFormBasedAddressInput", "", Cases::answered<Leave>, "{}"},
        {"leave, null args", "LeaveFormBasedAddressInput", "null", Cases::answered<Leave>, "{}"},
        {"leave, empty object", "LeaveFormBasedAddressInput", "{}", Cases::answered<Leave>, "{}"},
        {"leave, array args", "LeaveFormBasedAddressInput", "[]", nullptr},
        {"leave, number args", "LeaveFormBasedAddressInput", "0", nullptr},
        {"scope by name", "SetFormBasedAddressInputScope", "{\"scope\":\"TOWN\"}", Cases::answered<Scope>,
         "{scope=TOWN}"},
        {"scope by number", "SetFormBasedAddressInputScope", "{\"scope\":3}", nullptr},
        {"traffic message detail after a null key", "SetLocationWithPickingResult",
         "{\"pickingResult\":" + picking("{\"pickingResultDetailRoad\":null,\"pickingResultDetailTm\":" + TM + "}") +
             "}",
         Cases::answered<Picked>, "...pickingResultDetailData=4:{iconData={iconFilePath=\"t.png\"}, tmId=12,"},
        {"the first present key wins", "SetLocationWithPickingResult",
         "{\"pickingResult\":" +
             picking("{\"pickingResultDetail\":{\"iconData\":" + ICON + "},\"pickingResultDetailPoi\":5}") + "}",
         Cases::answered<Picked>, "...pickingResultDetailData=0:{iconData={iconFilePath=\"t.png\"}}"},
        {"the chosen detail is no object", "SetLocationWithPickingResult",
         "{\"pickingResult\":" + picking("{\"pickingResultDetailPoi\":5}") + "}", nullptr},
        {"no detail", "SetLocationWithPickingResult", "{\"pickingResult\":" + picking("{}") + "}", nullptr},
        {"cursor spelt as on the wire", "SetLocationWithPickingResult",
         "{\"pickingResult\":" + picking("{\"pickingResultDetailTm\":" + TM + "}", "CARSOR") + "}",
         Cases::answered<Picked>, "...elementType=CARSOR"},
        {"cursor spelt right", "SetLocationWithPickingResult",
         "{\"pickingResult\":" + picking("{\"pickingResultDetailTm\":" + TM + "}", "CURSOR") + "}", nullptr},
        {"hail spelt as on the wire", "SetLocationWithPickingResult",
         "{\"pickingResult\":" + picking("{\"pickingResultDetailStormAttributes\":" + STORM + "}") + "}",
         Cases::answered<Picked>, "...stormTypeHail=POSITVE"},
        {"hail spelt right", "SetLocationWithPickingResult",
         "{\"pickingResult\":" +
             picking("{\"pickingResultDetailStormAttributes\":" + replaced(STORM, "POSITVE", "POSITIVE") + "}") + "}",
         nullptr},
        {"title without its flag set", "SetLocationWithPickingResult",
         "{\"pickingResult\":" +
             replaced(picking("{\"pickingResultDetailTm\":" + TM + "}"), "\"title\":\"\"", "\"title\":null") + "}",
         nullptr},
    });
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
    Cases::expectPlaceholders({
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
    });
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
    EXPECT_EQ((Lines{Cases::signal("RequestLocationDetailsErrorOut", "{\"locationError\":\"LOCATION_IS_OFF_MAP\"}",
                                   false),
                     Cases::signal("RequestLocationDetailsErrorOut", "{\"locationError\":\"\"}", false),
                     Cases::signal("FormBasedAddressInputScope", "{\"addressCategory\":\"\"}", false),
                     Cases::signal("AddressFormatInfos",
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

    picked.elementType = mgr::MapInfos::ElementType::WEATHER_ICON;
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
}  // namespace qz::iface::adaptor::jsonws::test
