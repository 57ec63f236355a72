#pragma once

// Passes every vehicle velocity on to local programs: a TCP server (loopback by default) whose
// clients each receive {"class":"ATT","speed":N} per velocity, back to back, with nothing
// between the texts. It reads nothing from its clients.
//
// The setter only queues the text; a thread of the server's own accepts clients and writes to
// them, so a slow or dead client never holds up the caller. A client whose write fails or does
// not finish within the send time-out is dropped, and so is one that closes its end (the thread
// watches every client; what a client sends is read and thrown away). Beyond MAX_CLIENTS a reader is
// refused, said once while the places are taken. Writes use MSG_NOSIGNAL, so a closed peer
// yields EPIPE instead of SIGPIPE without touching the process's signal handling.

#include "common/BLLogContext.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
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
    // What a client sends is thrown away, at most this much per round of the server thread.
    static constexpr std::size_t MAX_DISCARD_PER_ROUND = 64 * 1024;

    SpeedSocketServer();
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
    void run();
    void acceptClients();
    void sendToAll(const std::string& text);
    static bool sendAll(int socket, const std::string& text);
    // False when the client has closed its end or its socket failed; what it sent is dropped.
    bool stillConnected(int socket);
    // Only on the server thread.
    void drop(const std::vector<int>& clients);

    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    std::uint16_t m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::deque<std::string> m_pending;
    bool m_stopping = false;
    std::vector<int> m_clients;
    bl::mgr::common::BLLogContext m_log;
    // Only on the server thread, or under the mutex.
    bool m_refusalLogged = false;
};

}  // namespace pos
}  // namespace mgr
}  // namespace bl
