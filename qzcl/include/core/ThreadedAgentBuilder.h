#pragma once

// The agent implementations: a queue drained by one thread of its own (single-threaded agent)
// or by a fixed pool of threads (thread-pool agent). Jobs of a single-threaded agent run one at
// a time in posting order; pool threads take them in FIFO order and run them concurrently.
//
// Lifetime: the queue, the gate object and the recorder live in a core shared by the agent
// object and its threads, so a thread never touches a destroyed agent. Procedures left in the
// queue when the threads end are discarded (invoked with false), never dropped silently.

#include "core/AgentProviderBase.h"
#include "core/Agents.h"
#include "core/Procedure.h"
#include "core/Recorder.h"
#include "core/Scheduler.h"
#include "core/StartupSync.h"
#include "core/Thread.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace qz {
namespace core {
namespace exec {

struct SingleThreadedAgentPolicy {
    static constexpr bool MULTI_THREADED = false;
};

struct MultiThreadedAgentPolicy {
    static constexpr bool MULTI_THREADED = true;

    // Pool threads look their recorder slot up here; the agent fills it in start before any
    // pool thread proceeds.
    template <class Recorder>
    struct OnStartup {
        std::mutex mutex;
        std::condition_variable condition;
        bool ready = false;
        bool failed = false;
        std::atomic<unsigned> live{0};
        std::vector<std::pair<pthread_t, unsigned>> registry;  // sorted by thread id

        // The slot of the calling thread; 0 when absent. False when start failed.
        bool waitSlot(unsigned& slot) {
            std::unique_lock<std::mutex> lock(mutex);
            condition.wait(lock, [this] { return ready; });
            if (failed) return false;
            const pthread_t self = pthread_self();
            auto it = std::lower_bound(registry.begin(), registry.end(), self,
                                       [](const std::pair<pthread_t, unsigned>& e, pthread_t id) {
                                           return e.first < id;
                                       });
            slot = (it != registry.end() && it->first == self) ? it->second : 0;
            return true;
        }
    };
};

namespace detail {
// Writes the line for a job that threw; jobs must not throw, but one that does must not end
// the agent's thread.
void reportJobException(const std::string& agent, const Procedure& procedure, const char* what);
}  // namespace detail

// ThreadT names the thread holder: thread::pthread::Thread for one thread, thread::ThreadPool
// for a pool (Policy says which).
template <class Sync, class Recorder, class ThreadT, class Scheduler, class Policy>
class ThreadedAgentBuilder : public AgentProviderBase {
    static constexpr bool MULTI = Policy::MULTI_THREADED;

    struct Core {
        Recorder recorder;
        Sync sync;
        Scheduler queue;
        typename MultiThreadedAgentPolicy::template OnStartup<Recorder> startup;  // pool only
        std::string name;
        std::atomic<bool> abandoned{false};
        // Threads not yet ended, detached ones included: the agent starts again only when
        // none is left, so two threads never drain one queue.
        std::atomic<unsigned> alive{0};

        ~Core() { discardRemaining(); }

        void discardRemaining() {
            Procedure procedure;
            while (queue.drain(procedure)) {
                try {
                    procedure(false);
                } catch (const std::exception& e) {
                    detail::reportJobException(name, procedure, e.what());
                } catch (...) {
                    detail::reportJobException(name, procedure, "unknown exception");
                }
                procedure = Procedure();
            }
        }
    };

    // The stop procedure: aborts the start-up gate and closes the queue.
    struct LockScheduler {
        Core* core;
        void operator()(bool run) const {
            if (!run) return;
            core->sync.abort();
            if (MULTI)
                core->queue.closeAndWake();
            else
                core->queue.close();
        }
    };

    struct StartArgument {
        std::shared_ptr<Core> core;
    };

public:
    explicit ThreadedAgentBuilder(unsigned threadCount) : m_Core(std::make_shared<Core>()) {
        m_ThreadCount = MULTI ? std::max(threadCount, 1u) : 0;
        m_Core->recorder.allocateSlots(m_ThreadCount);
    }

    ~ThreadedAgentBuilder() override { retire(); }

    bool isAvailable() override { return true; }

    bool start(const std::string& name) override {
        if (running() || m_Core->alive.load() != 0) return false;
        if (!m_Core->queue.open()) return false;
        m_Core->name = name;
        m_Core->abandoned = false;
        m_Core->sync.setCancelled(false);
        if (MULTI) return startPool(name);
        auto* argument = new StartArgument{m_Core};
        m_Core->alive = 1;
        if (!thread::createThread(m_Thread, &entry, argument, name.c_str())) {
            delete argument;
            m_Core->alive = 0;
            m_Core->queue.close();
            return false;
        }
        m_Core->recorder.setSlotName(name.c_str(), 0);
        return true;
    }

    bool releaseStartup() override { return m_Core->sync.release(); }

    bool stop() override {
        const bool previous = m_JoinPending;
        if (running()) {
            // A thread still waiting at the gate leaves at once: nobody may release the gate
            // for an agent that is being stopped.
            m_Core->sync.setCancelled(true);
            Procedure procedure(LockScheduler{m_Core.get()}, typeid(LockScheduler));
            post(procedure);
            // Joined by join() whether or not the stop procedure was queued: a closed queue means
            // the thread is leaving already.
            m_JoinPending = true;
        }
        if (previous) join();
        return true;
    }

    bool join() override {
        if (m_JoinPending && !onOwnThread() && joinThreads()) m_JoinPending = false;
        return true;
    }

    // Threads that are still running are made to leave and are reaped rather than left
    // behind: a detached thread could still run a job of a manager that is gone.
    bool detach() override {
        retire();
        m_JoinPending = false;
        m_Core->sync.reset();
        return true;
    }

    RecorderBase* getRecorder() override { return &m_Core->recorder; }

    bool runsOnCallingThread() const override { return onOwnThread(); }

    bool post(Procedure& procedure) override {
        m_Core->recorder.onScheduled();
        return m_Core->queue.post(procedure);
    }

    unsigned getThreadCount() const { return m_ThreadCount; }

private:
    // Ends the threads that are still there. Once a stop is queued, the jobs ahead of it still
    // run and the stop procedure ends the threads; otherwise what is queued is discarded, a
    // thread waiting at the start-up gate is let go, a running job ends first. On one of the
    // agent's own threads the thread is detached instead; it leaves as soon as its job returns
    // (or once it reaches the stop procedure).
    void retire() {
        if (!running()) return;
        if (!m_JoinPending) {
            m_Core->abandoned = true;
            m_Core->sync.setCancelled(true);
            m_Core->queue.closeAndWake();
        }
        if (onOwnThread())
            detachThreads();
        else
            joinThreads();
    }

    bool running() const {
        if (MULTI) return m_Pool && m_Pool->isRunning();
        return m_Thread.isJoinable();
    }

    bool onOwnThread() const {
        const pthread_t self = pthread_self();
        if (!MULTI) return m_Thread.isJoinable() && pthread_equal(self, m_Thread.id());
        if (!m_Pool) return false;
        for (std::size_t i = 0; i < m_Pool->size(); ++i)
            if ((*m_Pool)[i].isJoinable() && pthread_equal(self, (*m_Pool)[i].id())) return true;
        return false;
    }

    bool joinThreads() {
        if (!MULTI) return m_Thread.join();
        if (!m_Pool) return false;
        const bool ok = m_Pool->joinAll();
        m_Pool.reset();
        return ok;
    }

    void detachThreads() {
        if (!MULTI) {
            m_Thread.detach();
            return;
        }
        if (m_Pool) m_Pool->detachAll();
        m_Pool.reset();
    }

    bool startPool(const std::string& name) {
        auto& startup = m_Core->startup;
        {
            std::lock_guard<std::mutex> lock(startup.mutex);
            startup.ready = false;
            startup.failed = false;
            startup.registry.clear();
            startup.registry.reserve(m_ThreadCount);
        }
        startup.live = m_ThreadCount;
        m_Core->alive = m_ThreadCount;
        m_Pool.reset(new thread::ThreadPool(m_ThreadCount));
        unsigned created = 0;
        for (unsigned i = 0; i < m_ThreadCount; ++i) {
            const std::string threadName =
                m_ThreadCount < 2 ? name : name + "#" + std::to_string(i + 1);
            auto* argument = new StartArgument{m_Core};
            if (!thread::createThread((*m_Pool)[i], &entry, argument, threadName.c_str())) {
                delete argument;
                break;
            }
            ++created;
            {
                std::lock_guard<std::mutex> lock(startup.mutex);
                auto& registry = startup.registry;
                const std::pair<pthread_t, unsigned> entry((*m_Pool)[i].id(), i + 1);
                registry.insert(std::upper_bound(registry.begin(), registry.end(), entry), entry);
            }
            m_Core->recorder.setSlotName(threadName.c_str(), i + 1);
        }
        const bool ok = created == m_ThreadCount;
        if (!ok) {
            startup.live = created;
            m_Core->alive = created;
        }
        {
            std::lock_guard<std::mutex> lock(startup.mutex);
            startup.ready = true;
            startup.failed = !ok;
        }
        startup.condition.notify_all();
        if (!ok) {
            m_Pool->detachAll();
            m_Pool.reset();
            m_Core->queue.close();
        }
        return ok;
    }

    static void* entry(void* raw) {
        std::shared_ptr<Core> core = std::move(static_cast<StartArgument*>(raw)->core);
        delete static_cast<StartArgument*>(raw);
        unsigned slot = 0;
        if (MULTI && !core->startup.waitSlot(slot)) {
            leave(*core);
            return nullptr;
        }
        core->recorder.setSlotThread(slot);
        if (!core->sync.waitStart()) {
            // Stopped at the gate. Other pool threads may be past it already, waiting for work:
            // they must hear the close, since the stop procedure can no longer be queued.
            core->queue.closeAndWake();
        } else {
            Procedure procedure;
            while (core->queue.take(procedure)) {
                if (core->abandoned) {
                    // The agent is being destroyed: what is still queued is discarded.
                    invoke(*core, procedure, false);
                } else {
                    core->recorder.onJobStart(procedure, slot);
                    invoke(*core, procedure, true);
                    core->recorder.onJobEnd(procedure, slot);
                }
                procedure = Procedure();
            }
        }
        leave(*core);
        return nullptr;
    }

    static void invoke(Core& core, Procedure& procedure, bool run) {
        try {
            procedure(run);
        } catch (const std::exception& e) {
            detail::reportJobException(core.name, procedure, e.what());
        } catch (...) {
            detail::reportJobException(core.name, procedure, "unknown exception");
        }
    }

    static void leave(Core& core) {
        // The last thread out discards what the closed queue still holds.
        if (!MULTI || core.startup.live.fetch_sub(1) == 1) {
            core.discardRemaining();
            core.sync.threadFinished();
        }
        core.alive.fetch_sub(1);
    }

    std::shared_ptr<Core> m_Core;
    unsigned m_ThreadCount = 0;
    thread::pthread::Thread m_Thread;           // single-threaded agent
    std::unique_ptr<thread::ThreadPool> m_Pool;  // thread-pool agent
    bool m_JoinPending = false;
};

template <class Sync, class Recorder, class ThreadT>
class SingleThreadedAgentBuilder
    : public ThreadedAgentBuilder<Sync, Recorder, ThreadT,
                                  SynchronizedScheduler<FIFOScheduler, false>,
                                  SingleThreadedAgentPolicy> {
public:
    SingleThreadedAgentBuilder()
        : ThreadedAgentBuilder<Sync, Recorder, ThreadT, SynchronizedScheduler<FIFOScheduler, false>,
                               SingleThreadedAgentPolicy>(0) {}
};

template <class Sync, class Recorder, class ThreadT>
class MultiThreadedAgentBuilder
    : public ThreadedAgentBuilder<Sync, Recorder, ThreadT, SynchronizedScheduler<FIFOScheduler, true>,
                                  MultiThreadedAgentPolicy> {
public:
    explicit MultiThreadedAgentBuilder(unsigned threadCount)
        : ThreadedAgentBuilder<Sync, Recorder, ThreadT, SynchronizedScheduler<FIFOScheduler, true>,
                               MultiThreadedAgentPolicy>(threadCount) {}
};

// The two agent kinds the agent set creates.
using SingleThreadedAgent =
    SingleThreadedAgentBuilder<WaitAllStartupSync, Agents::Recorder, thread::pthread::Thread>;
using ThreadPoolAgent =
    MultiThreadedAgentBuilder<WaitAllStartupSync, Agents::Recorder, thread::ThreadPool>;

extern template class ThreadedAgentBuilder<WaitAllStartupSync, Agents::Recorder,
                                           thread::pthread::Thread,
                                           SynchronizedScheduler<FIFOScheduler, false>,
                                           SingleThreadedAgentPolicy>;
extern template class ThreadedAgentBuilder<WaitAllStartupSync, Agents::Recorder, thread::ThreadPool,
                                           SynchronizedScheduler<FIFOScheduler, true>,
                                           MultiThreadedAgentPolicy>;

}  // namespace exec
}  // namespace core
}  // namespace qz
