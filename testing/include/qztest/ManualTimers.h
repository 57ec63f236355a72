#pragma once

// A timer manager for controller tests whose timers expire when the test says: fire() pushes one
// expiry to every running timer. It keeps the delay and the period of every timer signed in, in
// order. Any thread; the expiries arrive on whatever agent owns each timer's registration.

#include "timer/TimerMgr.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace qztest {

class ManualTimers : public qz::iface::mgr::system::timer::TimerMgr {
public:
    void signIn(Registration<TimerRecord> registration) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held.push_back(registration);
        m_delays.push_back(registration.get()->m_Argument.m_Delay);
        m_periods.push_back(registration.get()->m_Argument.m_Period);
    }
    void signOut(TimerRecord* record) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_held.begin(); it != m_held.end(); ++it) {
            if (it->get() == record) {
                Registration<TimerRecord> r = *it;
                m_held.erase(it);
                r.close();
                return;
            }
        }
    }
    void fire() {
        std::vector<Registration<TimerRecord>> held;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            held = m_held;
        }
        for (const auto& r : held)
            if (r.get()) r.get()->push(qz::iface::mgr::system::timer::TimerStatus());
    }
    // Ends every running timer from the manager's side: each holder receives the cancellation.
    void cancelAll() {
        std::vector<Registration<TimerRecord>> held;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            held.swap(m_held);
        }
        for (const auto& r : held)
            if (r.get()) r.get()->cancel();
    }
    std::size_t running() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_held.size();
    }
    std::vector<std::int64_t> delays() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_delays;
    }
    std::vector<std::int64_t> periods() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_periods;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Registration<TimerRecord>> m_held;
    std::vector<std::int64_t> m_delays;
    std::vector<std::int64_t> m_periods;
};

}  // namespace qztest
