#pragma once

// The event loop of a LoopAgent, for the sources that run on it (the agent and the server).

#include "core/Agents.h"
#include "jsonws/LoopAgent.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

struct LoopAgent::Loop {
    // One thread runs it, but not with the one-thread hint: posts from the loop's own thread
    // would then wait in a private queue until the running job returned, behind jobs that
    // other threads post later in answer to it.
    struct Context : boost::asio::io_context {
        // Destroys every pending handler and operation without running it.
        void discard() { shutdown(); }
    };

    Loop() : work(boost::asio::make_work_guard(io)) { recorder.allocateSlots(0); }
    ~Loop() { discardBatch(); }

    bool onLoopThread() const { return thread.load() == std::this_thread::get_id(); }
    // On the loop thread: keeps an endpoint that has been shut down until the loop ends, so that
    // its closing handshakes can finish; the loop's end waits (bounded) until `finished` answers
    // true. False when the loop has ended already: the caller then destroys it.
    bool keep(std::shared_ptr<void> object, std::function<bool()> finished);
    // On the loop thread: ends the loop once every kept endpoint has finished or the deadline
    // passed.
    void endWhenFinished(std::chrono::steady_clock::time_point deadline);
    // The body of the loop's thread.
    void run();
    // Runs the handlers until the loop ends, polling (bounded) while a reply is awaited.
    void serve();
    // The polling phase of serve: until no reply is awaited, the loop stopped or the bound
    // passed without work.
    void pollForReplies();
    // On the loop thread, after the count of awaited replies changed: leaves the library's run
    // for the polling phase when polling pays.
    void awaitedChanged();
    // With more replies awaited (many busy peers) the loop seldom sleeps for long, and a
    // polling loop would only take the processor from the agents that answer.
    bool spinWorthwhile() const { return awaitedReplies != 0 && awaitedReplies <= 2; }
    // Lets a gated loop run; also when it stops without having been released.
    void release();

    struct Kept {
        std::shared_ptr<void> object;
        std::function<bool()> finished;
    };

    std::string name;
    // The deployment's kind, so that its watchdog and statistics see this agent as any other.
    core::Agents::Recorder recorder;
    // A gated loop runs nothing before release (the deployment's start-up gate).
    std::mutex gateMutex;
    std::condition_variable gateCondition;
    bool released = true;
    Context io;
    boost::asio::executor_work_guard<Context::executor_type> work;
    std::atomic<bool> open{true};
    std::mutex postMutex;  // a post's check of open and its queueing, against stop's close
    std::atomic<std::size_t> queued{0};  // jobs posted and not yet run or discarded
    // Jobs posted and not yet taken by the loop, under postMutex: one handler of the library's
    // runs every job posted until it runs (the first post queues it).
    std::vector<core::exec::Procedure> batch;
    std::vector<core::exec::Procedure> spare;  // loop thread only: the last batch's storage
    // On the loop thread: runs the batch, in order.
    void runBatch();
    // Discards the jobs not yet run.
    void discardBatch();
    std::atomic<std::thread::id> thread{};
    std::chrono::microseconds replySpin{0};
    // Loop thread only.
    uint32_t awaitedReplies = 0;
    bool polling = false;  // in the polling phase of serve
    bool pausing = false;  // the library's run stopped for the polling phase
    bool ending = false;   // stopped for good
    std::vector<Kept> kept;
    bool ended = false;
};

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
