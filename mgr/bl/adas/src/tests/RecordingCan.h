/*
 * Turns each CAN request into a text line and completes it with a status the test can choose. The
 * request methods only pick their arguments and hand them to one private helper, which stores the
 * line and then answers. The branch flag goes the other way: the controller signs in for it, and
 * the test's value is delivered through the attribute state. One mutex guards the lines and that
 * state, since the test thread reads what the service's agent writes.
 */
#pragma once

// The host's CAN message service for the ADAS tests: every message the BL sends is written
// down as a line ("NaviMethRoutingFlag 1 1") and answered at once; the branch flag is pushed
// by the test.

#include "comm/AttributeState.h"
#include "idl/mgr/navigation/ExtCanMsgService.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace adastest {

class RecordingCan : public qz::iface::mgr::com::quellor::navigation::ExtCanMsgService {
public:
    void NaviMethSelfPositioningCorrection(Call<NaviMethSelfPositioningCorrectionRecord> c) override {
        // The argument order fixes the text the tests compare: distance, direction, flag, as in
        // "70 2 0".
        take(c, "NaviMethSelfPositioningCorrection", {c->m_Argument.u8BranchDistance,
                                                      c->m_Argument.u8BranchDirection,
                                                      c->m_Argument.u8BranchFlag});
    }
    void NaviMethRoutingFlag(Call<NaviMethRoutingFlagRecord> c) override {
        take(c, "NaviMethRoutingFlag", {c->m_Argument.u8InGuidingRoute, c->m_Argument.u8RouteGuiding});
    }
    void NaviMethDistDivergence(Call<NaviMethDistDivergenceRecord> c) override {
        take(c, "NaviMethDistDivergence", {c->m_Argument.u8DivergenceDistance});
    }
    void NaviMethDistTollgate(Call<NaviMethDistTollgateRecord> c) override {
        take(c, "NaviMethDistTollgate", {c->m_Argument.u8TollgateDistance});
    }
    void NaviMethMatchingStatus(Call<NaviMethMatchingStatusRecord> c) override {
        take(c, "NaviMethMatchingStatus", {c->m_Argument.u8MatchingStatus});
    }
    void NaviMethRoadLinkType(Call<NaviMethRoadLinkTypeRecord> c) override {
        take(c, "NaviMethRoadLinkType", {c->m_Argument.u8RoadType, c->m_Argument.u8LinkType});
    }
    void NaviMethGPSPositionStatus(Call<NaviMethGPSPositionStatusRecord> c) override {
        take(c, "NaviMethGPSPositionStatus", {c->m_Argument.u8GPSPositionStatus});
    }
    void NaviMethRD1MatchingPlanRoad(Call<NaviMethRD1MatchingPlanRoadRecord> c) override {
        take(c, "NaviMethRD1MatchingPlanRoad", {c->m_Argument.u8MatchingPlanRoad});
    }
    void NaviMethMatchingResetFlag(Call<NaviMethMatchingResetFlagRecord> c) override {
        take(c, "NaviMethMatchingResetFlag", {c->m_Argument.u8MatchingResetFlag});
    }
    // Counts the sign-ins under the lock, so a test can tell that the controller has subscribed
    // before it relies on the signal.
    void signInNaviSignalCopData6(Registration<NaviSignalCopData6Record> registration) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++copData6SignIns;
        m_copData6.signIn(registration, false);
    }
    void signOutNaviSignalCopData6(NaviSignalCopData6Record* record) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_copData6.signOut(record);
    }
    // The brake lamp and AD status signals accept subscribers and never deliver a value.
    void signInNaviSignalBrakeLampStatus(Registration<NaviSignalBrakeLampStatusRecord>) override {}
    void signOutNaviSignalBrakeLampStatus(NaviSignalBrakeLampStatusRecord*) override {}
    void signInNaviSignalADStatus(Registration<NaviSignalADStatusRecord>) override {}
    void signOutNaviSignalADStatus(NaviSignalADStatusRecord*) override {}

    // On the service's agent.
    void pushBranchFlag(std::uint8_t flag) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_copData6.setValue(NaviSignalCopData6Status{flag});
    }

    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    // The lines since the last call.
    std::vector<std::string> takeLines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> out;
        out.swap(m_lines);
        return out;
    }
    int copData6SignIns = 0;
    // How every call is answered: STATUS_RESULT, STATUS_ERROR or STATUS_NOT_PROCESSED.
    std::atomic<int> answer{NaviMethRoutingFlagRecord::STATUS_RESULT};

private:
    // Values are taken as int so that a byte is written as a number and not as a character.
    template <class Record>
    void take(Call<Record>& call, const char* name, std::vector<int> values) {
        std::string line = name;
        for (int value : values) line += " " + std::to_string(value);
        {
            // The lock covers only the storing. Completing the call runs the caller's routine,
            // which could come back into this object and block on the mutex if it were still held.
            // Storing first also means that whoever sees the answer finds the line.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(line);
        }
        call.complete(answer.load());
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    qz::comm::AttributeState<NaviSignalCopData6Record> m_copData6;
};

}  // namespace adastest
