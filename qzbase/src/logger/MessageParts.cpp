#include "MessageParts.h"

#include "DltTender.pb.h"
#include "log/Context.h"
#include "os/Timer.h"
#include "strings/Hash.h"

#include <google/protobuf/message_lite.h>

#include <algorithm>

namespace qz {
namespace base {
namespace log {
namespace detail {

namespace {
uint32_t now() { return uint32_t(Context::getTimestamp()); }
}  // namespace

uint32_t newMessageId(const std::string& typeName) {
    return strings::hash(typeName, uint32_t(os::Timer::now()));
}

uint32_t newMessageId(uint32_t typeHash) {
    return strings::hashInt(typeHash, uint32_t(os::Timer::now()));
}

bool logBytesInParts(IMessageLogger& logger, const std::shared_ptr<Anchor>& anchor,
                     uint32_t typeHash, const std::string& bytes, int level,
                     NDltTender::DltTender tender, std::size_t partSize, uint32_t messageId) {
    if (partSize == 0) partSize = 1;
    const std::size_t parts = (bytes.size() + partSize - 1) / partSize;
    if (parts <= 1) return logger.logBinary(anchor, typeHash, bytes, level, now(), tender);
    bool result = true;
    for (std::size_t i = 0, offset = 0; i < parts; ++i, offset += partSize) {
        tender.set_segments(uint32_t(parts));
        tender.set_segment(uint32_t(i));
        tender.set_messageid(messageId);
        result = logger.logBinary(anchor, typeHash, bytes.substr(offset, partSize), level, now(),
                                  tender);
    }
    return result;
}

bool logMessageInParts(IMessageLogger& logger, const std::shared_ptr<Anchor>& anchor, int level,
                       const google::protobuf::MessageLite& message,
                       const NDltTender::DltTender& tender, std::size_t partSize) {
    const std::string typeName = message.GetTypeName();
    if (!message.IsInitialized()) {
        const std::string text = "Can't serialize message of type \"" + typeName +
                                 "\" because it is missing required fields";
        return logger.logText(anchor, text, std::string(), std::min(level, 3), now(), tender);
    }
    std::string bytes;
    try {
        if (!message.SerializeToString(&bytes)) return false;
    } catch (...) {
        return false;
    }
    NDltTender::DltTender copy(tender);
    if (IMessageLogger::compressMessage(bytes, 100)) copy.set_compression(NDltTender::DltTender::ZLIB);
    return logBytesInParts(logger, anchor, strings::hash(typeName, 0), bytes, level, copy,
                           partSize, newMessageId(typeName));
}

}  // namespace detail
}  // namespace log
}  // namespace base
}  // namespace qz
