#pragma once

// Start-up and shutdown timing lines in context "ORV::KPI", so that both durations can be read
// from the log: start(label) writes the clock readings, stop(label) adds the milliseconds since.

#include "log/Context.h"

#include <chrono>
#include <string>

namespace bl {
namespace mgr {
namespace common {

class BLKPI {
public:
    explicit BLKPI(const std::string& component);

    void start(const std::string& label);
    void stop(const std::string& label);

private:
    std::string m_Component;
    qz::base::log::ContextStandard m_Log;
    std::chrono::steady_clock::time_point m_Started;
};

}  // namespace common
}  // namespace mgr
}  // namespace bl
