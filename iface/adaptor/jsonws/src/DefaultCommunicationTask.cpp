#include "jsonws/DefaultCommunicationTask.h"

#include "jsonws/BuiltinError.h"
#include "jsonws/InterfaceStatusProvider.h"
#include "jsonws/Provider.h"
#include "jsonws/Sensitive.h"
#include "CompactWriter.h"
#include "ReceivedMessage.h"
#include "TrimHeap.h"
#include "strings/StringUtils.h"

#include <chrono>
#include <cstdarg>
#include <pthread.h>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

// A line a peer's message causes, through the task's limiter of lines of its format. Its level
// and its limiter are asked first: its arguments are made only for a line that is written.
#define QZ_PEER_LINE(context, level, format, ...)                                                  \
    do {                                                                                           \
        PeerLine peerLine_((context).isEnabled(base::log::ENABLE_##level), peerLines(format));     \
        if (peerLine_)                                                                             \
            writePeerLine((context), peerLine_.limiter(), base::log::LEVEL_##level, format,        \
                          __VA_ARGS__);                                                            \
    } while (false)

namespace {

const Json::Value NULL_VALUE;

using Member = ReceivedMessage::Member;

// Up to this length a message's values are kept to read the next one over.
constexpr std::size_t KEPT_TEXT = 4096;
// After a text this long the freed tree is handed back to the system: the allocator would keep
// its pages for the process's lifetime (a frame of a million values takes about 100 MB).
constexpr std::size_t TRIMMED_TEXT = std::size_t(1) << 20;
// The freed trees are handed back to the system once no large text has been freed for this
// long. Handing back merges every free block of every arena under that arena's lock (a tree
// of a million values leaves a million): after each text, the threads sharing the arena (the
// loop, the managers answering) waited 70 ms or more for it every half second.
constexpr std::chrono::milliseconds TRIM_QUIET{1000};
// What a line (cut at 1023 characters) shows of a text that is not read.
constexpr std::size_t SHOWN_TEXT = 900;

// A line that passed its limiter already: the peer limiters go by count and time, never by the
// line's text, so the text is made only for a line that is written.
class Passed : public base::log::Limiter {
public:
    explicit Passed(std::string report) { m_Report = std::move(report); }
    bool check(const char*) override { return false; }
    std::string getReport() override { return m_Report; }
};

// A peer's line asked of its level and its limiter (may be null), true when it is written.
class PeerLine {
public:
    PeerLine(bool enabled, base::log::Limiter* limiter)
        : m_Written(enabled && !(limiter && limiter->check(nullptr))),
          m_Limiter(limiter),
          m_Passed(m_Written && limiter ? limiter->getReport() : std::string()) {}
    explicit operator bool() const { return m_Written; }
    // What the line is written with: its report of the lines dropped before it.
    base::log::Limiter* limiter() { return m_Limiter ? &m_Passed : nullptr; }

private:
    bool m_Written;
    base::log::Limiter* m_Limiter;
    Passed m_Passed;
};

void writePeerLine(const base::log::Context& log, base::log::Limiter* limiter, int level,
                   const char* format, ...) QZ_LOG_PRINTF(4, 5);
void writePeerLine(const base::log::Context& log, base::log::Limiter* limiter, int level,
                   const char* format, ...) {
    va_list args;
    va_start(args, format);
    log.logFormatV(limiter, level, format, args);
    va_end(args);
}

// A peer's text as its lines show it: never read again for them (the message was read
// already, or was refused unread), so a large text costs a line no more than its start. Its
// control characters are escaped, as in every text of a peer a line quotes, so that it cannot
// add a line of its own.
std::string shown(const std::string& text) {
    return base::strings::escapeControls(redactedStart(text, SHOWN_TEXT));
}

std::string escaped(const std::string& text) { return base::strings::escapeControls(text); }

// A member read as text: missing or null is "", a number its decimal text, a boolean "true" or
// "false". False for an array or an object, which have no text form.
bool readText(const ReceivedMessage& message, Member key, std::string& out) {
    const char* begin = nullptr;
    const char* end = nullptr;
    if (message.text(key, begin, end)) {
        out.assign(begin, static_cast<std::size_t>(end - begin));
        return true;
    }
    const Json::Value* value = message.find(key);
    if (!value || value->isNull()) {
        out.clear();
        return true;
    }
    if (value->isArray() || value->isObject()) return false;
    out = value->asString();
    return true;
}

// readText as a view: of the message's text when the member is a plain string, else of storage.
bool readView(const ReceivedMessage& message, Member key, std::string& storage,
              std::string_view& out) {
    const char* begin = nullptr;
    const char* end = nullptr;
    if (message.text(key, begin, end)) {
        out = std::string_view(begin, static_cast<std::size_t>(end - begin));
        return true;
    }
    if (!readText(message, key, storage)) return false;
    out = storage;
    return true;
}

// The token of a "result" or "error": null is 0, a boolean 0 or 1, a number within
// 0..4294967295 that number (a real cut to its integer part). False for anything else.
bool readToken(const ReceivedMessage& message, uint32_t& token) {
    const Json::Value* value = message.find(ReceivedMessage::TOKEN);
    if (!value || value->isNull()) {
        token = 0;
        return true;
    }
    constexpr uint64_t MAX = std::numeric_limits<uint32_t>::max();
    switch (value->type()) {
        case Json::booleanValue:
            token = value->asBool() ? 1 : 0;
            return true;
        case Json::intValue: {
            const Json::Int64 number = value->asInt64();
            if (number < 0 || static_cast<uint64_t>(number) > MAX) return false;
            token = static_cast<uint32_t>(number);
            return true;
        }
        case Json::uintValue: {
            const Json::UInt64 number = value->asUInt64();
            if (number > MAX) return false;
            token = static_cast<uint32_t>(number);
            return true;
        }
        case Json::realValue: {
            const double number = value->asDouble();
            if (!(number >= 0.0) || number >= static_cast<double>(MAX) + 1.0) return false;
            token = static_cast<uint32_t>(number);
            return true;
        }
        default:
            return false;
    }
}

// What a failure line says of a message: its address and token, never its arguments, which may
// hold a user's addresses and phone numbers.
std::string describeMessage(const ReceivedMessage& message) {
    std::string out;
    for (Member key : {ReceivedMessage::TYPE, ReceivedMessage::COMPONENT, ReceivedMessage::METHOD,
                       ReceivedMessage::SIGNAL, ReceivedMessage::TOKEN}) {
        const Json::Value* value = message.find(key);
        if (!value || value->isArray() || value->isObject()) continue;
        out += std::string(out.empty() ? "" : " ") + ReceivedMessage::name(key) + "=" +
               escaped(value->asString());
    }
    return out;
}

const Json::Value& valueOf(const ReceivedMessage& message, Member key) {
    const Json::Value* value = message.find(key);
    return value ? *value : NULL_VALUE;
}

// The name under which a connection holds a registration this side made at its peer.
std::string atThePeer(const MessageAddress& address) {
    return "at the peer\n" + address.component + '\n' + address.wireName();
}

std::string quoted(const std::string& text) {
    return "\"" + escaped(text) + "\"";
}

}  // namespace

DefaultCommunicationTask::DefaultCommunicationTask(const core::ResourcesBinder& resources,
                                                   uint16_t port, const WebsocketSettings& settings)
    : JsonWsCommunicationTask(resources, port, settings) {
    m_Received = std::make_unique<ReceivedMessage>();
    m_Member.omitEndingLineFeed();
}

DefaultCommunicationTask::~DefaultCommunicationTask() {
    // Its jobs post to this task: it ends before anything else goes.
    m_Reader.reset();
    m_Freer.reset();
}

// The result, the most frequent message, is written straight as the library writes the
// object: members in its order (byte order of the names), compact, with the trailing line feed.
// Building the message's tree first, with a copy of the args, cost as much as writing it.
void DefaultCommunicationTask::sendResult(const MessageAddress& address, const Json::Value& args,
                                          const Json::Value& token, uint32_t connection) {
    std::string text;
    compact::result(address, args, token, m_Member, text);
    sendText(std::move(text), connection, true);
}

void DefaultCommunicationTask::sendCustomError(const MessageAddress& address,
                                               const Json::Value& customError,
                                               const Json::Value& token, uint32_t connection) {
    Json::Value message(Json::objectValue);
    message["type"] = "error";
    message["method"] = address.wireName();
    message["component"] = address.component;
    if (!customError.isNull()) message["customError"] = customError;
    if (!token.isNull()) message["token"] = token;
    sendMessage(message, connection);
}

// Signals are written straight too (members in the library's order).
std::string DefaultCommunicationTask::writeSignal(const MessageAddress& address,
                                                  const Json::Value& args, bool invalid) {
    std::string text;
    compact::openMessage(args, address, m_Member, text);
    if (invalid) text += ",\"invalid\":true";
    text += ",\"signal\":";
    compact::wireName(address, m_Member, text);
    text += ",\"type\":\"signal\"}\n";
    return text;
}

void DefaultCommunicationTask::sendSignal(const MessageAddress& address, const Json::Value& args,
                                          bool invalid, uint32_t connection) {
    sendText(writeSignal(address, args, invalid), connection, false);
}

// A pushed value goes to every registered connection: writing it was most of the work per
// connection.
void DefaultCommunicationTask::sendSignal(const MessageAddress& address, const Json::Value& args,
                                          bool invalid, const std::set<uint32_t>& connections) {
    if (connections.empty()) return;
    if (connections.size() == 1) {
        sendSignal(address, args, invalid, *connections.begin());
        return;
    }
    sendShared(std::make_shared<const std::string>(writeSignal(address, args, invalid)),
               connections);
}

void DefaultCommunicationTask::sendMethodError(const MessageAddress& address, int code,
                                               const std::string& description,
                                               const Json::Value& token, uint32_t connection) {
    sendBuiltinError(address.component, address.wireName(), std::string(), token, code, description,
                     connection);
}

void DefaultCommunicationTask::sendSignalError(const MessageAddress& address, int code,
                                               const std::string& description,
                                               uint32_t connection) {
    sendBuiltinError(address.component, std::string(), address.wireName(), NULL_VALUE, code,
                     description, connection);
}

void DefaultCommunicationTask::sendBuiltinError(const std::string& component,
                                                const std::string& method,
                                                const std::string& signal, const Json::Value& token,
                                                int code, const std::string& description,
                                                uint32_t connection) {
    Json::Value message(Json::objectValue);
    message["type"] = "error";
    if (!component.empty()) message["component"] = component;
    if (!method.empty())
        message["method"] = method;
    else if (!signal.empty())
        message["signal"] = signal;
    if (!token.isNull()) message["token"] = token;
    message["builtinError"] = builtinErrorName(code);
    if (!description.empty()) message["description"] = description;
    sendMessage(message, connection);
}

bool DefaultCommunicationTask::sendRequest(const core::AutoPtr<IMethodCallResultHandler>& handler,
                                           const MessageAddress& address, const Json::Value& args,
                                           uint32_t connection) {
    // A request kept for a connection that is not open would never be answered nor failed:
    // ids are not given twice.
    if (!handler || !isStarted() || !hasConnection(connection)) {
        m_Log.warn("sendRequest: no open connection %u for %s", connection,
                   address.wireName().c_str());
        return false;
    }
    const uint32_t token = ++m_TokenCounter;
    m_Pending[PendingKey{address, connection, token}] = handler;
    Json::Value message(Json::objectValue);
    message["type"] = "request";
    message["component"] = address.component;
    message["method"] = address.wireName();
    message["args"] = args;
    message["token"] = token;
    sendMessage(message, connection);
    return true;
}

bool DefaultCommunicationTask::registerSignal(const core::AutoPtr<ISignalReceiveHandler>& handler,
                                              const MessageAddress& address, uint32_t connection,
                                              bool send) {
    const SubscriptionKey key(address, connection);
    if (m_Subscriptions.find(key) != m_Subscriptions.end()) {
        m_Log.error("registerSignal: signal already registered: %s.%s", address.component.c_str(),
                    address.wireName().c_str());
        return false;
    }
    m_Subscriptions.emplace(key, handler);
    setRegistered(connection, atThePeer(address), true, true);
    if (send) {
        Json::Value message(Json::objectValue);
        message["type"] = "register";
        message["component"] = address.component;
        message["signal"] = address.wireName();
        sendMessage(message, connection);
    }
    return true;
}

bool DefaultCommunicationTask::unregisterSignal(const MessageAddress& address, uint32_t connection,
                                                bool send) {
    auto it = m_Subscriptions.find(SubscriptionKey(address, connection));
    if (it == m_Subscriptions.end()) {
        m_Log.error("unregisterSignal: signal not registered: %s.%s", address.component.c_str(),
                    address.wireName().c_str());
        return false;
    }
    if (send) {
        Json::Value message(Json::objectValue);
        message["type"] = "unregister";
        message["component"] = address.component;
        message["signal"] = address.wireName();
        sendMessage(message, connection);
    }
    m_Subscriptions.erase(it);
    setRegistered(connection, atThePeer(address), false, true);
    return true;
}

void DefaultCommunicationTask::onConnectionClosed(uint32_t connection) {
    // Its texts held for the reader are never read.
    dropHeld(connection);
    JsonWsCommunicationTask::onConnectionClosed(connection);
    std::vector<core::AutoPtr<IMethodCallResultHandler>> requests;
    for (auto it = m_Pending.begin(); it != m_Pending.end();) {
        if (it->first.connection == connection) {
            requests.push_back(it->second);
            it = m_Pending.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<core::AutoPtr<ISignalReceiveHandler>> subscriptions;
    for (auto it = m_Subscriptions.begin(); it != m_Subscriptions.end();) {
        if (it->first.second == connection) {
            subscriptions.push_back(it->second);
            it = m_Subscriptions.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& handler : requests) handler->onBuiltinError(NotProcessed);
    for (auto& handler : subscriptions) handler->onInvalid();
}

// Reads large texts, or frees what they made, off the task's agent: jobs in their order.
class DefaultCommunicationTask::TextReader {
public:
    explicit TextReader(const char* name) : m_Thread([this] { run(); }) {
        // 15 characters at most for a thread name.
        pthread_setname_np(m_Thread.native_handle(), name);
    }
    // Jobs not begun are dropped with what they hold.
    ~TextReader() {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stop = true;
        }
        m_Wake.notify_one();
        m_Thread.join();
    }
    void post(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Jobs.push_back(std::move(job));
        }
        m_Wake.notify_one();
    }

private:
    void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Wake.wait(lock, [this] { return m_Stop || !m_Jobs.empty(); });
                if (m_Stop) return;
                job = std::move(m_Jobs.front());
                m_Jobs.pop_front();
            }
            job();
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<std::function<void()>> m_Jobs;
    bool m_Stop = false;
    std::thread m_Thread;  // last: it starts once the rest is there
};

// A text read apart, with its connection, and what the reader made of it.
struct DefaultCommunicationTask::Apart {
    std::shared_ptr<const std::string> text;
    core::AutoPtr<IMessageQueue> queue;
    uint32_t connection = 0;
    std::shared_ptr<ReceivedMessage> message;
    bool read = false;
    bool skipped = false;  // its connection closed before the reader came to it
};

namespace {
// What a connection counts as in flight beside a text read apart: more than it may hold, so
// that its reading stops at its next message.
uint32_t heldWhileApart(const WebsocketSettings& settings) {
    return static_cast<uint32_t>(settings.maxInFlight) + 1;
}
}  // namespace

bool DefaultCommunicationTask::takesApart(const std::string& text,
                                          const core::AutoPtr<IMessageQueue>& queue) {
    const uint32_t id = queue->getConnectionId();
    auto behind = m_Behind.find(id);
    if (behind != m_Behind.end()) {
        // After the one being read, in its order.
        behind->second.emplace_back(text, queue);
        return true;
    }
    // Only a loop reads for every connection: elsewhere the endpoint's own thread does.
    if (!onLoop() || m_Receiving || text.size() < READ_APART_TEXT) return false;
    logIn(text, id);
    if (!stillOpen(id, queue)) {
        // Its peer sent it and left: half a second of the reader for nobody.
        dropHeld(id, 1);
        queue->messageSettled();
        return true;
    }
    auto shared = std::make_shared<const std::string>(text);
    if (!apartHasRoom(text.size())) {
        // Read neither on the loop nor beside it for now: the connection waits with it.
        m_Behind[id];
        queue->holdReading(heldWhileApart(getSettings()));
        m_WaitingForRoom.push_back(WaitingText{std::move(shared), queue, id});
        return true;
    }
    readApart(std::move(shared), queue, id);
    return true;
}

bool DefaultCommunicationTask::apartHasRoom(std::size_t bytes) const {
    if (m_ApartTexts == 0) return true;
    return m_ApartTexts < APART_TEXTS && m_ApartBytes + bytes <= APART_BYTES;
}

bool DefaultCommunicationTask::stillOpen(uint32_t connection,
                                         const core::AutoPtr<IMessageQueue>& queue) {
    if (findConnection(connection).get() != queue.get()) return false;
    if (!queue->peerLeft()) return true;
    // Nothing it sent later is read either.
    queue->markClosed();
    return false;
}

void DefaultCommunicationTask::apartFreed(std::size_t bytes) {
    m_ApartBytes -= bytes;
    --m_ApartTexts;
    while (!m_WaitingForRoom.empty() && apartHasRoom(m_WaitingForRoom.front().text->size())) {
        WaitingText next = std::move(m_WaitingForRoom.front());
        m_WaitingForRoom.pop_front();
        if (stillOpen(next.connection, next.queue)) {
            readApart(std::move(next.text), next.queue, next.connection, true);
            continue;
        }
        // Its peer left meanwhile: it and what waited behind it go unread.
        const uint32_t connection = next.connection;
        m_WaitingForRoom.push_front(std::move(next));
        dropHeld(connection);
    }
}

void DefaultCommunicationTask::dropHeld(uint32_t connection, std::size_t dropped) {
    std::vector<std::string> texts;
    std::vector<std::shared_ptr<const std::string>> waiting;
    const uint32_t held = heldWhileApart(getSettings());
    for (auto it = m_WaitingForRoom.begin(); it != m_WaitingForRoom.end();) {
        if (it->connection != connection) {
            ++it;
            continue;
        }
        it->queue->messageSettled();
        it->queue->releaseReading(held);
        waiting.push_back(std::move(it->text));
        it = m_WaitingForRoom.erase(it);
    }
    auto behind = m_Behind.find(connection);
    if (behind != m_Behind.end()) {
        for (auto& text : behind->second) {
            text.second->messageSettled();
            texts.push_back(std::move(text.first));
        }
        m_Behind.erase(behind);
    }
    dropped += texts.size() + waiting.size();
    if (dropped != 0)
        QZ_PEER_LINE(m_Log, DEBUG, "dropping %zu texts of connection %u, which closed before they "
                     "were read", dropped, connection);
    if (texts.empty() && waiting.empty()) return;
    // Megabytes each, at times: freed beside the loop.
    freer().post([texts = std::move(texts), waiting = std::move(waiting)]() mutable {
        texts.clear();
        waiting.clear();
    });
}

DefaultCommunicationTask::TextReader& DefaultCommunicationTask::freer() {
    if (!m_Freer) m_Freer = std::make_unique<TextReader>("JsonTextFreer");
    return *m_Freer;
}

const std::shared_ptr<detail::HeapTrimmer>& DefaultCommunicationTask::trimmer() {
    if (!m_Trimmer) m_Trimmer = detail::HeapTrimmer::shared();
    return m_Trimmer;
}

void DefaultCommunicationTask::readApart(std::shared_ptr<const std::string> text,
                                         const core::AutoPtr<IMessageQueue>& queue,
                                         uint32_t connection, bool alreadyHeld) {
    if (!m_Reader) m_Reader = std::make_unique<TextReader>("JsonTextReader");
    m_Behind[connection];
    m_ApartBytes += text->size();
    ++m_ApartTexts;
    if (!alreadyHeld) queue->holdReading(heldWhileApart(getSettings()));
    auto apart = std::make_shared<Apart>();
    apart->text = std::move(text);
    apart->queue = queue;
    apart->connection = connection;
    apart->message = std::make_shared<ReceivedMessage>();
    const std::size_t maxValues = getSettings().maxValues;
    const uint32_t held = heldWhileApart(getSettings());
    m_Reader->post([this, apart, maxValues, held] {
        // A connection that closed while the text waited for the reader is not read for.
        if (apart->queue->hasClosed()) {
            apart->skipped = true;
        } else {
            const char* begin = apart->text->data();
            apart->read = apart->message->read(begin, begin + apart->text->size(), maxValues);
        }
        if (postToTask([this, apart] { readBack(apart); })) return;
        // The task is going: nothing is answered, the connection only let go.
        apart->queue->messageSettled();
        apart->queue->releaseReading(held);
    });
}

void DefaultCommunicationTask::readBack(const std::shared_ptr<Apart>& apart) {
    const std::size_t bytes = apart->text->size();
    const uint32_t id = apart->connection;
    const bool open = !apart->skipped && stillOpen(id, apart->queue);
    // The texts that wait for room are taken up once this one is freed: a peer that left
    // meanwhile has reset its connection by then.
    for (const WaitingText& waiting : m_WaitingForRoom) waiting.queue->askPeer();
    if (open) {
        m_Receiving = true;
        dispatchRead(*apart->message, apart->read, *apart->text, id);
        m_Receiving = false;
    }
    apart->queue->messageSettled();
    apart->queue->releaseReading(heldWhileApart(getSettings()));
    // A tree of a million values takes a while to free (300 ms of the loop's time, when a copy
    // kept here was the last one), and its memory goes back to the system once large texts
    // stop. Beside the reader, so that the next text is read meanwhile. The job holds the only
    // references.
    freer().post([this, message = std::move(apart->message), text = std::move(apart->text),
                  trim = trimmer(), bytes]() mutable {
        message.reset();
        text.reset();
        trim->request(TRIM_QUIET);
        // Room for the next text only once this one's memory is free.
        postToTask([this, bytes] { apartFreed(bytes); });
    });
    if (!open) {
        dropHeld(id, 1);
        return;
    }
    // What waited behind it, in its order, until the next large one.
    std::vector<std::pair<std::string, core::AutoPtr<IMessageQueue>>> waiting;
    auto behind = m_Behind.find(id);
    if (behind != m_Behind.end()) {
        waiting.swap(behind->second);
        m_Behind.erase(behind);
    }
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        const core::AutoPtr<IMessageQueue> queue = waiting[i].second;
        if (!stillOpen(id, queue)) {
            // Closed, or its peer left, meanwhile: the rest go unread.
            auto& rest = m_Behind[id];
            for (std::size_t j = i; j < waiting.size(); ++j) rest.push_back(std::move(waiting[j]));
            dropHeld(id);
            return;
        }
        if (takesApart(waiting[i].first, queue)) {
            auto& rest = m_Behind[id];
            for (std::size_t j = i + 1; j < waiting.size(); ++j)
                rest.push_back(std::move(waiting[j]));
            // Dropped there, its peer gone since the look above: the rest with it.
            if (queue->hasClosed()) dropHeld(id);
            return;
        }
        processMessage(waiting[i].first, id);
        queue->messageSettled();
    }
}

void DefaultCommunicationTask::logIn(const std::string& text, uint32_t connection) {
    if (!m_MessageLog.isVerboseEnabled()) return;
    std::string line = "IN c=" + std::to_string(connection) + ": " + shown(text);
    m_MessageLog.logText(line.c_str(), nullptr, base::log::LEVEL_VERBOSE);
}

void DefaultCommunicationTask::processMessage(const std::string& text, uint32_t connection) {
    logIn(text, connection);
    if (m_Receiving) {
        // Within another message's handling (never from the agent's own jobs): a message of
        // its own.
        ReceivedMessage own;
        readAndDispatch(own, text, connection);
        return;
    }
    // The kept message is released after a long text, so that it holds no large args.
    struct Receiving {
        DefaultCommunicationTask& task;
        bool large;
        bool huge;
        ~Receiving() {
            task.m_Receiving = false;
            if (large) task.m_Received->release();
            if (huge) task.trimmer()->request(TRIM_QUIET);
        }
    } receiving{*this, text.size() > KEPT_TEXT, text.size() > TRIMMED_TEXT};
    m_Receiving = true;
    readAndDispatch(*m_Received, text, connection);
}

void DefaultCommunicationTask::readAndDispatch(ReceivedMessage& message,
                                               const std::string& text, uint32_t connection) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    // Within the values one message may hold.
    dispatchRead(message, message.read(begin, end, getSettings().maxValues), text, connection);
}

void DefaultCommunicationTask::dispatchRead(const ReceivedMessage& message, bool read,
                                            const std::string& text, uint32_t connection) {
    if (!read) {
        // A refused text costs no more than the scan that refused it.
        if (message.wasNotAnObject()) {
            QZ_PEER_LINE(m_MessageLog, WARN, "invalid JSON message: %s", shown(text).c_str());
        } else {
            QZ_PEER_LINE(m_MessageLog, WARN, "invalid JSON object: %s", shown(text).c_str());
        }
        sendBuiltinError(std::string(), std::string(), std::string(), NULL_VALUE,
                         MalformedMessage, std::string(), connection);
        return;
    }
    // The library throws on conversions that do not fit; nothing of a message may end the
    // task's agent.
    try {
        dispatch(message, text, connection);
    } catch (const std::exception& e) {
        QZ_PEER_LINE(m_Log, ERROR, "failed to process JSON message (%s): %s",
                     escaped(e.what()).c_str(), describeMessage(message).c_str());
    } catch (...) {
        QZ_PEER_LINE(m_Log, ERROR, "failed to process JSON message (unknown exception): %s",
                     describeMessage(message).c_str());
    }
}

void DefaultCommunicationTask::dispatch(const ReceivedMessage& message, const std::string& text,
                                        uint32_t connection) {
    // Type and component are compared as views of the received text; a string is made only
    // for the rarer kinds of message and for failures.
    std::string typeStorage;
    std::string_view type;
    if (!readView(message, ReceivedMessage::TYPE, typeStorage, type)) {
        QZ_PEER_LINE(m_MessageLog, WARN, "invalid JSON message: %s", shown(text).c_str());
        sendBuiltinError(std::string(), std::string(), std::string(), NULL_VALUE, MalformedMessage,
                         "'type' is not a string", connection);
        return;
    }
    const bool reply = type == "result" || type == "signal" || type == "error";
    if (message.hasUnpairedSurrogate()) {
        refuseUnpaired(message, type, reply, text, connection);
        return;
    }
    std::string componentStorage;
    std::string_view component;
    if (!readView(message, ReceivedMessage::COMPONENT, componentStorage, component)) {
        QZ_PEER_LINE(m_MessageLog, WARN, "invalid JSON message: %s", shown(text).c_str());
        // Replies are never answered.
        if (!reply)
            sendBuiltinError(std::string(), std::string(), std::string(),
                             type == "request" ? valueOf(message, ReceivedMessage::TOKEN)
                                               : NULL_VALUE,
                             MalformedMessage, "'component' is not a string", connection);
        return;
    }
    if (type == "request") {
        dispatchRequest(message, component, text, connection);
        return;
    }
    const std::string name(component);
    if (type == "register") {
        dispatchRegistration(message, name, true, text, connection);
    } else if (type == "unregister") {
        dispatchRegistration(message, name, false, text, connection);
    } else if (type == "result") {
        dispatchResult(message, name, text, connection);
    } else if (type == "signal") {
        dispatchSignal(message, name, text, connection);
    } else if (type == "error") {
        dispatchError(message, name, text, connection);
    } else {
        const std::string typeText(type);
        QZ_PEER_LINE(m_Log, WARN, "unsupported message type %s", quoted(typeText).c_str());
        sendBuiltinError(name, std::string(), std::string(), NULL_VALUE,
                         UnsupportedMessageType, "unsupported message type: '" + typeText + "'",
                         connection);
    }
}

// A text whose escapes hold a surrogate without its partner names no character: stored, it
// would change (or break the settings file), so the message is refused wherever it stands. A
// request as a text that does not convert, with its address and token; a registration as a
// text that does not read; a reply is dropped, as every malformed reply is.
void DefaultCommunicationTask::refuseUnpaired(const ReceivedMessage& message,
                                              std::string_view type, bool reply,
                                              const std::string& text, uint32_t connection) {
    QZ_PEER_LINE(m_MessageLog, WARN, "unpaired surrogate in a text: %s", shown(text).c_str());
    if (reply) return;
    if (type != "request") {
        sendBuiltinError(std::string(), std::string(), std::string(), NULL_VALUE,
                         MalformedMessage, std::string(), connection);
        return;
    }
    requestReceived(connection);
    std::string component;
    std::string method;
    if (!readText(message, ReceivedMessage::COMPONENT, component)) component.clear();
    if (!readText(message, ReceivedMessage::METHOD, method)) method.clear();
    sendBuiltinError(component, method, std::string(), valueOf(message, ReceivedMessage::TOKEN),
                     InvalidArguments, std::string(), connection);
}

void DefaultCommunicationTask::dispatchRequest(const ReceivedMessage& message,
                                               std::string_view componentView,
                                               const std::string& text, uint32_t connection) {
    // The component is made a string only where a failure answer or a log line needs it.
    const auto componentText = [componentView] { return std::string(componentView); };
    // Every request is answered once, by one of the paths below or by its provider later.
    requestReceived(connection);
    const Json::Value& token = valueOf(message, ReceivedMessage::TOKEN);
    // The name is split from the message's text; it is copied whole only for a failure line.
    const char* begin = nullptr;
    const char* end = nullptr;
    std::string written;
    if (!message.text(ReceivedMessage::METHOD, begin, end)) {
        if (!readText(message, ReceivedMessage::METHOD, written)) {
            QZ_PEER_LINE(m_MessageLog, WARN, "invalid JSON message: %s", shown(text).c_str());
            sendBuiltinError(componentText(), std::string(), std::string(), token,
                             MalformedMessage, "'method' is not a string", connection);
            return;
        }
        begin = written.data();
        end = begin + written.size();
    }
    const auto methodText = [begin, end] { return std::string(begin, end); };
    const char* dot = end;
    while (dot != begin && *(dot - 1) != '.') --dot;
    if (dot == begin) {
        const std::string method = methodText();
        QZ_PEER_LINE(m_Log, WARN, "malformed method name: %s", quoted(method).c_str());
        sendBuiltinError(componentText(), method, std::string(), token, InvalidMethod,
                         "malformed method name: '" + method + "'", connection);
        return;
    }
    // The interface is looked up as a view of the text.
    const std::string_view interface(begin, static_cast<std::size_t>(dot - 1 - begin));
    const std::string name(dot, end);
    auto it = getProviders().find(ProviderKeyView(componentView, interface));
    if (it == getProviders().end()) {
        const std::string component = componentText();
        QZ_PEER_LINE(m_Log, WARN, "receiver not found (component=%s, interface=%s)",
                     escaped(component).c_str(), escaped(std::string(interface)).c_str());
        // The token is echoed, so that the caller can tell which request failed.
        const std::string method = methodText();
        sendBuiltinError(component, method, std::string(), token, InvalidMethod,
                         "method '" + method + "' not found in component '" + component + "'",
                         connection);
        return;
    }
    if (m_Log.isVerboseEnabled())
        m_Log.verbose("found provider (component=%s, interface=%s)", componentText().c_str(),
                      it->first.second.c_str());
    core::AutoPtr<Provider> provider = it->second;
    bool handled = false;
    try {
        handled = provider->handleRequest(name, valueOf(message, ReceivedMessage::ARGS), token,
                                          connection);
    } catch (const std::exception& e) {
        QZ_PEER_LINE(m_Log, ERROR, "failed to process JSON message (%s): %s",
                     escaped(e.what()).c_str(), describeMessage(message).c_str());
        sendBuiltinError(componentText(), methodText(), std::string(), token, GeneralError,
                         e.what(), connection);
        return;
    }
    if (!handled)
        QZ_PEER_LINE(m_Log, WARN, "failed to process JSON message: %s",
                     describeMessage(message).c_str());
}

void DefaultCommunicationTask::dispatchRegistration(const ReceivedMessage& message,
                                                    const std::string& component, bool reg,
                                                    const std::string& text, uint32_t connection) {
    std::string signal;
    if (!readText(message, ReceivedMessage::SIGNAL, signal)) {
        QZ_PEER_LINE(m_MessageLog, WARN, "invalid JSON message: %s", shown(text).c_str());
        sendBuiltinError(component, std::string(), std::string(), NULL_VALUE, MalformedMessage,
                         "'signal' is not a string", connection);
        return;
    }
    MessageAddress address;
    address.component = component;
    if (!MessageAddress::splitWireName(signal, address.interface, address.name)) {
        QZ_PEER_LINE(m_Log, WARN, "malformed signal name: %s", quoted(signal).c_str());
        sendBuiltinError(component, std::string(), signal, NULL_VALUE, InvalidSignal,
                         "malformed method name", connection);
        return;
    }
    auto it = getProviders().find(ProviderKey(component, address.interface));
    if (it == getProviders().end()) {
        QZ_PEER_LINE(m_Log, WARN, "receiver not found (component=%s, signal=%s)",
                     escaped(component).c_str(), escaped(signal).c_str());
        sendBuiltinError(component, std::string(), signal, NULL_VALUE, InvalidSignal,
                         "signal not found: '" + component + "." + signal + "'", connection);
        return;
    }
    core::AutoPtr<Provider> provider = it->second;
    bool handled = false;
    try {
        if (reg) {
            const Json::Value& force = valueOf(message, ReceivedMessage::FORCE_SEND);
            handled = provider->handleRegister(address.name, force.isBool() && force.asBool(),
                                               connection);
        } else {
            handled = provider->handleUnregister(address.name, connection);
        }
    } catch (const std::exception& e) {
        QZ_PEER_LINE(m_Log, ERROR, "failed to process JSON message (%s): %s",
                     escaped(e.what()).c_str(), describeMessage(message).c_str());
        sendBuiltinError(component, std::string(), signal, NULL_VALUE, GeneralError, e.what(),
                         connection);
        return;
    }
    if (!handled) {
        QZ_PEER_LINE(m_Log, WARN, "failed to process JSON message: %s",
                     describeMessage(message).c_str());
        return;
    }
    setRegistered(connection, component + '\n' + signal, reg);
}

// A connection that waits for signal values, whichever side registered them, is not idle
// however long it says nothing: a peer that serves the framework side sends only when a value
// changes.
void DefaultCommunicationTask::setRegistered(uint32_t connection, const std::string& signal,
                                             bool registered, bool atThePeer) {
    if (core::AutoPtr<IMessageQueue> queue = findConnection(connection))
        queue->setRegistered(signal, registered, atThePeer);
}

void DefaultCommunicationTask::markAnswered(uint32_t connection, const MessageAddress& address) {
    // What a peer says of the interfaces it offers makes it serve this side only where it
    // offers one (the external service handler tells the queue); an empty list is what any
    // client may answer.
    if (address.interface == InterfaceStatusProvider::INTERFACE_NAME) return;
    if (core::AutoPtr<IMessageQueue> queue = findConnection(connection)) queue->answered();
}

bool DefaultCommunicationTask::findPending(const ReceivedMessage& message,
                                           const MessageAddress& address, uint32_t connection,
                                           const std::string& text,
                                           core::AutoPtr<IMethodCallResultHandler>& handler) {
    uint32_t token = 0;
    if (!readToken(message, token)) {
        QZ_PEER_LINE(m_Log, WARN, "dropping reply with an unreadable token: %s",
                     quoted(shown(text)).c_str());
        return false;
    }
    auto it = m_Pending.find(PendingKey{address, connection, token});
    if (it == m_Pending.end()) {
        QZ_PEER_LINE(m_Log, WARN, "unexpected result message: %s",
                     quoted(shown(text)).c_str());
        return false;
    }
    // Removed before the handler runs: it may send the next request.
    handler = it->second;
    m_Pending.erase(it);
    return true;
}

// Malformed replies are dropped with a log line and never answered: a peer that answers errors
// the same way would otherwise exchange errors with this side forever.
void DefaultCommunicationTask::dispatchResult(const ReceivedMessage& message,
                                              const std::string& component, const std::string& text,
                                              uint32_t connection) {
    std::string method;
    MessageAddress address;
    address.component = component;
    if (!readText(message, ReceivedMessage::METHOD, method) ||
        !MessageAddress::splitWireName(method, address.interface, address.name)) {
        QZ_PEER_LINE(m_Log, WARN, "malformed method name: %s", quoted(method).c_str());
        return;
    }
    core::AutoPtr<IMethodCallResultHandler> handler;
    if (!findPending(message, address, connection, text, handler)) return;
    // An error answers too, but any client may send one: a peer serves this side once it
    // delivers what was asked.
    markAnswered(connection, address);
    handler->onResult(valueOf(message, ReceivedMessage::ARGS));
}

void DefaultCommunicationTask::dispatchSignal(const ReceivedMessage& message,
                                              const std::string& component, const std::string& text,
                                              uint32_t connection) {
    std::string signal;
    MessageAddress address;
    address.component = component;
    if (!readText(message, ReceivedMessage::SIGNAL, signal) ||
        !MessageAddress::splitWireName(signal, address.interface, address.name)) {
        QZ_PEER_LINE(m_Log, WARN, "malformed signal name: %s", quoted(signal).c_str());
        return;
    }
    auto it = m_Subscriptions.find(SubscriptionKey(address, connection));
    if (it == m_Subscriptions.end()) {
        QZ_PEER_LINE(m_Log, WARN, "unexpected signal: %s", shown(text).c_str());
        return;
    }
    core::AutoPtr<ISignalReceiveHandler> handler = it->second;
    markAnswered(connection, address);
    handler->onSignal(valueOf(message, ReceivedMessage::ARGS));
}

void DefaultCommunicationTask::dispatchError(const ReceivedMessage& message,
                                             const std::string& component, const std::string& text,
                                             uint32_t connection) {
    MessageAddress address;
    address.component = component;
    const Json::Value& methodValue = valueOf(message, ReceivedMessage::METHOD);
    if (!methodValue.isNull()) {
        std::string method;
        if (!readText(message, ReceivedMessage::METHOD, method) ||
            !MessageAddress::splitWireName(method, address.interface, address.name)) {
            QZ_PEER_LINE(m_Log, WARN, "malformed method name: %s", quoted(method).c_str());
            return;
        }
        core::AutoPtr<IMethodCallResultHandler> handler;
        if (!findPending(message, address, connection, text, handler)) return;
        const Json::Value& builtin = valueOf(message, ReceivedMessage::BUILTIN_ERROR);
        if (builtin.isNull()) {
            handler->onCustomError(valueOf(message, ReceivedMessage::CUSTOM_ERROR));
            return;
        }
        std::string name;
        int code = GeneralError;
        if (!readText(message, ReceivedMessage::BUILTIN_ERROR, name) ||
            !builtinErrorCode(name, code)) {
            QZ_PEER_LINE(m_Log, WARN, "unexpected builtin error: %s", escaped(name).c_str());
            code = GeneralError;
        }
        handler->onBuiltinError(code);
        return;
    }
    const Json::Value& signalValue = valueOf(message, ReceivedMessage::SIGNAL);
    if (signalValue.isNull()) return;
    std::string signal;
    if (!readText(message, ReceivedMessage::SIGNAL, signal) ||
        !MessageAddress::splitWireName(signal, address.interface, address.name)) {
        QZ_PEER_LINE(m_Log, WARN, "malformed method name: %s", quoted(signal).c_str());
        return;
    }
    auto it = m_Subscriptions.find(SubscriptionKey(address, connection));
    if (it == m_Subscriptions.end()) {
        QZ_PEER_LINE(m_Log, WARN, "unexpected result message: %s",
                     quoted(shown(text)).c_str());
        return;
    }
    core::AutoPtr<ISignalReceiveHandler> handler = it->second;
    m_Subscriptions.erase(it);
    setRegistered(connection, atThePeer(address), false, true);
    handler->onInvalid();
}

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
