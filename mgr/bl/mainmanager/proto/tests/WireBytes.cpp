/*
 * Turns hex text into raw bytes and back, serializes protobuf messages and lists the field numbers
 * an encoding holds. The field walk reads a key, steps over the payload without entering nested
 * messages, and stops at the first fault. The functions share no state.
 */
#include "WireBytes.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace wiretest {

std::string bytes(const std::string& hexText)
{
    std::string digits;
    for (char c : hexText) {
        if (!std::isspace(static_cast<unsigned char>(c))) {
            digits += c;
        }
    }
    if (digits.size() % 2 != 0) {
        throw std::invalid_argument("odd number of hex digits: " + hexText);
    }
    std::string out;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        out += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
    }
    return out;
}

std::string hex(const std::string& data)
{
    std::string out;
    char pair[4];
    // Unsigned, so that byte FF isn't sign-extended and prints as two digits.
    for (unsigned char c : data) {
        std::snprintf(pair, sizeof(pair), out.empty() ? "%02X" : " %02X", c);
        out += pair;
    }
    return out;
}

std::string encode(const google::protobuf::MessageLite& message)
{
    std::string out;
    message.SerializeToString(&out);
    return out;
}

namespace {

// Collects seven bits per byte, lowest group first: AC 02 gives 44 + (2 << 7) = 300. Fails if the
// data ends, or ten bytes pass, without a final byte.
bool readVarint(const std::string& data, std::size_t& pos, uint64_t& value)
{
    value = 0;
    for (int shift = 0; shift < 64 && pos < data.size(); shift += 7) {
        const auto byte = static_cast<unsigned char>(data[pos++]);
        value |= static_cast<uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<int> topLevelFields(const std::string& encoded)
{
    std::vector<int> fields;
    std::size_t pos = 0;
    while (pos < encoded.size()) {
        uint64_t key = 0;
        uint64_t length = 0;
        if (!readVarint(encoded, pos, key)) {
            fields.push_back(-1);
            return fields;
        }
        bool ok = true;
        // The low three bits are the wire type, the rest the field number: 0A is field 1,
        // length-delimited.
        switch (key & 7) {
        case 0: ok = readVarint(encoded, pos, length); break;
        case 1: pos += 8; break;
        case 2:
            ok = readVarint(encoded, pos, length);
            pos += length;
            break;
        case 5: pos += 4; break;
        default: ok = false;
        }
        // Catches payloads reaching past the end: 0A 05 01 yields only -1.
        if (!ok || pos > encoded.size()) {
            fields.push_back(-1);
            return fields;
        }
        fields.push_back(static_cast<int>(key >> 3));
    }
    return fields;
}

}  // namespace wiretest
