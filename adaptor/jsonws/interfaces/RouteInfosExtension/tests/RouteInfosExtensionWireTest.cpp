// RouteInfosExtension on the wire: signal and request texts typed from the
// interface's JSON tables, against the provider on the whole road with a
// recording fake of the manager side.

#include "JsonText.h"
#include "ProviderCases.h"

#include "idl/jsonws/navigation/RouteInfosExtension.h"
#include "idl/jsonws/navigation/RouteInfosExtensionProvider.h"
#include "idl/testing/navigation/RouteInfosExtension.h"

#include <gtest/gtest.h>

#include <string>

namespace qz::iface::adaptor::jsonws::test {
namespace {

QZ_JSON_PROVIDER_CASES(navigation, RouteInfosExtension);
using RIE = mgr::RouteInfosExtension;
namespace T = mgr::RouteInfosExtensionTypes;

TEST(RouteInfosExtensionWire, NameTableHoldsEveryOperationAndAttribute) {
    // The 8 operations are start and stop for the highway list and for entry and exit, the two
    // list requests, and select and highlight. The 3 attributes are the signals registered in the
    // next but one test.
    Cases::expectNameTable<fake::RouteInfosExtensionWiring>(8, 3, "com.quellor.navigation.RouteInfosExtension");
}

// A register with forceSend before any value: the default status, marked
// invalid.
TEST(RouteInfosExtensionWire, TheDefaultHighwayListBeforeAnyValue) {
    Cases::expectParsedPlaceholders({
        {"HighwayListInfos", R"({"highwayListInfos":{"totalNumberOfElements":0,"activeElementIndex":0,
            "highwayListElements":[],"totalToll":""}})"},
    });
}

// Registers for the three signals, pushes one status for each from the fake manager side and
// compares the "args" of what the client receives. The replies are matched by position, so the
// order of the pushes has to stay the order of the comparisons.
TEST(RouteInfosExtensionWire, HighwaySignals) {
    World world;
    auto queue = world.open();
    for (const char* signal :
         {"HighwayListInfos", "HighwayDefaultEntryExitElementInfo", "HighwayEntryExitElementInfos"})
        world.receive(queue, world.registration(signal, false));
    RIE::HighwayListInfosStatus list;
    list.highwayListInfos.totalNumberOfElements = 12;
    list.highwayListInfos.totalToll = "1200 JPY";
    list.highwayListInfos.highwayListElements.resize(1);
    T::HighwayListElement& e = list.highwayListInfos.highwayListElements[0];
    e.indexInCompleteList = 3;
    e.elementType = T::HighwayListElementType::TOLLGATE_OUT;
    e.remainingDistanceMeter = 1500.5;
    e.nameOfElement = "Gate";
    // Set explicitly, because INVALID is number 26 here and 0 would travel as
    // ROUNDABOUT_EXIT_STRAIGHT.
    e.turnIconType = T::TurnIconType::INVALID;
    e.laneGuidance.LaneInfos.resize(1);
    e.laneGuidance.LaneInfos[0].laneStatus = mgr::GuidanceInfos::LaneStatus::RECOMMENDED;
    e.laneGuidance.LaneInfos[0].laneKinds = {mgr::GuidanceInfos::LaneKind::LK_TOLL_ETC};
    // The second gate's isHighlighted is left alone, so the expected text shows it as false beside
    // the first gate's true and the order of the gates can be seen.
    e.tollGateGuidance.resize(2);
    e.tollGateGuidance[0].gateType = T::GateType::ETC;
    e.tollGateGuidance[0].isHighlighted = true;
    e.tollGateGuidance[1].gateType = T::GateType::COMBINED;
    world.server.push<RIE::HighwayListInfosAttribute>(list);
    RIE::HighwayDefaultEntryExitElementInfoStatus names;
    names.highwayDefaultEntryExitElementInfo.nameOfEntryElement = "In";
    names.highwayDefaultEntryExitElementInfo.nameOfExitElement = "Out";
    world.server.push<RIE::HighwayDefaultEntryExitElementInfoAttribute>(names);
    RIE::HighwayEntryExitElementInfosStatus entries;
    entries.highwayEntryExitElementInfos.defaultElementIndex = 1;
    entries.highwayEntryExitElementInfos.highwayEntryExitListElements.resize(1);
    entries.highwayEntryExitElementInfos.highwayEntryExitListElements[0].isConfluent = true;
    world.server.push<RIE::HighwayEntryExitElementInfosAttribute>(entries);
    world.settle();
    const auto replies = World::taken(queue);
    // An ASSERT, since the replies are indexed below. Three replies for three pushes also shows
    // that the registrations themselves put nothing in the queue.
    ASSERT_EQ(3u, replies.size());
    // Both sides come from parsed text, so equal numbers have the same JSON kind and the values
    // can be compared directly. The icon, which was never touched, still travels with all its
    // keys.
    EXPECT_EQ(parse(
                  R"({"highwayListInfos":{"totalNumberOfElements":12,"activeElementIndex":0,
        "highwayListElements":[{"indexInCompleteList":3,"elementType":"TOLLGATE_OUT",
          "elementDetailInfoIcons":[],"elementTrafficInfoIcons":[],"congestionDegree":0,
          "expectedArrivalTime":"","remainingSecondTime":0,"remainingDistance":"",
          "remainingDistanceMeter":1500.5,"nameOfElement":"Gate","tollOfElement":"",
          "turnIconType":"INVALID",
          "roadNumberIcon":{"size":0,"imageDataBlob":[],"imageDataPtr":0,"imageFilePath":"",
            "type":"UNDEFINED","transfer":"BLOB","id":0,"idValid":false},
          "laneGuidance":{"LaneInfos":[{"laneStatus":"RECOMMENDED","combinedFollowingLaneDirection":0,
            "guidedFollowingLaneDirection":0,"isHOVLane":false,"laneOccupancy":0,
            "laneKinds":["LK_TOLL_ETC"]}]},
          "tollGateGuidance":[{"gateType":"ETC","isHighlighted":true},
                              {"gateType":"COMBINED","isHighlighted":false}]}],
        "totalToll":"1200 JPY"}})"),
              parse(replies[0])["args"]);
    EXPECT_EQ(parse(R"({"highwayDefaultEntryExitElementInfo":{"nameOfEntryElement":"In",
        "nameOfExitElement":"Out"}})"),
              parse(replies[1])["args"]);
    // The total stays 0 although the list holds one element: the counts are passed on as set and
    // are not worked out from the list.
    EXPECT_EQ(parse(R"({"highwayEntryExitElementInfos":{"totalNumberOfElements":0,
        "defaultElementIndex":1,"highwayEntryExitListElements":[{"indexInCompleteList":0,
        "isConfluent":true,"nameOfElement":""}]}})"),
              parse(replies[2])["args"]);
}

TEST(RouteInfosExtensionWire, RequestsAreReadOrRefused) {
    // Each row holds an operation, its "args" text and whether the call is issued. An operation
    // without arguments takes null but not an array. An unknown key such as "extra" is ignored,
    // while a missing numOfElements is refused. The direction is refused in small letters, and the
    // index -1 is refused because idx is unsigned.
    Cases::expectIssuedOrRefused({
        {"StartHighwayListInfo", "null", true},
        {"StartHighwayListInfo", "[]", false},
        {"RequestHighwayList", R"({"startIndex":0,"numOfElements":20,"extra":1})", true},
        {"RequestHighwayList", R"({"startIndex":0})", false},
        {"RequestHighwayEntryExitList",
         R"({"direction":"HIGHWAY_INTERCHANGE_DIRECTION_TYPE_EXIT","startIndex":1,"numOfElements":2})",
         true},
        {"SelectHighwayEntryExitElement",
         R"({"direction":"highway_interchange_direction_type_exit","idx":1})", false},
        {"HighlightHighwayEntryExitElement",
         R"({"direction":"HIGHWAY_INTERCHANGE_DIRECTION_TYPE_ENTRY","idx":-1})", false},
    });
}

// The direction arrives as its number.
TEST(RouteInfosExtensionWire, TheDirectionArrivesAsItsNumber) {
    World world;
    auto queue = world.open();
    world.receive(
        queue,
        world.request(
            "SelectHighwayEntryExitElement",
            R"(,"args":{"direction":"HIGHWAY_INTERCHANGE_DIRECTION_TYPE_EXIT","idx":4},"token":1)"));
    // The checks on the argument sit inside the callback and would be skipped silently if it did
    // not run. This flag turns that case into a failure.
    bool arrived = false;
    world.server.answer<RIE::SelectHighwayEntryExitElementOperation>(
        1, [&](RIE::SelectHighwayEntryExitElementRecord& record) {
            arrived = true;
            // EXIT is number 1 in the enumeration table. The cast compares the number itself, so a
            // changed numbering shows here even if the name still reads.
            EXPECT_EQ(1, static_cast<int>(record.m_Argument.direction));
            EXPECT_EQ(4u, record.m_Argument.idx);
            return true;
        });
    EXPECT_TRUE(arrived);
}

}  // namespace
}  // namespace qz::iface::adaptor::jsonws::test
