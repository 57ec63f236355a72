#include "DecryptionFilters.h"

namespace qz {
namespace base {
namespace config {

namespace {
typedef std::char_traits<char> Traits;
}

AutoDecryptionFilter::AutoDecryptionFilter(const unsigned char* marker, std::size_t markerSize,
                                           uint8_t seed)
    : crypt::EncryptionFilterBase(seed), m_Marker(reinterpret_cast<const char*>(marker), markerSize) {
    resetKey();
}

int AutoDecryptionFilter::get(std::streambuf& source) {
    while (m_State == MATCHING) {
        if (m_Pending.size() == m_Marker.size()) {
            m_State = DECODING;
            break;
        }
        const int c = source.sbumpc();
        if (c == Traits::eof()) {
            m_State = REPLAYING;
            break;
        }
        m_Pending.push_back(static_cast<char>(c));
        if (static_cast<char>(c) != m_Marker[m_Pending.size() - 1]) {
            m_State = REPLAYING;
        }
    }
    if (m_State == REPLAYING) {
        if (m_Replayed < m_Pending.size()) {
            return static_cast<unsigned char>(m_Pending[m_Replayed++]);
        }
        m_State = PASSING;
    }
    const int c = source.sbumpc();
    if (c == Traits::eof() || m_State == PASSING) {
        return c;
    }
    return decodeByte(static_cast<uint8_t>(c));
}

BinaryDecryptionFilter::BinaryDecryptionFilter(const unsigned char* marker,
                                               std::size_t markerSize, uint8_t seed)
    : crypt::EncryptionFilterBase(seed), m_Marker(reinterpret_cast<const char*>(marker), markerSize) {
    resetKey();
}

int BinaryDecryptionFilter::get(std::streambuf& source) {
    if (m_State == MATCHING) {
        for (char expected : m_Marker) {
            const int c = source.sbumpc();
            if (c == Traits::eof() || static_cast<char>(c) != expected) {
                m_State = ENDED;
                return Traits::eof();
            }
        }
        m_State = DECODING;
    }
    if (m_State == ENDED) {
        return Traits::eof();
    }
    const int c = source.sbumpc();
    return c == Traits::eof() ? c : decodeByte(static_cast<uint8_t>(c));
}

}  // namespace config
}  // namespace base
}  // namespace qz
