/*
 * Tells peers which interfaces of the task are available at the moment. A table from component and
 * interface to an availability flag is filled from two sides: status callbacks of the task
 * overwrite an entry, and a lookup adds the task's providers that have no entry yet. A request is
 * answered with the available part of that table, while registered connections get every reported
 * change as a signal with one entry. The provider listens to the task it is set on, so a change of
 * task also moves the listener.
 */
#include "jsonws/InterfaceStatusProvider.h"

#include "DefaultModel.h"
#include "core/RefCountedPtr.h"
#include "jsonws/JsonWsCommunicationTask.h"

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

const char* const InterfaceStatusProvider::INTERFACE_NAME = "qz.iface.adaptor.jsonws.Interface";

namespace {
const char* const METHOD_NAME = "GetAvailableInterfaces";
const char* const SIGNAL_NAME = "UpdateInterface";
}  // namespace

std::string GetAvailableInterfacesHandler::getComponent() const {
    return m_Owner->getComponent();
}
std::string GetAvailableInterfacesHandler::getInterface() const {
    return m_Owner->getInterface();
}
std::string GetAvailableInterfacesHandler::getName() const {
    return METHOD_NAME;
}

// Answers {"list":[{"component":"c","interfaces":["i"]}]}. The interfaces are plain names here,
// because unavailable ones are left out; the signal sends pairs of name and flag instead. The
// arguments are ignored.
bool GetAvailableInterfacesHandler::processRequest(const Json::Value&, const Json::Value& token,
                                                   uint32_t connection) {
    const InterfaceStatusProvider::StatusTable table = m_Owner->getStatusTable();
    Json::Value list(Json::arrayValue);
    for (const auto& component : table) {
        Json::Value interfaces(Json::arrayValue);
        for (const auto& entry : component.second)
            if (entry.second) interfaces.append(entry.first);
        // A component with no available interface is left out, not listed with an empty array.
        if (interfaces.empty()) continue;
        Json::Value element(Json::objectValue);
        element["component"] = component.first;
        element["interfaces"] = interfaces;
        list.append(element);
    }
    Json::Value args(Json::objectValue);
    args["list"] = list;
    return m_Owner->sendResult(makeAddress(), args, token, connection);
}

std::string UpdateInterfaceStatus::getComponent() const {
    return m_Owner->getComponent();
}
std::string UpdateInterfaceStatus::getInterface() const {
    return m_Owner->getInterface();
}
std::string UpdateInterfaceStatus::getName() const {
    return SIGNAL_NAME;
}

// A repeated registration is absorbed by the set without an error. The force flag is ignored: the
// present state is not sent here, a peer asks for it with the request.
void UpdateInterfaceStatus::signIn(uint32_t connection, bool) {
    m_Subscribers.insert(connection);
}

void UpdateInterfaceStatus::signOut(uint32_t connection, bool) {
    m_Subscribers.erase(connection);
}

// Interface i of component c going away is sent as
// {"list":[{"component":"c","interfaces":[["i",false]]}]}.
void UpdateInterfaceStatus::sendUpdate(const std::pair<std::string, std::string>& entry,
                                       bool available) {
    if (m_Subscribers.empty()) return;
    Json::Value pair(Json::arrayValue);
    pair.append(entry.second);
    pair.append(available);
    Json::Value interfaces(Json::arrayValue);
    interfaces.append(pair);
    Json::Value element(Json::objectValue);
    element["component"] = entry.first;
    element["interfaces"] = interfaces;
    Json::Value args(Json::objectValue);
    args["list"] = Json::Value(Json::arrayValue);
    args["list"].append(element);
    const MessageAddress address = makeAddress();
    for (uint32_t connection : m_Subscribers) m_Owner->sendSignal(address, args, false, connection);
}

// Has no serving side to wait for, so it is connected from the start; otherwise
// Provider::handleRequest would turn its calls away.
InterfaceStatusProvider::InterfaceStatusProvider(core::memory::Model* model)
    : Provider(std::string(), INTERFACE_NAME) {
    setConnectedFlag(true);
    model = detail::orDefaultModel(model);
    using core::memory::pointer::refcounted::RefCountedPtr;
    m_Update = core::AutoPtr<UpdateInterfaceStatus>(
        RefCountedPtr<UpdateInterfaceStatus>::create(model, this));
    addSignalHandler(SIGNAL_NAME, m_Update);
    addMethodHandler(METHOD_NAME,
                     core::AutoPtr<MethodMessageHandler>(
                         RefCountedPtr<GetAvailableInterfacesHandler>::create(model, this)));
}

// Stops listening before the table and the handler go: the base destructor unregisters from the
// task only afterwards, when a callback would find neither.
InterfaceStatusProvider::~InterfaceStatusProvider() {
    if (JsonWsCommunicationTask* task = getCommunicationTask())
        task->removeProviderStatusListener(this);
    m_Table.clear();
    m_Update.reset();
}

bool InterfaceStatusProvider::setCommunicationTask(
    const core::AutoPtr<JsonWsCommunicationTask>& task) {
    // The old task has to be left before the base class overwrites the pointer to it. A null task
    // only ends the listening.
    if (JsonWsCommunicationTask* old = getCommunicationTask())
        old->removeProviderStatusListener(this);
    Provider::setCommunicationTask(task);
    if (task) task->addProviderStatusListener(this);
    return true;
}

// Sends the signal on every callback, even when the table already holds the same flag, and stores
// the entry afterwards.
void InterfaceStatusProvider::onProviderStatus(Provider* provider, bool available) {
    const std::pair<std::string, std::string> entry(provider->getComponent(),
                                                    provider->getInterface());
    if (m_Update) m_Update->sendUpdate(entry, available);
    m_Table[entry.first][entry.second] = available;
}

// Adds the task's providers that no callback has reported yet, with their present flag. An entry
// that exists is left alone, as the callbacks keep it current. Without a task the table is
// returned as it stands.
const InterfaceStatusProvider::StatusTable& InterfaceStatusProvider::getStatusTable() {
    JsonWsCommunicationTask* task = getCommunicationTask();
    if (!task) return m_Table;
    for (const auto& entry : task->getProviders()) {
        auto& interfaces = m_Table[entry.first.first];
        if (interfaces.find(entry.first.second) == interfaces.end())
            interfaces[entry.first.second] = entry.second->isConnected();
    }
    return m_Table;
}

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
