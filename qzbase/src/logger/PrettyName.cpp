#include "basics/PrettyName.h"

#include <boost/core/demangle.hpp>

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace qz {
namespace base {
namespace basics {

namespace {

const char WRAPPER[] = "boost::typeindex::detail::cvr_saver<";

// What a boost.typeindex name with cv and reference qualifiers wraps.
std::string unwrap(const std::string& text) {
    if (text.size() <= 36) return text;
    const std::size_t at = text.find(WRAPPER);
    if (at == std::string::npos) return text;
    std::size_t begin = at + sizeof(WRAPPER) - 1;
    while (begin < text.size() && text[begin] == ' ') ++begin;
    std::size_t end = text.rfind('>');
    if (end == std::string::npos || end < begin) return text;
    while (end > begin && text[end - 1] == ' ') --end;
    return text.substr(begin, end - begin);
}

}  // namespace

std::string prettyName(const char* rawName) {
    if (rawName == nullptr) return std::string();
    if (*rawName == '*') ++rawName;
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(rawName, nullptr, nullptr, &status), std::free);
    if (status == 0 && demangled) return unwrap(demangled.get());
    // boost's plain form returns the raw name when it cannot demangle either.
    return boost::core::demangle(rawName);
}

std::string prettyName(const std::type_info& type) { return prettyName(type.name()); }

}  // namespace basics
}  // namespace base
}  // namespace qz
