/*
 * Turns local calls and subscriptions into requests of the communication task and brings the
 * peer's answers back to them. A call goes through sendCall, which wraps its record in a
 * CallResultHandler; the task later invokes that handler, and the record is completed with one of
 * three statuses. A subscription goes through signInSignal, whose SignalHandler feeds the peer's
 * values to the local subscribers until signalUnused, unregisterSignals or the peer ends it.
 * m_Registered remembers the connection each signal was registered on, which may differ from the
 * current m_Connection.
 */
#include "jsonws/Facade.h"

#include "core/RefCountedPtr.h"
#include "jsonws/JsonWsCommunicationTask.h"
#include "log/Assertion.h"
#include "log/Context.h"

#include <algorithm>
#include <utility>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

namespace {

enum : int { STATUS_NOT_PROCESSED = 0, STATUS_RESULT = 1, STATUS_ERROR = 2 };

// Holds the call until the peer answers. A handler that the task lets go unanswered (the task
// stopping with the request pending) drops the call, which answers it as not processed.
class CallResultHandler : public IMethodCallResultHandler {
public:
    CallResultHandler(void* record, const FacadeOperation& operation)
        : m_Record(record), m_Operation(operation) {
        // Paired with one release, in answer() or forget(). The operation is kept by reference, so
        // it must outlive the handler.
        if (m_Record) m_Operation.retain(m_Record);
    }
    ~CallResultHandler() override { forget(); }
    CallResultHandler(const CallResultHandler&) = delete;
    CallResultHandler& operator=(const CallResultHandler&) = delete;

    void onResult(const Json::Value& args) override {
        // readResult writes into the record, so a reply after the record was answered or forgotten
        // has to stop here.
        if (!m_Record) return;
        answer(m_Operation.readResult(args, m_Record) ? STATUS_RESULT : STATUS_ERROR);
    }
    void onCustomError(const Json::Value&) override { answer(STATUS_ERROR); }
    void onBuiltinError(int) override { answer(STATUS_NOT_PROCESSED); }

    void forget() {
        void* record = m_Record;
        m_Record = nullptr;
        if (record) m_Operation.release(record);
    }

private:
    // m_Record is cleared before complete() runs, so a second answer, or the destructor's
    // forget(), finds null and neither completes nor releases again. The release comes last
    // because complete() still uses the record.
    void answer(int status) {
        void* record = m_Record;
        m_Record = nullptr;
        if (!record) return;
        m_Operation.complete(record, status);
        m_Operation.release(record);
    }

    void* m_Record;
    const FacadeOperation& m_Operation;
};

// Holds plain pointers to the facade, the signal's flags, the local subscribers and the name, so
// all of them must stay valid for as long as the task can call the handler.
class SignalHandler : public ISignalReceiveHandler {
public:
    SignalHandler(Facade* facade, FacadeSignal* signal, void* local,
                  const FacadeAttribute& attribute, const char* name)
        : m_Facade(facade),
          m_Signal(signal),
          m_Local(local),
          m_Attribute(attribute),
          m_Name(name) {}
    void onSignal(const Json::Value& args) override {
        m_Attribute.takeValue(args, *m_Signal, m_Local);
    }
    // The peer ended the subscription: every local one ends as cancelled.
    void onInvalid() override {
        // The flags and the m_Registered entry go before the subscribers are cancelled, so a
        // signInSignal made during cancelAll would register afresh instead of relying on the ended
        // subscription.
        m_Signal->registered = false;
        m_Signal->hasValue = false;
        m_Facade->forgetSignal(m_Name);
        m_Attribute.cancelAll(m_Local);
    }

private:
    Facade* m_Facade;
    FacadeSignal* m_Signal;
    void* m_Local;
    const FacadeAttribute& m_Attribute;
    const char* m_Name;
};

}  // namespace

Facade::Facade(const std::string& component, const std::string& interface)
    : m_Component(component), m_Interface(interface) {}

Facade::~Facade() {
    // The derived part is already gone here, so virtual calls the task makes on this facade reach
    // Facade's own versions.
    if (m_Task) m_Task->unregisterFacade(this);
}

bool Facade::setCommunicationTask(const core::AutoPtr<JsonWsCommunicationTask>& task) {
    if (task.get() != m_Task.get() || task.getControl() != m_Task.getControl()) m_Task = task;
    return true;
}

void Facade::setConnection(uint32_t connection) {
    // Only a change between zero and nonzero counts: 0 to 5 reports available, 5 to 7 reports
    // nothing, 7 to 0 reports unavailable.
    if ((m_Connection == 0) != (connection == 0)) m_Master.setAvailable(connection != 0);
    m_Connection = connection;
}

bool Facade::sendRequest(const Json::Value& args, const std::string& method,
                         const core::AutoPtr<IMethodCallResultHandler>& handler) {
    if (m_Connection == 0 || !m_Task) return false;
    return m_Task->sendRequest(handler, MessageAddress(m_Component, m_Interface, method), args,
                               m_Connection);
}

void Facade::sendCall(void* record, const FacadeOperation& operation, const char* method,
                      core::memory::Model* model, const base::log::Context& log) {
    if (record == nullptr) {
        // A programming error of the slot's caller, reported and survived: nobody to answer.
        base::log::assertionFailed("qzcl/include/comm/Interface", 72, "m_CallPtr != 0", nullptr);
        return;
    }
    Json::Value args;
    // Both failures are answered before a handler exists, so no handle has been retained that
    // would need releasing.
    if (!operation.writeArguments(args, record) || getConnection() == 0) {
        operation.complete(record, STATUS_NOT_PROCESSED);
        return;
    }
    auto handler = core::memory::pointer::refcounted::RefCountedPtr<CallResultHandler>::create(
        model, record, operation);
    if (!handler || !sendRequest(args, method, core::AutoPtr<IMethodCallResultHandler>(handler))) {
        // Empties the handler first, so it can no longer answer the record completed on the next
        // line. Its handle is released by then, so the caller must hold one of its own throughout
        // sendCall.
        if (handler) handler->forget();
        operation.complete(record, STATUS_NOT_PROCESSED);
    }
}

bool Facade::signInSignal(FacadeSignal& signal, void* local, const FacadeAttribute& attribute,
                          const char* name, core::memory::Model* model) {
    // A failed registration leaves the flag false, so the next subscriber tries again.
    if (!signal.registered) {
        auto handler = core::memory::pointer::refcounted::RefCountedPtr<SignalHandler>::create(
            model, this, &signal, local, attribute, name);
        const uint32_t connection = m_Connection;
        signal.registered =
            handler && registerSignal(name, core::AutoPtr<ISignalReceiveHandler>(handler));
        if (signal.registered) m_Registered.emplace_back(name, connection);
    }
    return signal.registered && signal.hasValue;
}

void Facade::signalUnused(FacadeSignal& signal, const char* name) {
    // With a signal registered on connection 5 and the facade since moved to 7, the entry sends
    // the unregistration to 5. Without an entry the current connection is used.
    auto held = findRegistered(name);
    if (held == m_Registered.end()) {
        unregisterSignal(name, true);
    } else {
        unregisterSignalOn(name, held->second);
    }
    if (!signal.registered) return;
    signal.registered = false;
    signal.hasValue = false;
    // Looks the name up again instead of erasing through `held`, which stays correct even if
    // m_Registered changed during the task's call.
    forgetSignal(name);
}

std::vector<std::pair<std::string, uint32_t>>::iterator Facade::findRegistered(const std::string& name) {
    return std::find_if(m_Registered.begin(), m_Registered.end(),
                        [&name](const std::pair<std::string, uint32_t>& entry) { return entry.first == name; });
}

void Facade::forgetSignal(const std::string& name) {
    auto held = findRegistered(name);
    if (held != m_Registered.end()) m_Registered.erase(held);
}

void Facade::unregisterSignals() {
    // Each on the connection it was registered on: the facade may since have lost it or moved
    // to another, and the task would keep a handler pointing into this facade.
    for (const auto& entry : m_Registered) unregisterSignalOn(entry.first, entry.second);
    // Only the list is emptied; the FacadeSignal flags belong to the callers and keep their
    // values.
    m_Registered.clear();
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

bool Facade::unregisterSignalOn(const std::string& signal, uint32_t connection) {
    // Tests the connection passed in, not m_Connection, so it still works once the facade has gone
    // back to 0.
    if (connection == 0 || !m_Task) return false;
    return m_Task->unregisterSignal(MessageAddress(m_Component, m_Interface, signal), connection, true);
}

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
