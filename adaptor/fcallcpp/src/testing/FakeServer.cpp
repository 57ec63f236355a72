/*
 * Plays the serving side for a client under test: it holds incoming calls and subscriptions until
 * the test answers, drops or cancels them, and keeps a log of events to wait on. One mutex guards
 * the queue, the subscribers, the log and the switches. Calls and records are taken out under the
 * lock and completed or cancelled after it is released, because the mutex is not recursive and a
 * completion may lead back here. Waits look at the log as it stands, so events logged earlier
 * count too, until clearEvents.
 */
#include "fcallcpp/testing/FakeServer.h"

namespace qz {
namespace iface {
namespace adaptor {
namespace fcallcpp {
namespace testing {

namespace {
// Generous bound for waits that only fail when the code under test is broken.
constexpr std::chrono::seconds FAILURE_BOUND(20);
}  // namespace

FakeServer::~FakeServer() {
    // Calls nobody answered are completed with status 0, which the client reports as not
    // processed, before the subscriptions are cancelled.
    answerAll(0);
    std::map<const void*, Subscribers> attributes;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        attributes.swap(m_Attributes);
    }
    for (auto& entry : attributes)
        for (const Held& held : entry.second.records)
            if (entry.second.cancel) entry.second.cancel(held.record);
}

void FakeServer::setAutoAnswer(int status) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_AutoAnswer = status;
}

void FakeServer::setCloseOnSignOut(bool close) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_CloseOnSignOut = close;
}

void FakeServer::setPushOnSignIn(bool push) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_PushOnSignIn = push;
}

void FakeServer::setRecordEvents(bool record) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_RecordEvents = record;
}

bool FakeServer::answerOldest(const void* key, int status,
                              bool (*accept)(const comm::AnyCall& call, const void* context),
                              const void* context) {
    comm::AnyCall taken;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (auto it = m_Calls.begin(); it != m_Calls.end(); ++it) {
            if (it->key != key) continue;
            // Just the oldest call with this key is offered: a refusal leaves it queued and later
            // ones are not tried. accept runs under the lock, so it must not call a method of this
            // object that locks.
            if (accept && !accept(it->call, context)) return false;
            taken = std::move(it->call);
            m_Calls.erase(it);
            break;
        }
    }
    // Still empty if no queued call had the key.
    if (taken.isEmpty()) return false;
    taken.complete(status);
    return true;
}

void FakeServer::answerAll(int status) {
    std::deque<PendingCall> calls;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        calls.swap(m_Calls);
    }
    for (const PendingCall& pending : calls) pending.call.complete(status);
}

void FakeServer::dropAll() {
    // Destroyed at the end of the function, after the lock is gone, so the calls end without
    // complete being called on them.
    std::deque<PendingCall> calls;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        calls.swap(m_Calls);
    }
}

std::size_t FakeServer::pendingCalls() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Calls.size();
}

std::vector<FakeServer::Event> FakeServer::events() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Events;
}

void FakeServer::clearEvents() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Events.clear();
}

bool FakeServer::waitForEvents(std::size_t count) const {
    std::unique_lock<std::mutex> lock(m_Mutex);
    // Gives false if the count is not reached within the bound of 20 seconds.
    return m_Changed.wait_for(lock, FAILURE_BOUND, [&] { return m_Events.size() >= count; });
}

bool FakeServer::waitForEvent(EventKind kind, int index) const {
    return waitForCount(kind, index, 1);
}

bool FakeServer::waitForCount(EventKind kind, int index, std::size_t count) const {
    std::unique_lock<std::mutex> lock(m_Mutex);
    return m_Changed.wait_for(lock, FAILURE_BOUND, [&] {
        std::size_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const Event& event : m_Events) n += event.kind == kind && event.index == index;
        return n >= count;
    });
}

}  // namespace testing
}  // namespace fcallcpp
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
