#include "tpeg/BLTpegWrapping.h"

#include <cryptopp/aes.h>
#include <cryptopp/filters.h>
#include <cryptopp/gzip.h>
#include <cryptopp/hex.h>
#include <cryptopp/modes.h>

#include <cctype>
#include <iostream>

namespace bl {
namespace mgr {
namespace tpeg {

namespace {

const std::size_t BLOCK = 16;

// Takes inflated bytes up to a bound; one more ends the inflation, so that a small reply that
// inflates hugely costs no more than the bound.
struct PastBound {};

class BoundedSink : public CryptoPP::Bufferless<CryptoPP::Sink> {
public:
    BoundedSink(std::string& out, std::size_t bound) : m_out(out), m_bound(bound) {}
    void IsolatedInitialize(const CryptoPP::NameValuePairs&) override {}
    std::size_t Put2(const CryptoPP::byte* bytes, std::size_t length, int, bool) override {
        if (length > m_bound - m_out.size()) throw PastBound();
        m_out.append(reinterpret_cast<const char*>(bytes), length);
        return 0;
    }

private:
    std::string& m_out;
    const std::size_t m_bound;
};

std::string gzipped(const std::string& text) {
    std::string out;
    CryptoPP::StringSource source(
        text, true, new CryptoPP::Gzip(new CryptoPP::StringSink(out), 6, 15));
    return out;
}

}  // namespace

Bytes wrapTpegRequest(const std::string& text, const Bytes& key, const Bytes& vector) {
    if (key.size() < BLOCK || vector.size() != BLOCK) return Bytes();
    const std::string compressed = gzipped(text);
    const auto length = static_cast<std::uint32_t>(compressed.size());
    Bytes frame{static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
    frame.insert(frame.end(), compressed.begin(), compressed.end());
    // The encrypted part is (n + 16) rounded down: an aligned frame gets one extra zero block
    // that goes out unencrypted, as the service expects.
    const std::size_t part = (frame.size() + BLOCK) / BLOCK * BLOCK;
    const std::size_t encrypted = (frame.size() + BLOCK - 1) / BLOCK * BLOCK;
    frame.resize(part, 0);
    CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption aes(key.data(), BLOCK, vector.data());
    aes.ProcessData(frame.data(), frame.data(), encrypted);
    Bytes body(vector);
    body.insert(body.end(), frame.begin(), frame.end());
    return body;
}

Bytes unwrapTpegReply(const std::uint8_t* body, std::size_t length, const Bytes& key,
                      std::size_t maxDecoded, bool* tooLarge) {
    if (tooLarge != nullptr) *tooLarge = false;
    if (key.size() < BLOCK || body == nullptr || length <= BLOCK || (length - BLOCK) % BLOCK != 0)
        return Bytes();
    Bytes plain(body + BLOCK, body + length);
    CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption aes(key.data(), BLOCK, body);
    aes.ProcessData(plain.data(), plain.data(), plain.size());
    if (plain.size() < 4) return Bytes();
    const auto framed = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(plain[0]) | static_cast<std::uint32_t>(plain[1]) << 8 |
        static_cast<std::uint32_t>(plain[2]) << 16 | static_cast<std::uint32_t>(plain[3]) << 24);
    if (framed < 0 || static_cast<std::size_t>(framed) > plain.size() - 4) return Bytes();
    std::string out;
    try {
        CryptoPP::StringSource source(plain.data() + 4, static_cast<std::size_t>(framed), true,
                                      new CryptoPP::Gunzip(new BoundedSink(out, maxDecoded)));
    } catch (const PastBound&) {
        if (tooLarge != nullptr) *tooLarge = true;
        return Bytes();
    } catch (const CryptoPP::Exception& e) {
        std::cout << e.what() << "\n";
        return Bytes();
    }
    return Bytes(out.begin(), out.end());
}

Bytes decodeHexKey(const std::string& hex) {
    if (hex.size() % 2 != 0) return Bytes();
    for (char c : hex)
        if (std::isxdigit(static_cast<unsigned char>(c)) == 0) return Bytes();
    std::string out;
    CryptoPP::StringSource source(hex, true, new CryptoPP::HexDecoder(new CryptoPP::StringSink(out)));
    return Bytes(out.begin(), out.end());
}

}  // namespace tpeg
}  // namespace mgr
}  // namespace bl
