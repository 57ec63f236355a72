/*
 * Stands in as message logger until a real one is set: it queues registrations, hash translations,
 * text lines and serialised messages, then replays them in arrival order. The writing methods
 * share one pattern, which is to lock, refuse and count the entry if the queue is full, and
 * otherwise append it. flushTo() drains the queue into the target, telling the entry kinds apart
 * by their class. One mutex covers the queue and the lost counter, and it is shared by all
 * instances.
 */
#include "log/StartupLogger.h"

#include "LogInternal.h"
#include "Naming.h"
#include "log/Context.h"
#include "log/DltTender.h"

#include <google/protobuf/message_lite.h>

#include <boost/format.hpp>

#include <algorithm>

namespace qz {
namespace base {
namespace log {

using namespace detail;

namespace {

// Guards every start-up logger; taken after the LogMutex when a flush runs inside
// setMessageLogger.
RecursiveMutex& startupMutex() {
    // Has to be recursive, because logMessage() calls logText() while holding it. It is not freed,
    // so it stays usable during exit.
    static RecursiveMutex* mutex = new RecursiveMutex(nullptr);
    return *mutex;
}

// The entry gets its own anchor, so later changes to the live one do not reach it. A null anchor
// becomes one with two empty strings, which spares the replay a null check.
std::shared_ptr<Anchor> copyOf(const std::shared_ptr<Anchor>& anchor) {
    if (!anchor) return std::make_shared<Anchor>(std::string(), std::string());
    return std::make_shared<Anchor>(*anchor);
}

}  // namespace

StartupLogger::Message::Message(const std::shared_ptr<Anchor>& anchor, uint32_t timestamp,
                                const NDltTender::DltTender& tender, int level)
    : m_Anchor(copyOf(anchor)), m_Timestamp(timestamp), m_Tender(tender), m_Level(level) {}

StartupLogger::Message::~Message() = default;

// The zero timestamp and the level -1 given to the base are fillers; the replay uses
// m_RegisterLevel and m_TraceStatus.
RegisterMessage::RegisterMessage(const std::shared_ptr<Anchor>& anchor, int level,
                                 int traceStatus)
    : Message(anchor, 0, NDltTender::DltTender(), -1),
      m_RegisterLevel(level),
      m_TraceStatus(traceStatus) {}

ContextMessage::ContextMessage(const std::shared_ptr<Anchor>& anchor, uint32_t timestamp,
                               const NDltTender::DltTender& tender, uint16_t value,
                               const std::string& text)
    : Message(anchor, timestamp, tender, -1), m_Value(value), m_Text(text) {}

TextMessage::TextMessage(const std::shared_ptr<Anchor>& anchor, uint32_t timestamp,
                         const NDltTender::DltTender& tender, int level, const std::string& text,
                         const std::string& argumentText)
    : Message(anchor, timestamp, tender, level), m_Text(text), m_ArgumentText(argumentText) {}

// The bytes are taken by value and moved, so a caller that passes a temporary or a moved string
// pays for no copy.
BinMessage::BinMessage(const std::shared_ptr<Anchor>& anchor, uint32_t timestamp,
                       const NDltTender::DltTender& tender, int level, uint32_t typeHash,
                       std::string bytes)
    : Message(anchor, timestamp, tender, level), m_TypeHash(typeHash), m_Bytes(std::move(bytes)) {}

StartupLogger::StartupLogger(uint32_t capacity) : m_Capacity(capacity) {}

StartupLogger::~StartupLogger() = default;

// The caller must hold the start-up mutex and must have checked the capacity, as neither is done
// here.
bool StartupLogger::enqueue(std::shared_ptr<Message> message) {
    m_Queue.push_back(std::move(message));
    return true;
}

bool StartupLogger::registerContext(const std::shared_ptr<Anchor>& anchor, int level,
                                    int traceStatus) {
    Lock lock(startupMutex());
    // When full, the newest entry is dropped and the oldest are kept. With a capacity of 1000,
    // entry 1001 returns false and raises m_Lost to 1.
    if (m_Queue.size() >= m_Capacity) {
        ++m_Lost;
        return false;
    }
    return enqueue(std::make_shared<RegisterMessage>(anchor, level, traceStatus));
}

bool StartupLogger::contextMessage(const std::shared_ptr<Anchor>& anchor, uint16_t mask,
                                   const std::string& text, uint32_t timestamp,
                                   const NDltTender::DltTender& tender) {
    Lock lock(startupMutex());
    if (m_Queue.size() >= m_Capacity) {
        ++m_Lost;
        return false;
    }
    return enqueue(std::make_shared<ContextMessage>(anchor, timestamp, tender, mask, text));
}

bool StartupLogger::logText(const std::shared_ptr<Anchor>& anchor, const std::string& text,
                            const std::string& argumentText, int level, uint32_t timestamp,
                            const NDltTender::DltTender& tender) {
    Lock lock(startupMutex());
    if (m_Queue.size() >= m_Capacity) {
        ++m_Lost;
        return false;
    }
    return enqueue(
        std::make_shared<TextMessage>(anchor, timestamp, tender, level, text, argumentText));
}

// Serialises at once, since the caller may change or destroy the message before the replay. A
// message that is too large, incomplete or fails to serialise is replaced by a text line that says
// why.
bool StartupLogger::logMessage(const std::shared_ptr<Anchor>& anchor, int level,
                               const google::protobuf::MessageLite& message,
                               const NDltTender::DltTender& tender) {
    Lock lock(startupMutex());
    if (m_Queue.size() >= m_Capacity) {
        ++m_Lost;
        return false;
    }
    const std::string typeName = message.GetTypeName();
    std::string explanation;
    const size_t size = message.ByteSizeLong();
    // Checked before serialising, so an oversized message costs no buffer. A size equal to the
    // limit is refused too.
    if (size >= Context::getLogContainerMaxSize()) {
        explanation = (boost::format("Can't serialize message of type \"%1%\", size error:%2%") %
                       typeName % size)
                          .str();
    } else if (message.IsInitialized()) {
        // Stamped when logged, before the serialising.
        const uint32_t timestamp = uint32_t(Context::getTimestamp());
        std::string bytes;
        bool serialised = false;
        // An exception is treated like a false result, so it ends in the explanation line and not
        // in the caller.
        try {
            serialised = message.SerializeToString(&bytes);
        } catch (...) {
            serialised = false;
        }
        if (serialised) {
            // The type name is hashed with seed 0, not with the seed from the application name, so
            // a type has the same hash in every application.
            return enqueue(std::make_shared<BinMessage>(anchor, timestamp,
                                                        tender, level,
                                                        contextHash(typeName, 0),
                                                        std::move(bytes)));
        }
        explanation = (boost::format("try/catch: Serialize message of type \"%1%\" failed - "
                                     "message probably modified concurrently during "
                                     "serialization") %
                       typeName)
                          .str();
    } else {
        explanation =
            (boost::format("Can't serialize message of type \"%1%\" because it is missing "
                           "required fields") %
             typeName)
                .str();
    }
    // Smaller numbers are more severe, so the minimum raises a failed DEBUG message (5) to WARN
    // (3) and leaves a FATAL one (1) alone. The capacity is checked again in logText(), still
    // under the same lock.
    return logText(anchor, explanation, std::string(), std::min(level, int(LEVEL_WARN)),
                   uint32_t(Context::getTimestamp()), tender);
}

// Takes no ready-made bytes and does not count the refusal as lost. The binary entries that
// flushTo() replays come from logMessage().
bool StartupLogger::logBinary(const std::shared_ptr<Anchor>&, uint32_t, const std::string&, int,
                              uint32_t, const NDltTender::DltTender&) {
    return false;
}

// The start-up mutex is held for the whole replay, so other threads cannot add entries until it
// ends. A null target leaves the queue as it is.
void StartupLogger::flushTo(const std::shared_ptr<IMessageLogger>& target) {
    if (!target) return;
    Lock lock(startupMutex());
    // Composed before the loop, while the queue still has its full size. The lost count is not
    // reset, so it accumulates over several flushes.
    const std::string saved =
        (boost::format("Queue saved:%1% lost:%2% (startup)") % m_Queue.size() % m_Lost).str();
    static ContextStandard* own = new ContextStandard(typeid(StartupLogger), nullptr, 3343);
    // A target that throws on this summary must still get the queued entries.
    try {
        target->logText(own->getAnchor(), saved, std::string(), LEVEL_DEBUG,
                        uint32_t(Context::getTimestamp()), makeDltTender());
    } catch (...) {
    }
    while (!m_Queue.empty()) {
        std::shared_ptr<Message> message = std::move(m_Queue.front());
        // Removed before it is sent, so an entry that throws or is refused is not tried again and
        // the loop comes to an end.
        m_Queue.pop_front();
        try {
            // The entry goes out with the timestamp and tender it was queued with, so the target
            // sees when and by whom it was written, not when it was replayed.
            if (auto* text = dynamic_cast<TextMessage*>(message.get())) {
                target->logText(text->m_Anchor, text->m_Text, text->m_ArgumentText, text->m_Level,
                                text->m_Timestamp, text->m_Tender);
            } else if (auto* bin = dynamic_cast<BinMessage*>(message.get())) {
                target->logBinary(bin->m_Anchor, bin->m_TypeHash, bin->m_Bytes, bin->m_Level,
                                  bin->m_Timestamp, bin->m_Tender);
            } else if (auto* context = dynamic_cast<ContextMessage*>(message.get())) {
                target->contextMessage(context->m_Anchor, context->m_Value, context->m_Text,
                                       context->m_Timestamp, context->m_Tender);
            } else if (auto* reg = dynamic_cast<RegisterMessage*>(message.get())) {
                target->registerContext(reg->m_Anchor, reg->m_RegisterLevel, reg->m_TraceStatus);
            }
        } catch (...) {
            // A target that fails on one entry still receives the rest.
        }
    }
}

size_t StartupLogger::queued() const {
    Lock lock(startupMutex());
    return m_Queue.size();
}

// Counts entries refused because the queue was full; entries that the target fails on during a
// replay are not included.
uint32_t StartupLogger::lost() const {
    Lock lock(startupMutex());
    return m_Lost;
}

}  // namespace log
}  // namespace base
}  // namespace qz
