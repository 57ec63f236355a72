/*
 * Runs the communication task on an agent of its own and talks to it over the loopback address,
 * either through a websocketpp client or through plain sockets carrying hand-built frames.
 * ServedTask hands the task's start, stop and connection count to RunningAgent::run(), which
 * blocks the calling thread until the agent has dealt with the job. TestClient, the log recorder
 * and the fake queue collect what other threads deliver under a mutex, and waiting callers are
 * woken through a condition variable. RawClient instead reads on the caller's thread: fill()
 * gathers bytes in one buffer and readFrame() cuts frames from its front. RawServer::accept()
 * returns such a client for the server's side of a connection.
 */
#include "TestSupport.h"

#include "TestProviders.h"
#include "jsonws/InterfaceStatusProvider.h"
#include "jsonws/LoopAgent.h"

#include <websocketpp/client.hpp>
#include <websocketpp/config/asio_no_tls_client.hpp>
#include <websocketpp/base64/base64.hpp>
#include <websocketpp/sha1/sha1.hpp>

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <future>
#include <thread>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {
namespace test {

namespace {
// The suites run once on a single-threaded agent and once, with QZ_JSONWS_TEST_LOOP set, on the
// agent that the communication manager gives its task, whose thread also runs the server.
core::exec::AgentProviderBase* newTestAgent(bool loop) {
    // Only the presence of the variable counts, so setting it to 0 also picks the LoopAgent.
    // Passing loop as true picks it whatever the environment holds.
    if (loop || std::getenv("QZ_JSONWS_TEST_LOOP")) return new LoopAgent();
    return new core::exec::SingleThreadedAgent();
}
}  // namespace

RunningAgent::RunningAgent(const char* name, bool loop) : m_Agent(newTestAgent(loop)) {
    m_Agent.getImplementation()->start(name);
    m_Agent.getImplementation()->releaseStartup();
}

RunningAgent::~RunningAgent() {
    m_Agent.getImplementation()->stop();
    m_Agent.getImplementation()->join();
    // A stopped agent closes the process-wide start-up gate; agents started later need it open.
    m_Agent.getImplementation()->detach();
}

// Blocks until the agent has dealt with the job, which is why function and done can be captured by
// reference: both outlive the procedure.
void RunningAgent::run(const std::function<void()>& function) {
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    core::exec::Procedure procedure([&function, &done](bool run) {
        if (run) function();
        // The promise is fulfilled even when run is false, otherwise the caller would wait for
        // ever on a job that was dropped. run() then returns normally although function was not
        // called.
        done.set_value();
    });
    if (!m_Agent.post(procedure)) throw std::runtime_error("the test agent refused a job");
    finished.wait();
}

void FakeQueue::send(std::string text) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Sent.push_back(std::move(text));
    m_Condition.notify_all();
}

// Returns a copy made under the lock, so a caller can walk it while other threads go on sending.
// The stored texts stay until clear().
std::vector<std::string> FakeQueue::sent() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Sent;
}

void FakeQueue::clear() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Sent.clear();
}

// True as soon as at least n texts have arrived since the last clear(), including those already
// there on entry. False means that FAILURE_BOUND passed first.
bool FakeQueue::waitCount(std::size_t n) {
    std::unique_lock<std::mutex> lock(m_Mutex);
    return m_Condition.wait_for(lock, FAILURE_BOUND, [&] { return m_Sent.size() >= n; });
}

core::memory::Model* testModel() {
    // Built on the first call and kept until the process ends, so all callers share one model and
    // none may delete it.
    static core::memory::DefaultModel model;
    return &model;
}

LogRecorder::LogRecorder() = default;
LogRecorder::~LogRecorder() = default;

bool LogRecorder::logText(const std::shared_ptr<base::log::Anchor>& anchor, const std::string& text,
                          const std::string& argument, int level, uint32_t,
                          const NDltTender::DltTender&) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A line without an anchor is still recorded, with an empty name in place of the anchor's.
    m_Lines.push_back(Line{anchor ? anchor->name() : std::string(), level, text, argument});
    m_Condition.notify_all();
    return true;
}

std::vector<LogRecorder::Line> LogRecorder::lines() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Lines;
}

// The level must match exactly, not as a threshold, and the fragment is looked for in the text
// only, not in the argument. The result keeps the order of logging.
std::vector<std::string> LogRecorder::find(int level, const std::string& fragment) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> out;
    for (const Line& line : m_Lines)
        if (line.level == level && line.text.find(fragment) != std::string::npos)
            out.push_back(line.text);
    return out;
}

// Recounts the matching lines after each wake-up. Lines logged before the call count too, so a
// test that wants only new ones has to call clear() first.
bool LogRecorder::waitFor(int level, const std::string& fragment, std::size_t times) {
    std::unique_lock<std::mutex> lock(m_Mutex);
    return m_Condition.wait_for(lock, FAILURE_BOUND, [&] {
        std::size_t n = 0;
        for (const Line& line : m_Lines)
            if (line.level == level && line.text.find(fragment) != std::string::npos) ++n;
        return n >= times;
    });
}

void LogRecorder::clear() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Lines.clear();
}

ScopedLogRecorder::ScopedLogRecorder() : m_Recorder(std::make_shared<LogRecorder>()) {
    base::log::setMessageLogger(m_Recorder);
    // Installing replays what the start-up queue kept from before; only later lines count.
    m_Recorder->clear();
}

ScopedLogRecorder::~ScopedLogRecorder() {
    // Sets null and not the logger that was there before, so an inner recorder does not hand back
    // to an outer one when its scope ends.
    base::log::setMessageLogger(nullptr);
}

Json::Value parseReply(const std::string& text) {
    Json::CharReaderBuilder builder;
    // newCharReader() passes ownership to the caller, hence the unique_ptr.
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    // Text that does not parse gives a null value instead of an exception, so callers test the
    // type of the result.
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors))
        return Json::Value();
    return root;
}

std::string compact(const Json::Value& value) {
    // FastWriter ends its output with a line feed, which an exact comparison of the text has to
    // allow for.
    Json::FastWriter writer;
    return writer.write(value);
}

using WsClient = websocketpp::client<websocketpp::config::asio_client>;

// The mutex guards the messages, the flags, the close code and the reason, which the client's
// thread writes and the test's thread reads. The handle needs no lock because it is set before
// that thread starts.
struct TestClient::Impl {
    WsClient client;
    std::thread thread;
    websocketpp::connection_hdl handle;
    std::mutex mutex;
    std::condition_variable condition;
    std::deque<std::string> messages;
    bool opened = false;
    bool closed = false;
    int code = 0;
    std::string reason;

    // Sets both flags in one step, so a waiter sees either an open connection (true, false) or a
    // failed one (false, true).
    void finish(bool isOpen, bool isClosed) {
        std::lock_guard<std::mutex> lock(mutex);
        opened = isOpen;
        closed = isClosed;
        condition.notify_all();
    }
};

TestClient::TestClient(uint16_t port) : m_Impl(new Impl) {
    Impl& impl = *m_Impl;
    impl.client.clear_access_channels(websocketpp::log::alevel::all);
    impl.client.clear_error_channels(websocketpp::log::elevel::all);
    impl.client.init_asio();
    // Turns off Nagle's algorithm, so that small frames leave at once instead of waiting for
    // earlier data to be acknowledged.
    impl.client.set_tcp_post_init_handler([&impl](websocketpp::connection_hdl h) {
        boost::system::error_code ignored;
        impl.client.get_con_from_hdl(h)->get_raw_socket().set_option(
            boost::asio::ip::tcp::no_delay(true), ignored);
    });
    impl.client.set_open_handler(
        [&impl](websocketpp::connection_hdl) { impl.finish(true, false); });
    impl.client.set_fail_handler(
        [&impl](websocketpp::connection_hdl) { impl.finish(false, true); });
    // Leaves opened as it is, since isOpen() looks at both flags. Code and reason are stored under
    // the same lock as closed, so whoever sees waitClosed() succeed can read them straight away.
    impl.client.set_close_handler([&impl](websocketpp::connection_hdl h) {
        auto connection = impl.client.get_con_from_hdl(h);
        std::lock_guard<std::mutex> lock(impl.mutex);
        impl.code = connection->get_remote_close_code();
        impl.reason = connection->get_remote_close_reason();
        impl.closed = true;
        impl.condition.notify_all();
    });
    impl.client.set_message_handler([&impl](websocketpp::connection_hdl, WsClient::message_ptr m) {
        std::lock_guard<std::mutex> lock(impl.mutex);
        impl.messages.push_back(m->get_payload());
        impl.condition.notify_all();
    });
    // A new connection takes its handlers and this limit from the endpoint, so all of them have to
    // be set before get_connection(). The limit is 67,108,864 bytes.
    impl.client.set_max_message_size(64 * 1024 * 1024);
    websocketpp::lib::error_code ec;
    auto connection =
        impl.client.get_connection("ws://127.0.0.1:" + std::to_string(port) + "/", ec);
    // No thread has been started here, which is why the destructor asks joinable() before it
    // joins.
    if (ec) {
        impl.finish(false, true);
        return;
    }
    impl.handle = connection->get_handle();
    // Queues the connection attempt before the thread starts, because run() returns at once when
    // the io service has no work.
    impl.client.connect(connection);
    impl.thread = std::thread([&impl] { impl.client.run(); });
    std::unique_lock<std::mutex> lock(impl.mutex);
    // A failed attempt ends the wait as well, so the constructor can return without an open
    // connection; isOpen() tells which it was.
    impl.condition.wait_for(lock, FAILURE_BOUND, [&impl] { return impl.opened || impl.closed; });
}

TestClient::~TestClient() {
    // Abrupt: the peer sees the connection vanish.
    m_Impl->client.stop();
    // The handlers hold a reference to Impl, so the thread must have ended before Impl is freed.
    if (m_Impl->thread.joinable()) m_Impl->thread.join();
}

bool TestClient::isOpen() {
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    return m_Impl->opened && !m_Impl->closed;
}

void TestClient::send(const std::string& text, bool binary) {
    Impl* impl = m_Impl.get();
    // The send runs on the client's thread with its own copy of the text. The plain pointer stays
    // valid because the destructor joins that thread first. An error ends up in ec and is not
    // reported, so sending on a closed connection looks the same to the caller.
    impl->client.get_io_service().post([impl, text, binary] {
        websocketpp::lib::error_code ec;
        impl->client.send(
            impl->handle, text,
            binary ? websocketpp::frame::opcode::binary : websocketpp::frame::opcode::text, ec);
    });
}

// Takes the oldest message. On a timeout it returns false and leaves the caller's string
// untouched.
bool TestClient::next(std::string& message, std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(m_Impl->mutex);
    if (!m_Impl->condition.wait_for(lock, wait, [this] { return !m_Impl->messages.empty(); }))
        return false;
    message = m_Impl->messages.front();
    m_Impl->messages.pop_front();
    return true;
}

// A timeout and an unparsable message both give a null value; next() keeps the two apart.
Json::Value TestClient::nextJson(std::chrono::milliseconds wait) {
    std::string text;
    if (!next(text, wait)) return Json::Value();
    return parseReply(text);
}

// Shows that the connection still gets requests answered. The first queued message is taken as the
// reply, so anything a test has left unread makes the probe fail and is used up by it.
bool TestClient::probe(int token) {
    Json::Value request(Json::objectValue);
    request["type"] = "request";
    request["component"] = "";
    request["method"] = "qz.iface.adaptor.jsonws.Interface.GetAvailableInterfaces";
    request["token"] = token;
    send(compact(request));
    const Json::Value reply = nextJson();
    // isObject() has to come first, since jsoncpp does not allow member access by name on an array
    // or a string.
    return reply.isObject() && reply["type"] == "result" && reply["token"] == token;
}

// Also true for a connection that never opened, because the fail handler sets closed too.
bool TestClient::waitClosed(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(m_Impl->mutex);
    return m_Impl->condition.wait_for(lock, wait, [this] { return m_Impl->closed; });
}

// Stays 0 until the close handler has run, and also after a failed attempt to connect, so call
// waitClosed() first.
int TestClient::closeCode() {
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    return m_Impl->code;
}

std::string TestClient::closeReason() {
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    return m_Impl->reason;
}

void TestClient::close(int code, const std::string& reason) {
    Impl* impl = m_Impl.get();
    impl->client.get_io_service().post([impl, code, reason] {
        websocketpp::lib::error_code ec;
        impl->client.close(impl->handle, static_cast<websocketpp::close::status::value>(code),
                           reason, ec);
    });
}

PortBlocker::PortBlocker() {
    m_Fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which lets the system choose a free one. getsockname() then overwrites
    // the address with the port really bound, and the listening socket holds it until the
    // destructor.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(m_Fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(m_Fd, 1);
    ::getsockname(m_Fd, reinterpret_cast<sockaddr*>(&address), &length);
    m_Port = ntohs(address.sin_port);
}

PortBlocker::~PortBlocker() {
    ::close(m_Fd);
}

RawClient::RawClient(uint16_t port, int receiveBuffer, const std::string& handshake) {
    m_Fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Set before connecting, because the receive window offered during the TCP handshake depends
    // on it. With a small buffer and a test that does not read, the sender soon finds its data
    // backing up.
    if (receiveBuffer > 0)
        ::setsockopt(m_Fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
    const int noDelay = 1;
    ::setsockopt(m_Fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(m_Fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return;
    const std::string request =
        "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
        "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    // A handshake given by the caller replaces the whole request, so it has to bring its own
    // headers and closing blank line.
    if (!sendRaw(handshake.empty() ? request : handshake)) return;
    const auto deadline = std::chrono::steady_clock::now() + FAILURE_BOUND;
    std::string::size_type end;
    while ((end = m_Buffer.find("\r\n\r\n")) == std::string::npos) {
        // Asks for one byte more than is buffered, which means any new data at all. The deadline
        // is fixed before the loop, so a slow trickle cannot prolong it. On failure the partial
        // answer is kept as the response.
        if (!fill(m_Buffer.size() + 1, deadline)) {
            m_Response = m_Buffer;
            return;
        }
    }
    m_Response = m_Buffer.substr(0, end + 4);
    // Frames can arrive in the same read as the response, so whatever follows the blank line stays
    // buffered for readFrame().
    m_Buffer.erase(0, end + 4);
    // Twelve characters cover the version, the space and the status, so the reason phrase does not
    // matter.
    m_Upgraded = m_Response.compare(0, 12, "HTTP/1.1 101") == 0;
}

RawClient::~RawClient() {
    closeSocket();
}

void RawClient::closeSocket() {
    if (m_Fd >= 0) ::close(m_Fd);
    // With -1 a second call, such as the one from the destructor, does nothing, and fill() refuses
    // to read.
    m_Fd = -1;
}

bool RawClient::sendRaw(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // send() may take only part of the bytes, so the loop goes on from where it stopped.
        // MSG_NOSIGNAL turns a vanished peer into an error return; without it SIGPIPE would end
        // the process.
        const ssize_t n = ::send(m_Fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Never blocks. Returns how many bytes were taken, possibly fewer than given, 0 when nothing could
// be taken just now, and -1 when the connection has failed. The caller must send the rest itself.
long RawClient::sendSome(const std::string& bytes) {
    const ssize_t n = ::send(m_Fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) return static_cast<long>(n);
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
}

bool RawClient::sendFrame(uint8_t opcode, const std::string& payload, bool fin, bool masked,
                          uint8_t rsv) {
    return sendRaw(encodeFrame(opcode, payload, fin, masked, rsv));
}

// Checks nothing, so frames that break the protocol can be built as well, such as an unmasked
// client frame or one with reserved bits.
std::string RawClient::encodeFrame(uint8_t opcode, const std::string& payload, bool fin,
                                   bool masked, uint8_t rsv) {
    std::string frame;
    // A final frame with opcode 1 and rsv 0 starts with 0x81; with rsv 4 it starts with 0xC1.
    frame += static_cast<char>((fin ? 0x80 : 0) | ((rsv & 0x7) << 4) | (opcode & 0x0F));
    const uint8_t maskBit = masked ? 0x80 : 0;
    if (payload.size() < 126) {
        frame += static_cast<char>(maskBit | payload.size());
    } else if (payload.size() <= 0xFFFF) {
        // Longer sizes follow in network byte order. A masked payload of 300 bytes gives 0xFE,
        // 0x01, 0x2C, as 300 is 0x012C.
        frame += static_cast<char>(maskBit | 126);
        frame += static_cast<char>(payload.size() >> 8);
        frame += static_cast<char>(payload.size() & 0xFF);
    } else {
        frame += static_cast<char>(maskBit | 127);
        for (int shift = 56; shift >= 0; shift -= 8)
            frame += static_cast<char>((payload.size() >> shift) & 0xFF);
    }
    // A fixed key makes the same arguments always produce the same bytes.
    const char key[4] = {0x12, 0x34, 0x56, 0x78};
    if (masked) frame.append(key, 4);
    const std::size_t start = frame.size();
    frame += payload;
    if (masked)
        for (std::size_t i = 0; i < payload.size(); ++i)
            frame[start + i] = static_cast<char>(frame[start + i] ^ key[i % 4]);
    return frame;
}

// Here count is the total wanted in the buffer, not the number of new bytes. If that much is
// already there it succeeds even after the deadline or on a closed socket. One read may bring in
// more than was asked for, and bytes read before a failure stay buffered.
bool RawClient::fill(std::size_t count, std::chrono::steady_clock::time_point deadline) {
    char chunk[65536];
    while (m_Buffer.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (m_Fd < 0 || left.count() <= 0) return false;
        pollfd descriptor{m_Fd, POLLIN, 0};
        if (::poll(&descriptor, 1, static_cast<int>(left.count())) <= 0) return false;
        const ssize_t n = ::recv(m_Fd, chunk, sizeof(chunk), 0);
        if (n <= 0) return false;
        m_Buffer.append(chunk, static_cast<std::size_t>(n));
    }
    return true;
}

// Nothing is removed from the buffer until the whole frame is there, so after a timeout a later
// call can pick up the same frame.
bool RawClient::readFrame(Frame& frame, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    if (!fill(2, deadline)) return false;
    const uint8_t b0 = static_cast<uint8_t>(m_Buffer[0]);
    const uint8_t b1 = static_cast<uint8_t>(m_Buffer[1]);
    std::size_t header = 2;
    uint64_t length = b1 & 0x7F;
    if (length == 126) {
        if (!fill(4, deadline)) return false;
        // The casts stop bytes from 0x80 upwards from being sign-extended. For 0x01, 0x2C this
        // gives 256 + 44 = 300.
        length = (static_cast<uint8_t>(m_Buffer[2]) << 8) | static_cast<uint8_t>(m_Buffer[3]);
        header = 4;
    } else if (length == 127) {
        if (!fill(10, deadline)) return false;
        length = 0;
        for (int i = 2; i < 10; ++i) length = (length << 8) | static_cast<uint8_t>(m_Buffer[i]);
        header = 10;
    }
    frame.masked = (b1 & 0x80) != 0;  // a client's frame
    // The key counts as part of the header and forms its last four bytes, where the unmasking
    // below finds it. A masked 300-byte frame thus has 4 + 4 = 8 header bytes.
    if (frame.masked) header += 4;
    if (!fill(header + length, deadline)) return false;
    frame.fin = (b0 & 0x80) != 0;
    frame.opcode = b0 & 0x0F;
    frame.header = m_Buffer.substr(0, header);
    frame.payload = m_Buffer.substr(header, length);
    if (frame.masked)
        for (std::size_t i = 0; i < frame.payload.size(); ++i)
            frame.payload[i] =
                static_cast<char>(frame.payload[i] ^ frame.header[header - 4 + i % 4]);
    m_Buffer.erase(0, header + length);
    return true;
}

RawServer::RawServer(int receiveBuffer) {
    m_Fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Set before listening, so that accepted sockets have it from their first segment.
    if (receiveBuffer > 0)
        ::setsockopt(m_Fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    // The port is stored only if all three calls succeed.
    if (::bind(m_Fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::listen(m_Fd, 4) == 0 &&
        ::getsockname(m_Fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        m_Port = ntohs(address.sin_port);
}

RawServer::~RawServer() {
    if (m_Fd >= 0) ::close(m_Fd);
}

// Null means that nobody connected in time or that accept() failed. A peer returned without
// m_Upgraded set sent an incomplete request or one without a key; otherwise the upgrade response
// has gone out.
std::unique_ptr<RawClient> RawServer::accept() {
    pollfd descriptor{m_Fd, POLLIN, 0};
    const auto wait = std::chrono::milliseconds(FAILURE_BOUND);
    if (::poll(&descriptor, 1, static_cast<int>(wait.count())) <= 0) return nullptr;
    std::unique_ptr<RawClient> peer(new RawClient());
    peer->m_Fd = ::accept(m_Fd, nullptr, nullptr);
    if (peer->m_Fd < 0) return nullptr;
    const auto deadline = std::chrono::steady_clock::now() + FAILURE_BOUND;
    std::string::size_type end;
    while ((end = peer->m_Buffer.find("\r\n\r\n")) == std::string::npos)
        if (!peer->fill(peer->m_Buffer.size() + 1, deadline)) return peer;
    const std::string request = peer->m_Buffer.substr(0, end + 4);
    peer->m_Buffer.erase(0, end + 4);
    const std::string name = "Sec-WebSocket-Key: ";
    const std::string::size_type at = request.find(name);
    if (at == std::string::npos) return peer;
    // The value runs from behind the header name to the end of its line. With the name at 100 and
    // the line end at 143 that is 143 - 100 - 19 = 24 characters. The protocol requires the key
    // plus this fixed text to be hashed with SHA-1 and returned in base64; a client rejects any
    // other answer.
    const std::string key =
        request.substr(at + name.size(), request.find("\r\n", at) - at - name.size()) +
        "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[20];
    websocketpp::sha1::calc(key.data(), key.size(), digest);
    peer->m_Upgraded = peer->sendRaw(
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Accept: " + websocketpp::base64_encode(digest, 20) + "\r\n\r\n");
    return peer;
}

// Skips other frames, and each one read starts a fresh wait. Returns the code from the first two
// payload bytes, for example 0x03, 0xE8 as 1000, or 1005 for a close frame without a code, or -1
// if no close frame came.
int RawClient::readClose() {
    Frame frame;
    while (readFrame(frame)) {
        if (frame.opcode != CLOSE) continue;
        if (frame.payload.size() < 2) return 1005;
        return (static_cast<uint8_t>(frame.payload[0]) << 8) |
               static_cast<uint8_t>(frame.payload[1]);
    }
    return -1;
}

// Returns the payload of a single frame, so a fragmented message yields only its first part. An
// empty string can mean an empty message or that nothing came.
std::string RawClient::readText() {
    Frame frame;
    while (readFrame(frame))
        if (frame.opcode == TEXT || frame.opcode == BINARY) return frame.payload;
    return std::string();
}

// The task is built with the runner's agent, so m_Runner has to be declared before m_Task in the
// class.
ServedTask::ServedTask(uint16_t port, const WebsocketSettings& settings)
    : m_Port(port),
      m_Task(new DefaultCommunicationTask(core::ResourcesBinder(testModel(), m_Runner.agent()),
                                          port, settings)) {
    m_Task->registerProvider(makeCounted<InterfaceStatusProvider>(testModel()));
    m_Provider = makeCounted<TestProvider>("PelliumBL", "com.quellor.navigation.Test", true);
    // Handlers get a plain pointer back to the provider, so they do not keep it alive and must not
    // be used after it is gone.
    m_Provider->addMethodHandler("Echo", makeCounted<EchoHandler>(m_Provider.get(), "Echo"));
    m_Provider->addSignalHandler("Status",
                                 makeCounted<RecordingSignalHandler>(m_Provider.get(), "Status"));
    m_Task->registerProvider(m_Provider);
}

ServedTask::~ServedTask() {
    // The task is stopped and released on the agent's thread while the agent still runs. This also
    // happens after an explicit stop(), so the task sees a second one.
    m_Runner.run([this] {
        m_Task->stop();
        m_Task.reset();
    });
}

void ServedTask::start() {
    m_Runner.run([this] { m_Task->start(); });
}

void ServedTask::stop() {
    m_Runner.run([this] { m_Task->stop(); });
}

std::size_t ServedTask::connections() {
    std::size_t count = 0;
    // Counted on the agent's thread, where start() and stop() run too, so the number is not read
    // in the middle of either.
    m_Runner.run([&] { count = m_Task->getConnectionCount(); });
    return count;
}

bool ServedTask::waitConnections(std::size_t n) {
    const auto end = std::chrono::steady_clock::now() + FAILURE_BOUND;
    // Waits for exactly n, so it works for connections coming and going. Each round is a job on
    // the agent, and the short sleep leaves it time for its own work.
    while (connections() != n) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace test
}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
