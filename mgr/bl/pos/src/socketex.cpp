#include "pos/socketex.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace bl {
namespace mgr {
namespace pos {

namespace {
// Marks kept per reader at most: a few hundred texts in the time a reader has to take them.
const std::size_t MAX_MARKS = 4096;

void closeSocket(int& socket) {
    if (socket < 0) return;
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
    socket = -1;
}

// The bytes waiting unread in the receive queue of the TCP socket on this machine whose own
// address is `owner` and whose peer is `peer` (the kernel's socket table, as "ss" shows it);
// false when there is no such socket here or the table cannot be asked.
bool unreadAt(int diag, std::uint32_t sequence, const sockaddr_in& owner, const sockaddr_in& peer,
              std::uint32_t& unread) {
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } query{};
    query.header.nlmsg_len = sizeof query;
    query.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    query.header.nlmsg_flags = NLM_F_REQUEST;
    query.header.nlmsg_seq = sequence;
    query.request.sdiag_family = AF_INET;
    query.request.sdiag_protocol = IPPROTO_TCP;
    query.request.idiag_states = ~0u;
    query.request.id.idiag_sport = owner.sin_port;
    query.request.id.idiag_dport = peer.sin_port;
    query.request.id.idiag_src[0] = owner.sin_addr.s_addr;
    query.request.id.idiag_dst[0] = peer.sin_addr.s_addr;
    query.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    query.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(diag, &query, sizeof query, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0)
        return false;
    alignas(nlmsghdr) char answer[1024];
    for (;;) {
        const ssize_t got = ::recv(diag, answer, sizeof answer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < static_cast<ssize_t>(sizeof(nlmsghdr))) return false;
        const auto* header = reinterpret_cast<const nlmsghdr*>(answer);
        // An answer to an earlier query that timed out.
        if (header->nlmsg_seq != sequence) continue;
        if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
            header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)) ||
            static_cast<std::size_t>(got) < NLMSG_LENGTH(sizeof(inet_diag_msg))) {
            return false;
        }
        const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
        if (found->id.idiag_sport != owner.sin_port || found->id.idiag_dport != peer.sin_port)
            return false;
        unread = found->idiag_rqueue;
        return true;
    }
}
}  // namespace

SocketEx::SocketEx(std::chrono::milliseconds takeWithin)
    : m_takeWithin(takeWithin), m_log(typeid(SocketEx)) {}

SocketEx::~SocketEx() { close(); }

bool SocketEx::create(std::uint16_t port, const char* address) {
    close();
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
    // Without it no client counts as one that takes nothing unless its texts pile up here.
    m_diag = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (m_diag >= 0) {
        timeval wait{0, 100 * 1000};
        ::setsockopt(m_diag, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    std::lock_guard<FMutex> lock(m_mutex);
    m_stopping = false;
    return true;
}

void SocketEx::interrupt() {
    {
        std::lock_guard<FMutex> lock(m_mutex);
        m_stopping = true;
    }
    const char byte = 0;
    if (::write(m_wake[1], &byte, 1) < 0) {
        // The pipe is full: the thread wakes anyway.
    }
}

void SocketEx::close() {
    for (Reader& reader : m_readers) closeSocket(reader.socket);
    m_readers.clear();
    {
        std::lock_guard<FMutex> lock(m_mutex);
        m_clientCount = 0;
        m_pending.clear();
    }
    closeSocket(m_listen);
    if (m_diag >= 0) ::close(m_diag);
    m_diag = -1;
    {
        std::lock_guard<FMutex> lock(m_mutex);
        for (int& end : m_wake) {
            if (end >= 0) ::close(end);
            end = -1;
        }
    }
    m_port = 0;
}

void SocketEx::send(std::string text) {
    std::lock_guard<FMutex> lock(m_mutex);
    if (m_stopping || m_wake[1] < 0) return;
    if (m_pending.size() >= MAX_PENDING) m_pending.pop_front();
    m_pending.push_back(std::move(text));
    // The pipe does not block: when it is full a wake-up is already pending.
    const char byte = 1;
    if (::write(m_wake[1], &byte, 1) < 0) {
    }
}

std::size_t SocketEx::clientCount() const {
    std::lock_guard<FMutex> lock(m_mutex);
    return m_clientCount;
}

void SocketEx::publishCount() {
    std::lock_guard<FMutex> lock(m_mutex);
    m_clientCount = m_readers.size();
}

bool SocketEx::serve() {
    // The clients are watched for their hang-up only (never for what they send, which stays
    // unread): one that closes frees its place at once, not only at the next failing write.
    m_waits.assign({{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}});
    for (const Reader& reader : m_readers) m_waits.push_back({reader.socket, POLLRDHUP, 0});
    ::poll(m_waits.data(), m_waits.size(), 100);
    if (m_waits[1].revents & POLLIN) {
        char drain[64];
        while (::read(m_wake[0], drain, sizeof drain) > 0) {
        }
    }
    std::vector<int> closed;
    for (std::size_t i = 2; i < m_waits.size(); ++i) {
        if (m_waits[i].revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) closed.push_back(m_waits[i].fd);
    }
    drop(closed);
    std::deque<std::string> texts;
    {
        std::lock_guard<FMutex> lock(m_mutex);
        if (m_stopping) return false;
        texts.swap(m_pending);
    }
    // The texts go out before this round's connections are taken: a reader that connects after
    // a text was set gets only the texts set later.
    for (const std::string& text : texts) sendToAll(text);
    if (m_waits[0].revents & POLLIN) acceptClients();
    return true;
}

std::uint64_t SocketEx::untaken(const Reader& reader) {
    int here = 0;
    if (::ioctl(reader.socket, SIOCOUTQ, &here) != 0 || here < 0) here = 0;
    std::uint32_t there = 0;
    if (m_diag < 0 || !unreadAt(m_diag, ++m_diagSequence, reader.peer, reader.local, there)) there = 0;
    return static_cast<std::uint64_t>(here) + there;
}

bool SocketEx::tookNothing(const Reader& reader, Clock::time_point now) {
    // What had been sent takeWithin ago: a reader had time enough to take that.
    std::uint64_t old = 0;
    for (const auto& mark : reader.marks) {
        if (now - mark.first < m_takeWithin) break;
        old = mark.second;
    }
    if (old == 0) return false;
    const std::uint64_t pending = untaken(reader);
    const std::uint64_t taken = pending < reader.sent ? reader.sent - pending : 0;
    return taken < old;
}

void SocketEx::acceptClients() {
    bool looked = false;
    std::vector<std::size_t> idle;
    for (;;) {
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) break;
        if (m_readers.size() >= MAX_CLIENTS) {
            // Once per round: a flood of connections costs one look at the readers.
            if (!looked) {
                looked = true;
                const Clock::time_point now = Clock::now();
                for (std::size_t i = m_readers.size(); i-- > 0;) {
                    if (tookNothing(m_readers[i], now)) idle.push_back(i);
                }
            }
            if (idle.empty()) {
                // Said once while the places are taken, so that a peer connecting without end
                // cannot fill the log.
                if (!m_refusalLogged) {
                    m_log.warn("speed socket: refusing a reader, %zu readers connected (limit %zu)",
                               m_readers.size(), MAX_CLIENTS);
                    m_refusalLogged = true;
                }
                ::close(client);
                continue;
            }
            // The one connected longest of those that take nothing.
            Reader& gone = m_readers[idle.back()];
            closeSocket(gone.socket);
            m_readers.erase(m_readers.begin() + static_cast<std::ptrdiff_t>(idle.back()));
            idle.pop_back();
            // The others stood behind it.
            for (std::size_t& i : idle) --i;
            if (!m_replacementLogged) {
                m_log.warn("speed socket: a reader that took nothing sent to it for %lld ms gave its "
                           "place to a new one",
                           static_cast<long long>(m_takeWithin.count()));
                m_replacementLogged = true;
            }
        }
        Reader reader;
        reader.socket = client;
        socklen_t length = sizeof reader.peer;
        ::getpeername(client, reinterpret_cast<sockaddr*>(&reader.peer), &length);
        length = sizeof reader.local;
        ::getsockname(client, reinterpret_cast<sockaddr*>(&reader.local), &length);
        timeval timeout{0, SEND_TIMEOUT_MS * 1000};
        ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        m_readers.push_back(std::move(reader));
    }
    publishCount();
}

bool SocketEx::sendAll(int socket, const std::string& text) {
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

void SocketEx::sendToAll(const std::string& text) {
    const Clock::time_point now = Clock::now();
    std::vector<int> dropped;
    for (Reader& reader : m_readers) {
        if (!sendAll(reader.socket, text)) {
            dropped.push_back(reader.socket);
            continue;
        }
        reader.sent += text.size();
        reader.marks.emplace_back(now, reader.sent);
        // The newest mark at least takeWithin old is the one to judge by; older ones go, and
        // so do the oldest beyond MAX_MARKS (which only makes the judgement later).
        while (reader.marks.size() > 1 &&
               (now - reader.marks[1].first >= m_takeWithin ||
                reader.marks.size() > MAX_MARKS)) {
            reader.marks.pop_front();
        }
    }
    drop(dropped);
}

void SocketEx::drop(const std::vector<int>& dropped) {
    if (dropped.empty()) return;
    for (int client : dropped) {
        for (auto it = m_readers.begin(); it != m_readers.end(); ++it) {
            if (it->socket == client) {
                closeSocket(it->socket);
                m_readers.erase(it);
                break;
            }
        }
    }
    if (m_readers.size() < MAX_CLIENTS) {
        m_refusalLogged = false;
        m_replacementLogged = false;
    }
    publishCount();
}

}  // namespace pos
}  // namespace mgr
}  // namespace bl
