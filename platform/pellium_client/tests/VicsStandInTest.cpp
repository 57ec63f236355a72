// The stand-in engine's VICS services: the raw data the VICS control takes makes the VICS
// information report the source receiving and, from the first FM multiplex data on, two FM pages,
// their completion and a required-time table; pages and history are answered from what it
// holds; the beacon phase's requests are answered.

#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"

#include "EventLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace control = qz::platform::control;
namespace vics = qz::sdk::com::quellor::pellium::vics;
using qz::sdk::com::quellor::pellium::Ticket;
using Lines = std::vector<std::string>;

std::string pageText(const vics::PageEntry& p) {
    return std::to_string(p.kind) + "/" + std::to_string(p.fmProgramNo) + "/" + std::to_string(p.pageNo);
}

// Writes each event of both services as a line.
class VicsRecorder : public vics::VicsL1L2::IListener, public vics::VicsControl::IListener, public platformtest::EventLines {
public:
    void onVicsL1L2Status(const std::map<int32_t, vics::SourceStatus>& status) override {
        std::string line = "status";
        for (const auto& s : status) line += " " + std::to_string(s.first) + (s.second.receiving ? "+" : "-");
        add(line);
    }
    void onPageAvailable(const std::vector<vics::PageEntry>& pages) override {
        std::string line = "available";
        for (const auto& p : pages) line += " " + pageText(p) + (p.available ? "+" : "-");
        add(line);
    }
    void onPagesCompleted(int32_t source) override { add("completed " + std::to_string(source)); }
    void onUnitTravelTimeContainer(int32_t source, int64_t, const std::vector<vics::RequiredTimeEntry>& entries) override {
        add("travel times " + std::to_string(source) + " " + std::to_string(entries.size()));
    }
    void onGetPage(Ticket, const vics::PageContent& content) override {
        add("page " + pageText(content.page) + " keys " + std::to_string(content.keys.size()) +
            (content.svg.empty() ? " no svg" : " svg"));
    }
    void onGetPageError(Ticket, int32_t code) override { add("page error " + std::to_string(code)); }
    void onGetHistory(Ticket, const std::vector<vics::HistoryEntry>& history) override {
        add("history " + std::to_string(history.size()));
    }
    void onStartUpdateLBData(Ticket) override { add("LB started"); }
    void onStopUpdateLBData(Ticket) override { add("LB stopped"); }
    void onAvailable(vics::VicsL1L2*) override { add("available"); }
    void onAvailable(vics::VicsControl*) override { add("available"); }
    void onEventsPending(vics::VicsL1L2* service) override {
        while (service->dispatchEvents(static_cast<vics::VicsL1L2::IListener*>(this))) {
        }
    }
    void onEventsPending(vics::VicsControl* service) override {
        while (service->dispatchEvents(static_cast<vics::VicsControl::IListener*>(this))) {
        }
    }
};

TEST(VicsStandIn, DataMakeTheInformationReportReceptionPagesAndTravelTimes) {
    control::reset();
    control::setAvailability<vics::VicsControl>(control::Availability::AVAILABLE);
    control::setAvailability<vics::VicsL1L2>(control::Availability::AVAILABLE);
    qz::sdk::PelliumClient* client = qz_sdk_createPelliumClient();
    vics::VicsControl* control = client->getVicsControl();
    vics::VicsL1L2* information = client->getVicsL1L2();
    VicsRecorder recorder;
    ASSERT_TRUE(information->addListener(static_cast<vics::VicsL1L2::IListener*>(&recorder)));
    ASSERT_TRUE(control->addListener(static_cast<vics::VicsControl::IListener*>(&recorder)));
    EXPECT_EQ(recorder.next(2), (Lines{"available", "available"}));

    // Nothing held before any data.
    information->getPage({1, 1, 1, 1}, nullptr);
    EXPECT_EQ(recorder.next(1), Lines{"page error 1"});

    control->updateRWData({1, 2}, nullptr);
    EXPECT_EQ(recorder.next(1), Lines{"status 2+"});
    control->setDarcData({1, 2, 3}, nullptr);
    EXPECT_EQ(recorder.next(4), (Lines{"status 0+", "available 1/1/1+ 1/1/2+", "completed 0", "travel times 0 2"}));
    // Later data only report reception.
    control->setDarcData({4}, nullptr);
    EXPECT_EQ(recorder.next(1), Lines{"status 0+"});

    information->getPage({0, 1, 1, 2}, nullptr);
    information->getPage({0, 2, 1, 2}, nullptr);
    information->getHistory(nullptr);
    EXPECT_EQ(recorder.next(3), (Lines{"page 1/1/2 keys 2 svg", "page error 1", "history 2"}));

    control->startUpdateLBData(nullptr);
    control->stopUpdateLBData({}, nullptr);
    EXPECT_EQ(recorder.next(2), (Lines{"LB started", "LB stopped"}));

    information->removeListener(static_cast<vics::VicsL1L2::IListener*>(&recorder));
    control->removeListener(static_cast<vics::VicsControl::IListener*>(&recorder));
    client->release();
    control::reset();
}

}  // namespace
