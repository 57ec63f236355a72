#pragma once

// A plain TCP client of a test server on the loopback interface.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

// A receive window above 0 is set before connecting: a client that does not read then fills
// the server's buffers sooner.
inline int connectLoopback(std::uint16_t port, int receiveWindow = 0) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveWindow > 0) {
        EXPECT_EQ(0, ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &receiveWindow, sizeof receiveWindow));
    }
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(0, ::connect(s, reinterpret_cast<sockaddr*>(&where), sizeof where));
    return s;
}

// Reads until the text has the given length or 20 s have passed, never past the length, so
// that the next read starts at the next message.
inline std::string readLoopback(int s, std::size_t length) {
    std::string text;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (text.size() < length && std::chrono::steady_clock::now() < end) {
        pollfd p{s, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buffer[256];
        const ssize_t n = ::read(s, buffer, std::min(sizeof buffer, length - text.size()));
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}
