#pragma once

// Collects what a socket log stream sends while the content queue flushes into it, so that the
// held bodies leave in a few large sends instead of one send per body. A socket's pending-write
// limit counts sends, and a flush runs on the socket's own I/O thread, where nothing leaves the
// socket until the flush returns: one send per body would drop every body beyond the limit.
// Outside a flush the bytes pass straight on. Safe on any thread.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace qz {
namespace base {
namespace log {

class FlushBatch {
public:
    // Collected bytes leave as soon as they reach this size.
    static constexpr std::size_t PIECE_BYTES = 64 * 1024;

    // From now on send collects.
    void begin() {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        m_Collecting = true;
    }

    // sendNow (bytes, length) puts bytes on the socket; its result is not used.
    template <class Send>
    void send(const uint8_t* bytes, std::size_t length, Send&& sendNow) {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        if (!m_Collecting) {
            sendNow(bytes, length);
            return;
        }
        m_Bytes.append(reinterpret_cast<const char*>(bytes), length);
        if (m_Bytes.size() >= PIECE_BYTES) sendCollected(sendNow);
    }

    // Sends what was collected and lets later bytes pass straight on.
    template <class Send>
    void end(Send&& sendNow) {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        if (!m_Bytes.empty()) sendCollected(sendNow);
        std::string().swap(m_Bytes);
        m_Collecting = false;
    }

private:
    template <class Send>
    void sendCollected(Send& sendNow) {
        sendNow(reinterpret_cast<const uint8_t*>(m_Bytes.data()), m_Bytes.size());
        m_Bytes.clear();
    }

    // Recursive: a send that fails may log, and the log line comes back through this stream.
    std::recursive_mutex m_Mutex;
    bool m_Collecting = false;
    std::string m_Bytes;
};

}  // namespace log
}  // namespace base
}  // namespace qz
