#pragma once

// The set of named agents of a deployment. An agent is created the first time its name is asked
// for; all agents are started and released together; stopping waits a bounded time for running
// jobs. An optional watchdog thread logs every job that runs longer than its agent's time-out
// and prints per-agent statistics; it never interrupts a job. The map of agents is guarded by a
// mutex, so agents may be added (wiring, run-time commands) while the watchdog walks them.

#include "core/Agent.h"
#include "core/Recorder.h"
#include "core/Thread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

namespace qz {
namespace core {

namespace log {
class Context;
}

class Agents {
public:
    // Per-agent statistics, called by the agent on every post and job. Counters, slot start
    // times and durations are atomics; nothing here takes a lock on the job path.
    class Recorder : public exec::EmptyRecorder {
    public:
        struct Snapshot {
            unsigned threadId = 0;
            std::uint32_t scheduled = 0;
            std::uint32_t waiting = 0;
            std::uint32_t done = 0;
            double totalSeconds = 0;
            double longestSeconds = 0;
        };

        Recorder();
        ~Recorder() override;
        Recorder(const Recorder&) = delete;
        Recorder& operator=(const Recorder&) = delete;

        void allocateSlots(unsigned threadCount) override;
        void setSlotName(const char* name, unsigned slot) override;
        void setSlotThread(unsigned slot) override;
        void onScheduled() override;
        void onJobStart(const exec::Procedure& procedure, unsigned slot) override;
        void onJobEnd(const exec::Procedure& procedure, unsigned slot) override;

        void setTimeout(unsigned milliseconds);
        void setLogThreshold(unsigned milliseconds);
        unsigned getTimeoutMs() const;
        unsigned getLogThresholdMs() const;

        // The slot indexes the watchdog walks: 0 in single-slot mode, 1..count otherwise.
        std::vector<unsigned> slotIndexes() const;
        // A running job of the slot that has reached the time-out: true with its elapsed
        // milliseconds, the slot's name and the job's type name.
        bool checkSlot(unsigned slot, std::uint64_t& elapsedMs, std::string& slotName,
                       std::string& procedure) const;
        // Whether any slot runs a job, with that job's type name.
        bool findActiveJob(std::string& procedure) const;
        Snapshot snapshot() const;

        std::uint64_t msToTicks(std::uint64_t milliseconds) const;
        std::uint64_t ticksToMs(std::uint64_t ticks) const;
        double ticksToSeconds(std::uint64_t ticks) const;

        // The demangled type name; "unknown" without a type.
        static std::string procedureName(const std::type_info* type);

    private:
        struct Slot;
        const Slot* findSlot(unsigned index) const;
        Slot* findSlot(unsigned index);

        const std::uint64_t m_Frequency;
        std::atomic<std::uint64_t> m_Timeout;
        bool m_SingleSlot = true;
        std::unique_ptr<Slot[]> m_Slots;
        unsigned m_SlotCount = 0;
        std::atomic<std::uint64_t> m_Longest;
        std::atomic<std::uint64_t> m_Total;
        std::atomic<std::uint32_t> m_Scheduled;
        std::atomic<std::uint32_t> m_Started;
        std::atomic<std::uint32_t> m_Done;
        std::atomic<std::uint64_t> m_LogThreshold;
    };

    // The watchdog's configuration, copied for its thread.
    class Watchdog {
    public:
        Watchdog(Agents& agents, unsigned cycleMs);
        ~Watchdog();
        void run();

    private:
        std::unique_ptr<log::Context> m_Log;
        Agents& m_Agents;
        unsigned m_CycleMs;
    };

    Agents();
    ~Agents();
    Agents(const Agents&) = delete;
    Agents& operator=(const Agents&) = delete;

    // The named agent, created when absent: a pool when threadCount > 1, else single-threaded;
    // started (and released) at once when the set already is. A later request for the same
    // name gets the existing agent; its time-out and thread count are ignored.
    Agent getAgent(const std::string& name, unsigned timeoutMs, unsigned threadCount);
    // The same, with an agent of the caller's own kind when the name is absent: `make` builds
    // it (null: the usual kind). Its recorder should be a Recorder of this set, or the
    // watchdog and the statistics pass it by.
    Agent getAgent(const std::string& name, unsigned timeoutMs, unsigned threadCount,
                   const std::function<exec::AgentProviderBase*()>& make);
    // The named agent when present; an empty handle otherwise.
    Agent findAgent(const std::string& name) const;
    std::vector<std::string> names() const;

    bool setTimeout(const std::string& name, unsigned milliseconds, bool create);
    bool setLogThresholdTime(const std::string& name, unsigned milliseconds, bool create);
    void setStatisticCycleTime(unsigned milliseconds);

    bool startAgents();
    bool releaseAgents();
    // Stops every agent, waits for running jobs (checkReady), joins.
    void stop();
    // Up to 40 passes, 250 ms apart, until no agent runs a job.
    void checkReady();

    void startWatchdog(unsigned cycleMs);
    void stopWatchdog();
    void printStatistics();

    // The recorder of an agent of this set; null (with an assertion) for an empty handle or a
    // recorder of another type.
    static Recorder* recorderOf(const Agent& agent);

private:
    using Map = std::map<std::string, Agent>;
    std::vector<std::pair<std::string, Agent>> snapshot() const;
    Agent createAgent(unsigned threadCount);
    bool stopAll();
    bool joinAll();
    bool detachAll();
    void watchdogCycle();
    bool waitWatchdogCycle(unsigned cycleMs);

    std::unique_ptr<log::Context> m_Log;
    mutable std::mutex m_Mutex;  // guards the map and the flags below
    Map m_Map;
    bool m_Started = false;
    bool m_Released = false;

    std::mutex m_WatchdogMutex;  // guards the stop flag; the watchdog waits on the condition
    std::condition_variable m_WatchdogCondition;
    bool m_WatchdogStop = false;
    std::unique_ptr<Watchdog> m_Watchdog;
    std::unique_ptr<thread::pthread::Thread> m_WatchdogThread;
    std::atomic<unsigned> m_StatisticCycleMs{0};

    friend class Watchdog;
};

}  // namespace core
}  // namespace qz
