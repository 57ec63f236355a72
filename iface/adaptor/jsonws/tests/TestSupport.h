#pragma once

// Helpers of the transport's tests: a running agent, fake connection queues, a recorder of log
// lines, free ports and a WebSocket client on websocketpp that collects what it receives.

#include "core/Agent.h"
#include "core/AutoPtr.h"
#include "core/Memory.h"
#include "core/Procedure.h"
#include "core/RefCountedPtr.h"
#include "core/ThreadedAgentBuilder.h"
#include "jsonws/IMessageQueue.h"
#include "log/Context.h"
#include "log/IMessageLogger.h"
#include "log/LogGlobals.h"

#include <json/json.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {
namespace test {

// Generous bound for waits that only fail when the code under test is broken.
constexpr std::chrono::seconds FAILURE_BOUND(20);

// A started single-threaded agent that stops when the object goes.
class RunningAgent {
public:
    explicit RunningAgent(const char* name = "JsonWsTest");
    ~RunningAgent();
    const core::Agent& agent() const { return m_Agent; }
    // Runs the function as a job on the agent and waits until it has run.
    void run(const std::function<void()>& function);
    // Waits until every job posted so far has run.
    void settle() {
        run([] {});
    }

private:
    core::Agent m_Agent;
};

// Collects the texts a connection would send.
class FakeQueue : public IMessageQueue {
public:
    void send(const std::string& text) override;
    std::vector<std::string> sent();
    void clear();
    // Waits until at least n texts were sent.
    bool waitCount(std::size_t n);

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    std::vector<std::string> m_Sent;
};

core::memory::Model* testModel();

template <class T, class... Args>
core::AutoPtr<T> makeCounted(Args&&... args) {
    return core::AutoPtr<T>(
        core::memory::pointer::refcounted::RefCountedPtr<T>::create(testModel(), std::forward<Args>(args)...));
}

// The text lines logged while it is installed.
class LogRecorder : public base::log::IMessageLogger {
public:
    struct Line {
        std::string context;
        int level;
        std::string text;
    };
    LogRecorder();
    ~LogRecorder() override;

    bool registerContext(const std::shared_ptr<base::log::Anchor>&, int, int) override { return true; }
    bool contextMessage(const std::shared_ptr<base::log::Anchor>&, uint16_t, const std::string&,
                        uint32_t, const NDltTender::DltTender&) override {
        return true;
    }
    bool logText(const std::shared_ptr<base::log::Anchor>& anchor, const std::string& text,
                 const std::string&, int level, uint32_t, const NDltTender::DltTender&) override;
    bool logMessage(const std::shared_ptr<base::log::Anchor>&, int, const google::protobuf::MessageLite&,
                    const NDltTender::DltTender&) override {
        return true;
    }
    bool logBinary(const std::shared_ptr<base::log::Anchor>&, uint32_t, const std::string&, int,
                   uint32_t, const NDltTender::DltTender&) override {
        return true;
    }

    // Lines at the level whose text contains the fragment.
    std::vector<std::string> find(int level, const std::string& fragment);
    std::size_t count(int level, const std::string& fragment) { return find(level, fragment).size(); }
    bool waitFor(int level, const std::string& fragment, std::size_t times = 1);

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    std::vector<Line> m_Lines;
};

// Installs the recorder as the process's log back end for the lifetime of the object.
class ScopedLogRecorder {
public:
    ScopedLogRecorder();
    ~ScopedLogRecorder();
    LogRecorder& operator*() { return *m_Recorder; }
    LogRecorder* operator->() { return m_Recorder.get(); }

private:
    std::shared_ptr<LogRecorder> m_Recorder;
};

// A TCP port on 127.0.0.1 that was free a moment ago.
uint16_t freePort();

// Parses a reply; null when it is not JSON.
Json::Value parse(const std::string& text);
// The compact form the transport writes (with its line feed).
std::string compact(const Json::Value& value);

// A WebSocket client on its own thread that collects received messages in order.
class TestClient {
public:
    // Connects to ws://127.0.0.1:<port>/ and waits until open (or failed).
    explicit TestClient(uint16_t port);
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    bool isOpen();
    // A text frame (binary when asked).
    void send(const std::string& text, bool binary = false);
    // The next received message, waiting up to the bound; false when none came.
    bool next(std::string& message, std::chrono::milliseconds wait = FAILURE_BOUND);
    // The next message parsed, or null.
    Json::Value nextJson(std::chrono::milliseconds wait = FAILURE_BOUND);
    // Sends a request of the built-in interface with the token and returns the reply that
    // carries it, skipping nothing: proves that nothing else was received before it.
    bool probe(int token);
    bool waitClosed(std::chrono::milliseconds wait = FAILURE_BOUND);
    // The close code and reason the server sent (0 / empty when none).
    int closeCode();
    std::string closeReason();
    void close(int code = 1000, const std::string& reason = std::string());

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace test
}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
