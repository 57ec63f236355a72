#include "log/ILogStream.h"

#include "log/LogGlobals.h"
#include "os/Timer.h"

namespace qz {
namespace base {
namespace log {

ILogStream::~ILogStream() = default;

void ILogStream::writeDirect(const uint8_t* data, uint32_t length) { write(data, length); }

LogStream::LogStream() { m_StorageHeader.setEcuId(getEcuId()); }

const std::string& LogStream::writeFrame(const uint8_t* body, uint32_t length,
                                         bool withStorageHeader) {
    m_Frame.clear();
    if (length > MAX_BODY) {
        // A wrapped length would desynchronise every reader of the stream after this frame.
        ++m_Dropped;
        return m_Frame;
    }
    if (withStorageHeader) {
        m_StorageHeader.setTimeMs(int64_t(os::Timer::now() / 100));
        m_Frame.append(StorageHeader::PATTERN, sizeof(StorageHeader::PATTERN));
        m_StorageHeader.write(m_Frame);
    }
    const uint32_t frameLength = length + 4;
    m_Frame.push_back(char(0x15));
    m_Frame.push_back(char(m_Counter++));
    m_Frame.push_back(char(frameLength >> 8));
    m_Frame.push_back(char(frameLength & 0xFF));
    m_Frame.append(reinterpret_cast<const char*>(body), length);
    return m_Frame;
}

}  // namespace log
}  // namespace base
}  // namespace qz
