#pragma once

// What the stand-in services of one engine client share: the engine thread, the request
// numbers and whether the engine runs.

#include "EngineThread.h"
#include "pellium/Types.h"

#include <atomic>

namespace qz::platform {

class EngineCore {
public:
    EngineCore() : m_thread("pellium_engine") {}

    EngineThread& thread() { return m_thread; }

    sdk::com::quellor::pellium::RequestId nextRequestId() {
        sdk::com::quellor::pellium::RequestId id = ++m_lastRequest;
        if (id == 0) {
            id = ++m_lastRequest;
        }
        return id;
    }

    bool started() const { return m_started.load(); }
    void setStarted(bool started) { m_started.store(started); }

private:
    std::atomic<sdk::com::quellor::pellium::RequestId> m_lastRequest{0};
    std::atomic<bool> m_started{false};
    EngineThread m_thread;
};

}  // namespace qz::platform
