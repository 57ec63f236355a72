#include "jsonws/Facade.h"

#include "jsonws/JsonWsCommunicationTask.h"

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

Facade::Facade(const std::string& component, const std::string& interface)
    : m_Component(component), m_Interface(interface) {}

Facade::~Facade() {
    if (m_Task) m_Task->unregisterFacade(this);
}

bool Facade::setCommunicationTask(const core::AutoPtr<JsonWsCommunicationTask>& task) {
    if (task.get() != m_Task.get() || task.getControl() != m_Task.getControl()) m_Task = task;
    return true;
}

void Facade::setConnection(uint32_t connection) {
    if ((m_Connection == 0) != (connection == 0)) m_Master.setAvailable(connection != 0);
    m_Connection = connection;
}

bool Facade::sendRequest(const Json::Value& args, const std::string& method,
                         const core::AutoPtr<IMethodCallResultHandler>& handler) {
    if (m_Connection == 0 || !m_Task) return false;
    return m_Task->sendRequest(handler, MessageAddress(m_Component, m_Interface, method), args,
                               m_Connection);
}

bool Facade::registerSignal(const std::string& signal,
                            const core::AutoPtr<ISignalReceiveHandler>& handler) {
    if (m_Connection == 0 || !m_Task) return false;
    return m_Task->registerSignal(handler, MessageAddress(m_Component, m_Interface, signal),
                                  m_Connection, true);
}

bool Facade::unregisterSignal(const std::string& signal, bool send) {
    if (m_Connection == 0 || !m_Task) return false;
    return m_Task->unregisterSignal(MessageAddress(m_Component, m_Interface, signal), m_Connection,
                                    send);
}

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
