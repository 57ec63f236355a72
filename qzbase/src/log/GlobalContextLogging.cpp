#include "log/GlobalContextLogging.h"

#include "DltTender.pb.h"
#include "LogInternal.h"
#include "log/ContextImplementation.h"
#include "log/DltTender.h"
#include "log/LogGlobals.h"

#include <boost/regex.hpp>

#include <algorithm>

namespace qz {
namespace base {
namespace log {

using namespace detail;

// A pattern is compiled once, when it is set; one that does not compile never matches.
struct GlobalContextLogging::Pattern {
    std::string m_Text;
    uint32_t m_Mask = 0;
    std::unique_ptr<boost::regex> m_Regex;
};

IContextLogging::~IContextLogging() = default;

GlobalContextLogging::GlobalContextLogging() = default;

GlobalContextLogging::~GlobalContextLogging() {
    if (shutDown()) return;
    try {
        Globals& g = globals();
        Lock lock(g.m_LogMutex);
        purgeDeferred();
        for (ContextImplementation* context : m_Contexts) context->switchOff();
        m_Contexts.clear();
        if (g.m_Registry.get() == this) {
            // Only reachable through an aliasing owner; the slot must not keep a dead registry.
            g.m_Registry.reset();
            bumpGeneration();
        }
    } catch (...) {
    }
}

void GlobalContextLogging::registerContext(const std::shared_ptr<Anchor>& anchor, int level,
                                           int traceStatus) {
    if (!(getOutputMask() & OUTPUT_ANNOUNCE)) return;
    if (std::shared_ptr<IMessageLogger> logger = getCurrentMessageLogger(false)) {
        logger->registerContext(anchor, level, traceStatus);
    }
}

bool GlobalContextLogging::contextMessage(const std::shared_ptr<Anchor>& anchor, uint16_t mask,
                                          const char* text) {
    std::shared_ptr<IMessageLogger> logger = getCurrentMessageLogger(false);
    if (!logger) return false;
    return logger->contextMessage(anchor, mask, text != nullptr ? text : "",
                                  uint32_t(Context::getTimestamp()), makeDltTender());
}

uint32_t GlobalContextLogging::getHashSeed() { return log::getHashSeed(); }

void GlobalContextLogging::logFormatV(ContextImplementation* context, Limiter* limiter,
                                      int level, const char* format, va_list args) {
    if (context != nullptr) context->logFormatV(limiter, level, format, args);
}

void GlobalContextLogging::logText(ContextImplementation* context, const char* text,
                                   Limiter* limiter, int level) {
    if (context != nullptr) context->logText(text, limiter, level);
}

void GlobalContextLogging::logBinary(ContextImplementation* context, int level,
                                     const google::protobuf::MessageLite& message) {
    if (context != nullptr) context->logBinary(level, message);
}

void GlobalContextLogging::registerHash(const std::string& name, const std::string& id) {
    std::string busy;
    {
        Lock lock(logMutex());
        m_NameToId.emplace(name, id);
        auto found = m_Ids.find(id);
        if (found == m_Ids.end()) {
            m_Ids.emplace(id, IdRecord{name, 0});
            return;
        }
        if (found->second.m_Name == name) return;
        busy = found->second.m_Name;
    }
    registryErrorContext().error(
        "Context hash already exist. Try add '%s', busy by '%s'. Same hash value created '%s'.",
        name.c_str(), busy.c_str(), id.c_str());
}

bool GlobalContextLogging::findHashByName(const std::string& name, std::string& id) {
    Lock lock(logMutex());
    auto found = m_NameToId.find(name);
    if (found == m_NameToId.end()) return false;
    id = found->second;
    return true;
}

bool GlobalContextLogging::findNameByHash(const std::string& id, std::string& name) {
    Lock lock(logMutex());
    auto found = m_Ids.find(id);
    if (found == m_Ids.end()) return false;
    name = found->second.m_Name;
    return true;
}

void GlobalContextLogging::getHashes(Hashes& out) {
    Lock lock(logMutex());
    for (const auto& entry : m_NameToId) out.emplace_back(entry.first, entry.second);
}

uint32_t GlobalContextLogging::getHashTime(const std::string& id) {
    Lock lock(logMutex());
    auto found = m_Ids.find(id);
    return found == m_Ids.end() ? 0 : found->second.m_Time;
}

void GlobalContextLogging::setHashTime(const std::string& id, uint32_t time) {
    Lock lock(logMutex());
    auto found = m_Ids.find(id);
    if (found != m_Ids.end()) found->second.m_Time = time;
}

void GlobalContextLogging::setPatternMask(const std::string& pattern, uint32_t mask) {
    Lock lock(logMutex());
    for (auto& entry : m_Patterns) {
        if (entry->m_Text == pattern) {
            entry->m_Mask = mask;
            return;
        }
    }
    auto entry = std::make_unique<Pattern>();
    entry->m_Text = pattern;
    entry->m_Mask = mask;
    try {
        entry->m_Regex = std::make_unique<boost::regex>(pattern);
    } catch (...) {
        // Kept in the list as configured, but never matches.
    }
    m_Patterns.push_back(std::move(entry));
}

bool GlobalContextLogging::findPatternMask(const std::string& name, std::string& pattern,
                                           uint32_t& flags) {
    Lock lock(logMutex());
    bool matched = false;
    for (const auto& entry : m_Patterns) {
        if (!entry->m_Regex) continue;
        bool match = false;
        try {
            match = boost::regex_match(name, *entry->m_Regex);
        } catch (...) {
            // A pattern too complex to run on this name counts as no match.
        }
        if (match) {
            pattern = entry->m_Text;
            flags = entry->m_Mask;
            matched = true;
        }
    }
    return matched;
}

void GlobalContextLogging::clearPatternMasks() {
    Lock lock(logMutex());
    m_Patterns.clear();
}

void GlobalContextLogging::getPatternMasks(PatternMasks& out) {
    Lock lock(logMutex());
    for (const auto& entry : m_Patterns) out.emplace_back(entry->m_Text, entry->m_Mask);
}

void GlobalContextLogging::addContext(ContextImplementation* context) {
    Lock lock(logMutex());
    purgeDeferred();
    if (std::find(m_Contexts.begin(), m_Contexts.end(), context) == m_Contexts.end()) {
        m_Contexts.push_back(context);
    }
}

void GlobalContextLogging::removeContext(ContextImplementation* context) {
    RecursiveMutex& mutex = logMutex();
    if (!mutex.timedLock(9999)) {
        // The context is being destroyed: never keep its pointer. The removal is applied before
        // the list is used again, which is also before its address can be listed anew.
        std::lock_guard<std::mutex> lock(m_DeferredMutex);
        m_Deferred.push_back(context);
        return;
    }
    purgeDeferred();
    m_Contexts.erase(std::remove(m_Contexts.begin(), m_Contexts.end(), context), m_Contexts.end());
    mutex.unlock();
}

void GlobalContextLogging::purgeDeferred() {
    std::vector<ContextImplementation*> deferred;
    {
        std::lock_guard<std::mutex> lock(m_DeferredMutex);
        deferred.swap(m_Deferred);
    }
    for (ContextImplementation* context : deferred) {
        m_Contexts.erase(std::remove(m_Contexts.begin(), m_Contexts.end(), context),
                         m_Contexts.end());
    }
}

void GlobalContextLogging::applyPatternMasks() {
    Lock lock(logMutex());
    purgeDeferred();
    // Applying may initialise contexts, which can add new ones to the list.
    for (size_t i = 0; i < m_Contexts.size(); ++i) m_Contexts[i]->applyPatternMask();
}

void GlobalContextLogging::getContexts(std::vector<ContextImplementation*>& out) {
    Lock lock(logMutex());
    purgeDeferred();
    out.insert(out.end(), m_Contexts.begin(), m_Contexts.end());
}

}  // namespace log
}  // namespace base
}  // namespace qz
