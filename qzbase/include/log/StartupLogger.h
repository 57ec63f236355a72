#pragma once

// The message logger that stands in until logging initialisation installs a real one: it queues
// every call in memory, up to a fixed number of entries, and replays the queue in order into the
// real logger (flushTo). Calls refused because the queue was full are counted as lost.

#include "DltTender.pb.h"
#include "log/IMessageLogger.h"

#include <deque>
#include <memory>
#include <string>

namespace qz {
namespace base {
namespace log {

class StartupLogger : public IMessageLogger {
public:
    // One queued call; the anchor is a copy made when the call was queued.
    struct Message {
        Message(const std::shared_ptr<Anchor>& anchor, uint32_t timestamp,
                const NDltTender::DltTender& tender, int level);
        virtual ~Message();
        std::shared_ptr<Anchor> m_Anchor;
        uint32_t m_Timestamp;
        NDltTender::DltTender m_Tender;
        int m_Level;
    };

    explicit StartupLogger(uint32_t capacity);
    ~StartupLogger() override;

    bool registerContext(const std::shared_ptr<Anchor>& anchor, int level,
                         int traceStatus) override;
    bool contextMessage(const std::shared_ptr<Anchor>& anchor, uint16_t mask,
                        const std::string& text, uint32_t timestamp,
                        const NDltTender::DltTender& tender) override;
    bool logText(const std::shared_ptr<Anchor>& anchor, const std::string& text,
                 const std::string& argumentText, int level, uint32_t timestamp,
                 const NDltTender::DltTender& tender) override;
    bool logMessage(const std::shared_ptr<Anchor>& anchor, int level,
                    const google::protobuf::MessageLite& message,
                    const NDltTender::DltTender& tender) override;
    // Neither queued nor counted.
    bool logBinary(const std::shared_ptr<Anchor>& anchor, uint32_t typeHash,
                   const std::string& bytes, int level, uint32_t timestamp,
                   const NDltTender::DltTender& tender) override;

    // Reports "Queue saved:N lost:M (startup)" to the target, then hands on every entry.
    void flushTo(const std::shared_ptr<IMessageLogger>& target);

    size_t queued() const;
    uint32_t lost() const;

private:
    bool enqueue(std::shared_ptr<Message> message);

    std::deque<std::shared_ptr<Message>> m_Queue;
    uint32_t m_Capacity;
    uint32_t m_Lost = 0;
};

struct RegisterMessage : StartupLogger::Message {
    RegisterMessage(const std::shared_ptr<Anchor>& anchor, int level, int traceStatus);
    int m_RegisterLevel;
    int m_TraceStatus;
};

struct ContextMessage : StartupLogger::Message {
    ContextMessage(const std::shared_ptr<Anchor>& anchor, uint32_t timestamp,
                   const NDltTender::DltTender& tender, uint16_t value, const std::string& text);
    uint16_t m_Value;
    std::string m_Text;
};

struct TextMessage : StartupLogger::Message {
    TextMessage(const std::shared_ptr<Anchor>& anchor, uint32_t timestamp,
                const NDltTender::DltTender& tender, int level, const std::string& text,
                const std::string& argumentText);
    std::string m_Text;
    std::string m_ArgumentText;
};

struct BinMessage : StartupLogger::Message {
    BinMessage(const std::shared_ptr<Anchor>& anchor, uint32_t timestamp,
               const NDltTender::DltTender& tender, int level, uint32_t typeHash,
               std::string bytes);
    uint32_t m_TypeHash;
    std::string m_Bytes;
};

}  // namespace log
}  // namespace base
}  // namespace qz
