#pragma once

// The log context of a BL class. Every BL class owns one, named after the class (or by an
// explicit name), and writes its debug, verbose, warning and error lines through it. Unlike a
// plain framework context, its enable mask comes from the configuration: section "DLT" key
// "Output", read as hexadecimal (3343 when the key is empty), is applied right after
// construction.
//
// A pattern mask of section "DLT" key "Context" that matches the context's name wins over
// "Output", whichever of the two is applied first: "Output" is the BL's default, a pattern is
// the explicit choice for some contexts. "Output" is read when the context is constructed, so a
// context built before the configuration is loaded (a static one, for instance) keeps 3343.

#include "log/Context.h"

#include <string>
#include <typeinfo>

namespace bl {
namespace mgr {
namespace common {

class BLLogContext : public qz::base::log::ContextStandard {
public:
    // Named after the demangled type.
    explicit BLLogContext(const std::type_info& type, unsigned mask = qz::base::log::DEFAULT_MASK);
    // Named by the text; a null name counts as the empty one.
    explicit BLLogContext(const char* name, unsigned mask = qz::base::log::DEFAULT_MASK);
    explicit BLLogContext(const std::string& name, unsigned mask = qz::base::log::DEFAULT_MASK);

    // Replaces the context's enable mask (never merges) with the mask "Output" gives BL
    // contexts, unless a configured pattern already set the context's mask.
    static void applyOutputMask(qz::base::log::Context& context);

    // The mask "Output" gives BL contexts: the text read as hexadecimal; 3343 when it is empty
    // or blank; 0 when it does not start with a number ("xyz" switches every level off).
    static unsigned outputMask();
    static unsigned parseOutputMask(const std::string& text);
};

}  // namespace common
}  // namespace mgr
}  // namespace bl
