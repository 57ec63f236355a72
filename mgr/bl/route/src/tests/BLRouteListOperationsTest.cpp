// The route list operations of Routing against a recording route list: the controller signs in
// as the list's client once while the HMI has the list started, hands the requests over, and
// every list it is told of becomes the RouteListInfos value.

#include "route/BLRouteController.h"

#include "core/ResourcesBinder.h"
#include "qztest/Answers.h"
#include "qztest/AttributeProbe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace navigation = qz::iface::mgr::com::quellor::navigation;
namespace RouteInfos = navigation::RouteInfos;
using bl::mgr::route::BLRouteController;
using Routing = navigation::Routing;
using Extension = navigation::RouteInfosExtension;
using qztest::answers;

const int RESULT_STATUS = Routing::GetVersionRecord::STATUS_RESULT;

class RecordingRouteList : public bl::mgr::guidance::IBLRouteListControl {
public:
    void registerRouteListClient(bl::mgr::guidance::IRouteListClient* c) override {
        calls.push_back(std::string("register ") + c->getClientName());
    }
    void deregisterRouteListClient(bl::mgr::guidance::IRouteListClient*) override {
        calls.push_back("deregister");
    }
    void startRouteListInfo(std::uint32_t index, std::int32_t configuration) override {
        calls.push_back("start " + std::to_string(index) + " " + std::to_string(configuration));
    }
    void requestRouteList(std::uint32_t index, std::uint32_t start, std::uint32_t num) override {
        calls.push_back("request " + std::to_string(index) + " " + std::to_string(start) + " " +
                        std::to_string(num));
    }
    void isSendRouteInfo(bool on) override { calls.push_back(on ? "send on" : "send off"); }
    void stopRouteListInfo(std::uint32_t index) override {
        calls.push_back("stop " + std::to_string(index));
    }
    void startHighwayListInfo() override { calls.push_back("start highway"); }
    void requestHighwayList(std::uint32_t, std::uint32_t start, std::uint32_t num) override {
        calls.push_back("request highway " + std::to_string(start) + " " + std::to_string(num));
    }
    void stopHighwayListInfo() override { calls.push_back("stop highway"); }
    bool getFirstHighwayEntryOnRoute(std::vector<std::uint8_t>&, std::uint32_t&) override { return false; }
    bool getLastHighwayExitOnRoute(std::vector<std::uint8_t>&, std::uint32_t&) override { return false; }
    bool getRouteListElementInfo(std::uint32_t, std::uint32_t&, std::uint32_t&, bl::mgr::guidance::RouteSection&,
                                 RouteContainerPtr&) override {
        return false;
    }
    std::vector<std::string> calls;
};

template <class Record>
int call(BLRouteController& controller, void (Routing::*slot)(Routing::Call<Record>),
         std::function<void(Record&)> fill = {}) {
    Record record;
    record.m_Routine = &qztest::recordAnswer<Record>;
    if (fill) fill(record);
    answers().clear();
    (static_cast<Routing&>(controller).*slot)(Routing::Call<Record>(&record));
    return answers().empty() ? -1 : answers().back();
}

TEST(RouteListOperations, TheControllerIsTheListsClientWhileTheHmiHasItStarted) {
    BLRouteController controller(qz::core::ResourcesBinder(), nullptr, nullptr);
    RecordingRouteList routeList;
    controller.setRouteListControl(&routeList);
    auto start = [](Routing::StartRouteListInfoRecord& r) {
        r.m_Argument.routeListConfiguration = RouteInfos::RouteListConfiguration::WITH_FREEWAY_EXITS;
    };
    EXPECT_EQ(call<Routing::StartRouteListInfoRecord>(controller, &Routing::StartRouteListInfo, start), RESULT_STATUS);
    EXPECT_EQ(call<Routing::StartRouteListInfoRecord>(controller, &Routing::StartRouteListInfo, start), RESULT_STATUS);
    EXPECT_EQ(call<Routing::IsSendRouteInfoRecord>(controller, &Routing::IsSendRouteInfo,
                                                   [](auto& r) { r.m_Argument.isSend = true; }),
              RESULT_STATUS);
    EXPECT_EQ(call<Routing::RequestRouteListRecord>(controller, &Routing::RequestRouteList,
                                                    [](auto& r) {
                                                        r.m_Argument.startIndex = 20;
                                                        r.m_Argument.numOfElements = 10;
                                                    }),
              RESULT_STATUS);
    EXPECT_EQ(call<Routing::StopRouteListInfoRecord>(controller, &Routing::StopRouteListInfo), RESULT_STATUS);
    EXPECT_EQ(call<Routing::StopRouteListInfoRecord>(controller, &Routing::StopRouteListInfo), RESULT_STATUS);
    EXPECT_EQ(routeList.calls,
              (std::vector<std::string>{"register bl.mgr.route.BLRouteController", "start 0 1", "start 0 1",
                                        "send on", "request 0 20 10", "stop 0", "deregister", "stop 0"}));
}

template <class Record>
int extension(BLRouteController& controller, void (Extension::*slot)(Extension::Call<Record>)) {
    Record record;
    record.m_Routine = &qztest::recordAnswer<Record>;
    answers().clear();
    (static_cast<Extension&>(controller).*slot)(Extension::Call<Record>(&record));
    return answers().empty() ? -1 : answers().back();
}

TEST(RouteListOperations, OneSignInServesBothListsUntilBothAreStopped) {
    BLRouteController controller(qz::core::ResourcesBinder(), nullptr, nullptr);
    RecordingRouteList routeList;
    controller.setRouteListControl(&routeList);
    EXPECT_EQ(extension<Extension::StopHighwayListInfoRecord>(controller, &Extension::StopHighwayListInfo), RESULT_STATUS);
    EXPECT_EQ(call<Routing::StartRouteListInfoRecord>(controller, &Routing::StartRouteListInfo), RESULT_STATUS);
    EXPECT_EQ(extension<Extension::StartHighwayListInfoRecord>(controller, &Extension::StartHighwayListInfo), RESULT_STATUS);
    EXPECT_EQ(extension<Extension::RequestHighwayListRecord>(controller, &Extension::RequestHighwayList), RESULT_STATUS);
    EXPECT_EQ(call<Routing::StopRouteListInfoRecord>(controller, &Routing::StopRouteListInfo), RESULT_STATUS);
    EXPECT_EQ(extension<Extension::StopHighwayListInfoRecord>(controller, &Extension::StopHighwayListInfo), RESULT_STATUS);
    EXPECT_EQ(routeList.calls,
              (std::vector<std::string>{"stop highway", "register bl.mgr.route.BLRouteController", "start 0 0",
                                        "start highway", "request highway 0 0", "stop 0", "stop highway",
                                        "deregister"}));
}

TEST(RouteListOperations, EveryListToldBecomesTheAttributesValue) {
    BLRouteController controller(qz::core::ResourcesBinder(), nullptr, nullptr);
    qztest::AttributeProbe<Routing::RouteListInfosRecord> probe;
    controller.signInRouteListInfos(probe.registration());
    probe.clear();
    RouteInfos::RouteListInfos list;
    list.totalNumberOfElements = 3;
    list.routeListElementInfos.resize(2);
    list.routeListElementInfos[1].roadInfo = "Street 2";
    controller.notifyRouteList(list);
    RouteInfos::RouteListInfos reload;
    reload.totalNumberOfElements = 0xFFFF;
    controller.notifyRouteList(reload);
    const auto values = probe.values();
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].routeListInfos, list);
    EXPECT_EQ(values[1].routeListInfos.totalNumberOfElements, 0xFFFFu);
    EXPECT_TRUE(values[1].routeListInfos.routeListElementInfos.empty());
    qztest::AttributeProbe<Extension::HighwayListInfosRecord> highwayProbe;
    controller.signInHighwayListInfos(highwayProbe.registration());
    highwayProbe.clear();
    navigation::RouteInfosExtensionTypes::HighwayListInfos highway;
    highway.totalNumberOfElements = 1;
    highway.highwayListElements.resize(1);
    highway.highwayListElements[0].nameOfElement = "Exit 12";
    controller.notifyHighwayList(highway);
    const auto highwayValues = highwayProbe.values();
    ASSERT_EQ(highwayValues.size(), 1u);
    EXPECT_EQ(highwayValues[0].highwayListInfos, highway);
}

TEST(RouteListOperations, WithoutARouteListTheOperationsAreAnsweredAndDoNothing) {
    BLRouteController controller(qz::core::ResourcesBinder(), nullptr, nullptr);
    EXPECT_EQ(call<Routing::StartRouteListInfoRecord>(controller, &Routing::StartRouteListInfo), RESULT_STATUS);
    EXPECT_EQ(call<Routing::RequestRouteListRecord>(controller, &Routing::RequestRouteList), RESULT_STATUS);
    EXPECT_EQ(call<Routing::StopRouteListInfoRecord>(controller, &Routing::StopRouteListInfo), RESULT_STATUS);
}

}  // namespace
