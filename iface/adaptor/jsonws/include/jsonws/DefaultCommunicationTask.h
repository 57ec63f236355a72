#pragma once

// The communication task with its message codec and dispatcher: parses every received text,
// routes requests and (un)registrations to the providers, answers malformed or unmatched calls
// with the protocol's built-in errors, and matches results, errors and signals to the requests
// and subscriptions this side made at remote peers. Replies and signals that cannot be read
// are logged and dropped, never answered, so that two peers cannot answer each other's errors
// forever.
//
// On a LoopAgent, whose thread reads for every client, a large text (READ_APART_TEXT and more)
// is read on a thread of the task's own, so that the loop goes on serving the others
// meanwhile; its message is dispatched on the agent once read, and freed on that thread again.
// The texts of its connection that follow wait behind it, in their order, and the connection
// is read no further until it is done. What waits to be read that way is bounded
// (APART_BYTES); beyond it a text is read on the agent as any other.

#include "jsonws/JsonWsCommunicationTask.h"

#include <json/reader.h>

#include <deque>
#include <map>
#include <memory>
#include <string_view>
#include <tuple>
#include <vector>
#include <utility>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

class ReceivedMessage;
namespace detail {
class HeapTrimmer;
}

class DefaultCommunicationTask : public JsonWsCommunicationTask {
public:
    DefaultCommunicationTask(const core::ResourcesBinder& resources, uint16_t port,
                             const WebsocketSettings& settings = WebsocketSettings());
    ~DefaultCommunicationTask() override;

    void sendResult(const MessageAddress& address, const Json::Value& args,
                    const Json::Value& token, uint32_t connection) override;
    void sendCustomError(const MessageAddress& address, const Json::Value& customError,
                         const Json::Value& token, uint32_t connection) override;
    void sendSignal(const MessageAddress& address, const Json::Value& args, bool invalid,
                    uint32_t connection) override;
    // Written once; every connection of the set is handed the same text.
    void sendSignal(const MessageAddress& address, const Json::Value& args, bool invalid,
                    const std::set<uint32_t>& connections) override;
    void sendMethodError(const MessageAddress& address, int code, const std::string& description,
                         const Json::Value& token, uint32_t connection) override;
    void sendSignalError(const MessageAddress& address, int code, const std::string& description,
                         uint32_t connection) override;

    // A request to a connection that is not open is refused (false) and not kept.
    bool sendRequest(const core::AutoPtr<IMethodCallResultHandler>& handler,
                     const MessageAddress& address, const Json::Value& args,
                     uint32_t connection) override;
    bool registerSignal(const core::AutoPtr<ISignalReceiveHandler>& handler,
                        const MessageAddress& address, uint32_t connection, bool send) override;
    bool unregisterSignal(const MessageAddress& address, uint32_t connection, bool send) override;

    void processMessage(const std::string& text, uint32_t connection) override;

    // Fails the connection's pending requests with 301 and ends its subscriptions; its texts
    // held for the reader are dropped unread.
    void onConnectionClosed(uint32_t connection) override;

    std::size_t getPendingRequestCount() const { return m_Pending.size(); }
    std::size_t getSubscriptionCount() const { return m_Subscriptions.size(); }

    // Texts from this size on are read apart; at most this much of them, and so many, are read,
    // dispatched or freed at once (a text of 2.4 MB makes a tree of some hundred MB). Those
    // beyond wait, and their connections are read no further until the reader has room.
    static constexpr std::size_t READ_APART_TEXT = std::size_t(256) << 10;
    static constexpr std::size_t APART_BYTES = std::size_t(32) << 20;
    static constexpr std::size_t APART_TEXTS = 2;

protected:
    bool takesApart(const std::string& text, const core::AutoPtr<IMessageQueue>& queue) override;

private:
    class TextReader;
    struct Apart;
    struct PendingKey {
        MessageAddress address;
        uint32_t connection;
        uint32_t token;
        bool operator<(const PendingKey& other) const {
            return std::tie(address, connection, token) <
                   std::tie(other.address, other.connection, other.token);
        }
    };
    using SubscriptionKey = std::pair<MessageAddress, uint32_t>;

    // Reads the text into `message` and dispatches it.
    void readAndDispatch(ReceivedMessage& message, const std::string& text, uint32_t connection);
    // Dispatches a message read (or refused, when not `read`) from the text.
    void dispatchRead(const ReceivedMessage& message, bool read, const std::string& text,
                      uint32_t connection);
    // Hands a text to the reader; its connection waits for it (held already when
    // `alreadyHeld`).
    void readApart(std::shared_ptr<const std::string> text,
                   const core::AutoPtr<IMessageQueue>& queue, uint32_t connection,
                   bool alreadyHeld = false);
    bool apartHasRoom(std::size_t bytes) const;
    // Once a text read apart is freed: the texts waiting for room, in their order.
    void apartFreed(std::size_t bytes);
    // Whether a held text of the connection may be taken up: still open, its peer still there.
    bool stillOpen(uint32_t connection, const core::AutoPtr<IMessageQueue>& queue);
    // Drops the connection's texts that wait for the reader or behind a text of it, unread
    // (`dropped` more were dropped by the caller), their memory freed beside the agent.
    void dropHeld(uint32_t connection, std::size_t dropped = 0);
    TextReader& freer();
    const std::shared_ptr<detail::HeapTrimmer>& trimmer();
    // On the agent, once the reader read it: dispatched, then what waited behind it.
    void readBack(const std::shared_ptr<Apart>& apart);
    // The VERBOSE line of every received text.
    void logIn(const std::string& text, uint32_t connection);
    void dispatch(const ReceivedMessage& message, const std::string& text, uint32_t connection);
    void refuseUnpaired(const ReceivedMessage& message, std::string_view type, bool reply,
                        const std::string& text, uint32_t connection);
    void dispatchRequest(const ReceivedMessage& message, std::string_view component,
                         const std::string& text, uint32_t connection);
    void dispatchRegistration(const ReceivedMessage& message, const std::string& component,
                              bool reg, const std::string& text, uint32_t connection);
    void dispatchResult(const ReceivedMessage& message, const std::string& component,
                        const std::string& text, uint32_t connection);
    void dispatchSignal(const ReceivedMessage& message, const std::string& component,
                        const std::string& text, uint32_t connection);
    void dispatchError(const ReceivedMessage& message, const std::string& component,
                       const std::string& text, uint32_t connection);
    // The peer delivered what this side asked (a result or a signal value) of an interface it
    // serves.
    void markAnswered(uint32_t connection, const MessageAddress& address);
    bool findPending(const ReceivedMessage& message, const MessageAddress& address,
                     uint32_t connection, const std::string& text,
                     core::AutoPtr<IMethodCallResultHandler>& handler);
    std::string writeSignal(const MessageAddress& address, const Json::Value& args, bool invalid);
    void sendBuiltinError(const std::string& component, const std::string& method,
                          const std::string& signal, const Json::Value& token, int code,
                          const std::string& description, uint32_t connection);
    // Marks the connection as holding a registration (its peer's, or ours at the peer) or no
    // longer: a connection that holds one is never closed for idling (ours only once the peer
    // has spoken).
    void setRegistered(uint32_t connection, const std::string& signal, bool registered,
                       bool atThePeer = false);

    uint32_t m_TokenCounter = 0;
    std::map<PendingKey, core::AutoPtr<IMethodCallResultHandler>> m_Pending;
    std::map<SubscriptionKey, core::AutoPtr<ISignalReceiveHandler>> m_Subscriptions;
    // Kept from one message to the next, which is read over it (a request's args reuse the
    // last one's nodes); in use while a message is processed.
    std::unique_ptr<ReceivedMessage> m_Received;
    bool m_Receiving = false;
    // The texts waiting behind one read apart, by connection (an entry while one is read),
    // and what the texts read apart hold.
    std::map<uint32_t, std::vector<std::pair<std::string, core::AutoPtr<IMessageQueue>>>> m_Behind;
    std::size_t m_ApartBytes = 0;
    std::size_t m_ApartTexts = 0;
    // Large texts waiting for the reader to have room, their connections held.
    struct WaitingText {
        std::shared_ptr<const std::string> text;
        core::AutoPtr<IMessageQueue> queue;
        uint32_t connection;
    };
    std::deque<WaitingText> m_WaitingForRoom;
    std::unique_ptr<TextReader> m_Reader;
    std::unique_ptr<TextReader> m_Freer;
    // Hands freed memory back to the system, off the agent.
    std::shared_ptr<detail::HeapTrimmer> m_Trimmer;
    // The library's writer for what results and signals leave to it (compact, no line feed).
    Json::FastWriter m_Member;
};

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
