/*
 * Sends log frames from a queue over a single client socket. The constructor registers the object
 * as the queue's stream, so queued output reaches write(), which builds the frame and passes it
 * through m_Batch to the adapter. A new connection opens a batch, flushes the queue into it and
 * then ends it.
 */
#include "log/LogSocketClient.h"

#include "log/LogContentQueue.h"

namespace qz {
namespace base {
namespace log {

LogSocketClient::LogSocketClient(const std::shared_ptr<LogContentQueue>& queue,
                                 std::shared_ptr<os::SocketClientAdapter> adapter,
                                 bool withStorageHeader)
    : SocketClient(std::move(adapter)),
      m_Context(typeid(LogSocketClient)),
      m_Queue(queue),
      m_WithStorageHeader(withStorageHeader) {
    if (m_Queue) m_Queue->setStream(this);
}

LogSocketClient::~LogSocketClient() {
    // No frame arrives once the queue let go, and no callback once the adapter did.
    if (m_Queue) m_Queue->detach(this);
    detach();
}

void LogSocketClient::write(const uint8_t* data, uint32_t length) {
    if (!m_Adapter) return;
    const std::string& frame = writeFrame(data, length, m_WithStorageHeader);
    // An empty frame is dropped here, so the batch and the adapter see only frames that hold
    // bytes.
    if (frame.empty()) return;
    os::SocketClientAdapter& adapter = *m_Adapter;
    m_Batch.send(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(),
                 [&adapter](const uint8_t* bytes, std::size_t size) {
                     adapter.send(bytes, static_cast<uint32_t>(size));
                 });
}

uint32_t LogSocketClient::queuedCount() { return m_Queue ? m_Queue->queuedCount() : 0; }

void LogSocketClient::flushQueue() {
    if (m_Queue) m_Queue->flushQueue();
}

void LogSocketClient::onReceive(const uint8_t*, uint32_t) {}

void LogSocketClient::onConnected() {
    // begin() comes before the flush so that the frames flushQueue() causes to be written fall
    // between begin() and end().
    m_Batch.begin();
    m_Connected = true;
    flushQueue();
    if (!m_Adapter) return;
    os::SocketClientAdapter& adapter = *m_Adapter;
    m_Batch.end([&adapter](const uint8_t* bytes, std::size_t size) {
        adapter.send(bytes, static_cast<uint32_t>(size));
    });
}

void LogSocketClient::onDisconnected() { m_Connected = false; }

}  // namespace log
}  // namespace base
}  // namespace qz
