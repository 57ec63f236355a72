#pragma once

// One DLT message under construction: the standard header (type, counter, length, ECU id,
// timestamp), the extended header with its verbose arguments, and the storage time. The DLT
// daemon logger writes it whole into the daemon's FIFO; the DLT stream logger hands the part
// after the length field to a log stream. Both share the argument lists built here.

#include "log/ExtendedHeader.h"
#include "log/StorageHeader.h"
#include "os/Mutex.h"

#include <cstdint>
#include <iosfwd>
#include <string>

namespace NDltTender {
class DltTender;
}  // namespace NDltTender

namespace qz {
namespace base {
namespace log {

class Header {
public:
    // Bits of the header type. The protocol version bits stay clear.
    enum : uint8_t {
        HTYP_UEH = 0x01,
        HTYP_MSBF = 0x02,
        HTYP_WEID = 0x04,
        HTYP_WSID = 0x08,
        HTYP_WTMS = 0x10,
    };
    // Bytes of the header type, counter and length that a log stream writes itself.
    static constexpr std::size_t STREAM_PREFIX = 4;

    // Header type "extended header", everything else zero; stamps the storage time.
    Header();

    void setEcu(const std::string& ecuId);
    void setTimestamp(uint32_t timestamp);
    void stampStorageTime();

    // Message info: verbose, type log, the level in bits 4-7.
    void setLogInfo(int level);
    void setApplicationId(const std::string& id) { m_ExtendedHeader.m_ApplicationId = id; }
    void setContextId(const std::string& id) { m_ExtendedHeader.m_ContextId = id; }

    // Verbose arguments; each raises the argument count. Texts and bytes longer than 65535 are
    // cut when written.
    void addString(const std::string& text);
    void addRaw(const std::string& bytes);
    void addInt32(int32_t value);
    void addUInt32(uint32_t value);
    // The tender pair (type hash, serialised tender); nothing when the tender does not
    // serialise.
    void addTender(const NDltTender::DltTender& tender);

    // The message from the header type on, the length filled in; with the storage option the
    // storage header comes first. False (and out unchanged) when the message is longer than
    // the 16-bit length can say.
    bool write(std::string& out, bool withStorageHeader = false);

    uint8_t m_HeaderType;
    uint8_t m_MessageCounter = 0;
    uint16_t m_Length = 0;
    std::string m_EcuId;
    uint32_t m_SessionId = 0;
    uint32_t m_Timestamp = 0;
    StorageHeader m_StorageHeader;
    ExtendedHeader m_ExtendedHeader;

private:
    os::Mutex m_Mutex;
};

// Bytes of protobuf payload per DLT message for a log container size: the size minus the
// 100-byte reserve for headers and tender; a size of 100 or less (no part left) counts as
// MIN_CONTAINER_SIZE, one above MAX_CONTAINER_SIZE as that (the 16-bit length of a frame).
std::size_t protobufPartSize(unsigned containerSize);

// The log container sizes that work, and the one used when a configured size is outside them.
constexpr unsigned MIN_CONTAINER_SIZE = 256;
constexpr unsigned MAX_CONTAINER_SIZE = 60000;

}  // namespace log
}  // namespace base
}  // namespace qz
