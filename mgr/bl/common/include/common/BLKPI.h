#pragma once

// KPI markers of the BL: a BLKPI object on the stack around one measured step (start and stop
// of the application object, the lifecycle controller's work on the navigation engine, the
// first map display) writes a start line and a stop line as DEBUG lines on the log context
// "ORV::KPI":
//   "ORV BL KPI start: st %d ms pt %d ms <name.label>"
//   "ORV BL KPI stop : st %d ms pt %d ms <name.label> dt %d ms"
// st is the monotonic clock in milliseconds, pt the milliseconds since the process's first
// BLKPI, dt the milliseconds since start (since the clock's zero point when start was not
// called). The lines appear only while the context's mask, which "DLT" "Output" sets like that
// of every BL context, has the DEBUG bit.
//
// One object belongs to one thread; several objects may be used on different threads.

#include "common/BLLogContext.h"

#include <cstdint>
#include <string>

namespace bl {
namespace mgr {
namespace common {

class BLKPI {
public:
    // A null name counts as the empty one.
    explicit BLKPI(const char* name);
    virtual ~BLKPI();

    // Writes the start line and takes the start time; returns it (10-microsecond ticks of the
    // monotonic clock).
    uint64_t start(const char* label);
    void stop(const char* label);

    const std::string& name() const { return m_Name; }
    const BLLogContext& context() const { return m_Context; }

private:
    BLLogContext m_Context;
    std::string m_Name;
    uint64_t m_StartTime = 0;
};

}  // namespace common
}  // namespace mgr
}  // namespace bl
