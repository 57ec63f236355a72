#include "common/BLKPI.h"

#include "common/BLLogContext.h"
#include "config/Configuration.h"
#include "log/ContextImplementation.h"
#include "os/Timer.h"

#include <atomic>
#include <cstdio>

namespace bl {
namespace mgr {
namespace common {

namespace {

// 10-microsecond ticks of the process's first BLKPI; 0 until then.
std::atomic<uint64_t> g_ProcessOrigin{0};

const char* text(const char* value) { return value != nullptr ? value : ""; }

// Ticks to rounded milliseconds.
int roundedMs(uint64_t ticks) { return static_cast<int>((ticks + 50) / 100); }

int clockMs() { return static_cast<int>(qz::base::os::Timer::now() / 100); }

int sinceOriginMs() {
    return roundedMs(qz::base::os::Timer::now() - g_ProcessOrigin.load(std::memory_order_acquire));
}

}  // namespace

BLLogContext::BLLogContext(const std::type_info& type, unsigned mask)
    : ContextStandard(type, nullptr, mask) {
    applyOutputMask(*this);
}

BLLogContext::BLLogContext(const char* name, unsigned mask)
    : ContextStandard(text(name), mask) {
    applyOutputMask(*this);
}

BLLogContext::BLLogContext(const std::string& name, unsigned mask)
    : ContextStandard(name.c_str(), mask) {
    applyOutputMask(*this);
}

unsigned BLLogContext::parseOutputMask(const std::string& value) {
    // scanf's reading: hexadecimal first; decimal only when there is nothing to read at all.
    unsigned mask = 0;
    if (std::sscanf(value.c_str(), "%x", &mask) == EOF) {
        int decimal = 0;
        if (std::sscanf(value.c_str(), "%d", &decimal) == EOF) return qz::base::log::DEFAULT_MASK;
        mask = static_cast<unsigned>(decimal);
    }
    return mask;
}

unsigned BLLogContext::outputMask() {
    const qz::base::config::Section dlt = qz::base::config::Configuration::getSection("DLT");
    return parseOutputMask(dlt.getString("Output", ""));
}

void BLLogContext::applyOutputMask(qz::base::log::Context& context) {
    const unsigned mask = outputMask();
    // A context that registered already carries the mask of its matching pattern; one that
    // has not registered yet takes the pattern's mask when it does.
    if (!context.implementation().byPattern().empty()) return;
    context.setEnableMask(mask);
}

BLKPI::BLKPI(const char* name) : m_Context("ORV::KPI"), m_Name(text(name)) {
    uint64_t unset = 0;
    g_ProcessOrigin.compare_exchange_strong(unset, qz::base::os::Timer::now(),
                                            std::memory_order_acq_rel);
}

BLKPI::~BLKPI() = default;

uint64_t BLKPI::start(const char* label) {
    if (m_Context.isDebugEnabled()) {
        const int st = clockMs();
        const int pt = sinceOriginMs();
        m_Context.debug("ORV BL KPI start: st %d ms pt %d ms <%s.%s>", st, pt, m_Name.c_str(),
                        text(label));
    }
    m_StartTime = qz::base::os::Timer::now();
    return m_StartTime;
}

void BLKPI::stop(const char* label) {
    if (!m_Context.isDebugEnabled()) return;
    const int dt = roundedMs(qz::base::os::Timer::now() - m_StartTime);
    const int st = clockMs();
    const int pt = sinceOriginMs();
    m_Context.debug("ORV BL KPI stop : st %d ms pt %d ms <%s.%s> dt %d ms", st, pt,
                    m_Name.c_str(), text(label), dt);
}

}  // namespace common
}  // namespace mgr
}  // namespace bl
