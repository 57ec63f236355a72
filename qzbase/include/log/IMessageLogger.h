#pragma once

// The interface every log back end implements: the start-up queue, the DLT library logger, the
// DLT daemon and stream loggers. registerContext and contextMessage arrive with the LogMutex
// held; text lines and messages arrive without it, concurrently from any thread.
//
// The interface also carries the zlib compression step that the back ends apply to protobuf
// payloads before they cut them into parts.

#include <cstdint>
#include <memory>
#include <string>

namespace google {
namespace protobuf {
class MessageLite;
}  // namespace protobuf
}  // namespace google

namespace NDltTender {
class DltTender;
}  // namespace NDltTender

namespace qz {
namespace base {
namespace log {

class Anchor;

class IMessageLogger {
public:
    // Compression kinds, as in the log tender's field "compression".
    enum Compression { COMPRESSION_NONE = 0, COMPRESSION_ZLIB = 1 };

    virtual ~IMessageLogger();

    virtual bool registerContext(const std::shared_ptr<Anchor>& anchor, int level,
                                 int traceStatus) = 0;
    // The context's hash translation; true when the back end took it.
    virtual bool contextMessage(const std::shared_ptr<Anchor>& anchor, uint16_t mask,
                                const std::string& text, uint32_t timestamp,
                                const NDltTender::DltTender& tender) = 0;
    virtual bool logText(const std::shared_ptr<Anchor>& anchor, const std::string& text,
                         const std::string& argumentText, int level, uint32_t timestamp,
                         const NDltTender::DltTender& tender) = 0;
    virtual bool logMessage(const std::shared_ptr<Anchor>& anchor, int level,
                            const google::protobuf::MessageLite& message,
                            const NDltTender::DltTender& tender) = 0;
    // A message already serialised, as a replaying back end hands it on.
    virtual bool logBinary(const std::shared_ptr<Anchor>& anchor, uint32_t typeHash,
                           const std::string& bytes, int level, uint32_t timestamp,
                           const NDltTender::DltTender& tender) = 0;

    // Replaces bytes by their zlib form when that saves enough (more than 99 bytes, or a ratio
    // of at most 0.8); bytes shorter than minimumSize are left alone. True when replaced.
    static bool compressMessage(std::string& bytes, unsigned minimumSize);
    // Switches compression on or off; returns the previous setting.
    static bool setCompression(bool on);
    static Compression compressionType();
};

}  // namespace log
}  // namespace base
}  // namespace qz
