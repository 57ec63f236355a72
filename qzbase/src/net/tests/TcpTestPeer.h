#pragma once

// Test helpers: plain POSIX TCP peers on 127.0.0.1 with ports chosen by the system, and a
// waiting helper for conditions that other threads make true. Every wait has a generous upper
// bound so that a fault fails the test instead of hanging it.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qztest {

constexpr auto WAIT_LIMIT = std::chrono::seconds(15);

// Polls a condition until it holds or the limit passes; true when it holds.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = WAIT_LIMIT) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class Fd {
public:
    explicit Fd(int fd = -1) : m_Fd(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : m_Fd(other.release()) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            m_Fd = other.release();
        }
        return *this;
    }
    int get() const { return m_Fd; }
    bool valid() const { return m_Fd >= 0; }
    int release() {
        const int fd = m_Fd;
        m_Fd = -1;
        return fd;
    }
    void reset() {
        if (m_Fd >= 0) ::close(m_Fd);
        m_Fd = -1;
    }

private:
    int m_Fd;
};

inline sockaddr_in loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A listening socket on 127.0.0.1; receiveBuffer > 0 shrinks the buffer of accepted sockets
// so that a peer that does not read fills up quickly. Port 0 lets the system choose one. With
// a backlog of 0 the system holds one connection that is not accepted yet; a connect beyond
// it hangs (its SYN is dropped) until that one is accepted.
class TestListener {
public:
    explicit TestListener(int receiveBuffer = 0, uint16_t port = 0, int backlog = 16)
        : m_Fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        const int on = 1;
        ::setsockopt(m_Fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (receiveBuffer > 0) {
            ::setsockopt(m_Fd.get(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        }
        sockaddr_in address = loopback(port);
        EXPECT_EQ(0, ::bind(m_Fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address));
        EXPECT_EQ(0, ::listen(m_Fd.get(), backlog));
        socklen_t length = sizeof address;
        ::getsockname(m_Fd.get(), reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
    }
    uint16_t port() const { return m_Port; }

    // An accepted connection, or an invalid one when none came within the limit.
    Fd accept(std::chrono::milliseconds limit = WAIT_LIMIT) {
        pollfd ready{m_Fd.get(), POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(limit.count())) != 1) return Fd();
        return Fd(::accept(m_Fd.get(), nullptr, nullptr));
    }
    void close() { m_Fd.reset(); }

private:
    Fd m_Fd;
    uint16_t m_Port = 0;
};

// A port on which nothing listens (taken from the system and released again).
inline uint16_t unusedPort() {
    TestListener listener;
    return listener.port();
}

inline Fd connectTo(uint16_t port, int receiveBuffer = 0) {
    Fd fd(::socket(AF_INET, SOCK_STREAM, 0));
    if (receiveBuffer > 0) {
        ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    sockaddr_in address = loopback(port);
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return Fd();
    }
    return fd;
}

inline bool sendAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads until count bytes arrived, the peer closed or the limit passed.
inline std::string readBytes(int fd, std::size_t count,
                             std::chrono::milliseconds limit = WAIT_LIMIT) {
    std::string out;
    const auto end = std::chrono::steady_clock::now() + limit;
    char buffer[65536];
    while (out.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left.count())) != 1) break;
        const ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, count - out.size()), 0);
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

// Reads until nothing more arrives for the quiet time (or the peer closed).
inline std::string readUntilQuiet(int fd, std::chrono::milliseconds quiet) {
    std::string out;
    char buffer[65536];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(quiet.count())) != 1) break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

// True when the peer closed its side (end of file or reset) within the limit; data that
// arrive meanwhile are discarded.
inline bool waitForClose(int fd, std::chrono::milliseconds limit = WAIT_LIMIT) {
    const auto end = std::chrono::steady_clock::now() + limit;
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left.count())) != 1) return false;
        if (::recv(fd, buffer, sizeof buffer, 0) <= 0) return true;
    }
}

// Closes with a reset instead of an orderly shutdown.
inline void resetConnection(Fd& fd) {
    linger hard{1, 0};
    ::setsockopt(fd.get(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    fd.reset();
}

// A numbered chunk: 4 bytes of its number, then filler derived from it.
inline std::string chunk(uint32_t number, std::size_t size) {
    std::string bytes(size, '\0');
    for (int k = 0; k < 4; ++k) bytes[k] = static_cast<char>((number >> (8 * k)) & 0xFF);
    for (std::size_t k = 4; k < size; ++k) bytes[k] = static_cast<char>((number + k) & 0xFF);
    return bytes;
}

inline uint32_t chunkNumber(const std::string& bytes, std::size_t offset) {
    uint32_t number = 0;
    for (int k = 0; k < 4; ++k) {
        number |= uint32_t(static_cast<uint8_t>(bytes[offset + k])) << (8 * k);
    }
    return number;
}

}  // namespace qztest
