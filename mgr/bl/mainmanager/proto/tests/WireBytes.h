#pragma once

#include <google/protobuf/message_lite.h>

#include <string>
#include <vector>

namespace wiretest {

// "0A 02 08 01" -> the four bytes; spaces are ignored.
std::string bytes(const std::string& hex);

// The bytes as upper-case hex pairs separated by spaces, for readable failure output.
std::string hex(const std::string& bytes);

// The binary encoding of a message.
std::string encode(const google::protobuf::MessageLite& message);

// Field numbers of the top-level fields of an encoding, in the order they occur; a malformed
// encoding yields the numbers read up to the fault followed by -1.
std::vector<int> topLevelFields(const std::string& encoded);

}  // namespace wiretest
