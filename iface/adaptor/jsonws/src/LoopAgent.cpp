#include "Loop.h"

#include "core/Procedure.h"
#include "core/ThreadedAgentBuilder.h"
#include "log/Context.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <pthread.h>

#include <algorithm>
#include <exception>
#include <utility>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

namespace {
// Closing handshakes get a grace of a second at shutdown (then the connection is cut), so this
// only bounds an endpoint that never finishes.
constexpr auto END_BOUND = std::chrono::seconds(3);
constexpr auto END_POLL = std::chrono::milliseconds(5);

void invoke(const std::string& name, core::exec::Procedure& procedure, bool run) {
    try {
        procedure(run);
    } catch (const std::exception& e) {
        core::exec::detail::reportJobException(name, procedure, e.what());
    } catch (...) {
        core::exec::detail::reportJobException(name, procedure, "unknown exception");
    }
}

}  // namespace

void LoopAgent::Loop::runBatch() {
    // The batch's storage goes back and forth between the posts and this run, so that neither
    // allocates once it has grown; a run of its own, so that a job that runs the loop's
    // handlers itself cannot take the jobs from under this one.
    std::vector<core::exec::Procedure> jobs(std::move(spare));
    spare.clear();
    {
        std::lock_guard<std::mutex> lock(postMutex);
        jobs.swap(batch);
    }
    // What a job posts goes to the next batch, behind these.
    for (core::exec::Procedure& job : jobs) {
        core::exec::Procedure procedure(std::move(job));
        queued.fetch_sub(1);
        recorder.onJobStart(procedure, 0);
        invoke(name, procedure, true);
        recorder.onJobEnd(procedure, 0);
    }
    jobs.clear();
    spare = std::move(jobs);
}

void LoopAgent::Loop::discardBatch() {
    std::vector<core::exec::Procedure> left;
    {
        std::lock_guard<std::mutex> lock(postMutex);
        left.swap(batch);
    }
    for (core::exec::Procedure& procedure : left) {
        queued.fetch_sub(1);
        invoke(name, procedure, false);
    }
}

bool LoopAgent::Loop::keep(std::shared_ptr<void> object, std::function<bool()> finished) {
    if (ended) return false;
    kept.push_back(Kept{std::move(object), std::move(finished)});
    return true;
}

void LoopAgent::Loop::endWhenFinished(std::chrono::steady_clock::time_point deadline) {
    bool finished = true;
    for (const Kept& entry : kept) finished = finished && entry.finished();
    if (finished || std::chrono::steady_clock::now() >= deadline) {
        ending = true;
        work.reset();
        io.stop();
        return;
    }
    auto timer = std::make_shared<boost::asio::steady_timer>(io, END_POLL);
    timer->async_wait([this, timer, deadline](const boost::system::error_code&) {
        endWhenFinished(deadline);
    });
}

void LoopAgent::Loop::release() {
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        released = true;
    }
    gateCondition.notify_all();
}

void LoopAgent::Loop::run() {
    thread.store(std::this_thread::get_id());
    recorder.setSlotThread(0);
    {
        std::unique_lock<std::mutex> lock(gateMutex);
        gateCondition.wait(lock, [this] { return released; });
    }
    for (;;) {
        try {
            serve();
            break;
        } catch (const std::exception& e) {
            // Jobs and the server's handlers catch their own; this is a library fault.
            base::log::Context(typeid(LoopAgent)).error("event loop '%s' caught: %s", name.c_str(),
                                                        e.what());
        }
    }
    ended = true;
    // Pending operations hold connections of the kept endpoints: they go first.
    io.discard();
    discardBatch();
    kept.clear();
}

void LoopAgent::Loop::serve() {
    polling = false;
    pausing = false;
    for (;;) {
        // The library's own loop serves while polling does not pay; awaitedChanged stops it
        // when it does, and only the end stops it otherwise.
        io.run();
        if (ending) return;
        io.restart();
        pausing = false;
        pollForReplies();
    }
}

void LoopAgent::Loop::pollForReplies() {
    using Clock = std::chrono::steady_clock;
    // A reply is on its way from another agent: poll (the sockets too) rather than sleep,
    // until it came or nothing happened for the bound.
    polling = true;
    Clock::time_point last = Clock::now();
    while (spinWorthwhile() && !io.stopped()) {
        if (io.poll_one() != 0) {
            last = Clock::now();
            continue;
        }
        if (Clock::now() - last >= replySpin) break;
    }
    polling = false;
}

void LoopAgent::Loop::awaitedChanged() {
    if (polling || pausing || ending || replySpin.count() <= 0 || !spinWorthwhile()) return;
    // Handed back to serve() once the running handler returns.
    pausing = true;
    io.stop();
}

constexpr std::chrono::microseconds LoopAgent::REPLY_SPIN;

LoopAgent::LoopAgent(bool gated, std::chrono::microseconds replySpin)
    : m_Loop(std::make_shared<Loop>()) {
    m_Loop->released = !gated;
    m_Loop->replySpin = replySpin;
}

LoopAgent::~LoopAgent() {
    stop();
    if (m_Thread.joinable()) {
        if (runsOnCallingThread())
            m_Thread.detach();  // it holds the loop and leaves once this job returns
        else
            m_Thread.join();
    }
}

bool LoopAgent::start(const std::string& name) {
    if (m_Thread.joinable() || !m_Loop->open.load()) return false;
    m_Loop->name = name;
    m_Loop->recorder.setSlotName(name.c_str(), 0);
    std::shared_ptr<Loop> loop = m_Loop;
    m_Thread = std::thread([loop] {
        pthread_setname_np(pthread_self(), loop->name.substr(0, 15).c_str());
        loop->run();
    });
    m_Loop->thread.store(m_Thread.get_id());
    return true;
}

bool LoopAgent::stop() {
    {
        // Once closed no post is under way: the loop's end may then tear its queue down.
        std::lock_guard<std::mutex> lock(m_Loop->postMutex);
        if (!m_Loop->open.exchange(false)) return true;
    }
    Loop* loop = m_Loop.get();
    const auto deadline = std::chrono::steady_clock::now() + END_BOUND;
    boost::asio::post(loop->io, [loop, deadline] { loop->endWhenFinished(deadline); });
    // A loop stopped at the gate runs what was queued, then ends.
    loop->release();
    m_JoinPending = true;
    return true;
}

bool LoopAgent::join() {
    if (m_JoinPending && m_Thread.joinable() && !runsOnCallingThread()) {
        m_Thread.join();
        m_JoinPending = false;
    }
    return true;
}

bool LoopAgent::detach() {
    stop();
    join();
    return true;
}

bool LoopAgent::post(core::exec::Procedure& procedure) {
    // Checked and queued under the lock: a post that saw the loop open must not meet the
    // loop's end discarding the queue (the discard is not safe beside a post).
    std::lock_guard<std::mutex> lock(m_Loop->postMutex);
    if (!m_Loop->open.load()) return false;
    m_Loop->recorder.onScheduled();
    m_Loop->queued.fetch_add(1);
    const bool first = m_Loop->batch.empty();
    m_Loop->batch.push_back(std::move(procedure));
    if (first) {
        Loop* loop = m_Loop.get();
        boost::asio::post(loop->io, [loop] { loop->runBatch(); });
    }
    return true;
}

bool LoopAgent::releaseStartup() {
    m_Loop->release();
    return true;
}

core::exec::RecorderBase* LoopAgent::getRecorder() {
    return &m_Loop->recorder;
}

bool LoopAgent::idleOnCallingThread() const {
    return m_Loop->onLoopThread() && m_Loop->queued.load() == 0;
}

void LoopAgent::awaitReplies(uint32_t added, uint32_t settled) {
    if (!m_Loop->onLoopThread()) return;
    uint32_t& awaited = m_Loop->awaitedReplies;
    awaited = awaited + added - std::min(settled, awaited + added);
    m_Loop->awaitedChanged();
}

bool LoopAgent::runsOnCallingThread() const {
    return m_Loop->onLoopThread();
}

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
