/*
 * Appends JSON to a caller's string piece by piece, so a result goes out without a message tree.
 * Each text is first classified through a byte table, and its worst byte decides whether it is
 * copied, escaped here or handed whole to the library. value() walks a tree recursively and sends
 * strings and object keys down that same path. openMessage() begins an object and leaves it open;
 * result() adds the remaining members and closes it. The caller's writer must already omit its
 * line feed, or one would land inside the message.
 */
#include "CompactWriter.h"

#include <algorithm>
#include <charconv>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

namespace {

// How the library writes a byte of a string: printable ASCII as it is, but for the two
// characters it escapes with a backslash; anything else (control characters, bytes beyond
// ASCII, and the slash, to be safe) is left to its writer.
enum ByteKind : unsigned char { AS_IS, BACKSLASHED, LIBRARY };

struct ByteKinds {
    ByteKind kind[256];
    constexpr ByteKinds() : kind() {
        for (int byte = 0; byte < 256; ++byte)
            kind[byte] = byte < 0x20 || byte > 0x7E || byte == '/' ? LIBRARY : AS_IS;
        // Set after the loop, which has marked both characters AS_IS as printable ASCII.
        kind[static_cast<unsigned char>('"')] = BACKSLASHED;
        kind[static_cast<unsigned char>('\\')] = BACKSLASHED;
    }
};
constexpr ByteKinds BYTE_KINDS;

// The worst kind of byte in the text.
ByteKind kindOf(const char* begin, const char* end) {
    // The kinds are 0, 1 and 2, so OR gathers them without a branch per byte. A text with both a
    // quote and a control character gives 1 | 2 = 3, which is no enumerator and is returned as
    // LIBRARY. An empty text stays AS_IS.
    unsigned kind = AS_IS;
    for (const char* c = begin; c != end; ++c)
        kind |= BYTE_KINDS.kind[static_cast<unsigned char>(*c)];
    return kind & LIBRARY ? LIBRARY : static_cast<ByteKind>(kind);
}

// By length: the pair of pointers is taken as iterators, which goes through the general
// replace and costs several times the copy.
void append(const char* begin, const char* end, std::string& out) {
    out.append(begin, static_cast<std::size_t>(end - begin));
}

// Only for text without LIBRARY bytes, since it would copy those unescaped.
void appendEscaped(const char* begin, const char* end, std::string& out) {
    const char* run = begin;
    for (const char* c = begin; c != end; ++c) {
        if (*c != '"' && *c != '\\') continue;
        append(run, c, out);
        out += '\\';
        // The new run starts at the escaped character itself, so the next append writes it after
        // its backslash: a"b goes out as a, then \, then "b.
        run = c;
    }
    append(run, end, out);
}

template <class Number>
void appendNumber(Number number, std::string& out) {
    // A 64-bit integer takes at most 20 characters, sign included, so the conversion cannot run
    // out of room. No terminator is written; the returned pointer gives the length.
    char buffer[24];
    const auto written = std::to_chars(buffer, buffer + sizeof(buffer), number);
    append(buffer, written.ptr, out);
}

}  // namespace

namespace compact {

void string(const char* begin, const char* end, Json::FastWriter& library, std::string& out) {
    const ByteKind kind = kindOf(begin, end);
    if (kind == LIBRARY) {
        // The library adds the quotes itself, so this must return before any quote is appended.
        out += library.write(Json::Value(begin, end));
        return;
    }
    out += '"';
    if (kind == AS_IS)
        append(begin, end, out);
    else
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
    // Both parts are classified before anything is written, because the library has to quote the
    // joined name as one string. std::max relies on the enumerators rising in severity.
    const ByteKind kind = std::max(kindOf(i, i + interface.size()), kindOf(n, n + name.size()));
    if (kind == LIBRARY) {
        string(interface + '.' + name, library, out);
        return;
    }
    out += '"';
    if (kind == AS_IS) {
        out += interface;
        out += '.';
        out += name;
    } else {
        appendEscaped(i, i + interface.size(), out);
        out += '.';
        appendEscaped(n, n + name.size(), out);
    }
    out += '"';
}

// The parameter hides the function's name, hence the qualified recursive calls. Recursion goes as
// deep as the tree is nested.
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
            // The pointers refer to the value's own text, so nothing is copied. A zero byte inside
            // it stays within the range and sends the text to the library.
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
            const auto end = value.end();  // a call into the library
            for (auto it = value.begin(); it != end; ++it) {
                if (!first) out += ',';
                first = false;
                const char* keyEnd = nullptr;
                // The end pointer keeps a key with an embedded zero byte whole.
                const char* key = it.memberName(&keyEnd);
                string(key, keyEnd, library, out);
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

void openMessage(const Json::Value& args, const MessageAddress& address,
                 Json::FastWriter& library, std::string& out) {
    // A getter's answer is about 200 bytes: growing the text would cost a copy.
    out.reserve(out.size() + 256);
    out += '{';
    if (!args.isNull()) {
        out += "\"args\":";
        value(args, library, out);
        out += ',';
    }
    if (address.written) {
        // The kept component text must include its "component": key, unlike the kept wire name,
        // which is the quoted value alone. No comma follows, so the caller starts its next member
        // with one.
        out += address.written->component;
    } else {
        out += "\"component\":";
        string(address.component, library, out);
    }
}

void wireName(const MessageAddress& address, Json::FastWriter& library, std::string& out) {
    if (address.written)
        out += address.written->wireName;
    else
        wireName(address.interface, address.name, library, out);
}

void result(const MessageAddress& address, const Json::Value& args, const Json::Value& token,
            Json::FastWriter& library, std::string& out) {
    openMessage(args, address, library, out);
    out += ",\"method\":";
    wireName(address, library, out);
    // Only a null token is left out; 0 is written. With null args, component c, interface i, name
    // n and token 7 the line is {"component":"c","method":"i.n","token":7,"type":"result"}.
    if (!token.isNull()) {
        out += ",\"token\":";
        value(token, library, out);
    }
    out += ",\"type\":\"result\"}\n";
}

}  // namespace compact
}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
