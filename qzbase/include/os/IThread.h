#pragma once

// A named operating-system thread that calls a work function until asked to stop, and the
// process-wide registry that maps thread handles to names. Worker threads register themselves
// while they run; log back ends look names up for their records.

#include "os/ThreadId.h"

#include <functional>
#include <string>

namespace NThreadName {
class ThreadName;
}  // namespace NThreadName

namespace qz {
namespace base {
namespace os {

class IThread {
public:
    // Returns true to be called again, false to end the thread.
    using WorkFunction = std::function<bool()>;
    // Wakes a blocked work function up; may be empty.
    using StopFunction = std::function<void()>;

    virtual void start(WorkFunction work, StopFunction stop) = 0;
    virtual void stop() = 0;
    virtual void join() = 0;
    virtual bool isStarted() const = 0;
    virtual bool isStopRequested() const = 0;
    virtual std::string getName() const = 0;
    virtual ~IThread();

    // Thread-name registry. All three do nothing once process exit has destroyed the registry.
    // Registering a known handle replaces its name.
    static void registerThread(ThreadHandle thread, const std::string& name);
    static void unregisterThread(ThreadHandle thread);
    // False and an empty name when the handle is not registered.
    static bool getThreadName(ThreadHandle thread, std::string& name);

    // Receives the record of every registration, under the registry's lock. The logging library
    // connects this to the DEBUG protobuf writer of the context "qz::base::os::IThread" (which
    // tests its own gate); until then registrations are not logged. An empty function
    // disconnects it. Exceptions thrown by the writer are swallowed.
    using ThreadNameWriter = std::function<void(const NThreadName::ThreadName&)>;
    static void setThreadNameWriter(ThreadNameWriter writer);
};

}  // namespace os
}  // namespace base
}  // namespace qz
