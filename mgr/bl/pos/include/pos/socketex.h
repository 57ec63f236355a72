#pragma once

// The speed socket's TCP server: a listening socket (loopback by default) whose clients each
// receive every text sent, back to back, with nothing between the texts. It reads nothing from
// its clients: what a client sends stays unread in the kernel (which stops the client once its
// buffer is full), so sending costs the server nothing.
//
// send only queues the text; serve, called over and over on a thread of the owner's, accepts
// clients and writes to them, so a slow or dead client never holds up the sender. A client
// whose write fails or does not finish within the send time-out is dropped, and so is one whose
// socket reports the hang-up (serve watches every client for it). MAX_CLIENTS readers are
// served; a new one beyond them takes the place of a client that has not taken what was sent to
// it TAKE_WITHIN_S seconds ago (what it has not taken is what the kernel holds for it at either
// end: unsent or unacknowledged here, unread in its socket), else it is refused; each said once
// while the places are taken. Writes use MSG_NOSIGNAL, so a closed peer yields EPIPE instead of
// SIGPIPE without touching the process's signal handling.

#include "common/BLLogContext.h"
#include "pos/fmutex.h"

#include <netinet/in.h>
#include <poll.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace bl {
namespace mgr {
namespace pos {

class SocketEx {
public:
    static constexpr std::size_t MAX_CLIENTS = 8;
    // Texts waiting for serve beyond this are dropped, the oldest first.
    static constexpr std::size_t MAX_PENDING = 64;
    static constexpr int SEND_TIMEOUT_MS = 500;
    // A client that has not taken the texts sent to it this long ago gives its place to a new
    // reader.
    static constexpr int TAKE_WITHIN_S = 10;

    // takeWithin: how long a client may leave what it was sent untaken before a new reader may
    // take its place (tests shorten it).
    explicit SocketEx(std::chrono::milliseconds takeWithin = std::chrono::seconds(TAKE_WITHIN_S));
    ~SocketEx();
    SocketEx(const SocketEx&) = delete;
    SocketEx& operator=(const SocketEx&) = delete;

    // Closes what there was and listens on the address; port 0 takes a free port. False when
    // the address cannot be bound. Neither this nor close while a thread serves.
    bool create(std::uint16_t port, const char* address = "127.0.0.1");
    // Closes every client and the listening socket.
    void close();
    // The bound port, 0 when not listening.
    std::uint16_t port() const { return m_port; }

    // One round of the serving thread: waits up to 100 ms for a connection, a text or a
    // hang-up, then drops the clients that hung up, sends the queued texts and accepts the
    // waiting connections. False, with nothing done, once interrupted.
    bool serve();
    // Any thread: makes serve return false at once, and the texts sent from now on go nowhere.
    void interrupt();

    // Any thread; never waits for a client.
    void send(std::string text);
    std::size_t clientCount() const;

private:
    using Clock = std::chrono::steady_clock;

    // Only in serve (or in close, with no thread serving).
    struct Reader {
        int socket = -1;
        sockaddr_in peer{};
        sockaddr_in local{};
        std::uint64_t sent = 0;
        // What had been sent by when, over the last takeWithin and the mark before.
        std::deque<std::pair<Clock::time_point, std::uint64_t>> marks;
    };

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
    // Guards the queued texts, m_stopping, the wake pipe's ends and the published count.
    mutable FMutex m_mutex;
    std::deque<std::string> m_pending;
    bool m_stopping = false;
    std::vector<Reader> m_readers;
    std::size_t m_clientCount = 0;  // under the mutex
    bl::mgr::common::BLLogContext m_log;
    // Only in serve.
    std::vector<pollfd> m_waits;
    bool m_refusalLogged = false;
    bool m_replacementLogged = false;
};

}  // namespace pos
}  // namespace mgr
}  // namespace bl
