#pragma once

// The hub of the JSON-over-WebSocket transport: owns the WebSocket endpoints, numbers the
// connections they open, keeps the registered providers and facades, and sends every outgoing
// message. DefaultCommunicationTask adds the message codec, the dispatcher and the calling-side
// tables.
//
// Threads: everything runs as jobs on the task's agent, one at a time and without locks. On a
// LoopAgent the server endpoint runs on that agent's thread too; other endpoint threads only
// call the three post* entry points. Providers are
// registered before start (while the deployment wires, before agents run jobs) or on the agent.
// The task must be destroyed after its agent stopped or on that agent.

#include "application/Common.h"
#include "core/AutoPtr.h"
#include "core/ResourcesBinder.h"
#include "jsonws/IMessageQueue.h"
#include "jsonws/MessageAddress.h"
#include "jsonws/ResultHandlers.h"
#include "log/Context.h"
#include "log/Limiter.h"

#include <json/value.h>
#include <json/writer.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

class Provider;
class Facade;
class ExternalServiceHandler;
class IProviderStatusListener;
class LoopAgent;
class WebsocketppBase;
class WebsocketppServer;

// Limits of the WebSocket endpoints. The server binds to the loopback address unless
// configured otherwise; the connection count and the bytes waiting to be written on one
// connection are capped, so neither many peers nor a peer that stops reading exhausts memory.
// An endpoint stops reading from a connection while more than maxInFlight of its messages
// wait to be processed or answered, and reads on once half of them are, so that one busy peer
// can neither queue work without end nor delay the others' requests.
//
// Any local process, a web page shown by a browser on the unit included, can reach the port:
// browsers' handshakes are refused by their Origin, and idle connections cannot hold every
// place of the limit.
struct WebsocketSettings {
    std::string address = "127.0.0.1";
    // Far above what the unit's clients need; at the limit one gives way to a new client.
    std::size_t maxConnections = 128;
    std::size_t maxBufferedBytes = std::size_t(4) << 20;
    // The largest frame read: the largest argument of any operation is a byte list of
    // "blob_bytes" (1 MiB) entries, up to four bytes each as JSON; twice that leaves room for
    // spacing and the rest of the message.
    std::size_t maxMessageSize = std::size_t(8) << 20;
    // The values one message may hold (every member's value and element): that byte list and
    // the rest. Each costs the tree about a hundred bytes.
    std::size_t maxValues = 1200000;
    std::size_t maxInFlight = 128;
    // Only a loopback address is listened on unless this allows another (a warning says so).
    bool allowNonLoopback = false;
    // Handshakes that carry an Origin (browsers do, HMI clients do not) are refused unless the
    // origin is one of these.
    std::vector<std::string> allowedOrigins;
    // A connection that holds no registration and has nothing in flight is closed once it has
    // sent nothing for this long (0: never). At the connection limit the one idle the longest
    // gives way to a new client whatever this says.
    std::size_t idleTimeoutMs = 60000;
    // What the messages that peers have begun and not finished may hold in all, over every
    // connection of the server: beyond it the connections holding the most are closed. Room
    // for four of the largest messages arriving at once. A message not finished within
    // idleTimeoutMs of its start closes its connection too, registrations or not.
    std::size_t maxUnfinishedBytes = std::size_t(32) << 20;
};

class JsonWsCommunicationTask : public app::manager::Common {
public:
    using ProviderKey = std::pair<std::string, std::string>;  // (component, interface)
    // Views of a received message's names: a request finds its provider without copying them.
    using ProviderKeyView = std::pair<std::string_view, std::string_view>;
    // The key's own order (component, then interface, byte by byte), across both forms.
    struct ProviderKeyLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return ProviderKeyView(a.first, a.second) < ProviderKeyView(b.first, b.second);
        }
    };
    using ProviderMap = std::map<ProviderKey, core::AutoPtr<Provider>, ProviderKeyLess>;
    using FacadeMap = std::map<Facade*, core::AutoPtr<Facade>>;

    // Runs on the given resources (the communication manager's). A port other than 0 creates the
    // server endpoint, which listens only once started.
    JsonWsCommunicationTask(const core::ResourcesBinder& resources, uint16_t port,
                            const WebsocketSettings& settings = WebsocketSettings());
    ~JsonWsCommunicationTask() override;

    // Opens the server's listening socket, on the caller's thread: false, with an ERROR line
    // naming the address, the port and the reason, when it cannot (port taken, address not
    // local). True when there is no server or it listens already.
    bool listen();
    // Starts every endpoint and waits until each listens, runs or failed.
    void start() override;
    // Shuts the endpoints down and drops every connection; providers and facades are told that
    // their connections closed.
    virtual void stop();
    // True at once when stopped; sleeps 10 ms and answers false while started.
    virtual bool idleStep();
    // Start or stop as a job on the task's own agent; false when it cannot be posted. The stop
    // job steps the task until it reports itself stopped.
    bool postStart();
    bool postStop();

    // Adds a client endpoint for a "ws://host:port" URL (before start); false when the URL is
    // refused.
    bool addClient(const std::string& url);

    // Endpoint entry points, called on endpoint threads: each posts a job to the agent and
    // answers whether it was posted.
    bool postOpenConnection(const core::AutoPtr<IMessageQueue>& queue);
    bool postIncomingMessage(std::string text, const core::AutoPtr<IMessageQueue>& queue);
    bool postCloseConnection(const core::AutoPtr<IMessageQueue>& queue);

    // At most one provider per (component, interface). The pointer forms neither own nor count.
    bool registerProvider(const core::AutoPtr<Provider>& provider);
    bool registerProvider(Provider* provider);
    bool unregisterProvider(const core::AutoPtr<Provider>& provider);
    bool unregisterProvider(Provider* provider);

    bool registerFacade(const core::AutoPtr<Facade>& facade);
    bool registerFacade(Facade* facade);
    bool unregisterFacade(const core::AutoPtr<Facade>& facade);
    bool unregisterFacade(Facade* facade);

    bool addProviderStatusListener(IProviderStatusListener* listener);
    bool removeProviderStatusListener(IProviderStatusListener* listener);
    // Called by a provider whose local interface became available or unavailable.
    void providerConnected(Provider* provider);
    void providerDisconnected(Provider* provider);

    // Serving side: the reply forms of the protocol, sent to one connection (sendSignal also to
    // ALL_CONNECTIONS).
    virtual void sendResult(const MessageAddress& address, const Json::Value& args,
                            const Json::Value& token, uint32_t connection) = 0;
    virtual void sendCustomError(const MessageAddress& address, const Json::Value& customError,
                                 const Json::Value& token, uint32_t connection) = 0;
    virtual void sendSignal(const MessageAddress& address, const Json::Value& args, bool invalid,
                            uint32_t connection) = 0;
    // One value for each connection of the set, in its order; by default one sendSignal each.
    virtual void sendSignal(const MessageAddress& address, const Json::Value& args, bool invalid,
                            const std::set<uint32_t>& connections);
    virtual void sendMethodError(const MessageAddress& address, int code,
                                 const std::string& description, const Json::Value& token,
                                 uint32_t connection) = 0;
    virtual void sendSignalError(const MessageAddress& address, int code,
                                 const std::string& description, uint32_t connection) = 0;

    // Calling side: a request or subscription at a remote peer.
    virtual bool sendRequest(const core::AutoPtr<IMethodCallResultHandler>& handler,
                             const MessageAddress& address, const Json::Value& args,
                             uint32_t connection) = 0;
    virtual bool registerSignal(const core::AutoPtr<ISignalReceiveHandler>& handler,
                                const MessageAddress& address, uint32_t connection, bool send) = 0;
    virtual bool unregisterSignal(const MessageAddress& address, uint32_t connection,
                                  bool send) = 0;

    // Parses and dispatches one received text.
    virtual void processMessage(const std::string& text, uint32_t connection) = 0;

    virtual void onConnectionOpened(uint32_t connection);
    virtual void onConnectionClosed(uint32_t connection);

    // The common send path: serialises compactly (with a trailing line feed) and queues.
    void sendMessage(const Json::Value& message, uint32_t connection);
    // Queues a text written already; `reply` when it answers a request (the connection's count
    // of requests in flight goes down).
    void sendText(std::string text, uint32_t connection, bool reply);
    // One text written already for each connection of the set, none of which it answers: the
    // connections share it.
    void sendShared(const SharedText& text, const std::set<uint32_t>& connections);

    // Called by the dispatcher for every request read from a connection: it stays in flight
    // (and counts against the connection's bound) until its reply is sent.
    void requestReceived(uint32_t connection);
    // Requests of the open connections that await their replies (a task on a LoopAgent tells
    // its loop, which polls briefly instead of sleeping while one is awaited).
    uint32_t getAwaitedReplies() const { return m_AwaitedReplies; }

    const ProviderMap& getProviders() const { return m_Providers; }
    const FacadeMap& getFacades() const { return m_Facades; }
    ExternalServiceHandler* getExternalServiceHandler() const;
    bool isStarted() const { return m_Started.load(); }
    uint16_t getPort() const { return m_Port; }
    std::size_t getEndpointCount() const { return m_Endpoints.size(); }
    std::size_t getConnectionCount() const { return m_Connections.size(); }
    bool hasConnection(uint32_t connection) const { return m_Connections.count(connection) > 0; }
    // The queue of an open connection; empty when the id is not open.
    core::AutoPtr<IMessageQueue> findConnection(uint32_t connection) const;
    const WebsocketSettings& getSettings() const { return m_Settings; }
    // The model the task's objects come from: the binder's, or a process-wide default one.
    core::memory::Model* getMemoryModel() const;
    // For the lines a peer's bad messages cause (of the task, its endpoints and providers), one
    // limiter per kind of line (its format): of each kind the first ones and then about one a
    // second get through, each after dropped ones with their count, so that a flood of bad
    // calls cannot fill the log and one kind of them hides no other. Any thread.
    base::log::Limiter* peerLines(const char* format) const;

protected:
    // A received text the task takes over, to process later (true): it then settles the
    // message itself (IMessageQueue::messageSettled). By default none is taken.
    virtual bool takesApart(const std::string& text, const core::AutoPtr<IMessageQueue>& queue);
    // Runs the body on the task's agent, unless the task has gone by then; any thread. False
    // when it cannot be posted.
    bool postToTask(std::function<void()> body);
    // Whether the task's agent is a LoopAgent, whose thread also reads for every connection.
    bool onLoop() const { return m_Loop != nullptr; }

    base::log::ContextStandard m_Log;
    base::log::ContextStandard m_MessageLog;

private:
    // Endpoints on the task's loop finish closing there; the others shut down now.
    void retireEndpoints();
    void processOpenConnection(const core::AutoPtr<IMessageQueue>& queue);
    void processIncomingMessage(const std::string& text, const core::AutoPtr<IMessageQueue>& queue);
    void processCloseConnection(const core::AutoPtr<IMessageQueue>& queue);
    template <class Body>
    bool postJob(Body&& body);
    void logOut(uint32_t connection, const std::string& text) const;
    void awaitedRepliesChanged(uint32_t added, uint32_t settled);
    static bool isReply(const Json::Value& message);

    uint16_t m_Port;
    WebsocketSettings m_Settings;
    mutable std::mutex m_PeerLinesMutex;
    mutable std::map<std::string, std::unique_ptr<base::log::Limiter>, std::less<>> m_PeerLines;
    core::AutoPtr<ExternalServiceHandler> m_ExternalServiceHandler;
    ProviderMap m_Providers;
    FacadeMap m_Facades;
    std::set<IProviderStatusListener*> m_Listeners;
    std::vector<core::AutoPtr<WebsocketppBase>> m_Endpoints;
    WebsocketppServer* m_Server = nullptr;  // one of the endpoints
    uint32_t m_ConnectionCounter = 0;
    uint32_t m_AwaitedReplies = 0;  // of every open connection
    std::map<uint32_t, core::AutoPtr<IMessageQueue>> m_Connections;
    // Also read by idleStep, which the communication manager calls on its own agent.
    std::atomic<bool> m_Started{false};
    Json::FastWriter m_Writer;
    // The task's agent when it is a LoopAgent (the binder's handle keeps it).
    LoopAgent* m_Loop;
    // Jobs still queued when the task is gone find this expired and do nothing.
    std::shared_ptr<int> m_Lifetime;
};

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
