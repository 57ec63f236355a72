#pragma once

// The message logger that writes DLT user-protocol records straight into the DLT daemon's
// input FIFO, without the DLT user library: "DUH" 1, kind 1 (log), then one DLT message. It
// never registers applications or contexts; a reader learns context names from the "CTXT"
// hash-translation messages. Selected by section "DLT" key "Logger" = "daemon [fifo]".
//
// Every record is handed to the kernel in one write of at most the FIFO's atomic write size,
// so records of several writers never interleave inside the FIFO: protobuf payloads are cut
// into parts that fit, longer texts are shortened, and a record that still does not fit, or
// that the FIFO refuses (full, no reader), is dropped whole and counted.

#include "log/Context.h"
#include "log/IMessageLogger.h"
#include "os/Mutex.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qz {
namespace base {
namespace log {

class Header;

class DltDaemonLogger : public IMessageLogger {
public:
    // The largest record handed to the FIFO in one write (PIPE_BUF).
    static const std::size_t MAX_RECORD;

    // pipePath: the FIFO, empty for the default. DLT_PIPE_DIR, when set, wins: its value plus
    // "/dlt". Without output bit 0x400 nothing is opened and the logger stays silent.
    explicit DltDaemonLogger(const std::string& pipePath);
    ~DltDaemonLogger() override;
    DltDaemonLogger(const DltDaemonLogger&) = delete;
    DltDaemonLogger& operator=(const DltDaemonLogger&) = delete;

    // Does nothing: the daemon learns nothing about contexts but their translations.
    bool registerContext(const std::shared_ptr<Anchor>& anchor, int level,
                         int traceStatus) override;
    bool contextMessage(const std::shared_ptr<Anchor>& anchor, uint16_t mask,
                        const std::string& text, uint32_t timestamp,
                        const NDltTender::DltTender& tender) override;
    bool logText(const std::shared_ptr<Anchor>& anchor, const std::string& text,
                 const std::string& argumentText, int level, uint32_t timestamp,
                 const NDltTender::DltTender& tender) override;
    bool logMessage(const std::shared_ptr<Anchor>& anchor, int level,
                    const google::protobuf::MessageLite& message,
                    const NDltTender::DltTender& tender) override;
    // Bytes longer than one part (as a replaying start-up queue hands them on) are cut into
    // parts like a message.
    bool logBinary(const std::shared_ptr<Anchor>& anchor, uint32_t typeHash,
                   const std::string& bytes, int level, uint32_t timestamp,
                   const NDltTender::DltTender& tender) override;

    // The FIFO chosen at construction; -1 descriptor when it could not be opened.
    const std::string& pipePath() const { return m_PipePath; }
    bool isOpen() const { return m_Fd >= 0; }
    // Records not written: FIFO full or without reader, failed writes, records too long.
    uint32_t droppedCount() const { return m_Dropped.load(std::memory_order_relaxed); }
    // Bytes of protobuf payload per record.
    std::size_t partSize() const { return m_PartSize; }

    // The path rule of the constructor, without opening anything.
    static std::string choosePipePath(const std::string& pipePath, bool& fromEnvironment);

private:
    bool writeFrame(Header& header);
    bool writeBinaryFrame(const std::shared_ptr<Anchor>& anchor, uint32_t typeHash,
                          const std::string& bytes, int level, uint32_t timestamp,
                          const NDltTender::DltTender& tender);
    bool writeRecord(const uint8_t* frame, std::size_t length);

    ContextStandard m_Context;
    os::Mutex m_Mutex;
    std::string m_PipePath;
    int m_Fd = -1;
    uint32_t m_Counter = 0;
    uint8_t m_UserHeader[8];
    uint16_t m_BufferSize;
    std::vector<uint8_t> m_Buffer;
    std::size_t m_PartSize;
    std::atomic<uint32_t> m_Dropped{0};
};

}  // namespace log
}  // namespace base
}  // namespace qz
