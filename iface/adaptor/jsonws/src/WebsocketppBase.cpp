/*
 * Holds what the websocket endpoints share: the state, guarded by m_Mutex and announced through
 * m_Condition, and the thread that calls run() when startOnLoop() declines. A shutdown may be
 * asked before the loop can take it, so shutdownAndJoin() and markLoopReady() each check for the
 * other, and whichever comes second calls requestShutdown(), once. Derived destructors must call
 * shutdownAndJoin() while their own members still stand, because run() uses them.
 */
#include "jsonws/WebsocketppEndpoints.h"

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

WebsocketppBase::WebsocketppBase(JsonWsCommunicationTask* task, const std::type_info& type)
    : m_Log(type), m_Task(task) {}

WebsocketppBase::~WebsocketppBase() {
    // Derived destructors have joined already.
    if (m_Thread.joinable()) m_Thread.detach();
}

bool WebsocketppBase::start() {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_State != IDLE || m_Thread.joinable() || m_StartCalled) return false;
        m_StartCalled = true;
    }
    if (startOnLoop()) return true;
    // run() first calls setState, which needs this lock, so m_Thread is assigned before the state
    // leaves IDLE.
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Thread = std::thread([this] { run(); });
    return true;
}

bool WebsocketppBase::retireOnLoop(const core::AutoPtr<WebsocketppBase>&) {
    return false;
}

std::size_t WebsocketppBase::maxInFlight() const {
    return m_Task ? m_Task->getSettings().maxInFlight : WebsocketSettings().maxInFlight;
}

bool WebsocketppBase::waitForStart() {
    std::unique_lock<std::mutex> lock(m_Mutex);
    // Also ends on FAILED, STOPPED or SHUTTING_DOWN, which answer false; before start() it simply
    // blocks.
    m_Condition.wait(lock, [this] { return m_State != IDLE && m_State != STARTING; });
    return m_State == RUNNING;
}

WebsocketppBase::State WebsocketppBase::getState() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_State;
}

void WebsocketppBase::setState(State state) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_State = state;
    m_Condition.notify_all();
}

bool WebsocketppBase::enterRunning() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A shutdown that ran first keeps its state.
    if (m_State != STARTING) return false;
    m_State = RUNNING;
    m_Condition.notify_all();
    return true;
}

bool WebsocketppBase::markLoopReady() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_LoopReady = true;
    if (m_ShutdownRequested && !m_ShutdownArmed) {
        // Called with m_Mutex held: an override may only post, since calling setState or getState
        // from here would deadlock.
        requestShutdown();
        m_ShutdownArmed = true;
    }
    return m_ShutdownArmed;
}

void WebsocketppBase::shutdownAndJoin() {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_ShutdownRequested = true;
        if (m_LoopReady && !m_ShutdownArmed && (m_State == STARTING || m_State == RUNNING)) {
            requestShutdown();
            m_ShutdownArmed = true;
        }
    }
    if (!m_Thread.joinable()) return;
    if (m_Thread.get_id() == std::this_thread::get_id())
        m_Thread.detach();  // destroyed from its own loop: cannot wait for itself
    else
        m_Thread.join();
}

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
