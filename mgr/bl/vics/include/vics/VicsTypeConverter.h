#pragma once

// Readable texts of the two codes the head unit's VICS tuner server reports (its status and
// its state), for the log. A code outside its table gives "INVALID_TYPE" and a warning.

#include "common/BLLogContext.h"

#include <cstdint>
#include <map>
#include <string>

namespace bl {
namespace mgr {
namespace vics {

class VicsTypeConverter {
public:
    VicsTypeConverter();

    std::string getTunerStatusText(std::uint8_t status) const;
    std::string getTunerStateText(std::uint8_t state) const;

private:
    std::string textOf(const std::map<std::uint8_t, std::string>& table, std::uint8_t code,
                       const char* warning) const;

    mutable common::BLLogContext m_logContext;
    std::map<std::uint8_t, std::string> m_statusTexts;
    std::map<std::uint8_t, std::string> m_stateTexts;
};

}  // namespace vics
}  // namespace mgr
}  // namespace bl
