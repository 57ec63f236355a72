#pragma once

// Writes values as the library's compact writer (FastWriter, without its line feed) does, into
// a text being built: members in the library's order, its escapes. Plain values (no real
// number, strings of printable ASCII) are written here; a real number, or a string with any
// other character, is written by the library's writer, so that its number format and escapes
// hold byte for byte. The library's writer builds a text of its own per call and the message
// tree to call it on, which cost more than the answer's socket work.

#include "jsonws/MessageAddress.h"

#include <json/value.h>
#include <json/writer.h>

#include <string>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

// `library`: the library's writer with its line feed omitted, for what is not plain.
namespace compact {

void value(const Json::Value& value, Json::FastWriter& library, std::string& out);
// A string value (quoted).
void string(const char* begin, const char* end, Json::FastWriter& library, std::string& out);
inline void string(const std::string& text, Json::FastWriter& library, std::string& out) {
    string(text.data(), text.data() + text.size(), library, out);
}
// "interface.name" quoted, or the name alone without an interface (MessageAddress::wireName).
void wireName(const std::string& interface, const std::string& name, Json::FastWriter& library,
              std::string& out);

// The members every written result and signal starts with, in the library's order: the args
// when there are any, then the component (as kept with a handler's address when it is).
void openMessage(const Json::Value& args, const MessageAddress& address,
                 Json::FastWriter& library, std::string& out);
// The address's wire name, quoted (as kept with a handler's address when it is).
void wireName(const MessageAddress& address, Json::FastWriter& library, std::string& out);
// A whole "result" message with its trailing line feed, as the library writes its tree.
void result(const MessageAddress& address, const Json::Value& args, const Json::Value& token,
            Json::FastWriter& library, std::string& out);

}  // namespace compact

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
