#pragma once

// Test seams of the logging library entry.

#include <functional>
#include <memory>

namespace qz {
namespace base {
namespace log {
class LoggerImplementation;
namespace detail {

// Stands in for the creation of the logger implementation; an empty function restores it. A
// factory returning null makes the creation fail.
using LoggerFactory = std::function<std::shared_ptr<LoggerImplementation>()>;
void setLoggerFactory(LoggerFactory factory);

}  // namespace detail
}  // namespace log
}  // namespace base
}  // namespace qz
