#pragma once

// MD5 (RFC 1321) digests of byte ranges, used by the digest store to detect settings files
// that were changed or damaged on disk. Create the provider before computing and destroy it
// afterwards; it keeps nothing between two computations. One provider serves one thread.

#include <cstddef>
#include <cstdint>

namespace qz {
namespace base {
namespace basics {

class MD5DigestProvider {
public:
    static constexpr std::size_t DIGEST_SIZE = 16;

    // A 16-byte digest held as four 32-bit words, bytes in the standard MD5 output order.
    class Digest {
    public:
        Digest() { clear(); }

        void clear();
        const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(m_Words); }
        std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(m_Words); }
        static constexpr std::size_t size() { return DIGEST_SIZE; }

        bool operator==(const Digest& other) const;
        bool operator!=(const Digest& other) const { return !(*this == other); }

    private:
        std::uint32_t m_Words[4];
    };

    MD5DigestProvider() = default;
    ~MD5DigestProvider();
    MD5DigestProvider(const MD5DigestProvider&) = delete;
    MD5DigestProvider& operator=(const MD5DigestProvider&) = delete;

    bool create();
    void destroy();
    bool isCreated() const { return m_Created; }

    // False, with out untouched, when the provider was not created or out is null; length 0
    // is the digest of no bytes (data may then be null).
    bool compute(const void* data, std::size_t length, Digest* out);

private:
    bool m_Created = false;
};

}  // namespace basics
}  // namespace base
}  // namespace qz
