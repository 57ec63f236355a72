// The stand-in's vehicle position: a status at once on subscription and on every change of
// the wrong-way finding scripted through the request file; lines it does not know are skipped.

#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
using pellium::pos::Positioning;

// The engine delivers statuses through the callbacks while the test waits in until(), so the flags
// are kept in arrival order under one mutex. The full history lets the test see a repeated or
// surplus status, not only the latest one.
class StatusRecorder : public Positioning::IListener {
public:
    void onPosStatus(const pellium::pos::PosStatus& status) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_flags.push_back(status.m_Flags);
        m_changed.notify_all();
    }
    void onEventsPending(Positioning* service) override {
        while (service->dispatchEvents(this)) {
        }
    }
    // Waits for a status with these flags; the flags of all statuses so far.
    std::vector<std::uint32_t> until(std::uint32_t flags) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Only the last entry is compared, so a value already on top returns at once. After 20
        // seconds the wait gives up and the flags so far are returned, which makes the caller's
        // comparison fail instead of hanging.
        m_changed.wait_for(lock, std::chrono::seconds(20), [&] {
            return !m_flags.empty() && m_flags.back() == flags;
        });
        return m_flags;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::uint32_t> m_flags;
};

TEST(PositioningStandIn, ReportsTheScriptedWrongWayFinding) {
    char path[] = "/tmp/qz_pos_requestsXXXXXX";
    // mkstemp creates the file and writes its real name over the Xs, which is why the path is a
    // writable array.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    setenv("QZ_POS_REQUESTS", path, 1);
    control::reset();
    control::setAvailability<Positioning>(control::Availability::AVAILABLE);
    qz::sdk::PelliumClient* client = qz_sdk_createPelliumClient();
    const char* arguments[] = {"qz_pellium_client"};
    client->start(1, arguments);
    Positioning* positioning = client->getPositioning();
    StatusRecorder recorder;
    // Listening starts before the subscription so that the status sent at once is recorded.
    ASSERT_TRUE(positioning->addListener(&recorder));
    positioning->subscribePosStatus();
    EXPECT_EQ(std::vector<std::uint32_t>{0}, recorder.until(0));
    // The temporary stream closes at the end of the statement, so the line is in the file before
    // the wait begins.
    std::ofstream(path, std::ios::app) << "wrong_way on\n";
    EXPECT_EQ((std::vector<std::uint32_t>{0, pellium::pos::POS_STATUS_FLAG_WRONG_WAY}),
              recorder.until(pellium::pos::POS_STATUS_FLAG_WRONG_WAY));
    // The unknown line adds no status: the history grows by the single 0 that follows.
    std::ofstream(path, std::ios::app) << "unknown\nwrong_way off\n";
    EXPECT_EQ((std::vector<std::uint32_t>{0, pellium::pos::POS_STATUS_FLAG_WRONG_WAY, 0}),
              recorder.until(0));
    positioning->removeListener(&recorder);
    client->release();
    unsetenv("QZ_POS_REQUESTS");
    std::remove(path);
    control::reset();
}

}  // namespace
