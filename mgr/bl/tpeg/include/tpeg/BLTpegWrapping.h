#pragma once

// The body of a get-messages exchange: gzip, a little-endian length frame and AES-128-CBC under
// the session key, with the 16-byte vector in front.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace tpeg {

using Bytes = std::vector<std::uint8_t>;

// Empty when the key has fewer than 16 bytes. vector: the 16 bytes to put in front.
Bytes wrapTpegRequest(const std::string& text, const Bytes& key, const Bytes& vector);
// The most bytes a reply's data may inflate to ([TPEG] tpeg_max_decoded_bytes, when set).
constexpr std::size_t TPEG_MAX_DECODED_BYTES = 64u * 1024u * 1024u;

// Empty for a body that does not unwrap (short, misaligned, bad length, bad gzip, short key).
// Data that would inflate past maxDecoded bytes is not inflated further: empty as well, with
// *tooLarge set when given.
Bytes unwrapTpegReply(const std::uint8_t* body, std::size_t length, const Bytes& key,
                      std::size_t maxDecoded = TPEG_MAX_DECODED_BYTES, bool* tooLarge = nullptr);

// Hex digits, two per byte; empty for odd length or a non-hex digit.
Bytes decodeHexKey(const std::string& hex);

}  // namespace tpeg
}  // namespace mgr
}  // namespace bl
