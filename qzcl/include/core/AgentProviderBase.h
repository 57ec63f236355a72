#pragma once

// The implementation behind an agent handle: a named queue of procedures run by one thread of
// its own or by a fixed pool of threads.

#include <string>

namespace qz {
namespace core {
namespace exec {

class Procedure;
class RecorderBase;

class AgentProviderBase {
public:
    virtual ~AgentProviderBase();
    virtual bool isAvailable() = 0;
    // Creates the thread(s) and opens the queue; the threads wait at the start-up gate.
    virtual bool start(const std::string& name) = 0;
    // Opens the process-wide start-up gate.
    virtual bool releaseStartup() = 0;
    // Queues the stop procedure behind the jobs already queued; does not wait.
    virtual bool stop() = 0;
    // Joins the thread(s) remembered by stop.
    virtual bool join() = 0;
    // Lets go of the thread(s) still held and resets the start-up gate.
    virtual bool detach() = 0;
    virtual RecorderBase* getRecorder() = 0;
    // Enqueues the procedure, taking its content; false (procedure untouched) when the queue is
    // not open. Never blocks beyond the queue mutex.
    virtual bool post(Procedure& procedure) = 0;
    // True when the calling thread is one of the agent's own; implementations that cannot tell
    // answer true. Only for debug checks (core/Post.h).
    virtual bool runsOnCallingThread() const { return true; }
};

}  // namespace exec
}  // namespace core
}  // namespace qz
