#pragma once

// An agent implementation for tests that runs like a single-threaded agent but refuses every
// post while told to, as an agent does that no longer runs; switched back, it accepts again.

#include "core/AgentProviderBase.h"
#include "core/ThreadedAgentBuilder.h"

#include <atomic>
#include <string>

namespace qz {
namespace iface {
namespace adaptor {
namespace fcallcpp {
namespace testing {

class RefusingAgent : public core::exec::AgentProviderBase {
public:
    void refuse(bool refusing) { m_Refusing = refusing; }
    long refused() const { return m_Refused; }

    bool isAvailable() override { return m_Inner.isAvailable(); }
    bool start(const std::string& name) override { return m_Inner.start(name); }
    bool releaseStartup() override { return m_Inner.releaseStartup(); }
    bool stop() override { return m_Inner.stop(); }
    bool join() override { return m_Inner.join(); }
    bool detach() override { return m_Inner.detach(); }
    core::exec::RecorderBase* getRecorder() override { return m_Inner.getRecorder(); }
    bool post(core::exec::Procedure& procedure) override {
        if (m_Refusing) {
            ++m_Refused;
            return false;
        }
        return m_Inner.post(procedure);
    }

private:
    core::exec::SingleThreadedAgent m_Inner;
    std::atomic<bool> m_Refusing{false};
    std::atomic<long> m_Refused{0};
};

}  // namespace testing
}  // namespace fcallcpp
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
