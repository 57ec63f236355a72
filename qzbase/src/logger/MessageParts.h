#pragma once

// The way the DLT daemon and stream loggers carry a protobuf message: serialised, compressed
// when worthwhile, and cut into parts that each travel as one logBinary call with the part
// number, the part count and a message id in the log tender.

#include "log/IMessageLogger.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qz {
namespace base {
namespace log {
namespace detail {

// The whole algorithm, calling the logger's own logText (a message without its required
// fields) and logBinary. Returns what the last call returned.
bool logMessageInParts(IMessageLogger& logger, const std::shared_ptr<Anchor>& anchor, int level,
                       const google::protobuf::MessageLite& message,
                       const NDltTender::DltTender& tender, std::size_t partSize);

// Bytes already serialised (and compressed or not, as the tender says), cut into parts.
bool logBytesInParts(IMessageLogger& logger, const std::shared_ptr<Anchor>& anchor,
                     uint32_t typeHash, const std::string& bytes, int level,
                     NDltTender::DltTender tender, std::size_t partSize, uint32_t messageId);

// hash(type name) seeded with the low 32 bits of the monotonic clock.
uint32_t newMessageId(const std::string& typeName);
// The same for bytes known only by their type hash.
uint32_t newMessageId(uint32_t typeHash);

}  // namespace detail
}  // namespace log
}  // namespace base
}  // namespace qz
