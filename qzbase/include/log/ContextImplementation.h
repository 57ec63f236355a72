#pragma once

// The shared implementation behind every Context handle: the flags word, the pattern that set
// the mask, and the anchor. It registers lazily in the context registry and runs the write path
// of its lines (the registry calls back into logFormatV, logText and logBinary).

#include "log/Context.h"
#include "log/IContextLogging.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>

namespace qz {
namespace base {
namespace log {

class ContextImplementation final : public IContext {
public:
    // name: full name; idPlaceholder: the base name, of which the first four characters serve as
    // id until registration. Runs addPending when the announce flag is set.
    ContextImplementation(const std::string& name, const std::string& idPlaceholder,
                          unsigned mask);
    ~ContextImplementation() override;
    ContextImplementation(const ContextImplementation&) = delete;
    ContextImplementation& operator=(const ContextImplementation&) = delete;

    void log(unsigned bit, const char* format, ...) override QZ_LOG_PRINTF(3, 4);
    void logV(unsigned bit, const char* format, va_list args) override;
    void logMessage(unsigned bit, const google::protobuf::MessageLite& message) override;

    // Gates (isEnabled initialises first; isActive does not).
    bool isEnabled(unsigned mask);
    bool isActive() const;
    uint32_t flags() const { return m_Flags.load(std::memory_order_acquire); }
    const std::atomic<uint32_t>& flagsWord() const { return m_Flags; }
    void setEnableMask(unsigned mask);

    const std::shared_ptr<Anchor>& anchor() const { return m_Anchor; }
    std::string getName() const { return m_Anchor->name(); }
    // The pattern whose mask the context took; empty when none matched.
    std::string byPattern() const;

    // Registration.
    void addPending();
    void ensureInitialized();
    void initialize();
    void applyPatternMask();
    void refreshRegistration(bool force);
    bool sendContextMessage();
    int highestEnabledLevel() const;
    // Used by a registry that goes away: every gate is false from then on.
    void switchOff();

    // The write path, run through the registry.
    void logFormatV(Limiter* limiter, int level, const char* format, va_list args);
    void logText(const char* text, Limiter* limiter, int level);
    void logBinary(int level, const google::protobuf::MessageLite& message);

    // Initialises every context built before a registry existed; announce false leaves
    // registration and announcement of later contexts to their first line.
    static void reinitializeAll(bool announce);

private:
    uint32_t initializedFlags();
    void echoText(const char* text, const std::string* report, int level);

    std::atomic<uint32_t> m_Flags;
    std::string m_ByPattern;
    std::shared_ptr<Anchor> m_Anchor;
    bool m_Pending = false;
    // The registry that lists this context, set when it registers there.
    std::weak_ptr<IContextLogging> m_Registry;

    // Lets the write path skip the LogMutex: the message-logger generation and flags word with
    // which the context was last announced, and the last hash-translation time it saw.
    std::atomic<uint64_t> m_AnnouncedStamp{0};
    std::atomic<uint64_t> m_HashTimeSeen{0};
};

}  // namespace log
}  // namespace base
}  // namespace qz
