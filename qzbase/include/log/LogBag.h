#pragma once

// Readers of context mask definitions ("pattern <blanks> hexmask", section "DLT" key
// "Context"), which fill the pattern masks of the context registry and re-apply them to every
// live context.

#include <string>
#include <vector>

namespace qz {
namespace base {
namespace log {

class LogBag {
public:
    // One definition per entry; an entry without a blank or tab is reported at WARN and
    // skipped, a mask that is no hexadecimal number (optional "0x") becomes 3343.
    static void parseContextDefinitions(const std::vector<std::string>& definitions);
};

// The same per line of a text; empty lines, lines starting with "#" and lines without a blank
// or tab are skipped silently.
void parseContextMaskText(const std::string& text);

}  // namespace log
}  // namespace base
}  // namespace qz
