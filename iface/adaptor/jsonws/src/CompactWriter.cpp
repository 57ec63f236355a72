#include "CompactWriter.h"

#include <charconv>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

namespace {

// Printable ASCII: the library writes it as it is, but for the two characters it escapes
// with a backslash. A slash is left to the library too.
bool plain(const char* begin, const char* end) {
    for (const char* c = begin; c != end; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte < 0x20 || byte > 0x7E || byte == '/') return false;
    }
    return true;
}

void appendEscaped(const char* begin, const char* end, std::string& out) {
    for (const char* c = begin; c != end; ++c) {
        if (*c == '"' || *c == '\\') out += '\\';
        out += *c;
    }
}

template <class Number>
void appendNumber(Number number, std::string& out) {
    char buffer[24];
    const auto written = std::to_chars(buffer, buffer + sizeof(buffer), number);
    out.append(buffer, written.ptr);
}

}  // namespace

namespace compact {

void string(const char* begin, const char* end, Json::FastWriter& library, std::string& out) {
    if (!plain(begin, end)) {
        out += library.write(Json::Value(begin, end));
        return;
    }
    out += '"';
    appendEscaped(begin, end, out);
    out += '"';
}

void wireName(const std::string& interface, const std::string& name, Json::FastWriter& library,
              std::string& out) {
    if (interface.empty()) {
        string(name, library, out);
        return;
    }
    const char* i = interface.data();
    const char* n = name.data();
    if (!plain(i, i + interface.size()) || !plain(n, n + name.size())) {
        string(interface + '.' + name, library, out);
        return;
    }
    out += '"';
    appendEscaped(i, i + interface.size(), out);
    out += '.';
    appendEscaped(n, n + name.size(), out);
    out += '"';
}

void value(const Json::Value& value, Json::FastWriter& library, std::string& out) {
    switch (value.type()) {
        case Json::nullValue:
            out += "null";
            return;
        case Json::booleanValue:
            out += value.asBool() ? "true" : "false";
            return;
        case Json::intValue:
            appendNumber(value.asLargestInt(), out);
            return;
        case Json::uintValue:
            appendNumber(value.asLargestUInt(), out);
            return;
        case Json::stringValue: {
            const char* begin = nullptr;
            const char* end = nullptr;
            if (value.getString(&begin, &end))
                string(begin, end, library, out);
            else
                out += library.write(value);
            return;
        }
        case Json::arrayValue: {
            out += '[';
            const Json::ArrayIndex size = value.size();
            for (Json::ArrayIndex index = 0; index < size; ++index) {
                if (index > 0) out += ',';
                compact::value(value[index], library, out);
            }
            out += ']';
            return;
        }
        case Json::objectValue: {
            out += '{';
            bool first = true;
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (!first) out += ',';
                first = false;
                const char* end = nullptr;
                const char* key = it.memberName(&end);
                string(key, end, library, out);
                out += ':';
                compact::value(*it, library, out);
            }
            out += '}';
            return;
        }
        default:  // a real number: the library's format
            out += library.write(value);
            return;
    }
}

}  // namespace compact
}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
