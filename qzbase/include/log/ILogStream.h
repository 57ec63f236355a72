#pragma once

// Log streams: the outputs that take DLT message bodies (everything of a DLT message after its
// length field) and write them as frames to a file, a socket, a host callback or the
// framework IPC. The content queue is a log stream too and sits in front of the output.

#include "log/StorageHeader.h"

#include <cstdint>
#include <string>

namespace qz {
namespace base {
namespace log {

class ILogStream {
public:
    virtual ~ILogStream();

    // The stream can take frames now.
    virtual bool isReady() = 0;
    // Takes one message body.
    virtual void write(const uint8_t* data, uint32_t length) = 0;
    // Bodies waiting in the content queue behind this stream.
    virtual uint32_t queuedCount() = 0;
    // Asks the content queue to hand its waiting bodies to this stream.
    virtual void flushQueue() = 0;
    // Writes without the readiness test.
    virtual void writeDirect(const uint8_t* data, uint32_t length);
};

// Base of the output streams: the frame format they all write. A frame is the optional storage
// header, the DLT header type 0x15, the stream's message counter, the big-endian length and
// the body unchanged. Frames are built only under the content queue's mutex.
class LogStream : public ILogStream {
public:
    // Largest body a frame can carry: its 16-bit length counts four header bytes.
    static constexpr uint32_t MAX_BODY = 0xFFFF - 4;

    LogStream();

    // The frame of the body in a buffer reused by the next frame; empty (and the body dropped
    // and counted) when the body is too long for the 16-bit length.
    const std::string& writeFrame(const uint8_t* body, uint32_t length, bool withStorageHeader);

    // Bodies refused by writeFrame.
    uint32_t droppedCount() const { return m_Dropped; }

protected:
    uint8_t m_Counter = 0;
    StorageHeader m_StorageHeader;

private:
    std::string m_Frame;
    uint32_t m_Dropped = 0;
};

}  // namespace log
}  // namespace base
}  // namespace qz
