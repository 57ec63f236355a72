#pragma once

// The outgoing queue of one WebSocket connection. The endpoint that accepted or opened the
// connection creates it; the communication task keeps it under the connection's id.
//
// It also carries the connection's flow control: the endpoint counts every message it reads as
// in flight, the task settles it once processed, and a request stays in flight until its reply
// is sent. The endpoint stops reading while too many are in flight and is told to look again
// once enough have settled.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

// A text written once for several connections (a pushed value for every subscriber).
using SharedText = std::shared_ptr<const std::string>;

class IMessageQueue {
public:
    // Hands one text frame to the connection's endpoint thread; callable from any thread, never
    // waits for the network. Failures are logged by the endpoint, not reported.
    virtual void send(std::string text) = 0;
    // The same for a text other connections are sent too: framed and queued for this one as
    // send does, in the same order with what send queues. An endpoint that can hands the one
    // text to every connection; by default each is sent a copy.
    virtual void sendShared(const SharedText& text) { send(std::string(*text)); }

    // Written and read by the communication task on its agent only: 0 until the task registers
    // the connection and again after it handled the close.
    uint32_t getConnectionId() const { return m_ConnectionId; }
    void setConnectionId(uint32_t id) { m_ConnectionId = id; }

    // Endpoint thread: one more message read from the connection.
    void messageReceived() { m_InFlight.fetch_add(1); }
    uint32_t getInFlight() const { return m_InFlight.load(); }
    // Endpoint thread, while reading is paused: asks to be told (resumeReading) once no more
    // than resumeAt messages are in flight. Answers true when that is so already; the caller
    // then resumes itself.
    bool awaitSettling(uint32_t resumeAt) {
        m_ResumeAt.store(resumeAt);
        m_WantsResume.store(true);
        return m_InFlight.load() <= resumeAt && m_WantsResume.exchange(false);
    }

    // Task agent: a message is processed (a request goes on awaiting its reply).
    void messageSettled() { settle(); }
    // Task agent: while a message is processed elsewhere for a while, the connection counts
    // as that many more in flight, so that the endpoint stops reading it at its next message;
    // released once done.
    void holdReading(uint32_t count) { m_InFlight.fetch_add(count); }
    void releaseReading(uint32_t count) { settle(count); }
    // Task agent: the message being processed is a request; it stays in flight until replied.
    void requestAwaitsReply() {
        ++m_AwaitingReplies;
        m_InFlight.fetch_add(1);
    }
    // Task agent: a reply went to this connection. False when no request awaited one.
    bool replySent() {
        if (m_AwaitingReplies == 0) return false;
        --m_AwaitingReplies;
        settle();
        return true;
    }
    // Task agent: requests of this connection that await their replies.
    uint32_t getAwaitingReplies() const { return m_AwaitingReplies; }

    // Task agent: the connection holds a registration of the signal (or no longer does):
    // its peer's own, or one this side made at the peer (`atThePeer`). The endpoint asks
    // which it holds: a peer with a registration of its own waits for values, and one that
    // answers this side's serves it.
    void setRegistered(const std::string& signal, bool registered, bool atThePeer = false) {
        std::set<std::string>& names = atThePeer ? m_AtThePeer : m_Registrations;
        if (registered)
            names.insert(signal);
        else
            names.erase(signal);
        (atThePeer ? m_HasAtThePeer : m_HasRegistrations).store(!names.empty());
    }
    bool hasRegistrations() const { return m_HasRegistrations.load(); }

    // Task agent: the peer delivered what this side asked (a result, a signal value), other
    // than its interfaces: a peer that serves none is a client like any other.
    void answered() { m_Answered.store(true); }
    // Task agent: this side uses an interface the peer offers (or no longer uses any).
    void setOffering(bool offering) { m_Offering.store(offering); }

    // Endpoint thread: the connection opened; its peer sent a message.
    void opened(std::chrono::steady_clock::time_point when) { m_Opened = m_LastHeard = when; }
    void heard(std::chrono::steady_clock::time_point when) { m_LastHeard = when; }
    std::chrono::steady_clock::time_point openedAt() const { return m_Opened; }
    std::chrono::steady_clock::time_point lastHeard() const { return m_LastHeard; }
    // Endpoint thread: the peer holds this side's registration and has delivered what this side
    // asked, or offers an interface this side uses: it serves this side. What this side asked
    // of a peer that never delivered anything, or that only told it serves nothing, makes it
    // nothing.
    bool servesThisSide() const {
        return (m_Answered.load() || m_Offering.load()) && m_HasAtThePeer.load();
    }
    // Endpoint thread: nothing of the connection is in flight and it holds no registration
    // (none of its own; this side's only where the peer serves it); it has been so since
    // lastHeard at the latest.
    bool isIdle() const {
        return m_InFlight.load() == 0 && !hasRegistrations() && !servesThisSide();
    }
    // Endpoint thread: nothing in flight, registrations of its own only: a listener.
    bool onlyListens() const {
        return m_InFlight.load() == 0 && hasRegistrations() && !servesThisSide();
    }

    // Called once enough messages settled after awaitSettling (on the task's agent, or on the
    // endpoint thread): the endpoint looks at the connection again on its own thread.
    virtual void resumeReading() {}

    // The connection closed (the task handled its close), or its peer left: nothing more of it
    // is read or dispatched. Set on the task's agent or the endpoint thread; read anywhere (the
    // task's reader asks before it reads a text of the connection).
    void markClosed() { m_Closed.store(true); }
    bool hasClosed() const { return m_Closed.load(); }
    // Task agent, before a text of the connection that was held is taken up (read or
    // dispatched): whether the connection closed or its peer has left. A connection is not read
    // while its texts are held, so its close would be seen only once they were all read; an
    // endpoint on the task's thread looks at the socket and cuts a connection whose peer left.
    virtual bool peerLeft() { return hasClosed(); }
    // Task agent, while a text of the connection waits: sends the peer a ping when nothing else
    // is on its way to it. A socket its peer has closed answers anything sent to it with a
    // reset, which peerLeft sees later; a peer that is there answers with a pong.
    virtual void askPeer() {}

protected:
    IMessageQueue() = default;
    virtual ~IMessageQueue();
    IMessageQueue(const IMessageQueue&) = delete;
    IMessageQueue& operator=(const IMessageQueue&) = delete;

private:
    void settle(uint32_t count = 1) {
        const uint32_t left = m_InFlight.fetch_sub(count) - count;
        if (left <= m_ResumeAt.load() && m_WantsResume.load() && m_WantsResume.exchange(false))
            resumeReading();
    }

    uint32_t m_ConnectionId = 0;
    uint32_t m_AwaitingReplies = 0;  // task agent only
    std::atomic<uint32_t> m_InFlight{0};
    std::atomic<uint32_t> m_ResumeAt{0};
    std::atomic<bool> m_WantsResume{false};
    std::set<std::string> m_Registrations;  // task agent only
    std::set<std::string> m_AtThePeer;      // task agent only
    std::atomic<bool> m_HasRegistrations{false};
    std::atomic<bool> m_HasAtThePeer{false};
    std::atomic<bool> m_Answered{false};
    std::atomic<bool> m_Offering{false};
    std::atomic<bool> m_Closed{false};
    // Endpoint thread only.
    std::chrono::steady_clock::time_point m_Opened{};
    std::chrono::steady_clock::time_point m_LastHeard{};
};

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
