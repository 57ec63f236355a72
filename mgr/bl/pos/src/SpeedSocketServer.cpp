#include "pos/SpeedSocketServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace bl {
namespace mgr {
namespace pos {

namespace {
void closeSocket(int& socket) {
    if (socket < 0) return;
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
    socket = -1;
}
}  // namespace

SpeedSocketServer::SpeedSocketServer() : m_log(typeid(SpeedSocketServer)) {}

SpeedSocketServer::~SpeedSocketServer() { stop(); }

std::string SpeedSocketServer::message(std::int32_t velocity) {
    char text[64];
    std::snprintf(text, sizeof text, "{\"class\":\"ATT\",\"speed\":%d}", static_cast<int>(velocity));
    return text;
}

bool SpeedSocketServer::start(std::uint16_t port, const char* address) {
    stop();
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    if (::inet_pton(AF_INET, address != nullptr ? address : "127.0.0.1", &where.sin_addr) != 1)
        return false;
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (m_listen < 0) return false;
    const int on = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    socklen_t length = sizeof where;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        ::listen(m_listen, 10) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&where), &length) != 0 ||
        ::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        closeSocket(m_listen);
        return false;
    }
    m_port = ntohs(where.sin_port);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = false;
    }
    m_thread = std::thread([this] { run(); });
    // 15 characters at most for a thread name.
    pthread_setname_np(m_thread.native_handle(), "SpeedSocket");
    return true;
}

void SpeedSocketServer::stop() {
    if (m_thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        const char byte = 0;
        if (::write(m_wake[1], &byte, 1) < 0) {
            // The pipe is full: the thread wakes anyway.
        }
        m_thread.join();
    }
    for (int& client : m_clients) closeSocket(client);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_clients.clear();
        m_pending.clear();
    }
    closeSocket(m_listen);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int& end : m_wake) {
            if (end >= 0) ::close(end);
            end = -1;
        }
    }
    m_port = 0;
}

void SpeedSocketServer::setVelocity(std::int32_t velocity) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopping || m_wake[1] < 0) return;
    if (m_pending.size() >= MAX_PENDING) m_pending.pop_front();
    m_pending.push_back(message(velocity));
    // The pipe does not block: when it is full a wake-up is already pending.
    const char byte = 1;
    if (::write(m_wake[1], &byte, 1) < 0) {
    }
}

std::size_t SpeedSocketServer::clientCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_clients.size();
}

void SpeedSocketServer::run() {
    std::vector<pollfd> waits;
    for (;;) {
        // The clients are watched too: one that closes frees its place at once, not only at the
        // next failing write, so closed connections never keep a reader out.
        std::vector<int> clients;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            clients = m_clients;
        }
        waits.assign({{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}});
        for (int client : clients) waits.push_back({client, POLLIN | POLLRDHUP, 0});
        ::poll(waits.data(), waits.size(), 100);
        if (waits[1].revents & POLLIN) {
            char drain[64];
            while (::read(m_wake[0], drain, sizeof drain) > 0) {
            }
        }
        std::vector<int> closed;
        for (std::size_t i = 2; i < waits.size(); ++i) {
            if (waits[i].revents != 0 && !stillConnected(waits[i].fd)) closed.push_back(waits[i].fd);
        }
        drop(closed);
        std::deque<std::string> texts;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping) return;
            texts.swap(m_pending);
        }
        // Clients accepted before the texts go out receive them.
        if (waits[0].revents & POLLIN) acceptClients();
        for (const std::string& text : texts) sendToAll(text);
    }
}

bool SpeedSocketServer::stillConnected(int socket) {
    // Nothing a client sends is used: what has come is read and thrown away, a bounded amount
    // per round (the rest the next round), so a client that sends a request first is served on
    // and one that keeps sending costs no more than its own data.
    char discard[4096];
    std::size_t taken = 0;
    while (taken < MAX_DISCARD_PER_ROUND) {
        const ssize_t n = ::recv(socket, discard, sizeof discard, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        // The client closed its end, or its socket failed.
        if (n <= 0) return false;
        taken += static_cast<std::size_t>(n);
    }
    return true;
}

void SpeedSocketServer::acceptClients() {
    for (;;) {
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_clients.size() >= MAX_CLIENTS) {
            // Said once while the places are taken, so that a peer connecting without end cannot
            // fill the log.
            if (!m_refusalLogged) {
                m_log.warn("speed socket: refusing a reader, %zu readers connected (limit %zu)",
                           m_clients.size(), MAX_CLIENTS);
                m_refusalLogged = true;
            }
            ::close(client);
            continue;
        }
        timeval timeout{0, SEND_TIMEOUT_MS * 1000};
        ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        m_clients.push_back(client);
    }
}

bool SpeedSocketServer::sendAll(int socket, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::send(socket, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // EPIPE, a reset, or the send time-out (EAGAIN): the client is gone or not reading.
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

void SpeedSocketServer::sendToAll(const std::string& text) {
    // Only this thread changes the list's members apart from stop, which joins it first.
    std::vector<int> clients;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        clients = m_clients;
    }
    std::vector<int> dropped;
    for (int client : clients) {
        if (!sendAll(client, text)) dropped.push_back(client);
    }
    drop(dropped);
}

void SpeedSocketServer::drop(const std::vector<int>& dropped) {
    if (dropped.empty()) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int client : dropped) {
        for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
            if (*it == client) {
                m_clients.erase(it);
                break;
            }
        }
        int socket = client;
        closeSocket(socket);
    }
    if (m_clients.size() < MAX_CLIENTS) m_refusalLogged = false;
}

}  // namespace pos
}  // namespace mgr
}  // namespace bl
