#pragma once

// A message read from a peer: the members of the protocol that the dispatcher reads.
//
// Peers almost always send plain JSON: an object in standard syntax, without comments, with
// integers only and strings without surrogate escapes. Such a text is read here, straight into
// the members (the library's reader goes through a token layer, a node stack, a string copy per
// value and a map of every member, about three times the instructions), with the values the
// library's reader would give. Any other text is for the library's reader, which decides (and
// reports) what it is; its tree is then adopted.

#include <json/value.h>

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

    // Reads a text of the plain form; false when the text is not of it (nothing kept). The
    // text must stay while the message is used. Read again, a message reads the next text over
    // the values of the last (an object's members that come back keep their nodes); what it
    // finds is this text's alone.
    bool readPlain(const char* begin, const char* end);
    // Takes the tree the library's reader made; false when it is not an object.
    bool adopt(Json::Value root);

    // The member, or null when the message has none.
    const Json::Value* find(Member member) const;
    // The member's text when it is a string, without making its value.
    bool text(Member member, const char*& begin, const char*& end) const;

    // Frees the values kept for the next text (nothing is found until read again).
    void release();

private:
    void clear();

    // Made only for the members a text has, and kept for the next text to be read over; a
    // string without escapes only when asked for (until then a span of the text, which
    // outlives the message). A value is this text's only where `m_Found` points at it.
    mutable std::optional<Json::Value> m_Values[MEMBER_COUNT];
    mutable const Json::Value* m_Found[MEMBER_COUNT] = {};
    const char* m_Spans[MEMBER_COUNT][2] = {};
    std::optional<Json::Value> m_Root;  // adopted
};

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
