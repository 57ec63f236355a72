// Traffic on the wire: signal, request and result texts typed from the interface's JSON tables,
// against the provider on the whole road with a recording fake of the manager side.

#include "JsonText.h"
#include "ProviderCases.h"

#include "idl/jsonws/navigation/Traffic.h"
#include "idl/jsonws/navigation/TrafficProvider.h"
#include "idl/testing/navigation/Traffic.h"

#include <gtest/gtest.h>

#include <string>

namespace qz::iface::adaptor::jsonws::test {
namespace {

// Plays JSON texts against the Traffic provider with a fake manager side, and checks signals,
// requests and results. Signal cases register first, push values through world.server, settle, and
// read the replies in push order; the last case sends requests, then answers them from the server
// side and inspects the arguments that arrived. jam() and JAM are two forms of one message and
// have to change together, while settings() builds the arguments of the settings requests. Many
// sample values sit at the edge of their type or differ from their neighbours, so that a narrowed
// or swapped field shows.
QZ_JSON_PROVIDER_CASES(navigation, Traffic);
using T = mgr::Traffic;
namespace TM = mgr::TrafficMessageInfos;

// Expects 18 operations and 10 attributes; both counts have to follow the interface when it gains
// or loses one.
TEST(TrafficWire, NameTableHoldsEveryOperationAndAttribute) {
    Cases::expectNameTable<fake::TrafficWiring>(18, 10, "com.quellor.navigation.Traffic");
}

// A register with forceSend before any value: the default status, marked invalid.
TEST(TrafficWire, DefaultsBeforeAnyValue) {
    // Four of the ten attributes are sampled. An enumeration never set shows the name numbered 0,
    // which is SXM, UNKNOWN or, for trafficMessageSource, UNKOWN. The reception status has two
    // validity keys at different depths: trafficReceptionTimeValid inside the record covers the
    // time, and trafficServiceReceptionStatusInfoValid beside it covers the record as a whole.
    Cases::expectParsedPlaceholders({
        {"CountOfAllTrafficMessages", R"({"countOfAllTrafficMessages":0})"},
        {"WeatherDataReceptionState", R"({"weatherReceptionState":"UNKNOWN"})"},
        {"LocationBasedServicesSettings",
         R"({"locationBasedServicesSettings":{"weatherInformationSource":"SXM",
             "weatherDataCommunicationEnabled":false}})"},
        {"TrafficServiceReceptionStatusInfo",
         R"({"trafficServiceReceptionStatusInfo":{"serviceName":"","trafficMessageSource":"UNKOWN",
             "trafficServiceReceptionStatus":false,"trafficReceptionState":"UNKNOWN",
             "trafficReceptionTime":"","trafficReceptionTimeUTC":0,"trafficReceptionTimeValid":false},
             "trafficServiceReceptionStatusInfoValid":false})"},
    });
}

// Sets all 16 members that a list message writes, so no key of the expected text rests on a
// default.
TM::TrafficMessageInfo jam() {
    TM::TrafficMessageInfo m;
    m.id = 7;
    m.index = 2;
    m.distanceToTmInMeters = 1200;
    m.distance = "1.2 km";
    m.direction = mgr::InfoTypes::Direction::SOUTH_WEST;
    m.directionValid = true;
    m.userRule = TM::TrafficMessageUserRule::RULE_IGNORE;
    m.tmLengthInMeters = 3000;
    m.isAlongRoute = true;
    // Filled by position as red, green, blue, alpha. The four numbers differ, so swapped channels
    // would show, and the false flag after it makes the case cover a colour that is marked invalid
    // and still written.
    m.flowColor = {255, 0, 16, 128};
    m.flowColorValid = false;
    m.imageBlobs.resize(1);
    m.imageBlobs[0].iconFilePath = "/icons/jam.png";
    m.trafficTimeDelayInMinutes = 15;
    m.trafficTimeDelayInMinutesValid = true;
    // 48.5 and 9.25 have exact binary forms, so the parsed numbers can be compared for equality
    // without a tolerance.
    m.coordinate.latitude = 48.5;
    m.coordinate.longitude = 9.25;
    m.text = "Stau";
    return m;
}

// The expected text of jam(), kept as a bare object so that a test can put it between the brackets
// of a list.
const char* const JAM =
    R"({"id":7,"index":2,"distanceToTmInMeters":1200,"distance":"1.2 km",
        "direction":"SOUTH_WEST","directionValid":true,"userRule":"RULE_IGNORE",
        "tmLengthInMeters":3000,"isAlongRoute":true,
        "flowColor":{"red":255,"green":0,"blue":16,"alpha":128},"flowColorValid":false,
        "imageBlobs":[{"iconFilePath":"/icons/jam.png"}],
        "trafficTimeDelayInMinutes":15,"trafficTimeDelayInMinutesValid":true,
        "coordinate":{"latitude":48.5,"longitude":9.25},"text":"Stau"})";

// Both message lists write the one key; the details carry neither "coordinate" nor "text".
TEST(TrafficWire, MessageListsAndDetails) {
    World world;
    auto queue = world.open();
    for (const char* signal :
         {"TrafficMessageListInfos", "XUrgentTrafficMessageListInfos", "TrafficMessageDetailsInfo"})
        world.receive(queue, world.registration(signal, false));
    T::TrafficMessageListInfosStatus list;
    // Above 2147483647, the largest signed 32-bit number, so a count handled as signed would come
    // out wrong. It is independent of the length of the list, which is 1 here.
    list.trafficMessageListInfos.countOfAllTrafficMessages = 4000000000u;
    list.trafficMessageListInfos.visualRangeStartIndex = 1;
    list.trafficMessageListInfos.focusedElementIndex = 2;
    list.trafficMessageListInfos.focusedElementIndexValid = true;
    list.trafficMessageListInfos.trafficMessageInfos = {jam()};
    world.server.push<T::TrafficMessageListInfosAttribute>(list);
    T::XUrgentTrafficMessageListInfosStatus urgent;
    // Both signals carry the same content, so one expected text serves two replies. The args
    // cannot tell them apart, which is why the signal name of the second reply is checked on its
    // own.
    urgent.trafficMessageListInfos = list.trafficMessageListInfos;
    world.server.push<T::XUrgentTrafficMessageListInfosAttribute>(urgent);
    T::TrafficMessageDetailsInfoStatus details;
    details.trafficMessageDetailsInfo.id = 7;
    // The defined rules end at RULE_IGNORE, which is 2, so 7 has no name. The signal is still
    // expected, with its other fields intact.
    details.trafficMessageDetailsInfo.userRule = static_cast<TM::TrafficMessageUserRule>(7);
    details.trafficMessageDetailsInfo.textSections = {"A8", "Stau"};
    details.trafficMessageDetailsInfoValid = true;
    world.server.push<T::TrafficMessageDetailsInfoAttribute>(details);
    world.settle();
    const auto replies = World::taken(queue);
    ASSERT_EQ(3u, replies.size());
    // The std::string around the first literal is needed because two character pointers cannot be
    // added. JAM lands inside the list, and the closing ]}} ends the list, the record and the
    // args.
    const std::string listArgs =
        std::string(R"({"trafficMessageListInfos":{"countOfAllTrafficMessages":4000000000,
        "visualRangeStartIndex":1,"focusedElementIndex":2,"focusedElementIndexValid":true,
        "trafficMessageInfos":[)") + JAM + "]}}";
    EXPECT_EQ(parse(listArgs), parse(replies[0])["args"]);
    EXPECT_EQ("com.quellor.navigation.Traffic.XUrgentTrafficMessageListInfos",
              parse(replies[1])["signal"].asString());
    EXPECT_EQ(parse(listArgs), parse(replies[1])["args"]);
    // A user rule outside its table is written as an empty name.
    EXPECT_EQ(parse(R"({"trafficMessageDetailsInfo":{"id":7,"index":0,"distanceToTmInMeters":0,
        "distance":"","direction":"NORTH","directionValid":false,"userRule":"",
        "tmLengthInMeters":0,"isAlongRoute":false,
        "flowColor":{"red":0,"green":0,"blue":0,"alpha":0},"flowColorValid":false,
        "imageBlobs":[],"trafficTimeDelayInMinutes":0,"trafficTimeDelayInMinutesValid":false,
        "textSections":["A8","Stau"]},"trafficMessageDetailsInfoValid":true})"),
              parse(replies[2])["args"]);
}

// The icon of a category goes to peers without the address of its data.
TEST(TrafficWire, IconSelectionListCarriesNoImageAddress) {
    World world;
    auto queue = world.open();
    world.receive(queue, world.registration("TrafficIconSelectionListInfo", false));
    T::TrafficIconSelectionListInfoStatus icons;
    icons.trafficIconSelectionListInfo.trafficIconSelectionItemList.resize(1);
    auto& item = icons.trafficIconSelectionListInfo.trafficIconSelectionItemList[0];
    item.trafficIconSelectionCriteria = TM::TrafficIconSelectionCriteria::ROADWORKS;
    item.eventCategoryTextIconPair.eventCategoryText = "Roadworks";
    // The size agrees with the two bytes in imageDataBlob. The transfer member is not set and
    // comes out as BLOB.
    item.eventCategoryTextIconPair.icon.size = 2;
    item.eventCategoryTextIconPair.icon.imageDataBlob = {1, 2};
    // A number other than 0, so the 0 in the expected text shows that the address is dropped on
    // the way out and not merely a default passed on. The key itself stays in the text.
    item.eventCategoryTextIconPair.icon.imageDataPtr = 0x7ffdeadbeef0ull;
    item.eventCategoryTextIconPair.icon.type = mgr::InfoTypes::ImageType::PNG;
    world.server.push<T::TrafficIconSelectionListInfoAttribute>(icons);
    world.settle();
    const auto replies = World::taken(queue);
    ASSERT_EQ(1u, replies.size());
    EXPECT_EQ(parse(R"({"trafficIconSelectionListInfo":{"trafficIconSelectionItemList":[
        {"trafficIconSelectionCriteria":"ROADWORKS","eventCategoryTextIconPair":{
          "eventCategoryText":"Roadworks","icon":{"size":2,"imageDataBlob":[1,2],
          "imageDataPtr":0,"imageFilePath":"","type":"PNG","transfer":"BLOB","id":0,
          "idValid":false}}}]}})"),
              parse(replies[0])["args"]);
}

TEST(TrafficWire, ReceptionCountAndWeather) {
    World world;
    auto queue = world.open();
    for (const char* signal : {"TrafficServiceReceptionStatusInfo", "CountOfAllTrafficMessages",
                               "WeatherDataInfos", "WeatherDataReceptionState"})
        world.receive(queue, world.registration(signal, false));
    T::TrafficServiceReceptionStatusInfoStatus reception;
    reception.trafficServiceReceptionStatusInfo.serviceName = "TMC";
    reception.trafficServiceReceptionStatusInfo.trafficMessageSource = TM::TrafficMessageSource::TMC_TUNER;
    reception.trafficServiceReceptionStatusInfo.trafficServiceReceptionStatus = true;
    reception.trafficServiceReceptionStatusInfo.trafficReceptionState =
        TM::TrafficReceptionState::TEMPORARITY_NOT_AVAILABLE;
    reception.trafficServiceReceptionStatusInfo.trafficReceptionTime = "12:00";
    // The largest unsigned 64-bit number, 2 to the power of 64 minus 1. It is beyond the signed
    // 64-bit range, and a double would round it up to 2 to the power of 64, so the digits survive
    // only if the value stays an unsigned integer all the way.
    reception.trafficServiceReceptionStatusInfo.trafficReceptionTimeUTC = 18446744073709551615ull;
    reception.trafficServiceReceptionStatusInfo.trafficReceptionTimeValid = true;
    reception.trafficServiceReceptionStatusInfoValid = true;
    world.server.push<T::TrafficServiceReceptionStatusInfoAttribute>(reception);
    // This count takes negative numbers, unlike the key of the same name in the message list
    // record, which is UInt and carries 4000000000 in the list case. The two must not be given one
    // shared type.
    world.server.push<T::CountOfAllTrafficMessagesAttribute>(T::CountOfAllTrafficMessagesStatus{-1});
    T::WeatherDataInfosStatus weather;
    weather.requestId = 5;
    // The signal and the record inside it each have a requestId. They are set to 5 and 6 so that
    // one written in place of the other would show.
    weather.weatherDataInfos.requestId = 6;
    weather.weatherDataInfos.weatherDataInfoList.resize(1);
    weather.weatherDataInfos.weatherDataInfoList[0].locationType =
        mgr::WeatherInfos::WeatherLocationType::DESTINATION;
    weather.weatherDataInfos.weatherDataInfoList[0].destinationIndex = 1;
    weather.weatherDataInfos.weatherDataInfoList[0].destinationIndexValid = true;
    // The report type is set but no reports are added, so weatherReportList has to appear as []
    // and not be left out.
    weather.weatherDataInfos.weatherDataInfoList[0].weatherReportType =
        mgr::WeatherInfos::WeatherReportType::HISTORICAL;
    world.server.push<T::WeatherDataInfosAttribute>(weather);
    world.server.push<T::WeatherDataReceptionStateAttribute>(
        T::WeatherDataReceptionStateStatus{mgr::WeatherInfos::WeatherReceptionState::INACTIVE});
    world.settle();
    const auto replies = World::taken(queue);
    ASSERT_EQ(4u, replies.size());
    EXPECT_EQ(parse(R"({"trafficServiceReceptionStatusInfo":{"serviceName":"TMC",
        "trafficMessageSource":"TMC_TUNER","trafficServiceReceptionStatus":true,
        "trafficReceptionState":"TEMPORARITY_NOT_AVAILABLE","trafficReceptionTime":"12:00",
        "trafficReceptionTimeUTC":18446744073709551615,"trafficReceptionTimeValid":true},
        "trafficServiceReceptionStatusInfoValid":true})"),
              parse(replies[0])["args"]);
    EXPECT_EQ(parse(R"({"countOfAllTrafficMessages":-1})"), parse(replies[1])["args"]);
    EXPECT_EQ(parse(R"({"requestId":5,"weatherDataInfos":{"requestId":6,"weatherDataInfoList":[
        {"locationType":"DESTINATION","destinationIndex":1,"destinationIndexValid":true,
         "weatherReportType":"HISTORICAL","weatherReportList":[]}]}})"),
              parse(replies[2])["args"]);
    // "INACTIVE" is 2 here, 8 in the traffic reception state.
    EXPECT_EQ(parse(R"({"weatherReceptionState":"INACTIVE"})"), parse(replies[3])["args"]);
}

// Members of the settings object without the braces around them and without testServerPort;
// settings() adds both. testServerPortValid is already true, and it stays in the text even when no
// port is given.
const char* const SETTINGS_WITHOUT_PORT =
    R"("trafficIncidents":true,"trafficFlow":false,"usePremiumTraffic":true,
       "useNonPremiumTraffic":false,"downloadWheneverDestinationIsSet":true,
       "trafficRequestFrequencyInSecond":-5,"trafficRequestFrequencyInSecondValid":true,
       "trafficIconFilterCriteriaList":["TRAFFIC_JAM","ACCIDENT"],"testServerType":"TARVO_TEST_2",
       "testServerPortValid":true)";

// Puts the port into the text as it stands, without quotes, so a caller can try spellings such as
// 8080.0 or -1. An empty port leaves the key out altogether, which gives valid JSON that lacks one
// required key.
std::string settings(const std::string& port) {
    // For settings("8080") the text ends in ,"testServerPort":8080}} where the first brace closes
    // trafficSettings and the second closes the args.
    return std::string(R"({"trafficSettings":{)") + SETTINGS_WITHOUT_PORT +
           (port.empty() ? "" : ",\"testServerPort\":" + port) + "}}";
}

TEST(TrafficWire, RequestsAreReadOrRefused) {
    // The port must fit 16 unsigned bits: 65535 is read, 65536 and -1 are refused. A whole number
    // written as 8080.0 still counts as an integer. A validity key is required even when it is
    // false, as the index without indexValid shows, and a Bool takes no number, so the 1 for
    // isIncidentTrafficMessagesRequired is refused. Names match by case, so RULE_block is unknown.
    // One wrong or missing member refuses the whole request, however well the others fit.
    Cases::expectIssuedOrRefused({
        {"GetVersion", "null", true, Cases::DEFAULT_VERSION},
        {"RequestTrafficMessageList",
         R"({"startIndex":0,"numElements":20,"listType":"ALONG_CURRENT_ROUTE","textType":"LIST"})", true},
        {"RequestTrafficMessageList", R"({"startIndex":0,"numElements":20,"listType":"ALL_TM"})", false},
        {"RequestTrafficMessageListForRange",
         R"({"maxDistanceInMeters":5000,"listType":"ALL_TM","textType":"DETAILED_WITH_HEADING",
             "isFreeFlowMessagesRequired":false,"isIncidentTrafficMessagesRequired":1})", false},
        // The details request spells its key with a lower-case m, the releases with a capital.
        {"RequestTrafficMessageDetails", R"({"trafficmessageID":7})", true},
        {"RequestTrafficMessageDetails", R"({"trafficMessageID":7})", false},
        {"ReleaseTrafficMessageDetails", R"({"trafficMessageID":7})", true},
        {"ReleaseXUrgentTrafficMessage", R"({"trafficmessageID":7})", false},
        {"SetTrafficMessageListCurrentFocusedElementIndex", R"({"index":3})", false},
        {"SetTrafficMessageListCurrentFocusedElementIndex", R"({"index":3,"indexValid":false})", true},
        {"SetTrafficMessageUserRule", R"({"trafficMessageID":7,"userRule":"RULE_block"})", false},
        {"UpdateTrafficSettings", settings("65535"), true},
        {"UpdateTrafficSettings", settings("8080.0"), true},
        {"UpdateTrafficSettings", settings("65536"), false},
        {"UpdateTrafficSettings", settings("-1"), false},
        {"UpdateTrafficSettings", settings(""), false},
        {"RequestWeatherData",
         R"({"requestId":9,"reportConfigurations":[{"weatherReportType":"DAILY",
             "locationType":"ARBITRARYLOCATION","weatherConfigurationInformation":{
             "timeInterval":3600,"numberOfHours":24,"geoCoordinate":{"latitude":1.5,"longitude":2.5},
             "geoCoordinateValid":true,"destinationIndex":0,"destinationIndexValid":false}}]})",
         true},
        {"RequestWeatherData", R"({"requestId":9,"reportConfigurations":null})", false},
        {"UpdateLocationBasedServicesSettings",
         R"({"locationBasedServicesSettings":{"weatherInformationSource":"TOMTOM",
             "weatherDataCommunicationEnabled":true}})", true},
    });
}

// The arguments arrive field by field, the settings whole; the version comes back as a record.
TEST(TrafficWire, ArgumentsArriveAndTheVersionComesBack) {
    // Sends three requests before answering any, then answers them in the order they were sent, so
    // the version result is the third reply.
    World world;
    auto queue = world.open();
    world.receive(queue, world.request("RequestTrafficMessageListForRange",
                                       R"(,"args":{"maxDistanceInMeters":5000,"listType":"ALONG_CURRENT_ROUTE",
        "textType":"DETAILED","isFreeFlowMessagesRequired":false,
        "isIncidentTrafficMessagesRequired":true},"token":1)"));
    world.receive(queue, world.request("UpdateTrafficSettings", ",\"args\":" + settings("8080") + ",\"token\":2"));
    world.receive(queue, world.request("GetVersion", R"(,"token":3)"));
    EXPECT_TRUE(world.server.answer<T::RequestTrafficMessageListForRangeOperation>(
        1, [](T::RequestTrafficMessageListForRangeRecord& r) {
            // The two flags are sent as false and true, so a swap between them would fail this
            // check.
            return r.m_Argument.maxDistanceInMeters == 5000 &&
                   r.m_Argument.listType == TM::TrafficMessageListType::ALONG_CURRENT_ROUTE &&
                   r.m_Argument.textType == TM::TrafficMessageTextType::DETAILED &&
                   !r.m_Argument.isFreeFlowMessagesRequired && r.m_Argument.isIncidentTrafficMessagesRequired;
        }));
    EXPECT_TRUE(world.server.answer<T::UpdateTrafficSettingsOperation>(1, [](T::UpdateTrafficSettingsRecord& r) {
        const auto& s = r.m_Argument.trafficSettings;
        // The size of the criteria list is tested before element 1 is read, and && stops at the
        // first false, so a list that arrives too short fails the check and is not read past its
        // end.
        return s.trafficIncidents && !s.trafficFlow && s.trafficRequestFrequencyInSecond == -5 &&
               s.trafficRequestFrequencyInSecondValid && s.trafficIconFilterCriteriaList.size() == 2 &&
               s.trafficIconFilterCriteriaList[1] == TM::TrafficIconSelectionCriteria::ACCIDENT &&
               s.testServerType == mgr::TrafficSettings::TrafficTestServerType::TARVO_TEST_2 &&
               s.testServerPort == 8080 && s.testServerPortValid;
    }));
    EXPECT_TRUE(world.server.answer<T::GetVersionOperation>(1, [](T::GetVersionRecord& r) {
        // Filled by position: major 1, minor 2, micro 3, then the version text.
        r.m_Result.apiVersion = {1, 2, 3, "1.2.3"};
        return true;
    }));
    world.settle();
    const auto replies = World::taken(queue);
    // Three requests give three replies. The first two are only counted here, as their arguments
    // were checked in the callbacks, and just the version reply is compared in full.
    ASSERT_EQ(3u, replies.size());
    EXPECT_EQ(parse(R"({"type":"result","component":"PelliumBL",
        "method":"com.quellor.navigation.Traffic.GetVersion","token":3,
        "args":{"apiVersion":{"MajorNum":1,"MinorNum":2,"MicroNum":3,"VersionString":"1.2.3"}}})"),
              parse(replies[2]));
}

}  // namespace
}  // namespace qz::iface::adaptor::jsonws::test
