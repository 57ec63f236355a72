#pragma once

// Passes every vehicle velocity on to local programs: a TCP server (loopback by default) whose
// clients each receive {"class":"ATT","speed":N} per velocity, back to back, with nothing
// between the texts. It reads nothing from its clients: what a client sends stays unread in the
// kernel (which stops the client once its buffer is full), so sending costs the server nothing.
//
// The setter only queues the text; a thread of the server's own accepts clients and writes to
// them, so a slow or dead client never holds up the caller. A client whose write fails or does
// not finish within the send time-out is dropped, and so is one whose socket reports the
// hang-up (the thread watches every client for it). MAX_CLIENTS readers are served; a new one
// beyond them takes the place of a client that has not taken what was sent to it TAKE_WITHIN_S
// seconds ago (what it has not taken is what the kernel holds for it at either end: unsent or
// unacknowledged here, unread in its socket), else it is refused; each said once while the
// places are taken. Writes use
// MSG_NOSIGNAL, so a closed peer yields EPIPE instead of SIGPIPE without touching the process's
// signal handling.

#include "common/BLLogContext.h"

#include <netinet/in.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace bl {
namespace mgr {
namespace pos {

class SpeedSocketServer {
public:
    static constexpr std::uint16_t DEFAULT_PORT = 21003;
    static constexpr std::size_t MAX_CLIENTS = 8;
    // Texts waiting for the server thread beyond this are dropped, the oldest first.
    static constexpr std::size_t MAX_PENDING = 64;
    static constexpr int SEND_TIMEOUT_MS = 500;
    // A client that has not taken the texts sent to it this long ago gives its place to a new
    // reader.
    static constexpr int TAKE_WITHIN_S = 10;

    // takeWithin: how long a client may leave what it was sent untaken before a new reader may
    // take its place (tests shorten it).
    explicit SpeedSocketServer(std::chrono::milliseconds takeWithin = std::chrono::seconds(TAKE_WITHIN_S));
    ~SpeedSocketServer();
    SpeedSocketServer(const SpeedSocketServer&) = delete;
    SpeedSocketServer& operator=(const SpeedSocketServer&) = delete;

    // Binds and starts the thread; port 0 takes a free port. False (and no thread) when the
    // address cannot be bound.
    bool start(std::uint16_t port = DEFAULT_PORT, const char* address = "127.0.0.1");
    void stop();
    // The bound port, 0 when not listening.
    std::uint16_t port() const { return m_port; }

    // Any thread; never waits for a client.
    void setVelocity(std::int32_t velocity);

    static std::string message(std::int32_t velocity);
    std::size_t clientCount() const;

private:
    using Clock = std::chrono::steady_clock;

    // Only on the server thread (or in stop, after it ended).
    struct Reader {
        int socket = -1;
        sockaddr_in peer{};
        sockaddr_in local{};
        std::uint64_t sent = 0;
        // What had been sent by when, over the last takeWithin and the mark before.
        std::deque<std::pair<Clock::time_point, std::uint64_t>> marks;
    };

    void run();
    void acceptClients();
    void sendToAll(const std::string& text);
    static bool sendAll(int socket, const std::string& text);
    // Whether the reader has not taken all that was sent to it takeWithin ago or earlier.
    bool tookNothing(const Reader& reader, Clock::time_point now);
    // The bytes the kernel holds for the reader that it has not taken: unsent or unacknowledged
    // here, and unread at its end where that socket is on this machine.
    std::uint64_t untaken(const Reader& reader);
    void drop(const std::vector<int>& clients);
    void publishCount();

    const std::chrono::milliseconds m_takeWithin;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    // A sock_diag socket for the readers' receive queues; -1 where the kernel offers none.
    int m_diag = -1;
    std::uint32_t m_diagSequence = 0;
    std::uint16_t m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::deque<std::string> m_pending;
    bool m_stopping = false;
    std::vector<Reader> m_readers;
    std::size_t m_clientCount = 0;  // under the mutex
    bl::mgr::common::BLLogContext m_log;
    // Only on the server thread.
    bool m_refusalLogged = false;
    bool m_replacementLogged = false;
};

}  // namespace pos
}  // namespace mgr
}  // namespace bl
