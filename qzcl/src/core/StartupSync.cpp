/*
 * Holds agent threads at one process-wide gate until it is opened or aborted. waitStart blocks on
 * the shared state and on two flags of its own object; the other calls change these under the
 * gate's mutex, and all waiters share one condition variable. An abort sticks: release fails until
 * a reset, or until the last object is destroyed.
 */
#include "core/StartupSync.h"

#include <condition_variable>
#include <mutex>

namespace qz {
namespace core {
namespace exec {

namespace {
struct Gate {
    std::mutex mutex;
    std::condition_variable condition;
    int state = WaitAllStartupSync::IDLE;
    unsigned objects = 0;
};

Gate& gate() {
    static Gate* g = new Gate;  // agents may still stop while static objects are destroyed
    return *g;
}
}  // namespace

StartupSync::~StartupSync() = default;

WaitAllStartupSync::WaitAllStartupSync() {
    std::lock_guard<std::mutex> lock(gate().mutex);
    ++gate().objects;
}

WaitAllStartupSync::~WaitAllStartupSync() {
    std::lock_guard<std::mutex> lock(gate().mutex);
    // Only the last object returns the gate to IDLE, so a later first object does not inherit an
    // old GO or ABORTED.
    if (--gate().objects == 0) gate().state = IDLE;
}

bool WaitAllStartupSync::waitStart() {
    Gate& g = gate();
    std::unique_lock<std::mutex> lock(g.mutex);
    // m_Released lets a thread pass that arrives after another object has reset the state to IDLE.
    // A cancelled wait ends with false unless the object was released or the gate is at GO.
    g.condition.wait(lock, [&] { return g.state != IDLE || m_Released || m_Cancelled; });
    return m_Released || g.state == GO;
}

bool WaitAllStartupSync::release() {
    Gate& g = gate();
    {
        std::lock_guard<std::mutex> lock(g.mutex);
        if (g.state == ABORTED) return false;
        m_Released = true;
        g.state = GO;
    }
    g.condition.notify_all();
    return true;
}

void WaitAllStartupSync::abort() {
    Gate& g = gate();
    {
        std::lock_guard<std::mutex> lock(g.mutex);
        g.state = ABORTED;
    }
    g.condition.notify_all();
}

void WaitAllStartupSync::threadFinished() {}

void WaitAllStartupSync::reset() {
    std::lock_guard<std::mutex> lock(gate().mutex);
    gate().state = IDLE;
    m_Cancelled = false;
    m_Released = false;
}

void WaitAllStartupSync::setCancelled(bool cancelled) {
    Gate& g = gate();
    {
        std::lock_guard<std::mutex> lock(g.mutex);
        m_Cancelled = cancelled;
    }
    g.condition.notify_all();
}

int WaitAllStartupSync::state() {
    std::lock_guard<std::mutex> lock(gate().mutex);
    return gate().state;
}

}  // namespace exec
}  // namespace core
}  // namespace qz
