#include "os/TypeName.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>

namespace qz {
namespace base {
namespace os {

namespace {

// Empties template argument lists and drops "(...)" groups with the colons after them.
std::string simplify(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '<') {
            int depth = 1;
            std::size_t j = i + 1;
            for (; j < text.size(); ++j) {
                if (text[j] == '<') {
                    ++depth;
                } else if (text[j] == '>' && --depth == 0) {
                    break;
                }
            }
            out += '<';
            if (j < text.size()) {
                out += '>';
                i = j + 1;
            } else {
                // No matching '>': keep the rest as it is.
                ++i;
            }
        } else if (c == '(') {
            const std::size_t close = text.find(')', i + 1);
            if (close == std::string::npos) {
                ++i;
            } else {
                i = close + 1;
                while (i < text.size() && text[i] == ':') ++i;
            }
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

}  // namespace

std::string demangleTypeName(const char* rawName) {
    int status = 0;
    std::size_t length = 200;
    char* buffer = static_cast<char*>(std::malloc(length));
    if (buffer == nullptr) length = 0;
    char* demangled = abi::__cxa_demangle(rawName, buffer, &length, &status);
    if (status != 0 || demangled == nullptr) {
        // On failure the demangler leaves the buffer alone.
        std::free(demangled != nullptr ? demangled : buffer);
        switch (status) {
        case -1:
            std::fprintf(stderr, "abi::__cxa_demangle: memory allocation failure.\n");
            break;
        case -2:
            std::fprintf(stderr, "abi::__cxa_demangle: mangled name is not valid [%s].\n",
                         rawName != nullptr ? rawName : "");
            break;
        case -3:
            std::fprintf(stderr, "abi::__cxa_demangle: invalid arguments passed.\n");
            break;
        default:
            std::fprintf(stderr, "abi::__cxa_demangle: unexpected return code: %d.\n", status);
            break;
        }
        return rawName != nullptr ? std::string(rawName) : std::string();
    }
    std::string name(demangled);
    std::free(demangled);
    if (name.find_first_of("<(") != std::string::npos) name = simplify(name);
    while (!name.empty() && name.back() == '*') name.pop_back();
    std::string result;
    result.reserve(name.size());
    for (char c : name) {
        if (c != ' ') result += c;
    }
    return result;
}

}  // namespace os
}  // namespace base
}  // namespace qz
