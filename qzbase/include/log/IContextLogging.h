#pragma once

// The context registry: context names and their four-character ids, the configured pattern
// masks and the live contexts. It is reached only through this interface and a shared pointer,
// so one registry can serve every library of a process (Context::setContextLogging).

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace google {
namespace protobuf {
class MessageLite;
}  // namespace protobuf
}  // namespace google

namespace qz {
namespace base {
namespace log {

class Anchor;
class ContextImplementation;
class Limiter;

class IContextLogging {
public:
    using Hashes = std::vector<std::pair<std::string, std::string>>;
    using PatternMasks = std::vector<std::pair<std::string, uint32_t>>;

    virtual ~IContextLogging();

    // No lock of their own.
    virtual void registerContext(const std::shared_ptr<Anchor>& anchor, int level,
                                 int traceStatus) = 0;
    virtual bool contextMessage(const std::shared_ptr<Anchor>& anchor, uint16_t mask,
                                const char* text) = 0;
    virtual uint32_t getHashSeed() = 0;
    virtual void logFormatV(ContextImplementation* context, Limiter* limiter, int level,
                            const char* format, va_list args) = 0;
    virtual void logText(ContextImplementation* context, const char* text, Limiter* limiter,
                         int level) = 0;
    virtual void logBinary(ContextImplementation* context, int level,
                           const google::protobuf::MessageLite& message) = 0;

    // Under the LogMutex.
    virtual void registerHash(const std::string& name, const std::string& id) = 0;
    virtual bool findHashByName(const std::string& name, std::string& id) = 0;
    virtual bool findNameByHash(const std::string& id, std::string& name) = 0;
    virtual void getHashes(Hashes& out) = 0;
    virtual uint32_t getHashTime(const std::string& id) = 0;
    virtual void setHashTime(const std::string& id, uint32_t time) = 0;
    virtual void setPatternMask(const std::string& pattern, uint32_t mask) = 0;
    virtual bool findPatternMask(const std::string& name, std::string& pattern,
                                 uint32_t& flags) = 0;
    virtual void clearPatternMasks() = 0;
    virtual void getPatternMasks(PatternMasks& out) = 0;
    virtual void addContext(ContextImplementation* context) = 0;
    virtual void removeContext(ContextImplementation* context) = 0;
    virtual void applyPatternMasks() = 0;
    virtual void getContexts(std::vector<ContextImplementation*>& out) = 0;
};

}  // namespace log
}  // namespace base
}  // namespace qz
