#pragma once

// The body of a get-messages exchange: gzip, a little-endian length frame and AES-128-CBC under
// the session key, with the 16-byte vector in front.

#include <cstdint>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace tpeg {

using Bytes = std::vector<std::uint8_t>;

// Empty when the key has fewer than 16 bytes. vector: the 16 bytes to put in front.
Bytes wrapTpegRequest(const std::string& text, const Bytes& key, const Bytes& vector);
// Empty for a body that does not unwrap (short, misaligned, bad length, bad gzip, short key).
Bytes unwrapTpegReply(const std::uint8_t* body, std::size_t length, const Bytes& key);

// Hex digits, two per byte; empty for odd length or a non-hex digit.
Bytes decodeHexKey(const std::string& hex);

}  // namespace tpeg
}  // namespace mgr
}  // namespace bl
