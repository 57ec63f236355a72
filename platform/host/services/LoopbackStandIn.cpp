#include "LoopbackStandIn.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qzhost {

std::uint16_t LoopbackStandIn::portFromArguments(int argc, char** argv, const char* option) {
    const std::size_t length = std::strlen(option);
    std::uint16_t port = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], option, length) != 0) continue;
        char* end = nullptr;
        const unsigned long value = std::strtoul(argv[i] + length, &end, 10);
        if (end != nullptr && *end == '\0' && value > 0 && value <= 0xFFFF)
            port = static_cast<std::uint16_t>(value);
    }
    return port;
}

LoopbackStandIn::LoopbackStandIn(const char* what, const char* journalVariable) : m_what(what) {
    if (const char* file = std::getenv(journalVariable)) m_journalFile = file;
}

LoopbackStandIn::~LoopbackStandIn() {
    end();
    for (int fd : {m_listen, m_wakeRead, m_wakeWrite})
        if (fd >= 0) ::close(fd);
}

void LoopbackStandIn::begin(std::uint16_t port, std::uint16_t usual, const char* option) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return;
    m_wakeRead = pipeEnds[0];
    m_wakeWrite = pipeEnds[1];
    const bool listening = port != 0 ? listenOn(port) : listenOn(usual) || listenOn(0);
    if (!listening) {
        // The option that names another port comes with the refusal.
        std::fprintf(stderr, "qz_host: no %s on port %u: %s (another port: %sPORT)\n",
                     m_what.c_str(), static_cast<unsigned>(port), std::strerror(errno), option);
        return;
    }
    std::fprintf(stderr, "qz_host: %s on 127.0.0.1:%u\n", m_what.c_str(),
                 static_cast<unsigned>(m_port));
    m_thread = std::thread(&LoopbackStandIn::run, this);
}

void LoopbackStandIn::end() {
    if (!m_thread.joinable()) return;
    const char stop = 's';
    (void)!::write(m_wakeWrite, &stop, 1);
    m_thread.join();
}

bool LoopbackStandIn::listenOn(std::uint16_t port) {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0) return false;
    const int on = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(m_listen, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_listen, 1) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const int error = errno;
        ::close(m_listen);
        m_listen = -1;
        errno = error;
        return false;
    }
    m_port = ntohs(address.sin_port);
    return true;
}

void LoopbackStandIn::run() {
    for (;;) {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wakeRead, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        if ((fds[0].revents & POLLIN) == 0) continue;
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        const bool stopping = !serve(client);
        ::close(client);
        if (stopping) return;
    }
}

void LoopbackStandIn::journal(const std::string& line) {
    std::fprintf(stderr, "qz_host: %s: %s\n", m_what.c_str(), line.c_str());
    if (m_journalFile.empty()) return;
    std::ofstream out(m_journalFile, std::ios::app);
    out << line << '\n';
}

}  // namespace qzhost
