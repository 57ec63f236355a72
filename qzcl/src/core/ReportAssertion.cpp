/*
 * Prints one line about a failed check to stderr and aborts the process only when fatal is exactly
 * 1; null strings print as empty.
 */
#include "core/ReportAssertion.h"

#include <cstdio>
#include <cstdlib>

namespace qz {
namespace core {

namespace {
const char* kindName(int kind) {
    switch (kind) {
    case 1: return "REQUIRE";
    case 2: return "PROOF";
    case 3: return "CHECK";
    case 4: return "UNREACHABLE";
    default: return "ASSERTION";
    }
}
}  // namespace

void reportAssertion(int kind, int fatal, const char* expression, const char* file, int line) {
    std::fprintf(stderr, "%s#%d:%s(%s) failed\n", file ? file : "", line, kindName(kind),
                 expression ? expression : "");
    // Must come before the abort, which need not flush stdio buffers.
    std::fflush(stderr);
    if (fatal == 1) std::abort();
}

}  // namespace core
}  // namespace qz
