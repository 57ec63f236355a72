#include "jsonws/ExternalServiceHandler.h"

#include "DefaultModel.h"
#include "core/RefCountedPtr.h"
#include "jsonws/Facade.h"
#include "jsonws/InterfaceStatusProvider.h"
#include "jsonws/JsonWsCommunicationTask.h"
#include "strings/StringUtils.h"

#include <algorithm>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

namespace {

const char* const METHOD_NAME = "GetAvailableInterfaces";
const char* const SIGNAL_NAME = "UpdateInterface";

MessageAddress builtinAddress(const char* name) {
    return MessageAddress(std::string(), InterfaceStatusProvider::INTERFACE_NAME, name);
}

// The text form of a peer's value; false for arrays and objects, which have none.
bool textOf(const Json::Value& value, std::string& out) {
    if (value.isArray() || value.isObject()) return false;
    out = value.isNull() ? std::string() : value.asString();
    return true;
}

// A member of an object (null for anything that is not an object).
const Json::Value& memberOf(const Json::Value& value, const char* key) {
    static const Json::Value null;
    if (!value.isObject()) return null;
    const Json::Value* found = value.find(key, key + std::char_traits<char>::length(key));
    return found ? *found : null;
}

}  // namespace

void GetAvailableHandler::onResult(const Json::Value& args) {
    const Json::Value& list = memberOf(args, "list");
    if (!list.isArray()) return;
    for (const Json::Value& element : list) {
        std::string component;
        if (!textOf(memberOf(element, "component"), component)) continue;
        const Json::Value& interfaces = memberOf(element, "interfaces");
        if (!interfaces.isArray()) continue;
        for (const Json::Value& name : interfaces) {
            std::string interface;
            if (textOf(name, interface))
                m_Owner->addRemoteInterface(
                    ExternalServiceHandler::InterfaceKey(component, interface), m_Connection);
        }
    }
}

void GetAvailableHandler::onCustomError(const Json::Value& customError) {
    std::string text;
    if (!textOf(customError, text)) text = "<structured error>";
    static const char* const LINE = "failed to get available interfaces: '%s'";
    m_Owner->log().warnArg(m_Owner->peerLines(LINE), LINE,
                           base::strings::escapeControls(text).c_str());
}

void GetAvailableHandler::onBuiltinError(int code) {
    static const char* const LINE = "failed to get available interfaces: error=%d";
    m_Owner->log().warnArg(m_Owner->peerLines(LINE), LINE, code);
}

void UpdateHandler::onSignal(const Json::Value& args) {
    bool malformed = false;
    const Json::Value& list = memberOf(args, "list");
    if (!list.isArray()) {
        malformed = true;
    } else {
        for (const Json::Value& element : list) {
            std::string component;
            const Json::Value& interfaces = memberOf(element, "interfaces");
            if (!textOf(memberOf(element, "component"), component) || !interfaces.isArray()) {
                malformed = true;
                continue;
            }
            for (const Json::Value& entry : interfaces) {
                std::string name;
                if (!entry.isArray() || entry.size() != 2 || !textOf(entry[0u], name)) {
                    malformed = true;
                    continue;
                }
                const Json::Value& flag = entry[1u];
                bool available = false;
                if (flag.isBool())
                    available = flag.asBool();
                else if (flag.isNumeric())
                    available = flag.asDouble() != 0.0;
                else if (!flag.isNull()) {
                    malformed = true;
                    continue;
                }
                m_Owner->updateRemoteInterface(
                    ExternalServiceHandler::InterfaceKey(component, name), m_Connection, available);
            }
        }
    }
    static const char* const LINE = "malformed signal: qz.iface.adaptor.jsonws.Interface.UpdateInterface";
    if (malformed) m_Owner->log().warnArg(m_Owner->peerLines(LINE), "%s", LINE);
}

ExternalServiceHandler::ExternalServiceHandler(JsonWsCommunicationTask* task)
    : m_Log(typeid(ExternalServiceHandler)), m_Task(task) {}

base::log::Limiter* ExternalServiceHandler::peerLines(const char* format) const {
    return m_Task != nullptr ? m_Task->peerLines(format) : nullptr;
}

ExternalServiceHandler::~ExternalServiceHandler() = default;

void ExternalServiceHandler::onConnectionOpened(uint32_t connection) {
    using core::memory::pointer::refcounted::RefCountedPtr;
    core::memory::Model* model = m_Task->getMemoryModel();
    core::AutoPtr<IMethodCallResultHandler> request(
        RefCountedPtr<GetAvailableHandler>::create(model, this, connection));
    if (request)
        m_Task->sendRequest(request, builtinAddress(METHOD_NAME), Json::Value(), connection);
    core::AutoPtr<ISignalReceiveHandler> update(
        RefCountedPtr<UpdateHandler>::create(model, this, connection));
    if (update) m_Task->registerSignal(update, builtinAddress(SIGNAL_NAME), connection, true);
}

void ExternalServiceHandler::onConnectionClosed(uint32_t connection) {
    auto peer = m_Peers.find(connection);
    if (peer != m_Peers.end()) {
        for (RemoteTable::iterator entry : peer->second.entries) m_Remote.erase(entry);
        m_Peers.erase(peer);
    }
    std::vector<Facade*> facades;
    for (const auto& entry : m_Task->getFacades())
        if (entry.second->getConnection() == connection) facades.push_back(entry.first);
    for (Facade* facade : facades) facade->setConnection(0);
}

void ExternalServiceHandler::addRemoteInterface(const InterfaceKey& key, uint32_t connection) {
    Peer& peer = m_Peers[connection];
    if (peer.entries.size() >= MAX_OFFERED_PER_PEER) {
        if (!peer.toldOverBound) {
            peer.toldOverBound = true;
            m_Log.warn("connection %u offers more than %zu interfaces: the others are ignored",
                       connection, MAX_OFFERED_PER_PEER);
        }
        return;
    }
    // The first connection that offers an interface keeps it.
    const auto added = m_Remote.emplace(key, connection);
    if (!added.second) return;
    peer.entries.push_back(added.first);
    if (peer.entries.size() == 1) markOffering(connection, true);
    bindFacades(key, connection);
}

void ExternalServiceHandler::updateRemoteInterface(const InterfaceKey& key, uint32_t connection,
                                                   bool available) {
    if (available) {
        addRemoteInterface(key, connection);
        return;
    }
    auto it = m_Remote.find(key);
    if (it == m_Remote.end() || it->second != connection) return;
    auto peer = m_Peers.find(connection);
    if (peer != m_Peers.end()) {
        std::vector<RemoteTable::iterator>& entries = peer->second.entries;
        auto held = std::find(entries.begin(), entries.end(), it);
        if (held != entries.end()) {
            *held = entries.back();
            entries.pop_back();
        }
        if (entries.empty()) markOffering(connection, false);
    }
    m_Remote.erase(it);
    bindFacades(key, 0);
}

void ExternalServiceHandler::markOffering(uint32_t connection, bool offering) {
    core::AutoPtr<IMessageQueue> queue = m_Task->findConnection(connection);
    if (queue) queue->setOffering(offering);
}

void ExternalServiceHandler::bindFacades(const InterfaceKey& key, uint32_t connection) {
    std::vector<Facade*> facades;
    // The interface first: it tells facades apart (most share the component).
    for (const auto& entry : m_Task->getFacades())
        if (entry.second->getInterface() == key.second && entry.second->getComponent() == key.first)
            facades.push_back(entry.first);
    for (Facade* facade : facades) facade->setConnection(connection);
}

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
