#include "log/DltDaemonLogger.h"

#include "MessageParts.h"
#include "log/Header.h"
#include "log/LogGlobals.h"

#include "DltTender.pb.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/uio.h>
#include <unistd.h>

namespace qz {
namespace base {
namespace log {

const std::size_t DltDaemonLogger::MAX_RECORD = PIPE_BUF;

namespace {

constexpr std::size_t USER_HEADER_SIZE = 8;
// Room a binary record needs besides its payload: user header, standard and extended header,
// marker, type hash, the raw-data header and the tender pair (a tender serialises to ~30 bytes).
constexpr std::size_t BINARY_RECORD_RESERVE = 128;

// Blocks SIGPIPE on the calling thread for one write, so that a daemon gone away costs a failed
// write and not the host process; a SIGPIPE raised by that write is consumed again. A thread
// that did not block SIGPIPE before cannot have one pending, so whatever is pending afterwards
// came from this write.
class PipeSignalGuard {
public:
    PipeSignalGuard() {
        sigemptyset(&m_Pipe);
        sigaddset(&m_Pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_Pipe, &m_Previous);
        m_WasBlocked = sigismember(&m_Previous, SIGPIPE) == 1;
    }
    ~PipeSignalGuard() {
        if (m_WasBlocked) return;
        if (m_Raised) {
            const timespec zero{0, 0};
            while (sigtimedwait(&m_Pipe, nullptr, &zero) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_Previous, nullptr);
    }
    void raised() { m_Raised = true; }

private:
    sigset_t m_Pipe;
    sigset_t m_Previous;
    bool m_WasBlocked = false;
    bool m_Raised = false;
};

void prepare(Header& header, uint8_t counter, const std::string& contextId, int level,
             uint32_t timestamp) {
    header.m_MessageCounter = counter;
    header.setEcu(getEcuId());
    header.setTimestamp(timestamp);
    header.setApplicationId(getApplicationName());
    header.setContextId(contextId);
    header.setLogInfo(level);
}

}  // namespace

std::string DltDaemonLogger::choosePipePath(const std::string& pipePath, bool& fromEnvironment) {
    std::string path = pipePath;
    const char* blanks = " \t\r\n";
    path.erase(0, path.find_first_not_of(blanks));
    const std::size_t last = path.find_last_not_of(blanks);
    path.erase(last == std::string::npos ? 0 : last + 1);
    const char* directory = std::getenv("DLT_PIPE_DIR");
    fromEnvironment = directory != nullptr && *directory != '\0';
    if (fromEnvironment) return std::string(directory) + "/dlt";
    if (path.empty()) return "/var/tmp/dlt";
    return path;
}

DltDaemonLogger::DltDaemonLogger(const std::string& pipePath)
    : m_Context(typeid(DltDaemonLogger)),
      m_UserHeader{0x44, 0x55, 0x48, 0x01, 0x01, 0x00, 0x00, 0x00},
      m_BufferSize(uint16_t(std::min(Context::getLogContainerMaxSize(), 0xFFFFu))),
      m_Buffer(m_BufferSize),
      m_PartSize(std::min(protobufPartSize(m_BufferSize),
                          MAX_RECORD - USER_HEADER_SIZE - BINARY_RECORD_RESERVE)) {
    bool fromEnvironment = false;
    m_PipePath = choosePipePath(pipePath, fromEnvironment);
    if ((getOutputMask() & OUTPUT_ANNOUNCE) == 0) return;
    if (fromEnvironment) {
        m_Context.debug("use pipe %s set by DLT_PIPE_DIR", m_PipePath.c_str());
    } else if (pipePath.find_first_not_of(" \t\r\n") == std::string::npos) {
        // Only a path left empty takes the default; one that names it is used as given.
        m_Context.debug("use default pipe %s", m_PipePath.c_str());
    }
    m_Fd = ::open(m_PipePath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_Fd < 0) {
        m_Context.error("Logging disabled, FIFO %s cannot be opened with open()!",
                        m_PipePath.c_str());
    }
}

DltDaemonLogger::~DltDaemonLogger() {
    if (m_Fd >= 0) ::close(m_Fd);
}

bool DltDaemonLogger::writeRecord(const uint8_t* frame, std::size_t length) {
    iovec pieces[2] = {{m_UserHeader, USER_HEADER_SIZE}, {const_cast<uint8_t*>(frame), length}};
    const std::size_t total = USER_HEADER_SIZE + length;
    PipeSignalGuard guard;
    ssize_t written;
    do {
        written = ::writev(m_Fd, pieces, 2);
    } while (written < 0 && errno == EINTR);
    if (written < 0) {
        // Full FIFO (EAGAIN) or no reader any more (EPIPE): the record is lost whole.
        if (errno == EPIPE) guard.raised();
        m_Dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    // A FIFO takes a record of at most PIPE_BUF bytes whole or not at all; anything else (a
    // path that is no FIFO) gets the rest written so the stream stays in step.
    std::size_t done = std::size_t(written);
    while (done < total) {
        const uint8_t* rest = done < USER_HEADER_SIZE ? m_UserHeader + done
                                                      : frame + (done - USER_HEADER_SIZE);
        const std::size_t size = done < USER_HEADER_SIZE ? USER_HEADER_SIZE - done : total - done;
        const ssize_t more = ::write(m_Fd, rest, size);
        if (more < 0 && errno == EINTR) continue;
        if (more <= 0) {
            if (more < 0 && errno == EPIPE) guard.raised();
            m_Dropped.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        done += std::size_t(more);
    }
    return true;
}

bool DltDaemonLogger::writeFrame(Header& header) {
    std::string frame;
    if (!header.write(frame) || frame.size() >= m_BufferSize ||
        frame.size() + USER_HEADER_SIZE > MAX_RECORD) {
        m_Dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    if (m_Fd < 0) return false;
    std::memcpy(m_Buffer.data(), frame.data(), frame.size());
    return writeRecord(m_Buffer.data(), frame.size());
}

bool DltDaemonLogger::registerContext(const std::shared_ptr<Anchor>&, int, int) { return true; }

bool DltDaemonLogger::contextMessage(const std::shared_ptr<Anchor>& anchor, uint16_t mask,
                                     const std::string& text, uint32_t timestamp,
                                     const NDltTender::DltTender& tender) {
    if (!anchor) return false;
    os::Mutex::ScopedLock lock(m_Mutex);
    Header header;
    prepare(header, uint8_t(m_Counter++), "CTXT", LEVEL_INFO, timestamp);
    header.addString(anchor->name());
    header.addString(anchor->id());
    header.addInt32(int32_t(mask));
    header.addString(text);
    header.addTender(tender);
    writeFrame(header);
    return true;
}

bool DltDaemonLogger::logText(const std::shared_ptr<Anchor>& anchor, const std::string& text,
                              const std::string& argumentText, int level, uint32_t timestamp,
                              const NDltTender::DltTender& tender) {
    if (!anchor) return false;
    os::Mutex::ScopedLock lock(m_Mutex);
    const uint8_t counter = uint8_t(m_Counter++);
    const std::string id = anchor->id();
    auto build = [&](Header& header, const std::string& line) {
        prepare(header, counter, id, level, timestamp);
        header.addString(line);
        if (!argumentText.empty()) header.addString(argumentText);
        header.addTender(tender);
    };
    Header header;
    build(header, text);
    std::string frame;
    if (header.write(frame) && frame.size() < m_BufferSize &&
        frame.size() + USER_HEADER_SIZE > MAX_RECORD) {
        // Too long for one atomic record: keep the line, shortened to fit.
        const std::size_t excess = frame.size() + USER_HEADER_SIZE - MAX_RECORD;
        if (excess < text.size()) {
            Header shorter;
            build(shorter, text.substr(0, text.size() - excess));
            return writeFrame(shorter);
        }
    }
    return writeFrame(header);
}

bool DltDaemonLogger::logMessage(const std::shared_ptr<Anchor>& anchor, int level,
                                 const google::protobuf::MessageLite& message,
                                 const NDltTender::DltTender& tender) {
    return detail::logMessageInParts(*this, anchor, level, message, tender, m_PartSize);
}

bool DltDaemonLogger::logBinary(const std::shared_ptr<Anchor>& anchor, uint32_t typeHash,
                                const std::string& bytes, int level, uint32_t timestamp,
                                const NDltTender::DltTender& tender) {
    if (!anchor) return false;
    if (bytes.size() > m_PartSize && !tender.has_segments()) {
        return detail::logBytesInParts(*this, anchor, typeHash, bytes, level, tender, m_PartSize,
                                       detail::newMessageId(typeHash));
    }
    return writeBinaryFrame(anchor, typeHash, bytes, level, timestamp, tender);
}

bool DltDaemonLogger::writeBinaryFrame(const std::shared_ptr<Anchor>& anchor, uint32_t typeHash,
                                       const std::string& bytes, int level, uint32_t timestamp,
                                       const NDltTender::DltTender& tender) {
    os::Mutex::ScopedLock lock(m_Mutex);
    Header header;
    prepare(header, uint8_t(m_Counter++), anchor->id(), level, timestamp);
    header.addInt32(int32_t(ExtendedHeader::protobufMarker));
    header.addInt32(int32_t(typeHash));
    header.addRaw(bytes);
    header.addTender(tender);
    return writeFrame(header);
}

}  // namespace log
}  // namespace base
}  // namespace qz
