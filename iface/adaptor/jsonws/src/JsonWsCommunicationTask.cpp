#include "jsonws/JsonWsCommunicationTask.h"

#include "DefaultModel.h"
#include "config/SecretSettings.h"
#include "core/Procedure.h"
#include "core/RefCountedPtr.h"
#include "jsonws/ExternalServiceHandler.h"
#include "jsonws/Facade.h"
#include "jsonws/IProviderStatusListener.h"
#include "jsonws/LoopAgent.h"
#include "jsonws/Provider.h"
#include "jsonws/Sensitive.h"
#include "jsonws/WebsocketppEndpoints.h"

#include <algorithm>
#include <chrono>
#include <regex>
#include <thread>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

namespace detail {
core::memory::Model* orDefaultModel(core::memory::Model* model) {
    static core::memory::DefaultModel defaultModel;
    return model ? model : &defaultModel;
}
}  // namespace detail

using core::memory::pointer::refcounted::RefCountedPtr;

IMessageQueue::~IMessageQueue() = default;
IMethodCallResultHandler::~IMethodCallResultHandler() = default;
ISignalReceiveHandler::~ISignalReceiveHandler() = default;
IProviderStatusListener::~IProviderStatusListener() = default;

namespace {
constexpr auto IDLE_STEP = std::chrono::microseconds(10000);

// The line that tells a user the server is up, on a context of its own that the shipped
// configuration shows: the task's own context stays at warnings.
const base::log::ContextStandard& servingLog() {
    static const base::log::ContextStandard log(typeid(JsonWsCommunicationTask), "Serving");
    return log;
}

template <class T>
core::AutoPtr<T> unowned(T* object) {
    return core::AutoPtr<T>(object, &core::memory::control::none::shared());
}
}  // namespace

JsonWsCommunicationTask::JsonWsCommunicationTask(const core::ResourcesBinder& resources,
                                                 uint16_t port, const WebsocketSettings& settings)
    : app::manager::Common(resources),
      m_Log(typeid(JsonWsCommunicationTask)),
      m_MessageLog(typeid(JsonWsCommunicationTask), "msg"),
      m_Port(port),
      m_Settings(settings),
      m_Loop(dynamic_cast<LoopAgent*>(getAgent().getImplementation())),
      m_Lifetime(std::make_shared<int>(0)) {
    if (m_Port != 0) {
        m_Log.debug("add websocket server on port %u", static_cast<unsigned>(m_Port));
        // On a LoopAgent the server runs on the task's own thread.
        auto server = RefCountedPtr<WebsocketppServer>::create(getMemoryModel(), this, m_Port,
                                                               m_Settings, true);
        if (server) {
            m_Server = server.get();
            m_Endpoints.emplace_back(server);
        } else {
            m_Log.error("no memory for the websocket server on port %u",
                        static_cast<unsigned>(m_Port));
        }
    }
}

base::log::Limiter* JsonWsCommunicationTask::peerLines(const char* format) const {
    std::lock_guard<std::mutex> lock(m_PeerLinesMutex);
    auto it = m_PeerLines.find(std::string_view(format));
    if (it == m_PeerLines.end()) {
        it = m_PeerLines.emplace(format, base::log::makePeerLineLimiter()).first;
    }
    return it->second.get();
}

JsonWsCommunicationTask::~JsonWsCommunicationTask() {
    if (m_Started) m_Log.warn("destroying JsonWsCommunicationTask without stopping before!");
    // The endpoint threads post to this task: they end before anything else goes.
    m_Server = nullptr;
    retireEndpoints();
    m_Lifetime.reset();
    for (auto& entry : m_Providers)
        entry.second->setCommunicationTask(core::AutoPtr<JsonWsCommunicationTask>());
    for (auto& entry : m_Facades)
        entry.second->setCommunicationTask(core::AutoPtr<JsonWsCommunicationTask>());
    m_Connections.clear();
    m_Facades.clear();
    m_Providers.clear();
    m_ExternalServiceHandler.reset();
}

core::memory::Model* JsonWsCommunicationTask::getMemoryModel() const {
    return detail::orDefaultModel(getModel());
}

core::AutoPtr<IMessageQueue> JsonWsCommunicationTask::findConnection(uint32_t connection) const {
    auto it = m_Connections.find(connection);
    return it == m_Connections.end() ? core::AutoPtr<IMessageQueue>() : it->second;
}

ExternalServiceHandler* JsonWsCommunicationTask::getExternalServiceHandler() const {
    return m_ExternalServiceHandler.get();
}

bool JsonWsCommunicationTask::listen() {
    if (!m_Server || m_Started) return true;
    std::string reason;
    if (m_Server->listen(reason)) return true;
    m_Log.error("cannot listen for JSON peers on %s port %u: %s", m_Settings.address.c_str(),
                static_cast<unsigned>(m_Port), reason.c_str());
    return false;
}

void JsonWsCommunicationTask::start() {
    m_Log.debug("starting JsonWsCommunicationTask");
    if (m_Started) return;
    if (m_Endpoints.empty()) {
        m_Log.warn("no connection sources defined!");
    } else {
        for (auto& endpoint : m_Endpoints) endpoint->start();
        // A failed endpoint has logged why; the others serve on.
        for (auto& endpoint : m_Endpoints) {
            if (endpoint->waitForStart() && endpoint.get() == m_Server) {
                servingLog().debug("serving JSON on %s:%u", m_Settings.address.c_str(),
                                   static_cast<unsigned>(m_Port));
            }
        }
    }
    m_Started = true;
}

void JsonWsCommunicationTask::stop() {
    if (!m_Started) return;
    m_Log.debug("stopping JsonWsCommunicationTask");
    m_Started = false;
    m_Server = nullptr;
    retireEndpoints();
    // Providers and facades learn that every connection went, so that no subscription of a
    // closed connection stays behind; the close jobs still queued find the id cleared.
    std::map<uint32_t, core::AutoPtr<IMessageQueue>> connections;
    connections.swap(m_Connections);
    awaitedRepliesChanged(0, m_AwaitedReplies);
    for (auto& entry : connections) {
        entry.second->setConnectionId(0);
        entry.second->markClosed();
        onConnectionClosed(entry.first);
    }
    for (auto& entry : m_Providers) entry.second->stopServing();
}

void JsonWsCommunicationTask::retireEndpoints() {
    std::vector<core::AutoPtr<WebsocketppBase>> endpoints;
    endpoints.swap(m_Endpoints);
    for (auto& endpoint : endpoints) endpoint->retireOnLoop(endpoint);
    // Those with threads of their own shut down and are joined here.
    endpoints.clear();
}

bool JsonWsCommunicationTask::idleStep() {
    if (!m_Started) return true;
    std::this_thread::sleep_for(IDLE_STEP);
    return false;
}

bool JsonWsCommunicationTask::addClient(const std::string& url) {
    static const std::regex pattern("^wss?://.+:\\d+$");
    // A user and password in the URL never reach the log.
    const std::string shown = base::config::maskedUrls(url);
    if (!std::regex_match(url, pattern)) {
        m_Log.error("ignoring invalid websocket URL: %s", shown.c_str());
        return false;
    }
    m_Log.debug("add websocket client for URL %s", shown.c_str());
    auto client = RefCountedPtr<WebsocketppClient>::create(getMemoryModel(), this, url, m_Settings);
    if (!client) {
        m_Log.error("no memory for the websocket client for URL %s", shown.c_str());
        return false;
    }
    m_Endpoints.emplace_back(client);
    return true;
}

template <class Body>
bool JsonWsCommunicationTask::postJob(Body&& body) {
    const core::Agent& agent = getAgent();
    if (!agent.isAvailable()) return false;
    std::weak_ptr<int> alive = m_Lifetime;
    core::exec::Procedure procedure(
        [alive, body = std::forward<Body>(body)](bool run) mutable {
            if (run && !alive.expired()) body();
        },
        typeid(JsonWsCommunicationTask));
    return agent.post(procedure);
}

bool JsonWsCommunicationTask::postStart() {
    return postJob([this] { start(); });
}

bool JsonWsCommunicationTask::postStop() {
    return postJob([this] {
        stop();
        while (!idleStep()) {
        }
    });
}

bool JsonWsCommunicationTask::postOpenConnection(const core::AutoPtr<IMessageQueue>& queue) {
    return postJob([this, queue] { processOpenConnection(queue); });
}

bool JsonWsCommunicationTask::postIncomingMessage(std::string text,
                                                  const core::AutoPtr<IMessageQueue>& queue) {
    // In flight from now until processed (a request: until answered).
    queue->messageReceived();
    // The server on the task's loop: with no job waiting the message is processed at once,
    // as a job posted now would be next.
    if (m_Loop && m_Loop->idleOnCallingThread()) {
        processIncomingMessage(text, queue);
        return true;
    }
    if (postJob([this, queue, text = std::move(text)] { processIncomingMessage(text, queue); }))
        return true;
    queue->messageSettled();
    return false;
}

bool JsonWsCommunicationTask::postCloseConnection(const core::AutoPtr<IMessageQueue>& queue) {
    return postJob([this, queue] { processCloseConnection(queue); });
}

void JsonWsCommunicationTask::processOpenConnection(const core::AutoPtr<IMessageQueue>& queue) {
    if (!m_Started) {
        // Opened just before stop() retired its endpoint: kept, its socket would stay open
        // for the task's whole life with nobody serving it.
        m_Log.debug("connection opened after the stop; dropped");
        return;
    }
    const uint32_t id = ++m_ConnectionCounter;
    queue->setConnectionId(id);
    m_Connections.emplace(id, queue);
    m_Log.debug("connection opened (connectionId=%u)", id);
    onConnectionOpened(id);
}

void JsonWsCommunicationTask::processIncomingMessage(const std::string& text,
                                                     const core::AutoPtr<IMessageQueue>& queue) {
    const uint32_t id = queue->getConnectionId();
    if (id == 0 || m_Connections.find(id) == m_Connections.end()) {
        // A text still queued when stop() closed its connection is normal at a stop.
        if (id == 0 && !m_Started)
            m_Log.debug("processIncomingMessage: invalid message queue");
        else
            m_Log.error("processIncomingMessage: invalid message queue");
        queue->messageSettled();
        return;
    }
    // Its peer left while it waited: read for nobody.
    if (queue->hasClosed()) {
        queue->messageSettled();
        return;
    }
    if (takesApart(text, queue)) return;
    processMessage(text, id);
    queue->messageSettled();
}

bool JsonWsCommunicationTask::takesApart(const std::string&, const core::AutoPtr<IMessageQueue>&) {
    return false;
}

bool JsonWsCommunicationTask::postToTask(std::function<void()> body) {
    return postJob(std::move(body));
}

void JsonWsCommunicationTask::requestReceived(uint32_t connection) {
    auto it = m_Connections.find(connection);
    if (it == m_Connections.end()) return;
    it->second->requestAwaitsReply();
    awaitedRepliesChanged(1, 0);
}

// The loop polls for a while before it sleeps when replies are awaited.
void JsonWsCommunicationTask::awaitedRepliesChanged(uint32_t added, uint32_t settled) {
    const uint32_t total = m_AwaitedReplies + added;
    const uint32_t gone = std::min(settled, total);
    m_AwaitedReplies = total - gone;
    if (m_Loop) m_Loop->awaitReplies(added, gone);
}

void JsonWsCommunicationTask::processCloseConnection(const core::AutoPtr<IMessageQueue>& queue) {
    const uint32_t id = queue->getConnectionId();
    queue->setConnectionId(0);
    queue->markClosed();
    auto it = id == 0 ? m_Connections.end() : m_Connections.find(id);
    if (it == m_Connections.end()) {
        // stop() has closed it already: normal at a stop.
        if (id == 0 && !m_Started)
            m_Log.debug("processCloseConnection: invalid message queue");
        else
            m_Log.error("processCloseConnection: invalid message queue");
        return;
    }
    m_Connections.erase(it);
    awaitedRepliesChanged(0, queue->getAwaitingReplies());
    m_Log.debug("connection closed (connectionId=%u)", id);
    onConnectionClosed(id);
}

void JsonWsCommunicationTask::onConnectionOpened(uint32_t connection) {
    if (m_ExternalServiceHandler) m_ExternalServiceHandler->onConnectionOpened(connection);
}

void JsonWsCommunicationTask::onConnectionClosed(uint32_t connection) {
    if (m_ExternalServiceHandler) m_ExternalServiceHandler->onConnectionClosed(connection);
    // A copy: a provider may unregister while it is told.
    std::vector<core::AutoPtr<Provider>> providers;
    providers.reserve(m_Providers.size());
    for (auto& entry : m_Providers) providers.push_back(entry.second);
    for (auto& provider : providers) provider->onConnectionClosed(connection);
}

bool JsonWsCommunicationTask::registerProvider(const core::AutoPtr<Provider>& provider) {
    if (!provider) return false;
    const ProviderKey key(provider->getComponent(), provider->getInterface());
    if (m_Providers.find(key) != m_Providers.end()) return false;
    m_Providers.emplace(key, provider);
    provider->setCommunicationTask(unowned<JsonWsCommunicationTask>(this));
    return true;
}

bool JsonWsCommunicationTask::registerProvider(Provider* provider) {
    return registerProvider(unowned(provider));
}

bool JsonWsCommunicationTask::unregisterProvider(const core::AutoPtr<Provider>& provider) {
    return unregisterProvider(provider.get());
}

bool JsonWsCommunicationTask::unregisterProvider(Provider* provider) {
    if (!provider) return false;
    auto it = m_Providers.find(ProviderKey(provider->getComponent(), provider->getInterface()));
    if (it == m_Providers.end() || it->second.get() != provider) return false;
    // Peers are told the interface went, so that availability answers never list a provider
    // that is gone.
    if (provider->isConnected()) providerDisconnected(provider);
    core::AutoPtr<Provider> keep = it->second;
    m_Providers.erase(it);
    provider->setCommunicationTask(core::AutoPtr<JsonWsCommunicationTask>());
    return true;
}

bool JsonWsCommunicationTask::registerFacade(const core::AutoPtr<Facade>& facade) {
    if (!facade || m_Facades.find(facade.get()) != m_Facades.end()) return false;
    m_Facades.emplace(facade.get(), facade);
    if (!m_ExternalServiceHandler) {
        auto handler = RefCountedPtr<ExternalServiceHandler>::create(getMemoryModel(), this);
        m_ExternalServiceHandler = core::AutoPtr<ExternalServiceHandler>(handler);
    }
    facade->setCommunicationTask(unowned<JsonWsCommunicationTask>(this));
    return true;
}

bool JsonWsCommunicationTask::registerFacade(Facade* facade) {
    return registerFacade(unowned(facade));
}

bool JsonWsCommunicationTask::unregisterFacade(const core::AutoPtr<Facade>& facade) {
    return unregisterFacade(facade.get());
}

bool JsonWsCommunicationTask::unregisterFacade(Facade* facade) {
    auto it = m_Facades.find(facade);
    if (it == m_Facades.end()) return false;
    core::AutoPtr<Facade> keep = it->second;
    m_Facades.erase(it);
    facade->setCommunicationTask(core::AutoPtr<JsonWsCommunicationTask>());
    // The handler stays with the task even when no facade remains: the requests and
    // subscriptions it made still point to it.
    return true;
}

bool JsonWsCommunicationTask::addProviderStatusListener(IProviderStatusListener* listener) {
    return listener && m_Listeners.insert(listener).second;
}

bool JsonWsCommunicationTask::removeProviderStatusListener(IProviderStatusListener* listener) {
    return m_Listeners.erase(listener) > 0;
}

void JsonWsCommunicationTask::providerConnected(Provider* provider) {
    const std::set<IProviderStatusListener*> listeners = m_Listeners;
    for (IProviderStatusListener* listener : listeners) listener->onProviderStatus(provider, true);
}

void JsonWsCommunicationTask::providerDisconnected(Provider* provider) {
    const std::set<IProviderStatusListener*> listeners = m_Listeners;
    for (IProviderStatusListener* listener : listeners) listener->onProviderStatus(provider, false);
}

void JsonWsCommunicationTask::logOut(uint32_t connection, const std::string& text) const {
    if (!m_MessageLog.isVerboseEnabled()) return;
    std::string line = connection == ALL_CONNECTIONS ? "OUT c=ANY: "
                                                     : "OUT c=" + std::to_string(connection) + ": ";
    line += redacted(text);
    // The writer ends a message with a line feed; the line does not.
    while (!line.empty() && line.back() == '\n') line.pop_back();
    const std::size_t limit = base::log::Context::getLogContainerMaxSize();
    if (line.size() > limit) line.resize(limit);
    m_MessageLog.logText(line.c_str(), nullptr, base::log::LEVEL_VERBOSE);
}

void JsonWsCommunicationTask::sendMessage(const Json::Value& message, uint32_t connection) {
    if (!m_Started) {
        m_Log.debug("discarding message; communication task has been shut down already");
        return;
    }
    sendText(m_Writer.write(message), connection, isReply(message));
}

void JsonWsCommunicationTask::sendText(std::string text, uint32_t connection, bool reply) {
    if (!m_Started) {
        m_Log.debug("discarding message; communication task has been shut down already");
        return;
    }
    if (connection == ALL_CONNECTIONS) {
        const auto shared = std::make_shared<const std::string>(std::move(text));
        for (auto& entry : m_Connections) entry.second->sendShared(shared);
        logOut(connection, *shared);
        return;
    }
    auto it = m_Connections.find(connection);
    if (it == m_Connections.end()) {
        m_Log.warn("failed to send message; unknown connection id: %u", connection);
        return;
    }
    logOut(connection, text);
    it->second->send(std::move(text));
    if (reply && it->second->replySent()) awaitedRepliesChanged(0, 1);
}

void JsonWsCommunicationTask::sendShared(const SharedText& text,
                                         const std::set<uint32_t>& connections) {
    if (!m_Started) {
        m_Log.debug("discarding message; communication task has been shut down already");
        return;
    }
    for (uint32_t connection : connections) {
        auto it = m_Connections.find(connection);
        if (it == m_Connections.end()) {
            m_Log.warn("failed to send message; unknown connection id: %u", connection);
            continue;
        }
        logOut(connection, *text);
        it->second->sendShared(text);
    }
}

void JsonWsCommunicationTask::sendSignal(const MessageAddress& address, const Json::Value& args,
                                         bool invalid, const std::set<uint32_t>& connections) {
    for (uint32_t connection : connections) sendSignal(address, args, invalid, connection);
}

// A "result", or an "error" that is not about a signal: the answer to a request.
bool JsonWsCommunicationTask::isReply(const Json::Value& message) {
    static const char TYPE[] = "type";
    const Json::Value* type = message.find(TYPE, TYPE + 4);
    if (!type || !type->isString()) return false;
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!type->getString(&begin, &end)) return false;
    const std::string kind(begin, end);
    if (kind == "result") return true;
    static const char SIGNAL[] = "signal";
    return kind == "error" && !message.find(SIGNAL, SIGNAL + 6);
}

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
