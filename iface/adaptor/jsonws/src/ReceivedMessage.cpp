#include "ReceivedMessage.h"

#include <json/reader.h>
#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

namespace {

// Records of the interfaces nest a few levels; deeper texts are refused.
constexpr int MAX_DEPTH = 64;
// An object of more members is read fresh rather than over the one there.
constexpr Json::ArrayIndex MAX_KEPT = 16;
// Members of an object read over one kept, beyond which it is read again fresh.
constexpr Json::ArrayIndex MAX_SEEN = 24;
// The replacement character, written where an unpaired surrogate was escaped.
constexpr unsigned REPLACEMENT = 0xFFFD;

// The value a slot is to hold: only the payload moves (the reader's tree has no comments).
bool set(Json::Value& slot, Json::Value&& value) {
    slot.swapPayload(value);
    return true;
}

// Bytes that end the quick scan of a string: its end, an escape, a control character.
struct StringStops {
    bool stop[256];
    constexpr StringStops() : stop() {
        for (int byte = 0; byte < 0x20; ++byte) stop[byte] = true;
        stop[static_cast<unsigned char>('"')] = true;
        stop[static_cast<unsigned char>('\\')] = true;
    }
};
constexpr StringStops STRING_STOPS;

// The first byte from `at` on that ends the quick scan of a string, or `end`. Eight bytes at a
// time while eight are left: a byte's high bit is set in `stops` where the byte is a quote, a
// backslash or below 0x20 (only a byte that matched borrows into the next, so the lowest one
// set is the first stop).
const char* plainRun(const char* at, const char* const end) {
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    constexpr uint64_t ONES = 0x0101010101010101ull;
    constexpr uint64_t HIGH = 0x8080808080808080ull;
    while (end - at >= 8) {
        uint64_t word;
        std::memcpy(&word, at, sizeof word);
        const uint64_t quote = word ^ (ONES * '"');
        const uint64_t backslash = word ^ (ONES * '\\');
        const uint64_t stops = (((quote - ONES) & ~quote) | ((backslash - ONES) & ~backslash) |
                                ((word - ONES * 0x20) & ~word)) &
                               HIGH;
        if (stops) return at + (__builtin_ctzll(stops) >> 3);
        at += 8;
    }
#endif
    while (at < end && !STRING_STOPS.stop[static_cast<unsigned char>(*at)]) ++at;
    return at;
}

// Whether the text has more than `limit` commas outside its strings. Every comma stands
// between two values, so a text with many more commas than values allowed is refused by this
// scan before any tree is made: at a few bytes per value a large text could otherwise take
// about 40 times its size before the bound is reached.
bool moreCommasThan(const char* at, const char* const end, std::size_t limit) {
    std::size_t commas = 0;
    while (at < end) {
        const char c = *at++;
        if (c == ',') {
            if (++commas > limit) return true;
        } else if (c == '"') {
            // To the closing quote: escapes are skipped two bytes at a time.
            for (;;) {
                at = plainRun(at, end);
                if (at >= end || *at == '"') break;
                at += (*at == '\\' && end - at >= 2) ? 2 : 1;
            }
            ++at;
        }
    }
    return false;
}

// Texts from this size on are scanned for their commas first.
constexpr std::size_t SCANNED_TEXT = 64 * 1024;

class Reader {
public:
    Reader(const char* begin, const char* end, std::size_t maxValues)
        : m_At(begin), m_End(end), m_ValuesLeft(maxValues) {}

    bool unpaired() const { return m_Unpaired; }

    // Over an object already there (the last message's), its members are found again and
    // only their values written: no node made or freed for a name that comes back. Members
    // the text does not write again are removed at the end.
    bool object(Json::Value& out, int depth) {
        const Json::ArrayIndex kept = out.isObject() ? out.size() : 0;
        if (kept == 0 || kept > MAX_KEPT) return freshObject(out, depth);
        const char* const start = m_At;
        // Every member the text writes, once each (a name may be written twice); more of them
        // than fit, and the object is read again, fresh.
        const Json::Value* seen[MAX_SEEN];
        Json::ArrayIndex seenCount = 0;
        Json::ArrayIndex keptSeen = 0;
        Json::ArrayIndex size = kept;
        bool overflow = false;
        const bool read = members([&](const char* begin, const char* end) {
            Json::Value* slot = out.demand(begin, end);
            const Json::ArrayIndex now = out.size();
            const bool added = now != size;
            size = now;
            if (added || std::find(seen, seen + seenCount, slot) == seen + seenCount) {
                if (seenCount == MAX_SEEN) {
                    overflow = true;
                } else {
                    seen[seenCount++] = slot;
                    if (!added) ++keptSeen;
                }
            } else {
                return false;  // a name written twice
            }
            return value(*slot, depth);
        });
        if (!read) return false;
        if (overflow) {
            m_At = start;
            return freshObject(out, depth);
        }
        if (keptSeen < kept) {
            std::vector<std::string> stale;
            for (auto it = out.begin(); it != out.end(); ++it) {
                if (std::find(seen, seen + seenCount, &*it) != seen + seenCount) continue;
                const char* nameEnd = nullptr;
                const char* name = it.memberName(&nameEnd);
                stale.emplace_back(name, nameEnd);
            }
            for (const std::string& name : stale) out.removeMember(name);
        }
        return true;
    }

    bool freshObject(Json::Value& out, int depth) {
        if (!out.isObject() || !out.empty()) set(out, Json::Value(Json::objectValue));
        return members([this, &out, depth](const char* begin, const char* end) {
            const Json::ArrayIndex size = out.size();
            Json::Value* slot = out.demand(begin, end);
            return out.size() != size && value(*slot, depth);  // a name written twice fails
        });
    }

    // At '{': the members in the order written, each read by `readMember` (key) from the
    // value's first character on; `readMember` refuses a key written twice. A decoded key is in
    // the buffer, which the value's reading may use again.
    template <class ReadMember>
    bool members(ReadMember&& readMember) {
        ++m_At;
        skipSpace();
        if (m_At < m_End && *m_At == '}') {
            ++m_At;
            return true;
        }
        for (;;) {
            if (m_At >= m_End || *m_At != '"') return false;
            const char* keyBegin = nullptr;
            const char* keyEnd = nullptr;
            if (!string(keyBegin, keyEnd)) return false;
            skipSpace();
            if (m_At >= m_End || *m_At != ':') return false;
            ++m_At;
            skipSpace();
            if (!readMember(keyBegin, keyEnd)) return false;
            skipSpace();
            if (m_At >= m_End) return false;
            if (*m_At == '}') {
                ++m_At;
                return true;
            }
            if (*m_At != ',') return false;
            ++m_At;
            skipSpace();
        }
    }

    bool atString() const { return m_At < m_End && *m_At == '"'; }
    // A string value: its text, which is in the buffer (`decoded`) when it had escapes.
    bool stringValue(const char*& begin, const char*& end, bool& decoded) {
        if (!string(begin, end)) return false;
        decoded = begin == m_Buffer.data();
        return true;
    }

    // The scans run on locals: a char read may alias the reader's own members, which the
    // compiler would otherwise load again for every byte.
    void skipSpace() {
        const char* at = m_At;
        const char* const end = m_End;
        while (at < end && (*at == ' ' || *at == '\n' || *at == '\r' || *at == '\t')) ++at;
        m_At = at;
    }

    bool atEnd() const { return m_At == m_End; }
    bool atObject() const { return m_At < m_End && *m_At == '{'; }

    bool value(Json::Value& out, int depth) {
        if (m_At >= m_End || m_ValuesLeft == 0) return false;
        --m_ValuesLeft;
        switch (*m_At) {
            case '{':
                return depth < MAX_DEPTH && object(out, depth + 1);
            case '[':
                return depth < MAX_DEPTH && array(out, depth + 1);
            case '"': {
                const char* begin = nullptr;
                const char* end = nullptr;
                if (!string(begin, end)) return false;
                set(out, Json::Value(begin, end));
                return true;
            }
            case 't':
                return literal("true", 4) && set(out, Json::Value(true));
            case 'f':
                return literal("false", 5) && set(out, Json::Value(false));
            case 'n':
                if (!literal("null", 4)) return false;
                if (!out.isNull()) set(out, Json::Value());
                return true;
            default:
                return number(out);
        }
    }

    // A byte order mark before the text is skipped, as the library's reader skips it.
    void skipByteOrderMark() {
        if (m_End - m_At >= 3 && std::memcmp(m_At, "\xef\xbb\xbf", 3) == 0) m_At += 3;
    }

private:
    // Over an array already there, its elements are written again and the ones past the
    // text's end removed.
    bool array(Json::Value& out, int depth) {
        ++m_At;
        if (!out.isArray()) set(out, Json::Value(Json::arrayValue));
        skipSpace();
        if (m_At < m_End && *m_At == ']') {
            ++m_At;
            out.resize(0);
            return true;
        }
        for (Json::ArrayIndex index = 0;; ++index) {
            if (!value(out[index], depth)) return false;
            skipSpace();
            if (m_At >= m_End) return false;
            if (*m_At == ']') {
                ++m_At;
                if (out.size() > index + 1) out.resize(index + 1);
                return true;
            }
            if (*m_At != ',') return false;
            ++m_At;
            skipSpace();
        }
    }

    bool literal(const char* word, int length) {
        if (m_End - m_At < length) return false;
        for (int i = 0; i < length; ++i)
            if (m_At[i] != word[i]) return false;
        m_At += length;
        return followsValue();
    }

    // What may follow a value in the plain form; anything else (a fraction, an exponent, a
    // letter) is for the library to judge.
    bool followsValue() const {
        if (m_At >= m_End) return true;
        switch (*m_At) {
            case ',':
            case '}':
            case ']':
            case ' ':
            case '\n':
            case '\r':
            case '\t':
                return true;
            default:
                return false;
        }
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, as the library reads it: an integer as
    // its signed kind, past that its unsigned kind, past that (and with a fraction or an
    // exponent) a double; a double out of range is refused, one too small for it is 0.
    bool number(Json::Value& out) {
        const char* const start = m_At;
        const bool negative = *m_At == '-';
        if (negative) ++m_At;
        const char* const digits = m_At;
        const char* at = digits;
        while (at < m_End && *at >= '0' && *at <= '9') ++at;
        const auto count = at - digits;
        if (count == 0 || (count > 1 && *digits == '0')) return false;
        bool integral = true;
        if (at < m_End && *at == '.') {
            integral = false;
            const char* const fraction = ++at;
            while (at < m_End && *at >= '0' && *at <= '9') ++at;
            if (at == fraction) return false;
        }
        if (at < m_End && (*at == 'e' || *at == 'E')) {
            integral = false;
            ++at;
            if (at < m_End && (*at == '+' || *at == '-')) ++at;
            const char* const exponent = at;
            while (at < m_End && *at >= '0' && *at <= '9') ++at;
            if (at == exponent) return false;
        }
        m_At = at;
        if (!followsValue()) return false;
        if (integral) {
            // Unsigned, to see whether the magnitude passes 64 bits.
            uint64_t magnitude = 0;
            const auto read = std::from_chars(digits, at, magnitude);
            if (read.ec == std::errc()) {
                constexpr uint64_t SIGNED_MAX =
                    static_cast<uint64_t>(std::numeric_limits<Json::Int64>::max());
                if (!negative && magnitude <= SIGNED_MAX)
                    return set(out, Json::Value(static_cast<Json::Int64>(magnitude)));
                if (!negative) return set(out, Json::Value(static_cast<Json::UInt64>(magnitude)));
                if (magnitude <= SIGNED_MAX + 1)
                    return set(out, Json::Value(static_cast<Json::Int64>(0 - magnitude)));
            }
        }
        double number = 0;
        const auto read = std::from_chars(start, at, number);
        if (read.ec == std::errc::result_out_of_range) {
            // Too large, or too small for a double: only the latter reads, as 0 or a denormal.
            static const locale_t plain = newlocale(LC_ALL_MASK, "C", locale_t());
            if (!plain) return false;
            number = strtod_l(start, nullptr, plain);
            if (std::abs(number) > std::numeric_limits<double>::max()) return false;
        } else if (read.ec != std::errc() || read.ptr != at) {
            return false;
        }
        return set(out, Json::Value(number));
    }

    // At '"'. The text between the quotes when it has no escape, or the decoded text in the
    // reader's buffer.
    bool string(const char*& begin, const char*& end) {
        const char* start = ++m_At;
        m_At = plainRun(start, m_End);
        if (m_At < m_End && *m_At == '"') {
            begin = start;
            end = m_At++;
            return true;
        }
        return escaped(start, begin, end);
    }

    // At the first byte that ended the plain run from `start`: the string decoded into the
    // buffer. Apart, so that the plain case above is small enough to be inlined.
    __attribute__((noinline)) bool escaped(const char* start, const char*& begin,
                                           const char*& end) {
        if (m_At >= m_End || *m_At != '\\') return false;
        m_Buffer.assign(start, m_At);
        while (m_At < m_End) {
            const auto c = static_cast<unsigned char>(*m_At++);
            if (c == '"') {
                begin = m_Buffer.data();
                end = begin + m_Buffer.size();
                return true;
            }
            if (c < 0x20) return false;
            if (c != '\\') {
                m_Buffer += static_cast<char>(c);
                continue;
            }
            if (m_At >= m_End) return false;
            switch (*m_At++) {
                case '"': m_Buffer += '"'; break;
                case '\\': m_Buffer += '\\'; break;
                case '/': m_Buffer += '/'; break;
                case 'b': m_Buffer += '\b'; break;
                case 'f': m_Buffer += '\f'; break;
                case 'n': m_Buffer += '\n'; break;
                case 'r': m_Buffer += '\r'; break;
                case 't': m_Buffer += '\t'; break;
                case 'u':
                    if (!codePoint()) return false;
                    break;
                default:
                    return false;
            }
        }
        return false;
    }

    // Four hex digits after "\u", or false.
    bool hex4(unsigned& point) {
        if (m_End - m_At < 4) return false;
        point = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_At++;
            point <<= 4;
            if (c >= '0' && c <= '9')
                point |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                point |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                point |= static_cast<unsigned>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // After "\u": a code point, or a high and a low surrogate escaped one after the other,
    // appended as UTF-8. A surrogate without its partner names no character: it is marked
    // (the message is refused) and stands as the replacement character, so that no text made
    // of it ever holds bytes that are not UTF-8.
    bool codePoint() {
        unsigned point = 0;
        if (!hex4(point)) return false;
        if (point >= 0xD800 && point <= 0xDBFF) {
            const char* const after = m_At;
            unsigned low = 0;
            if (m_End - m_At >= 6 && m_At[0] == '\\' && m_At[1] == 'u') {
                m_At += 2;
                if (!hex4(low)) return false;
            }
            if (low >= 0xDC00 && low <= 0xDFFF) {
                point = 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00);
            } else {
                m_At = after;  // whatever follows is read on its own
                point = REPLACEMENT;
                m_Unpaired = true;
            }
        } else if (point >= 0xDC00 && point <= 0xDFFF) {
            point = REPLACEMENT;
            m_Unpaired = true;
        }
        if (point < 0x80) {
            m_Buffer += static_cast<char>(point);
        } else if (point < 0x800) {
            m_Buffer += static_cast<char>(0xC0 | (point >> 6));
            m_Buffer += static_cast<char>(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            m_Buffer += static_cast<char>(0xE0 | (point >> 12));
            m_Buffer += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            m_Buffer += static_cast<char>(0x80 | (point & 0x3F));
        } else {
            m_Buffer += static_cast<char>(0xF0 | (point >> 18));
            m_Buffer += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            m_Buffer += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            m_Buffer += static_cast<char>(0x80 | (point & 0x3F));
        }
        return true;
    }

    const char* m_At;
    const char* m_End;
    std::size_t m_ValuesLeft;  // values the text may still hold
    bool m_Unpaired = false;
    std::string m_Buffer;
};

// Whether a string of the text escapes a surrogate without its partner. The library's reader
// takes a low one alone (it stands the replacement character there) and pairs a high one with
// whatever escape follows, where the quick reading marks both. Strings are told from comments
// as the library tells them.
bool escapesUnpairedSurrogate(const char* at, const char* const end) {
    while (at < end) {
        const char c = *at++;
        if (c == '/' && at < end && *at == '*') {
            const char* close = at + 1;
            while (close + 1 < end && !(close[0] == '*' && close[1] == '/')) ++close;
            at = close + 1 < end ? close + 2 : end;
        } else if (c == '/' && at < end && *at == '/') {
            while (at < end && *at != '\n' && *at != '\r') ++at;
        } else if (c == '"') {
            bool afterHigh = false;  // the escape just read was a high surrogate
            while (at < end && *at != '"') {
                unsigned point = 0;
                if (*at == '\\' && end - at >= 6 && at[1] == 'u') {
                    const auto read = std::from_chars(at + 2, at + 6, point, 16);
                    if (read.ptr != at + 6) return false;  // the library refuses the text
                    at += 6;
                } else {
                    at += *at == '\\' && end - at >= 2 ? 2 : 1;
                }
                const bool low = point >= 0xDC00 && point <= 0xDFFF;
                if (low != afterHigh) return true;
                afterHigh = point >= 0xD800 && point <= 0xDBFF;
            }
            if (afterHigh) return true;
            if (at < end) ++at;
        }
    }
    return false;
}

// The values a tree holds below `value`, or false past the depth the quick reading allows.
bool countValues(const Json::Value& value, int depth, std::size_t& count) {
    if (!value.isObject() && !value.isArray()) return true;
    if (depth >= MAX_DEPTH) return false;
    for (const Json::Value& inner : value) {
        ++count;
        if (!countValues(inner, depth + 1, count)) return false;
    }
    return true;
}

}  // namespace

namespace {
struct Name {
    const char* text;
    std::size_t length;
};
// In the order of the members.
constexpr Name NAMES[ReceivedMessage::MEMBER_COUNT] = {
    {"args", 4},   {"builtinError", 12}, {"component", 9}, {"customError", 11}, {"forceSend", 9},
    {"method", 6}, {"signal", 6},        {"token", 5},     {"type", 4}};
template <std::size_t N>
bool is(const char* key, const char (&name)[N]) {
    return std::memcmp(key, name, N - 1) == 0;  // of a constant length: compiled inline
}
// The member of that name, or MEMBER_COUNT.
int memberNamed(const char* key, const char* end) {
    using M = ReceivedMessage;
    constexpr int NONE = M::MEMBER_COUNT;
    // Names of one length differ in their first letter.
    switch (end - key) {
        case 4:
            if (*key == 'a') return is(key, "args") ? M::ARGS : NONE;
            return is(key, "type") ? M::TYPE : NONE;
        case 5:
            return is(key, "token") ? M::TOKEN : NONE;
        case 6:
            if (*key == 'm') return is(key, "method") ? M::METHOD : NONE;
            return is(key, "signal") ? M::SIGNAL : NONE;
        case 9:
            if (*key == 'c') return is(key, "component") ? M::COMPONENT : NONE;
            return is(key, "forceSend") ? M::FORCE_SEND : NONE;
        case 11:
            return is(key, "customError") ? M::CUSTOM_ERROR : NONE;
        case 12:
            return is(key, "builtinError") ? M::BUILTIN_ERROR : NONE;
        default:
            return NONE;
    }
}

}  // namespace

const char* ReceivedMessage::name(Member member) {
    return NAMES[member].text;
}

const Json::Value* ReceivedMessage::find(Member member) const {
    if (!m_Found[member] && m_Spans[member][0])
        m_Found[member] = &m_Values[member].emplace(m_Spans[member][0], m_Spans[member][1]);
    return m_Found[member];
}

bool ReceivedMessage::text(Member member, const char*& begin, const char*& end) const {
    if (m_Spans[member][0]) {
        begin = m_Spans[member][0];
        end = m_Spans[member][1];
        return true;
    }
    return m_Found[member] && m_Found[member]->isString() &&
           m_Found[member]->getString(&begin, &end);
}

void ReceivedMessage::release() {
    clear();
}

void ReceivedMessage::clear() {
    for (int member = 0; member < MEMBER_COUNT; ++member) {
        m_Values[member].reset();
        m_Found[member] = nullptr;
        m_Spans[member][0] = m_Spans[member][1] = nullptr;
    }
    m_Unpaired = false;
    m_NotObject = false;
}

bool ReceivedMessage::read(const char* begin, const char* end, std::size_t maxValues) {
    // The last message's values stay, to be read over; none of them is found until read again.
    for (int member = 0; member < MEMBER_COUNT; ++member) {
        m_Found[member] = nullptr;
        m_Spans[member][0] = m_Spans[member][1] = nullptr;
    }
    m_Unpaired = false;
    m_NotObject = false;
    // The members the dispatcher reads as strings are not counted: a few commas more.
    if (static_cast<std::size_t>(end - begin) >= SCANNED_TEXT &&
        maxValues < std::numeric_limits<std::size_t>::max() - MEMBER_COUNT &&
        moreCommasThan(begin, end, maxValues + MEMBER_COUNT)) {
        clear();
        return false;
    }
    Reader reader(begin, end, maxValues);
    reader.skipByteOrderMark();
    reader.skipSpace();
    if (!reader.atObject()) {
        // Sound JSON of another kind is told apart from a text that is no JSON at all; the
        // same bound on its values holds.
        Json::Value other;
        if (reader.value(other, 0) && (reader.skipSpace(), reader.atEnd())) {
            clear();
            m_NotObject = true;
            return false;
        }
        return readAsLibrary(begin, end, maxValues);
    }
    // Other members are read (the text must be sound) and dropped.
    std::optional<Json::Value> ignored;
    bool written[MEMBER_COUNT] = {};
    std::set<std::string, std::less<>> others;
    const bool read = reader.members([&](const char* key, const char* keyEnd) {
        const int member = memberNamed(key, keyEnd);
        if (member == MEMBER_COUNT) {
            if (!others.emplace(key, keyEnd).second) return false;  // written twice
            return reader.value(ignored ? *ignored : ignored.emplace(), 1);
        }
        if (written[member]) return false;
        written[member] = true;
        // A string without escapes stays a span of the text; its value is made if asked for.
        if (reader.atString()) {
            const char* text = nullptr;
            const char* textEnd = nullptr;
            bool decoded = false;
            if (!reader.stringValue(text, textEnd, decoded)) return false;
            if (!decoded) {
                m_Spans[member][0] = text;
                m_Spans[member][1] = textEnd;
                m_Found[member] = nullptr;
                return true;
            }
            m_Found[member] = &m_Values[member].emplace(text, textEnd);
            return true;
        }
        Json::Value& slot = m_Values[member] ? *m_Values[member] : m_Values[member].emplace();
        m_Found[member] = &slot;
        return reader.value(slot, 1);
    });
    if (read) reader.skipSpace();
    if (read && reader.atEnd()) {
        m_Unpaired = reader.unpaired();
        return true;
    }
    return readAsLibrary(begin, end, maxValues);
}

bool ReceivedMessage::readAsLibrary(const char* begin, const char* end, std::size_t maxValues) {
    clear();
    // The bound holds before any tree is made, whatever the size.
    if (maxValues < std::numeric_limits<std::size_t>::max() - MEMBER_COUNT &&
        moreCommasThan(begin, end, maxValues + MEMBER_COUNT))
        return false;
    Json::Value root;
    {
        Json::CharReaderBuilder builder;
        // Deeper than the quick reading's limit only to find a text past it (refused below).
        builder.settings_["stackLimit"] = MAX_DEPTH + 2;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        try {
            if (!reader->parse(begin, end, &root, nullptr)) return false;
        } catch (const std::exception&) {
            return false;  // past the depth
        }
    }
    if (!root.isObject()) {
        m_NotObject = true;
        return false;
    }
    // As the quick reading counts: neither the object itself nor a member the dispatcher reads
    // as a string.
    std::size_t count = 0;
    for (auto it = root.begin(); it != root.end(); ++it) {
        const char* nameEnd = nullptr;
        const char* name = it.memberName(&nameEnd);
        if (!(it->isString() && memberNamed(name, nameEnd) != MEMBER_COUNT)) ++count;
        if (!countValues(*it, 1, count)) return false;
    }
    if (count > maxValues) return false;
    for (int member = 0; member < MEMBER_COUNT; ++member) {
        Json::Value value;
        if (!root.removeMember(NAMES[member].text, NAMES[member].text + NAMES[member].length,
                               &value))
            continue;
        m_Values[member].emplace().swapPayload(value);
        m_Found[member] = &*m_Values[member];
    }
    m_Unpaired = escapesUnpairedSurrogate(begin, end);
    return true;
}

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
