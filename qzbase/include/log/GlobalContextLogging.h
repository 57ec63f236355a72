#pragma once

// The process's own context registry, created by the first line written (or by the logger at
// start) unless a host handed its registry in. Destroying it switches off every listed context.

#include "log/IContextLogging.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qz {
namespace base {
namespace log {

class GlobalContextLogging : public IContextLogging {
public:
    GlobalContextLogging();
    ~GlobalContextLogging() override;
    GlobalContextLogging(const GlobalContextLogging&) = delete;
    GlobalContextLogging& operator=(const GlobalContextLogging&) = delete;

    void registerContext(const std::shared_ptr<Anchor>& anchor, int level,
                         int traceStatus) override;
    bool contextMessage(const std::shared_ptr<Anchor>& anchor, uint16_t mask,
                        const char* text) override;
    uint32_t getHashSeed() override;
    void logFormatV(ContextImplementation* context, Limiter* limiter, int level,
                    const char* format, va_list args) override;
    void logText(ContextImplementation* context, const char* text, Limiter* limiter,
                 int level) override;
    void logBinary(ContextImplementation* context, int level,
                   const google::protobuf::MessageLite& message) override;

    void registerHash(const std::string& name, const std::string& id) override;
    bool findHashByName(const std::string& name, std::string& id) override;
    bool findNameByHash(const std::string& id, std::string& name) override;
    void getHashes(Hashes& out) override;
    uint32_t getHashTime(const std::string& id) override;
    void setHashTime(const std::string& id, uint32_t time) override;
    void setPatternMask(const std::string& pattern, uint32_t mask) override;
    bool findPatternMask(const std::string& name, std::string& pattern,
                         uint32_t& flags) override;
    void clearPatternMasks() override;
    void getPatternMasks(PatternMasks& out) override;
    void addContext(ContextImplementation* context) override;
    void removeContext(ContextImplementation* context) override;
    void applyPatternMasks() override;
    void getContexts(std::vector<ContextImplementation*>& out) override;

private:
    struct IdRecord {
        std::string m_Name;
        uint32_t m_Time = 0;
    };
    struct Pattern;

    // Removals that could not take the LogMutex in time; applied before the list is used again,
    // so the list never hands out a pointer to a destroyed context.
    void purgeDeferred();

    std::map<std::string, std::string> m_NameToId;
    std::map<std::string, IdRecord> m_Ids;
    std::vector<std::unique_ptr<Pattern>> m_Patterns;
    std::vector<ContextImplementation*> m_Contexts;
    std::mutex m_DeferredMutex;
    std::vector<ContextImplementation*> m_Deferred;
};

}  // namespace log
}  // namespace base
}  // namespace qz
