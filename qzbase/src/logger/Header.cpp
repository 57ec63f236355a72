/*
 * Builds one DLT message: the setters store fields and raise the matching flags, the add calls
 * append typed arguments, and write() serialises what the flags announce. The length is filled in
 * last, once the size is known. Only write() takes the mutex, so filling a Header must be finished
 * before another thread uses it.
 */
#include "log/Header.h"

#include "StringOutput.h"
#include "log/Helper.h"
#include "os/Timer.h"

#include "DltTender.pb.h"

#include <algorithm>
#include <cstring>

namespace qz {
namespace base {
namespace log {

namespace {

// Copies the bytes unchanged, zeros included; text and raw data differ only in the type info.
std::shared_ptr<StaticArgument> bytesArgument(uint32_t typeInfo, const std::string& bytes) {
    auto argument = std::make_shared<StaticArgument>(typeInfo);
    argument->m_Data.assign(bytes.begin(), bytes.end());
    return argument;
}

// Shifting makes the result independent of the host's byte order: 0x12345678 becomes 12 34 56 78.
void appendBigEndian32(std::string& out, uint32_t value) {
    out.push_back(char(value >> 24));
    out.push_back(char(value >> 16));
    out.push_back(char(value >> 8));
    out.push_back(char(value));
}

}  // namespace

Header::Header() : m_HeaderType(HTYP_UEH) { stampStorageTime(); }

void Header::setEcu(const std::string& ecuId) {
    m_EcuId = ecuId;
    m_StorageHeader.setEcuId(ecuId);
    m_HeaderType |= HTYP_WEID;
}

void Header::setTimestamp(uint32_t timestamp) {
    m_HeaderType |= HTYP_WTMS;
    m_Timestamp = timestamp;
}

// Timer ticks are 10 us long, so 250000 ticks give 2500 ms.
void Header::stampStorageTime() { m_StorageHeader.setTimeMs(int64_t(os::Timer::now() / 100)); }

// Level 4 gives 0x41; bits of the level above the lowest four are cut off.
void Header::setLogInfo(int level) {
    // Verbose, message type log (0), level in the upper four bits.
    m_ExtendedHeader.m_MessageInfo = uint8_t(0x01 | ((unsigned(level) & 0x0F) << 4));
}

// The count is kept by hand beside the vector, so each add call must raise both.
void Header::addString(const std::string& text) {
    m_ExtendedHeader.m_Arguments.push_back(bytesArgument(DLT_TYPE_STRG, text));
    ++m_ExtendedHeader.m_ArgumentCount;
}

void Header::addRaw(const std::string& bytes) {
    m_ExtendedHeader.m_Arguments.push_back(bytesArgument(DLT_TYPE_RAWD, bytes));
    ++m_ExtendedHeader.m_ArgumentCount;
}

void Header::addInt32(int32_t value) {
    auto argument = std::make_shared<StaticArgument>(DLT_TYPE_SINT | 3);
    // The sign lives in the type info alone: -1 is stored as 0xFFFFFFFF.
    argument->appendUInt32(uint32_t(value));
    m_ExtendedHeader.m_Arguments.push_back(argument);
    ++m_ExtendedHeader.m_ArgumentCount;
}

void Header::addUInt32(uint32_t value) {
    auto argument = std::make_shared<StaticArgument>(DLT_TYPE_UINT | 3);
    argument->appendUInt32(value);
    m_ExtendedHeader.m_Arguments.push_back(argument);
    ++m_ExtendedHeader.m_ArgumentCount;
}

void Header::addTender(const NDltTender::DltTender& tender) { m_ExtendedHeader.setMessage(tender); }

bool Header::write(std::string& out, bool withStorageHeader) {
    os::Mutex::ScopedLock lock(m_Mutex);
    std::string message;
    message.reserve(64);
    message.push_back(char(m_HeaderType));
    message.push_back(char(m_MessageCounter));
    // Placeholder for the length, overwritten below.
    message.append(2, '\0');
    if (m_HeaderType & HTYP_WEID) {
        char id[4] = {0, 0, 0, 0};
        // A short id is padded with zeros and a long one cut to four bytes, as the field has a
        // fixed width.
        std::memcpy(id, m_EcuId.data(), std::min<std::size_t>(4, m_EcuId.size()));
        message.append(id, 4);
    }
    if (m_HeaderType & HTYP_WSID) appendBigEndian32(message, m_SessionId);
    if (m_HeaderType & HTYP_WTMS) appendBigEndian32(message, m_Timestamp);
    if (m_HeaderType & HTYP_UEH) {
        detail::StringOutput stream(message);
        m_ExtendedHeader.write(stream);
    }
    // The length field has 16 bits. On failure the caller's string is left untouched.
    if (message.size() > 0xFFFF) return false;
    // Counts the message without the storage header; 300 is written as 01 2C.
    m_Length = uint16_t(message.size());
    message[2] = char(m_Length >> 8);
    message[3] = char(m_Length & 0xFF);
    if (withStorageHeader) {
        out.assign(StorageHeader::PATTERN, sizeof(StorageHeader::PATTERN));
        m_StorageHeader.write(out);
        out += message;
    } else {
        out.swap(message);
    }
    return true;
}

std::size_t protobufPartSize(unsigned containerSize) {
    // 100 or less leaves no room for a part: such a size counts as the smallest configurable one.
    const unsigned size = containerSize <= 100 ? MIN_CONTAINER_SIZE : containerSize;
    return std::min(size, MAX_CONTAINER_SIZE) - 100;
}

}  // namespace log
}  // namespace base
}  // namespace qz
