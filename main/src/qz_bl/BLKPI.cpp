/*
 * Writes timing lines for named phases to the debug log. Constructing a marker fixes the
 * process-wide origin and reads the log mask. stop reports the time since the latest start, or
 * since construction when start was never called.
 */
#include "BLKPI.h"

#include "config/Configuration.h"

#include <cstdlib>

namespace bl {
namespace mgr {
namespace common {

namespace {

using Clock = std::chrono::steady_clock;

// Taken by the first marker of the process.
Clock::time_point processOrigin() {
    static const Clock::time_point origin = Clock::now();
    return origin;
}

unsigned configuredMask() {
    const std::string text =
        qz::base::config::Configuration::getSection("DLT").getString("Output", "");
    // The text is read as hexadecimal, so "1F" gives 31. Text with no leading hex digit leaves end
    // at its beginning and selects the default mask.
    if (text.empty()) return qz::base::log::DEFAULT_MASK;
    char* end = nullptr;
    const unsigned long mask = std::strtoul(text.c_str(), &end, 16);
    return end == text.c_str() ? qz::base::log::DEFAULT_MASK : static_cast<unsigned>(mask);
}

int milliseconds(Clock::duration d) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

}  // namespace

BLKPI::BLKPI(const std::string& component)
    : m_Component(component), m_Log("ORV::KPI", configuredMask()), m_Started(Clock::now()) {
    processOrigin();
}

void BLKPI::start(const std::string& label) {
    m_Started = Clock::now();
    m_Log.debug("ORV BL KPI start: st %d ms pt %d ms <%s.%s>", milliseconds(m_Started.time_since_epoch()),
                milliseconds(m_Started - processOrigin()), m_Component.c_str(), label.c_str());
}

void BLKPI::stop(const std::string& label) {
    const Clock::time_point now = Clock::now();
    // Kept as a fraction so that dt can be rounded: 12.6 ms plus 0.5 is cut to 13, whereas st and
    // pt are simply cut down.
    const double elapsed = std::chrono::duration<double, std::milli>(now - m_Started).count();
    m_Log.debug("ORV BL KPI stop : st %d ms pt %d ms <%s.%s> dt %d ms", milliseconds(now.time_since_epoch()),
                milliseconds(now - processOrigin()), m_Component.c_str(), label.c_str(),
                static_cast<int>(elapsed + 0.5));
}

}  // namespace common
}  // namespace mgr
}  // namespace bl
