#pragma once

// The framework's timer interface: one attribute, Timer, and no operations. A subscriber signs in
// with a TimerArgument and receives one TimerStatus push per expiry as a job on its own agent
// (onStatus); it signs out to stop the timer. A timer that cannot be set up is cancelled
// (onCancel).

#include "comm/Interface.h"

#include <cstdint>

namespace qz {
namespace iface {
namespace mgr {
namespace system {
namespace timer {

// Durations in microseconds. A period above 0 makes the timer periodic, otherwise it fires once.
// The first expiry comes after the delay, or after one period when the delay is 0 or less; with
// both 0 or less the subscriber receives one push at once.
struct TimerArgument {
    std::int64_t m_Delay = 0;
    std::int64_t m_Period = 0;
};

// An expiry; the number of expirations since the last push is not passed on.
struct TimerStatus {};

class TimerMgr : public comm::Interface {
public:
    using TimerRecord = kestrin::spoc::attribute<TimerStatus, TimerArgument>;

    virtual void signIn(Registration<TimerRecord> registration) = 0;
    virtual void signOut(TimerRecord* record) = 0;

    struct TimerAttribute {
        using Interface = TimerMgr;
        using Record = TimerRecord;
        static void signIn(Interface& target, Registration<Record> registration) {
            target.signIn(registration);
        }
        static void signOut(Interface& target, Record* record) { target.signOut(record); }
    };

protected:
    ~TimerMgr() = default;
};

}  // namespace timer
}  // namespace system
}  // namespace mgr
}  // namespace iface
}  // namespace qz
