#pragma once

// Input filters through which the loader reads large configuration files (and files whose
// buffered read was declined), descrambling byte by byte behind the file marker.

#include "config/EncryptionFilterBase.h"

#include <istream>
#include <streambuf>
#include <string>

namespace qz {
namespace base {
namespace config {

// Descrambles a file that starts with the marker and passes any other file through unchanged.
class AutoDecryptionFilter : public crypt::EncryptionFilterBase {
public:
    AutoDecryptionFilter(const unsigned char* marker, std::size_t markerSize,
                         uint8_t seed = crypt::SCRAMBLE_SEED);
    // The next filtered byte, or EOF.
    int get(std::streambuf& source);

private:
    enum State { MATCHING, REPLAYING, PASSING, DECODING };
    std::string m_Marker;
    std::string m_Pending;  // bytes read while matching, delivered when the marker failed
    std::size_t m_Replayed = 0;
    State m_State = MATCHING;
};

// Descrambles a file that starts with the marker; any other file reads as empty.
class BinaryDecryptionFilter : public crypt::EncryptionFilterBase {
public:
    BinaryDecryptionFilter(const unsigned char* marker, std::size_t markerSize,
                           uint8_t seed = crypt::SCRAMBLE_SEED);
    int get(std::streambuf& source);

private:
    enum State { MATCHING, ENDED, DECODING };
    std::string m_Marker;
    State m_State = MATCHING;
};

namespace detail {

// A read-only stream buffer that pulls its bytes through a filter from another buffer.
template <typename Filter>
class FilteringStreamBuf : public std::streambuf {
public:
    FilteringStreamBuf(std::streambuf& source, Filter& filter)
        : m_Source(source), m_Filter(filter) {}

protected:
    int_type underflow() override {
        std::size_t count = 0;
        while (count < sizeof(m_Buffer)) {
            const int c = m_Filter.get(m_Source);
            if (c == traits_type::eof()) {
                break;
            }
            m_Buffer[count++] = static_cast<char>(c);
        }
        if (count == 0) {
            return traits_type::eof();
        }
        setg(m_Buffer, m_Buffer, m_Buffer + count);
        return traits_type::to_int_type(m_Buffer[0]);
    }

private:
    std::streambuf& m_Source;
    Filter& m_Filter;
    char m_Buffer[4096];
};

}  // namespace detail
}  // namespace config
}  // namespace base
}  // namespace qz
