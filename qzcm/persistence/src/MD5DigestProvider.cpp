/*
 * Computes MD5 digests through OpenSSL's EVP interface, with one context kept from create() to
 * destroy(). compute() fails until create() has succeeded and starts the context afresh each time,
 * so one provider serves many values in turn, but not two threads at once.
 */
#include "persistency/MD5DigestProvider.h"

#include <openssl/evp.h>

#include <cstring>

namespace qz {
namespace base {
namespace basics {

namespace {

EVP_MD_CTX* context(void* handle) { return static_cast<EVP_MD_CTX*>(handle); }

}  // namespace

void MD5DigestProvider::Digest::clear() { std::memset(m_Words, 0, sizeof(m_Words)); }

bool MD5DigestProvider::Digest::operator==(const Digest& other) const {
    return std::memcmp(m_Words, other.m_Words, sizeof(m_Words)) == 0;
}

MD5DigestProvider::~MD5DigestProvider() { destroy(); }

bool MD5DigestProvider::create() {
    if (m_Context != nullptr) return true;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (ctx == nullptr) return false;
    // Probe once so that a library without MD5 shows up here and not on every compute.
    if (EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) != 1) {
        EVP_MD_CTX_free(ctx);
        return false;
    }
    m_Context = ctx;
    return true;
}

void MD5DigestProvider::destroy() {
    // EVP_MD_CTX_free() accepts null, so this may run before create() or twice; the null pointer
    // then makes compute() refuse.
    EVP_MD_CTX_free(context(m_Context));
    m_Context = nullptr;
}

bool MD5DigestProvider::compute(const void* data, std::size_t length, Digest* out) {
    if (m_Context == nullptr || out == nullptr) return false;
    if (data == nullptr && length != 0) return false;
    EVP_MD_CTX* ctx = context(m_Context);
    unsigned char result[EVP_MAX_MD_SIZE];
    unsigned int resultLength = 0;
    // Length 0 skips the update and gives the digest of empty input, even with null data. The
    // result goes to a local buffer first, so out is unchanged on failure.
    if (EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) != 1 ||
        (length != 0 && EVP_DigestUpdate(ctx, data, length) != 1) ||
        EVP_DigestFinal_ex(ctx, result, &resultLength) != 1 || resultLength != DIGEST_SIZE) {
        return false;
    }
    std::memcpy(out->bytes(), result, DIGEST_SIZE);
    return true;
}

}  // namespace basics
}  // namespace base
}  // namespace qz
