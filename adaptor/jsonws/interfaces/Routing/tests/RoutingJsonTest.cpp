// Routing over JSON, beyond the wire texts: the name table, the version result,
// and the rule that a user's addresses and phone numbers in a request never
// reach the log, also when the request fails.

#include "ProviderCases.h"

#include "idl/jsonws/navigation/Routing.h"
#include "idl/jsonws/navigation/RoutingProvider.h"
#include "idl/testing/navigation/Routing.h"

#include "jsonws/Sensitive.h"
#include "log/Context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qz::iface::adaptor::jsonws::test {
namespace {

QZ_JSON_PROVIDER_CASES(navigation, Routing);

TEST(RoutingJson, NameTableHoldsEveryOperationAndAttribute) {
    World world;
    // The counts are those of the operations and the attributes. The interface's name is not part
    // of this call and is checked on the next line.
    world.expectNameTable<fake::RoutingWiring>(58, 16);
    EXPECT_EQ("com.quellor.navigation.Routing", world.provider->getInterface());
    // The notify name is "notify" put in front of the signal's name. This signal's own name
    // already starts with Notify, hence the doubled word. The spelling "Mulit" is part of the name
    // and has to be the same in the lookup and in the result.
    EXPECT_EQ("notifyNotifyCalcMulitRoute",
              world.provider->getSignalHandlers().at("NotifyCalcMulitRoute")->getNotifyName());
}

TEST(RoutingJson, TheVersionResultCarriesApiVersion) {
    World world;
    auto queue = world.open();
    // The extra text starts with a comma because it continues the members of the request object.
    world.receive(queue, world.request("GetVersion", ",\"token\":4"));
    // The 1 is not the JSON token, which is 4 in this request. The token appears again in the
    // reply compared below.
    ASSERT_TRUE(world.server.answer<mgr::Routing::GetVersionOperation>(
        1, [](mgr::Routing::GetVersionRecord& record) {
            record.m_Result.apiVersion.MajorNum = 1;
            record.m_Result.apiVersion.MinorNum = 2;
            record.m_Result.apiVersion.MicroNum = 255;
            record.m_Result.apiVersion.VersionString = "1.2.255";
            return true;
        }));
    world.settle();
    const auto replies = World::taken(queue);
    ASSERT_EQ(1u, replies.size());
    // The whole reply is compared and not only its "args", so the type, the component, the full
    // method name and the returned token are fixed as well.
    EXPECT_EQ(parse(R"({"type":"result","component":"PelliumBL",
        "method":"com.quellor.navigation.Routing.GetVersion","token":4,
        "args":{"apiVersion":{"MajorNum":1,"MinorNum":2,"MicroNum":255,"VersionString":"1.2.255"}}})"),
              parse(replies[0]));
}

// An avoid area's name is stored with the settings: one over its bound (a 2 MB name, one byte
// over the configured bound) is refused as invalid arguments and never reaches the routing, one
// of the bound's length is passed on whole; a list over its bound is refused the same way.
TEST(RoutingJson, AvoidAreaNamesAndListsOverTheirBoundsAreRefusedAsInvalid) {
    World world;
    auto queue = world.open();
    // Builds the rest of an AddAvoidAreaA request in which only the name varies, so the name's
    // length decides the outcome. The name is put in without escaping, so it must not hold quotes
    // or backslashes.
    const auto addAvoidArea = [](const std::string& name) {
        return ",\"args\":{\"avoidAreaName\":\"" + name +
               "\",\"centerGeoCoordinate\":{\"latitude\":48.1,\"longitude\":11.5},"
               "\"avoidAreaSize\":\"SMALL\",\"avoidAreaMapScale\":5,\"edgeLength\":1000,"
               "\"avoidAreaOptions\":\"NONE\"},\"token\":7";
    };
    std::string waypoints;
    // The loop includes 1000 and so writes 1001 entries, one more than a round thousand. i % 5
    // keeps each index between 0 and 4 ("0,1,2,3,4,0,1"), which leaves the length of the list as
    // the thing that is refused.
    for (int i = 0; i <= 1000; ++i) waypoints += (i ? "," : "") + std::to_string(i % 5);
    struct Case {
        const char* what;
        const char* method;
        std::string args;
        bool passed;
    } cases[] = {
        {"2 MB name", "AddAvoidAreaA", addAvoidArea(std::string(2 * 1024 * 1024, 'n')), false},
        {"one byte over", "AddAvoidAreaA", addAvoidArea(std::string(513, 'n')), false},
        {"the bound's length", "AddAvoidAreaA", addAvoidArea(std::string(512, 'n')), true},
        {"1001 list entries", "DeleteWaypoints",
         ",\"args\":{\"waypointIndexList\":[" + waypoints + "],\"waypointEditMode\":\"WITH_RECALCULATION\"},\"token\":7", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Events of an earlier case, such as the call that was passed on, would otherwise break
        // the check for no events at the end of the loop.
        world.server.clearEvents();
        world.receive(queue, world.request(c.method, c.args));
        // This branch answers AddAvoidAreaA and expects a name of 512 bytes. An accepted case with
        // another method or length would need an answer of its own.
        if (c.passed) {
            ASSERT_TRUE(world.server.answer<mgr::Routing::AddAvoidAreaAOperation>(
                1, [](mgr::Routing::AddAvoidAreaARecord& record) {
                    EXPECT_EQ(512u, record.m_Argument.avoidAreaName.size());
                    return true;
                }));
            world.settle();
            // Taking the reply also empties the queue, so that the next case again finds exactly
            // one.
            ASSERT_EQ(1u, World::taken(queue).size());
            continue;
        }
        // A refusal is already in the queue when receive returns, so there is no settle here: the
        // request is turned down before anything goes to the routing.
        const auto replies = World::taken(queue);
        ASSERT_EQ(1u, replies.size());
        EXPECT_EQ("InvalidArguments", parse(replies[0])["builtinError"].asString());
        EXPECT_TRUE(world.server.events().empty());
    }
}

// Requests that carry a tour stop's and a stored destination's contact data,
// refused for one bad field each: the failure is logged with the method and the
// token only.
TEST(RoutingJson, PersonalDataOfAFailedRequestStaysOutOfTheLog) {
    // Declared before the world, so it is recording while the world is built and, as locals are
    // destroyed in reverse order, still while it is torn down.
    ScopedLogRecorder log;
    World world;
    auto queue = world.open();
    // The bad field is routeCriterion: "fast" in small letters is not a name, the other texts here
    // use "FAST". It comes after the contact data, so the request is complete up to that point and
    // the failure concerns a text full of personal data.
    const std::string tour =
        R"({"tour":[{"location":{"name":"Dr Who","coordinate":{"latitude":48.1372,"longitude":11.5756},
        "locationDetails":{"phoneNumber":"+49 711 555","address":"Baker Street 221b","icon":{
        "size":0,"imageDataBlob":[],"imageDataPtr":0,"imageFilePath":"","type":"PNG",
        "transfer":"FILE","id":0,"idValid":false}},"locationDetailsValid":true},
        "routeCriterion":"fast","routeCriterionValid":true}]})";
    world.receive(queue,
                  world.request("StartTourCalculation", ",\"args\":" + tour + ",\"token\":5"));
    Json::Value details;
    details["poiPhoneNumber"] = "+49 711 555";
    details["street"] = "Baker Street 221b";
    Json::Value waypoint;
    // This request fails in another way: the details hold two keys and the rest are missing.
    waypoint["destination"]["name"] = "Dr Who";
    waypoint["destination"]["destinationMemoryDestinationDetails"] = details;  // incomplete
    Json::Value args;
    args["waypointList"].append(waypoint);
    world.receive(queue, world.request("StartStoredRouteCalculation",
                                       ",\"args\":" + compact(args) + ",\"token\":6"));
    EXPECT_EQ(2u, World::taken(queue).size());
    // The server may have recorded other kinds of events, so the list is not expected to be empty.
    // What must not be there is a call, which would mean that a refused request was passed on.
    for (const auto& event : world.server.events())
        EXPECT_NE(qz::iface::adaptor::fcallcpp::testing::FakeServer::EventKind::CALL, event.kind);

    // The search covers each level from FATAL to VERBOSE, since a detailed debug line would give
    // the data away just as a warning would. Parts of the phone number and address are searched
    // for, so an excerpt is found too.
    for (const char* secret : {"Baker Street", "711 555", "Dr Who"})
        for (int level = base::log::LEVEL_FATAL; level <= base::log::LEVEL_VERBOSE; ++level)
            EXPECT_TRUE(log->find(level, secret).empty()) << secret << " at level " << level;
    const auto failures = log->find(base::log::LEVEL_WARN, "failed to process JSON message");
    // An ASSERT, because both entries are indexed below. They stand in the order in which the
    // requests were received.
    ASSERT_EQ(2u, failures.size());
    EXPECT_NE(std::string::npos,
              failures[0].find("method=com.quellor.navigation.Routing.StartTourCalculation"));
    EXPECT_NE(std::string::npos, failures[0].find("token=5"));
    EXPECT_NE(std::string::npos, failures[1].find("StartStoredRouteCalculation"));
    EXPECT_NE(std::string::npos, failures[1].find("token=6"));
}

// The transport's message log lines show a JSON text through redacted(): the contact data and
// coordinates of tour stops, stored destinations and waypoint signals appear there as stars.
TEST(RoutingJson, MessageLogTextsShowContactDataAsStars) {
    // The same kinds of data appear under different keys and in different forms: the coordinates
    // are numbers in the two requests and texts in the signal, and the phone number is
    // phoneNumber, poiPhoneNumber or telephone.
    const std::string texts[] = {
        R"({"type":"request","component":"PelliumBL",
            "method":"com.quellor.navigation.Routing.StartTourCalculation","token":1,
            "args":{"tour":[{"location":{"name":"Dr Who","coordinate":{"latitude":48.1372,"longitude":11.5756},
            "locationDetails":{"phoneNumber":"+49 711 555","address":"Baker Street 221b"},
            "locationDetailsValid":true},"routeCriterion":"FAST","routeCriterionValid":true}]}})",
        R"({"type":"request","component":"PelliumBL",
            "method":"com.quellor.navigation.Routing.StartStoredRouteCalculation","token":2,
            "args":{"waypointList":[{"destination":{"name":"Dr Who","longitude":11.5756,"latitude":48.1372,
            "destinationMemoryDestinationDetails":{"street":"Baker Street 221b","houseNumber":"221b",
            "zipCode":"NW1 6XE","poiPhoneNumber":"+49 711 555","poiAddress":"Baker Street 221b"}},
            "routeCriterion":"FAST"}]}})",
        R"({"type":"signal","component":"PelliumBL",
            "signal":"com.quellor.navigation.Routing.DestinationInfo",
            "args":{"wayPointData":{"name":"Dr Who","addressString":"Baker Street 221b, London",
            "street":"Baker Street 221b","houseNumber":"221b","zipCode":"NW1 6XE",
            "telephone":"+49 711 555","city":"London","distinationToEndMeter":1200,
            "latitudeAsString":"48.1372","longitudeAsString":"11.5756"}}})",
    };
    for (const std::string& text : texts) {
        const std::string logged = redacted(text);
        SCOPED_TRACE(logged);
        // The coordinates are searched for by their first digits, so a value cut to two decimals,
        // 48.13 for 48.1372, would be found as well.
        for (const char* secret :
             {"Baker Street", "711 555", "Dr Who", "NW1 6XE", "London", "48.13", "11.57"})
            EXPECT_EQ(std::string::npos, logged.find(secret)) << secret;
        // An empty result would pass the search above. The stars and the interface's name must be
        // there, so the log line still shows which message it was.
        EXPECT_NE(std::string::npos, logged.find("***"));
        EXPECT_NE(std::string::npos, logged.find("com.quellor.navigation.Routing."));
    }
    // What is no contact data stays readable.
    EXPECT_NE(std::string::npos, redacted(texts[2]).find("1200"));
}

}  // namespace
}  // namespace qz::iface::adaptor::jsonws::test
