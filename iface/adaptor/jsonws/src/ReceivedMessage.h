#pragma once

// A message read from a peer: the members of the protocol that the dispatcher reads.
//
// Texts are read as the library's reader reads them in its default settings: comments taken,
// a trailing comma too, whatever follows the first value ignored, a name written twice holding
// its last value, numbers such as 01 or 1. taken. A text in the standard syntax (one object,
// none of the above) is read here, straight into the members (the library's reader goes through
// a token layer, a node stack, a string copy per value and a map of every member, about three
// times the instructions); any other is left to the library's reader. Either way a text is
// refused past a depth of 64 and past a number of values, so that one frame cannot make the tree
// take more memory than the interfaces' largest message needs.
//
// Texts are kept as sent: an escaped surrogate pair reads as its character, and a surrogate
// without its partner, which names no character, marks the message (its text holds the
// replacement character there, or the library refuses the text); the dispatcher refuses such a
// message.

#include <json/value.h>

#include <cstddef>
#include <limits>
#include <optional>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

class ReceivedMessage {
public:
    enum Member {
        ARGS,
        BUILTIN_ERROR,
        COMPONENT,
        CUSTOM_ERROR,
        FORCE_SEND,
        METHOD,
        SIGNAL,
        TOKEN,
        TYPE,
        MEMBER_COUNT
    };

    ReceivedMessage() = default;
    ReceivedMessage(const ReceivedMessage&) = delete;
    ReceivedMessage& operator=(const ReceivedMessage&) = delete;

    // The member's name in the text.
    static const char* name(Member member);

    // Reads a text holding at most maxValues values (every member's value and every element
    // count one each, however deep); false when it is not a JSON object as above (nothing
    // kept). The text must stay while the message is used. Read again, a message reads the next
    // text over the values of the last (an object's members that come back keep their nodes);
    // what it finds is this text's alone.
    bool read(const char* begin, const char* end,
              std::size_t maxValues = std::numeric_limits<std::size_t>::max());
    // A string of the text escaped a surrogate without its partner.
    bool hasUnpairedSurrogate() const { return m_Unpaired; }
    // After a read that failed: the text was sound JSON, but not an object.
    bool wasNotAnObject() const { return m_NotObject; }

    // The member, or null when the message has none.
    const Json::Value* find(Member member) const;
    // The member's text when it is a string, without making its value.
    bool text(Member member, const char*& begin, const char*& end) const;

    // Frees the values kept for the next text (nothing is found until read again).
    void release();

private:
    void clear();
    // A text outside the standard syntax, read by the library's reader.
    bool readAsLibrary(const char* begin, const char* end, std::size_t maxValues);

    // Made only for the members a text has, and kept for the next text to be read over; a
    // string without escapes only when asked for (until then a span of the text, which
    // outlives the message). A value is this text's only where `m_Found` points at it.
    mutable std::optional<Json::Value> m_Values[MEMBER_COUNT];
    mutable const Json::Value* m_Found[MEMBER_COUNT] = {};
    const char* m_Spans[MEMBER_COUNT][2] = {};
    bool m_Unpaired = false;
    bool m_NotObject = false;
};

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
