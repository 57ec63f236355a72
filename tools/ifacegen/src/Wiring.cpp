/*
 * Builds argument text as name=value pairs, walking one comma-separated name list from call to
 * call and starring the values of marked names, and forms callback names.
 */
#include "qzgen/Wiring.h"

#include <cctype>
#include <sstream>

namespace qz {
namespace gen {

struct ArgumentPrinter::Text {
    std::ostringstream os;
};

ArgumentPrinter::ArgumentPrinter(const char* names) : m_text(std::make_unique<Text>()), m_next(names) {}

ArgumentPrinter::~ArgumentPrinter() = default;

std::string ArgumentPrinter::str() const { return m_text->os.str(); }

std::ostream& ArgumentPrinter::stream() { return m_text->os; }

// Returns false once a starred name has its stars, so that the caller adds no value: "*vin,model"
// gives "vin=***", then ", model=" and true. At the list's end m_next stays on the terminator.
bool ArgumentPrinter::name() {
    const char* end = m_next;
    while (*end && *end != ',') ++end;
    const bool secret = *m_next == '*';
    std::ostream& os = m_text->os;
    if (!m_first) os << ", ";
    m_first = false;
    os << std::string(secret ? m_next + 1 : m_next, end) << '=';
    if (secret) os << "***";
    m_next = *end ? end + 1 : end;
    return !secret;
}

namespace wiring {

std::string callback(const char* name, const char* suffix) {
    std::string out = "on";
    out += name;
    if (out.size() > 2) out[2] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[2])));
    return out + suffix;
}

}  // namespace wiring
}  // namespace gen
}  // namespace qz
