#pragma once

// The DLT storage header that precedes every message in a DLT log file: the pattern "DLT" 0x01
// (written by the caller), the time in seconds and microseconds, and the ECU id in four bytes.
// The frame writer of the log streams writes it; readers of stored logs read it back.

#include <cstdint>
#include <iosfwd>
#include <string>

namespace qz {
namespace base {
namespace log {

class StorageHeader {
public:
    static constexpr char PATTERN[4] = {'D', 'L', 'T', 0x01};
    // Pattern plus the encoded fields.
    static constexpr std::size_t SIZE = 16;

    StorageHeader() = default;

    void setEcuId(const std::string& ecuId) { m_EcuId = ecuId; }
    // seconds = ms / 1000, microseconds = (ms mod 1000) * 1000.
    void setTimeMs(int64_t milliseconds);

    // The 12 bytes after the pattern: seconds and microseconds in host byte order, then the
    // first four bytes of the ECU id padded with zero bytes.
    void write(std::ostream& out) const;
    void write(std::string& out) const;
    // Reads what the input already holds into the times (a short input leaves the rest of a
    // field unchanged), then four bytes of ECU id up to the first zero byte.
    bool read(std::istream& in);

    const std::string& ecuId() const { return m_EcuId; }
    uint32_t seconds() const { return m_Seconds; }
    int32_t microseconds() const { return m_Microseconds; }

private:
    std::string m_EcuId;
    uint32_t m_Seconds = 0;
    int32_t m_Microseconds = 0;
};

}  // namespace log
}  // namespace base
}  // namespace qz
