#include "MiddlewareStandIn.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>

namespace qzhost {

namespace {

const std::int32_t SET_CONNECTED = 275;
const std::int32_t SET_VELOCITY = 272;
const std::size_t HEADER = 8;
// Every so often the request file is looked at.
const int REQUEST_POLL_MS = 100;
// How often the head unit reports the vehicle's velocity.
const auto VELOCITY_INTERVAL = std::chrono::seconds(1);

void putInt32(std::string& out, std::int32_t value) {
    const std::uint32_t bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

std::int32_t int32At(const std::string& bytes, std::size_t at) {
    std::uint32_t bits = 0;
    for (int i = 3; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(bytes[at + i]);
    return static_cast<std::int32_t>(bits);
}

std::string frame(std::int32_t id, const std::string& payload) {
    std::string out;
    putInt32(out, static_cast<std::int32_t>(HEADER + payload.size()));
    putInt32(out, id);
    return out + payload;
}

bool sendAll(int client, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(client, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

MiddlewareStandIn::MiddlewareStandIn(std::uint16_t port)
    : LoopbackStandIn("middleware", "QZ_MIDDLEWARE_JOURNAL") {
    if (const char* file = std::getenv("QZ_MIDDLEWARE_REQUESTS")) m_requestFile = file;
    begin(port, DEFAULT_PORT, PORT_OPTION);
}

MiddlewareStandIn::~MiddlewareStandIn() { end(); }

std::string MiddlewareStandIn::requestFrame(const std::string& line) {
    // The messages with a value take one int32.
    static const std::map<std::string, std::pair<std::int32_t, bool>> MESSAGES = {
        {"StartNavi", {259, false}},
        {"SetSystemLanguage", {263, true}},
        {"SetIllumiSwitch", {265, true}},
        {"StopNavi", {266, false}},
        {"SetConnected", {SET_CONNECTED, false}},
        {"RequestGPSDatetime", {273, false}},
        {"SetVelocity", {SET_VELOCITY, true}},
    };
    std::istringstream in(line);
    std::string name;
    in >> name;
    const auto message = MESSAGES.find(name);
    if (message == MESSAGES.end()) return std::string();
    std::string payload;
    if (message->second.second) {
        long value = 0;
        if (!(in >> value)) return std::string();
        putInt32(payload, static_cast<std::int32_t>(value));
    }
    std::string rest;
    if (in >> rest) return std::string();
    return frame(message->second.first, payload);
}

bool MiddlewareStandIn::sendRequests(int client) {
    if (m_requestFile.empty()) return true;
    std::ifstream in(m_requestFile, std::ios::binary);
    if (!in) return true;
    in.seekg(static_cast<std::streamoff>(m_requestsRead));
    const std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    m_requestsRead += chunk.size();
    m_pendingRequest += chunk;
    for (std::size_t end = m_pendingRequest.find('\n'); end != std::string::npos;
         end = m_pendingRequest.find('\n')) {
        const std::string line = m_pendingRequest.substr(0, end);
        m_pendingRequest.erase(0, end + 1);
        const std::string bytes = requestFrame(line);
        if (bytes.empty()) {
            journal("request not taken " + line);
            continue;
        }
        if (!sendAll(client, bytes)) return false;
        journal("sent " + line);
        // The velocity it reports from now on.
        if (int32At(bytes, 4) == SET_VELOCITY) m_velocity = int32At(bytes, HEADER);
    }
    return true;
}

bool MiddlewareStandIn::serve(int client) {
    journal("connection");
    // Lines written while nobody was connected are the head unit's past: not sent.
    if (!m_requestFile.empty()) {
        std::ifstream in(m_requestFile, std::ios::binary | std::ios::ate);
        if (in) m_requestsRead = static_cast<std::size_t>(in.tellg());
        m_pendingRequest.clear();
    }
    if (!sendAll(client, frame(SET_CONNECTED, std::string()))) return true;
    std::string pending;
    auto nextVelocity = std::chrono::steady_clock::now() + VELOCITY_INTERVAL;
    for (;;) {
        pollfd fds[2] = {{client, POLLIN, 0}, {wakeDescriptor(), POLLIN, 0}};
        const int ready = ::poll(fds, 2, REQUEST_POLL_MS);
        if (ready < 0 && errno != EINTR) return true;
        if (fds[1].revents != 0) return false;
        if (!sendRequests(client)) return true;
        if (std::chrono::steady_clock::now() >= nextVelocity) {
            nextVelocity = std::chrono::steady_clock::now() + VELOCITY_INTERVAL;
            std::string payload;
            putInt32(payload, m_velocity);
            if (!sendAll(client, frame(SET_VELOCITY, payload))) return true;
        }
        if (ready <= 0 || (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        char buffer[4096];
        const ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
        if (got <= 0) return true;
        pending.append(buffer, static_cast<std::size_t>(got));
        while (pending.size() >= HEADER) {
            const std::int32_t length = int32At(pending, 0);
            if (length < static_cast<std::int32_t>(HEADER)) {
                journal("bad frame length " + std::to_string(length));
                return true;
            }
            if (pending.size() < static_cast<std::size_t>(length)) break;
            journal("message " + std::to_string(int32At(pending, 4)));
            pending.erase(0, static_cast<std::size_t>(length));
        }
    }
}

}  // namespace qzhost
