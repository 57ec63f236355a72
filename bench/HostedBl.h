#pragma once

// What a benchmark needs to drive the built libqz_bl_sh.so as a host does and talk to it as one
// HMI over JSON: a free loopback port, the host's arguments with the shipped configuration and
// deploy script, the BL's console echo moved to a file, one WebSocket client that hands every
// parsed frame with its arrival time to whoever waits for it, and percentiles. Include it in
// one program only: it brings websocketpp and asio along.

#include "LoopbackPorts.h"
#include "qz_bl/PelliumBL.h"

#include <json/json.h>
#include <websocketpp/client.hpp>
#include <websocketpp/config/asio_no_tls_client.hpp>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qzbench {

using Clock = std::chrono::steady_clock;
using Handle = websocketpp::connection_hdl;
using Client = websocketpp::client<websocketpp::config::asio_client>;

// The BL's console echo goes to a file while the object lives.
class Echo {
public:
    explicit Echo(const std::string& path) {
        std::fflush(stdout);
        m_Saved = ::dup(1);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, 1);
        ::close(fd);
    }
    ~Echo() {
        std::fflush(stdout);
        ::dup2(m_Saved, 1);
        ::close(m_Saved);
    }

private:
    int m_Saved = -1;
};

// Logging off, asio set up and TCP_NODELAY on every connection of a websocketpp endpoint.
template <typename Endpoint>
void prepare(Endpoint& endpoint) {
    endpoint.clear_access_channels(websocketpp::log::alevel::all);
    endpoint.clear_error_channels(websocketpp::log::elevel::all);
    endpoint.init_asio();
    endpoint.set_tcp_post_init_handler([&endpoint](Handle h) {
        boost::system::error_code ignored;
        endpoint.get_con_from_hdl(h)->get_raw_socket().set_option(boost::asio::ip::tcp::no_delay(true),
                                                                  ignored);
    });
}

// Starts a client's connection to the port on 127.0.0.1; false when it cannot be made.
inline bool startConnection(Client& client, uint16_t port, Handle& handle) {
    websocketpp::lib::error_code ec;
    auto connection = client.get_connection("ws://127.0.0.1:" + std::to_string(port) + "/", ec);
    if (ec) return false;
    handle = connection->get_handle();
    client.connect(connection);
    return true;
}

// Sends a text frame from the client's thread; the time just before the frame is written.
inline Clock::time_point sendFrom(Client& client, Handle handle, const std::string& text) {
    std::promise<Clock::time_point> sent;
    client.get_io_service().post([&] {
        const Clock::time_point now = Clock::now();
        websocketpp::lib::error_code ec;
        client.send(handle, text, websocketpp::frame::opcode::text, ec);
        sent.set_value(now);
    });
    return sent.get_future().get();
}

// The text's JSON value; false when it is no JSON.
inline bool parseJson(const std::string& text, Json::Value& value) {
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    return reader->parse(text.data(), text.data() + text.size(), &value, &errors);
}

// One client on its own thread; every text frame is parsed and handed to whoever waits for one
// that it accepts, with the time it arrived and its text.
class HmiClient {
public:
    using Accept = std::function<bool(const Json::Value&)>;

    HmiClient() {
        prepare(m_Client);
        m_Client.set_open_handler([this](Handle) { opened(true); });
        m_Client.set_fail_handler([this](Handle) { opened(false); });
        m_Client.set_message_handler([this](Handle, Client::message_ptr message) {
            const Clock::time_point arrived = Clock::now();
            Json::Value value;
            const std::string& text = message->get_payload();
            if (!parseJson(text, value)) return;
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Received.push_back({arrived, text.size(), text, std::move(value)});
            m_LastArrival = arrived;
            m_Changed.notify_all();
        });
    }
    ~HmiClient() {
        m_Client.stop();
        if (m_Thread.joinable()) m_Thread.join();
    }

    bool connect(uint16_t port) {
        if (!startConnection(m_Client, port, m_Handle)) return false;
        if (!m_Thread.joinable()) m_Thread = std::thread([this] { m_Client.run(); });
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [this] { return m_OpenResult != 0; });
        const bool ok = m_OpenResult > 0;
        m_OpenResult = 0;
        return ok;
    }

    // Sends from the client's thread; the time just before the frame is written.
    Clock::time_point send(const std::string& text) { return sendFrom(m_Client, m_Handle, text); }

    struct Message {
        Clock::time_point arrived;
        std::size_t bytes = 0;
        std::string text;
        Json::Value value;
    };

    // The first message kept or arriving that accept() likes; false after the timeout.
    bool take(const Accept& accept, Message& out, std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(m_Mutex);
        const auto end = Clock::now() + timeout;
        for (;;) {
            for (auto it = m_Received.begin(); it != m_Received.end(); ++it) {
                if (accept(it->value)) {
                    out = std::move(*it);
                    m_Received.erase(it);
                    return true;
                }
            }
            if (m_Changed.wait_until(lock, end) == std::cv_status::timeout) return false;
        }
    }
    // Forgets every message received so far.
    void clear() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Received.clear();
    }
    // When the last frame arrived (the epoch before the first).
    Clock::time_point lastArrival() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_LastArrival;
    }

private:
    void opened(bool ok) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_OpenResult = ok ? 1 : -1;
        m_Changed.notify_all();
    }

    Client m_Client;
    std::thread m_Thread;
    Handle m_Handle;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    int m_OpenResult = 0;
    std::vector<Message> m_Received;
    Clock::time_point m_LastArrival;
};

// One JSON request frame of the HMI's protocol (args left out when empty).
inline std::string requestFrame(const std::string& method, int token, const std::string& args = "") {
    return "{\"type\":\"request\",\"component\":\"PelliumBL\",\"method\":\"" + method +
           "\",\"token\":" + std::to_string(token) + (args.empty() ? "" : ",\"args\":" + args) + "}";
}

// Puts the engine's vehicle where the next route starts (Position SetPositionByCoordinates):
// the stand-in's routes start at the vehicle, in Ulm until it is moved. Asked again, from
// token on, while the navigation starts and refuses calls; false without a result.
inline bool placeVehicle(HmiClient& client, int& token, double latitude, double longitude) {
    const std::string args = "{\"geoCoordinate\":{\"latitude\":" + std::to_string(latitude) +
                             ",\"longitude\":" + std::to_string(longitude) + "},\"heading\":0}";
    for (const int last = token + 60; token < last; std::this_thread::sleep_for(std::chrono::milliseconds(500))) {
        const int asked = token++;
        client.send(requestFrame("com.quellor.navigation.Position.SetPositionByCoordinates", asked, args));
        HmiClient::Message reply;
        if (!client.take(
                [asked](const Json::Value& v) {
                    return (v["type"].asString() == "result" || v["type"].asString() == "error") &&
                           v["token"].asInt() == asked;
                },
                reply, std::chrono::seconds(10)))
            continue;
        if (reply.value["type"].asString() == "result") return true;
    }
    std::fprintf(stderr, "the vehicle was not placed\n");
    return false;
}

inline double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(fraction * values.size()));
    return values[at];
}

// The host's arguments: shipped configuration and deploy script, JSON on the port, fake
// initialisation, the persistency folder, the services' ports.
inline std::vector<std::string> arguments(uint16_t port, const std::string& state) {
    std::vector<std::string> out{std::string("--config+=") + QZ_SOURCE_DIR + "/etc/qz_vorel.ini",
                                 std::string("--bl.deploy=") + QZ_SOURCE_DIR + "/etc/qz_deploy.json",
                                 "--interface.json_port=" + std::to_string(port), "--DLT.Output=D0F",
                                 "--main.PersistencyPath=" + state, "--main.fake_init=true"};
    for (std::string& argument : servicePortArguments()) out.push_back(std::move(argument));
    return out;
}

// The BL library the program was built with, loaded as a host loads it; null (with a line on
// stderr) when it cannot be.
inline qz::sdk::PelliumBL* loadBl() {
    void* handle = dlopen(QZ_BL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", QZ_BL_LIBRARY, dlerror());
        return nullptr;
    }
    auto factory = reinterpret_cast<qz::sdk::PelliumBL* (*)()>(
        dlvsym(handle, "qz_sdk_createPelliumBL", "QZ_BL_SH_1.0"));
    return factory ? factory() : nullptr;
}

// Connects once the started BL's deployment serves JSON on the port (within 30 s).
inline bool connectWhenServed(HmiClient& client, uint16_t port) {
    for (auto end = Clock::now() + std::chrono::seconds(30); Clock::now() < end;) {
        if (client.connect(port)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace qzbench
