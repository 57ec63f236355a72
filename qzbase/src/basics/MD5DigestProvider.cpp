/*
 * Computes the MD5 digest of one block of memory per call, gated by a flag: compute refuses until
 * create has run, and again after destroy. The hash state is local to each call, so one provider
 * can serve any number of inputs in turn.
 */
#include "basics/MD5DigestProvider.h"

// The routine websocketpp ships for its handshake (RFC 1321, header-only).
#include <websocketpp/common/md5.hpp>

#include <cstring>

namespace qz {
namespace base {
namespace basics {

void MD5DigestProvider::Digest::clear() { std::memset(m_Words, 0, sizeof(m_Words)); }

bool MD5DigestProvider::Digest::operator==(const Digest& other) const {
    return std::memcmp(m_Words, other.m_Words, sizeof(m_Words)) == 0;
}

MD5DigestProvider::~MD5DigestProvider() { destroy(); }

bool MD5DigestProvider::create() {
    m_Created = true;
    return true;
}

void MD5DigestProvider::destroy() { m_Created = false; }

bool MD5DigestProvider::compute(const void* data, std::size_t length, Digest* out) {
    if (!m_Created || out == nullptr) return false;
    // Null data passes only with length 0 and then hashes as empty input. Both refusals return
    // before out is written, so the caller's digest keeps its previous value.
    if (data == nullptr && length != 0) return false;
    namespace md5 = websocketpp::md5;
    md5::md5_state_t state;
    md5::md5_init(&state);
    if (length != 0) md5::md5_append(&state, static_cast<const md5::md5_byte_t*>(data), length);
    md5::md5_byte_t result[DIGEST_SIZE];
    md5::md5_finish(&state, result);
    std::memcpy(out->bytes(), result, DIGEST_SIZE);
    return true;
}

}  // namespace basics
}  // namespace base
}  // namespace qz
