/*
 * Turns the tuner's numeric status and state codes into fixed English texts, each kind of code
 * with its own table. Both public lookups go through one helper, which warns in the log and
 * answers with the table's fallback text when a code is not listed.
 */
#include "vics/VicsTypeConverter.h"

namespace bl {
namespace mgr {
namespace vics {

namespace {
// Key of the fallback row; both tables need it, since textOf() reads it with at(), which throws
// for a missing key.
const std::uint8_t INVALID_TYPE = 255;
}

VicsTypeConverter::VicsTypeConverter()
    : m_logContext("VicsTypeConverter"),
      m_statusTexts{{0, "Client request succeeded"},
                    {1, "Client request failed"},
                    {2, "Tuner Server currently busy"},
                    {3, "ADR Implementation not available"},
                    {4, "Requested is accepted and Command execution is in Progress"},
                    {INVALID_TYPE, "INVALID_TYPE"}},
      // The state's numbering starts at 1, and 1 is success here.
      m_stateTexts{{1, "Client request succeeded"},
                   {2, "Client request failed"},
                   {3, "Tuner Server currently busy"},
                   {4, "Tuner Server currently off"},
                   {INVALID_TYPE, "INVALID_TYPE"}} {}

std::string VicsTypeConverter::getTunerStatusText(std::uint8_t status) const {
    return textOf(m_statusTexts, status, "Invalid status value: %u");
}

// Not interchangeable with the status lookup: 4 is "in Progress" there and "currently off" here.
std::string VicsTypeConverter::getTunerStateText(std::uint8_t state) const {
    return textOf(m_stateTexts, state, "Invalid state value: %u");
}

std::string VicsTypeConverter::textOf(const std::map<std::uint8_t, std::string>& table,
                                      std::uint8_t code, const char* warning) const {
    auto found = table.find(code);
    if (found != table.end()) return found->second;
    m_logContext.warn(warning, static_cast<unsigned>(code));
    return table.at(INVALID_TYPE);
}

}  // namespace vics
}  // namespace mgr
}  // namespace bl
