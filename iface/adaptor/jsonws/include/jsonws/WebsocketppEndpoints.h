#pragma once

// The WebSocket endpoints of the communication task, on websocketpp's plain asio transport:
// one server that accepts peers on a port, and clients that each keep one connection to a
// remote URL and connect again a second after every loss. Each runs the library's event loop
// on a thread of its own and its callbacks only post jobs to the task; a server of a task on a
// LoopAgent runs on that agent's loop instead, with the task. The library stays inside the
// sources: this header names none of its types.
//
// The task creates an endpoint, calls start and then waitForStart, and stops it by destroying
// it (never on the endpoint's own thread); a server on the task's loop it retires instead
// (retireOnLoop): it closes its connections there and goes when the loop ends.

#include "core/AutoPtr.h"
#include "jsonws/JsonWsCommunicationTask.h"
#include "log/Context.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

class WebsocketppBase {
public:
    enum State { IDLE = 0, STARTING = 1, RUNNING = 2, FAILED = 3, SHUTTING_DOWN = 4, STOPPED = 5 };

    virtual ~WebsocketppBase();
    WebsocketppBase(const WebsocketppBase&) = delete;
    WebsocketppBase& operator=(const WebsocketppBase&) = delete;

    // Creates the endpoint thread (or starts on the task's loop); false when the endpoint was
    // started before.
    bool start();
    // On the task's loop, when the task lets go of the endpoint: an endpoint that runs on the
    // loop shuts down and hands itself (self) to the loop, which keeps it until its connections
    // have closed; answers false for one that has a thread of its own, which the caller
    // destroys (and so shuts down and joins).
    virtual bool retireOnLoop(const core::AutoPtr<WebsocketppBase>& self);
    // Waits until the endpoint runs (true) or failed or stopped (false).
    bool waitForStart();
    State getState() const;
    void setState(State state);

protected:
    // Logs to a context named after the derived class.
    WebsocketppBase(JsonWsCommunicationTask* task, const std::type_info& type);

    // The body of the endpoint thread.
    virtual void run() = 0;
    // Asks the event loop to shut down; called under the state mutex, only once the loop can
    // take handlers.
    virtual void requestShutdown() = 0;

    // Derived destructors call this first: arms the shutdown when the loop runs (or makes run
    // do it as soon as the loop can), then joins the thread.
    void shutdownAndJoin();
    // Called by run once the event loop is set up and about to run: from then on shutdown is
    // armed directly; a shutdown asked for earlier is armed now. Answers whether it was.
    bool markLoopReady();
    // The zero-delay timer of a running loop: STARTING becomes RUNNING; any later state stays.
    bool enterRunning();

    // The task's bound of messages in flight on one connection.
    std::size_t maxInFlight() const;
    // Called on the task's loop instead of creating a thread: false when the endpoint has no
    // loop to run on.
    virtual bool startOnLoop() { return false; }

    base::log::Context m_Log;
    // Null once a task that stopped has left an endpoint on its loop to finish closing.
    JsonWsCommunicationTask* m_Task;

private:
    mutable std::mutex m_Mutex;
    std::condition_variable m_Condition;
    State m_State = IDLE;
    bool m_LoopReady = false;
    bool m_ShutdownRequested = false;
    bool m_ShutdownArmed = false;
    bool m_StartCalled = false;
    std::thread m_Thread;
};

class WebsocketppServer : public WebsocketppBase {
public:
    class WebsocketppServerMessageQueue;

    // Listens on the settings' address at the port once started. With onTaskLoop, a server of
    // a task whose agent is a LoopAgent runs on that loop (the task's own server); otherwise
    // on a thread of its own.
    WebsocketppServer(JsonWsCommunicationTask* task, uint16_t port,
                      const WebsocketSettings& settings = WebsocketSettings(),
                      bool onTaskLoop = false);
    // Closes every connection with 1001 "bye bye...", waits for the closing handshakes and the
    // thread.
    ~WebsocketppServer() override;

    uint16_t getPort() const { return m_Port; }
    bool retireOnLoop(const core::AutoPtr<WebsocketppBase>& self) override;
    // Opens the listening socket on the caller's thread, before start (which then only begins
    // accepting); false with the reason when it cannot. Without it, start opens it.
    bool listen(std::string& reason);

protected:
    void run() override;
    void requestShutdown() override;
    bool startOnLoop() override;

private:
    struct Impl;
    uint16_t m_Port;
    std::unique_ptr<Impl> m_Impl;
};

class WebsocketppClient : public WebsocketppBase {
public:
    class WebsocketppClientMessageQueue;

    WebsocketppClient(JsonWsCommunicationTask* task, const std::string& url,
                      const WebsocketSettings& settings = WebsocketSettings());
    // Stops the loop, closes the connection without waiting and joins the thread.
    ~WebsocketppClient() override;

    const std::string& getUrl() const { return m_Url; }

protected:
    void run() override;
    void requestShutdown() override;

private:
    struct Impl;
    std::string m_Url;
    // The URL as log lines show it: without the user and password it may hold.
    std::string m_ShownUrl;
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
