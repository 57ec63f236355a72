/*
 * Runs demangleTypeName over a table of mangled names and expected texts, then checks separately
 * the input it cannot demangle. Template arguments, stars, blanks and anonymous namespaces are
 * expected to vanish from the result, while named namespaces stay.
 */
#include "os/TypeName.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <typeinfo>
#include <vector>

namespace qz {
namespace base {
namespace log {
// A declaration is enough here, since typeid of a pointer type does not need a complete pointee.
class StartupLogger;
}  // namespace log
}  // namespace base
}  // namespace qz

namespace {
// The unnamed namespace puts an extra group into the demangled name, which the Hidden row expects
// to disappear.
struct Hidden {};
template <class T> struct Wrapper {};
}  // namespace

using qz::base::os::demangleTypeName;

namespace {

struct NameCase {
    const char* label;
    const char* raw;
    const char* want;
};

const NameCase kNames[] = {
    {"template arguments emptied", typeid(std::vector<int>).name(), "std::vector<>"},
    {"nested template arguments", typeid(std::map<std::string, std::vector<int>>).name(),
     "std::map<>"},
    {"pointer names its pointee", typeid(qz::base::log::StartupLogger*).name(),
     "qz::base::log::StartupLogger"},
    {"every trailing star", "PPN2qz4base3log13StartupLoggerE", "qz::base::log::StartupLogger"},
    {"anonymous namespace group dropped", typeid(Hidden).name(), "Hidden"},
    {"template with anonymous argument", typeid(Wrapper<Hidden>).name(), "Wrapper<>"},
    {"blanks removed", typeid(unsigned long).name(), "unsignedlong"},
    {"parenthesised groups of a function pointer", typeid(void (*)(int)).name(), "void"},
    {"plain name unchanged", "N2qz3app7manager6CommonE", "qz::app::manager::Common"},
};

}  // namespace

TEST(TypeName, DemanglesIntoContextNames) {
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(demangleTypeName(c.raw), c.want);
    }
}

TEST(TypeName, FailureKeepsRawNameAndSaysWhy) {
    struct FailureCase {
        const char* raw;
        std::string want;
        std::string line;
    };
    // A failed call gives back its input, or an empty string for null, and writes one line to
    // stderr.
    const FailureCase cases[] = {
        {"@@@", "@@@", "abi::__cxa_demangle: mangled name is not valid [@@@].\n"},
        {nullptr, "", "abi::__cxa_demangle: invalid arguments passed.\n"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.line);
        // The capture has to start before the call; GetCapturedStderr ends it, so each case sees
        // only its own output.
        testing::internal::CaptureStderr();
        const std::string name = demangleTypeName(c.raw);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
        EXPECT_EQ(name, c.want);
    }
}
