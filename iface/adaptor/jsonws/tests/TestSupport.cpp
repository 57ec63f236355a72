#include "TestSupport.h"


#include <websocketpp/client.hpp>
#include <websocketpp/config/asio_no_tls_client.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {
namespace test {

RunningAgent::RunningAgent(const char* name) : m_Agent(new core::exec::SingleThreadedAgent()) {
    m_Agent.getImplementation()->start(name);
    m_Agent.getImplementation()->releaseStartup();
}

RunningAgent::~RunningAgent() {
    m_Agent.getImplementation()->stop();
    m_Agent.getImplementation()->join();
}

void RunningAgent::run(const std::function<void()>& function) {
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    core::exec::Procedure procedure([&function, &done](bool run) {
        if (run) function();
        done.set_value();
    });
    if (!m_Agent.post(procedure)) throw std::runtime_error("the test agent refused a job");
    finished.wait();
}

void FakeQueue::send(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Sent.push_back(text);
    m_Condition.notify_all();
}

std::vector<std::string> FakeQueue::sent() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Sent;
}

void FakeQueue::clear() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Sent.clear();
}

bool FakeQueue::waitCount(std::size_t n) {
    std::unique_lock<std::mutex> lock(m_Mutex);
    return m_Condition.wait_for(lock, FAILURE_BOUND, [&] { return m_Sent.size() >= n; });
}

core::memory::Model* testModel() {
    static core::memory::DefaultModel model;
    return &model;
}

LogRecorder::LogRecorder() = default;
LogRecorder::~LogRecorder() = default;

bool LogRecorder::logText(const std::shared_ptr<base::log::Anchor>& anchor, const std::string& text,
                          const std::string&, int level, uint32_t, const NDltTender::DltTender&) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Lines.push_back(Line{anchor ? anchor->name() : std::string(), level, text});
    m_Condition.notify_all();
    return true;
}

std::vector<std::string> LogRecorder::find(int level, const std::string& fragment) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> out;
    for (const Line& line : m_Lines)
        if (line.level == level && line.text.find(fragment) != std::string::npos) out.push_back(line.text);
    return out;
}

bool LogRecorder::waitFor(int level, const std::string& fragment, std::size_t times) {
    std::unique_lock<std::mutex> lock(m_Mutex);
    return m_Condition.wait_for(lock, FAILURE_BOUND, [&] {
        std::size_t n = 0;
        for (const Line& line : m_Lines)
            if (line.level == level && line.text.find(fragment) != std::string::npos) ++n;
        return n >= times;
    });
}

ScopedLogRecorder::ScopedLogRecorder() : m_Recorder(std::make_shared<LogRecorder>()) {
    base::log::setMessageLogger(m_Recorder);
}

ScopedLogRecorder::~ScopedLogRecorder() { base::log::setMessageLogger(nullptr); }

uint16_t freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

Json::Value parse(const std::string& text) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) return Json::Value();
    return root;
}

std::string compact(const Json::Value& value) {
    Json::FastWriter writer;
    return writer.write(value);
}

using WsClient = websocketpp::client<websocketpp::config::asio_client>;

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
    impl.client.set_tcp_post_init_handler([&impl](websocketpp::connection_hdl h) {
        boost::system::error_code ignored;
        impl.client.get_con_from_hdl(h)->get_raw_socket().set_option(boost::asio::ip::tcp::no_delay(true),
                                                                     ignored);
    });
    impl.client.set_open_handler([&impl](websocketpp::connection_hdl) { impl.finish(true, false); });
    impl.client.set_fail_handler([&impl](websocketpp::connection_hdl) { impl.finish(false, true); });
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
    impl.client.set_max_message_size(64 * 1024 * 1024);
    websocketpp::lib::error_code ec;
    auto connection = impl.client.get_connection("ws://127.0.0.1:" + std::to_string(port) + "/", ec);
    if (ec) {
        impl.finish(false, true);
        return;
    }
    impl.handle = connection->get_handle();
    impl.client.connect(connection);
    impl.thread = std::thread([&impl] { impl.client.run(); });
    std::unique_lock<std::mutex> lock(impl.mutex);
    impl.condition.wait_for(lock, FAILURE_BOUND, [&impl] { return impl.opened || impl.closed; });
}

TestClient::~TestClient() {
    // Abrupt: the peer sees the connection vanish.
    m_Impl->client.stop();
    if (m_Impl->thread.joinable()) m_Impl->thread.join();
}

bool TestClient::isOpen() {
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    return m_Impl->opened && !m_Impl->closed;
}

void TestClient::send(const std::string& text, bool binary) {
    Impl* impl = m_Impl.get();
    impl->client.get_io_service().post([impl, text, binary] {
        websocketpp::lib::error_code ec;
        impl->client.send(impl->handle, text,
                          binary ? websocketpp::frame::opcode::binary : websocketpp::frame::opcode::text, ec);
    });
}

bool TestClient::next(std::string& message, std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(m_Impl->mutex);
    if (!m_Impl->condition.wait_for(lock, wait, [this] { return !m_Impl->messages.empty(); }))
        return false;
    message = m_Impl->messages.front();
    m_Impl->messages.pop_front();
    return true;
}

Json::Value TestClient::nextJson(std::chrono::milliseconds wait) {
    std::string text;
    if (!next(text, wait)) return Json::Value();
    return parse(text);
}

bool TestClient::probe(int token) {
    Json::Value request(Json::objectValue);
    request["type"] = "request";
    request["component"] = "";
    request["method"] = "qz.iface.adaptor.jsonws.Interface.GetAvailableInterfaces";
    request["token"] = token;
    send(compact(request));
    const Json::Value reply = nextJson();
    return reply.isObject() && reply["type"] == "result" && reply["token"] == token;
}

bool TestClient::waitClosed(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(m_Impl->mutex);
    return m_Impl->condition.wait_for(lock, wait, [this] { return m_Impl->closed; });
}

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
        impl->client.close(impl->handle, static_cast<websocketpp::close::status::value>(code), reason, ec);
    });
}

}  // namespace test
}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
