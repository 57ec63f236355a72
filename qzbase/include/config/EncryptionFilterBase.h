#pragma once

// The rule of scrambled configuration files: a rolling one-byte key combined with a fixed
// one-byte offset, behind a six-byte file marker.
//
// Scrambling is obfuscation, not encryption. The seed and offset below are built into every
// reader and writer of scrambled files, so anyone with a copy of the library can read such a
// file: never keep secrets in a scrambled configuration file because it is scrambled.

#include <cstddef>
#include <cstdint>

namespace qz {
namespace base {
namespace config {
namespace crypt {

// The one place that fixes the scrambling; every reader and writer must use these values.
constexpr uint8_t SCRAMBLE_SEED = 0xA7;
constexpr uint8_t SCRAMBLE_OFFSET = 0x3D;

// The first bytes of every scrambled file; the scrambled data follow directly.
constexpr std::size_t SCRAMBLED_FILE_MARKER_SIZE = 6;
constexpr unsigned char SCRAMBLED_FILE_MARKER[SCRAMBLED_FILE_MARKER_SIZE] = {0x0C, 0x43, 0x46,
                                                                            0x47, 0x65, 0x09};

class EncryptionFilterBase {
public:
    explicit EncryptionFilterBase(uint8_t seed = SCRAMBLE_SEED, uint8_t offset = SCRAMBLE_OFFSET)
        : m_Seed(seed), m_Offset(offset), m_Key(seed) {}

    // Unscrambles the buffer in place, the key starting at the seed. False, with nothing
    // changed, for a null buffer or a length of 0.
    bool decode(void* buffer, std::size_t length);
    // Scrambles the buffer in place (the inverse of decode); same results.
    bool encode(void* buffer, std::size_t length);

protected:
    // Byte-by-byte form for the stream filters: restart, then unscramble one byte at a time.
    void resetKey() { m_Key = m_Seed; }
    uint8_t decodeByte(uint8_t scrambled) {
        const uint8_t plain = static_cast<uint8_t>((scrambled ^ m_Key) + m_Offset);
        m_Key = static_cast<uint8_t>(scrambled + m_Key * 4);
        return plain;
    }

private:
    uint8_t m_Seed;
    uint8_t m_Offset;
    uint8_t m_Key;
};

}  // namespace crypt
}  // namespace config
}  // namespace base
}  // namespace qz
