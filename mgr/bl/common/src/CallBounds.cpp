/*
 * Reads each limit from the bounds section of the configuration and sets it, falling back to the
 * built-in default when the configured value is zero.
 */
#include "common/CallBounds.h"

#include "config/Configuration.h"
#include "log/Context.h"
#include "qzgen/Bounds.h"

#include <cstdint>

namespace bl {
namespace mgr {
namespace common {

void applyCallBounds() {
    const qz::base::config::Section& section = qz::base::config::Configuration::getSection("bounds");
    qz::base::log::ContextStandard log("bl::mgr::common::CallBounds", qz::base::log::DEFAULT_MASK);
    for (int i = 0; i < qz::gen::LIMIT_COUNT; ++i) {
        // The loop index is both the row in LIMIT_DEFAULTS and the Limit value, so the table and
        // the enumeration must keep the same order.
        const qz::gen::LimitDefault& entry = qz::gen::LIMIT_DEFAULTS[i];
        const std::uint64_t value = section.getValue(entry.key).asUInt64(0, entry.value);
        if (value == 0) {
            log.warn("bounds.%s = 0 ignored, keeping %zu", entry.key, entry.value);
        }
        qz::gen::setLimit(static_cast<qz::gen::Limit>(i),
                          value == 0 ? entry.value : static_cast<std::size_t>(value));
    }
}

}  // namespace common
}  // namespace mgr
}  // namespace bl
