/*
 * Keeps a set of named agents, takes them through their life cycle together and watches for jobs
 * that run too long. getAgent finds or creates an agent and brings it to the stage the set has
 * reached, while startAgents, releaseAgents and stop move the whole set. Operations that call
 * every agent work on a copy of the map, so m_Mutex is free during those calls. An optional
 * watchdog thread asks the recorders for overdue jobs and prints statistics; it holds a reference
 * to the set and must end before it.
 */
#include "core/Agents.h"

#include "core/ThreadedAgentBuilder.h"

#include "FrameworkLog.h"

#include <boost/format.hpp>

#include <chrono>
#include <new>
#include <sstream>

namespace qz {
namespace core {

namespace {

// The thread starts in a plain function, so the Watchdog travels as the argument; m_Watchdog keeps
// it alive until the thread is joined.
void* watchdogEntry(void* argument) {
    static_cast<Agents::Watchdog*>(argument)->run();
    return nullptr;
}
}  // namespace

Agents::Watchdog::Watchdog(Agents& agents, unsigned cycleMs)
    : m_Log(new log::Context(typeid(Agents::Watchdog*))), m_Agents(agents), m_CycleMs(cycleMs) {}

Agents::Watchdog::~Watchdog() = default;

void Agents::Watchdog::run() {
    // A zero cycle would spin; the watchdog then looks once a millisecond.
    const unsigned cycle = m_CycleMs ? m_CycleMs : 1;
    unsigned accumulated = 0;
    for (;;) {
        for (const auto& entry : m_Agents.snapshot()) {
            Recorder* recorder = dynamic_cast<Recorder*>(
                entry.second.getImplementation() ? entry.second.getImplementation()->getRecorder()
                                                 : nullptr);
            // An agent whose recorder is missing or of another type cannot be checked.
            if (!recorder) continue;
            for (unsigned slot : recorder->slotIndexes()) {
                std::uint64_t elapsedMs = 0;
                std::string slotName, procedure;
                if (recorder->checkSlot(slot, elapsedMs, slotName, procedure))
                    m_Log->warn("time:%lu(%lu) agent:%s proc:%s",
                                static_cast<unsigned long>(elapsedMs),
                                static_cast<unsigned long>(recorder->getTimeoutMs()),
                                slotName.c_str(), procedure.c_str());
            }
        }
        // Read anew on each pass, so a change takes effect while the thread runs; 0 turns the
        // output off. With 1000 here and a cycle of 250, the first print comes on the fifth pass
        // and then on every fourth.
        const unsigned statistics = m_Agents.m_StatisticCycleMs.load();
        if (statistics != 0) {
            if (accumulated >= statistics) {
                m_Agents.printStatistics();
                accumulated = 0;
            }
            accumulated += m_CycleMs;
        }
        // The wait stands at the end, so the first check happens as soon as the thread runs.
        if (!m_Agents.waitWatchdogCycle(cycle)) return;
    }
}

Agents::Agents() : m_Log(new log::Context(typeid(Agents*))) {}

Agents::~Agents() {
    detachAll();
    // The thread uses the map, the mutexes and the condition, so it must be joined before the
    // members are destroyed.
    stopWatchdog();
}

Agents::Recorder* Agents::recorderOf(const Agent& agent) {
    exec::AgentProviderBase* ap = agent.getImplementation();
    // Either failure is reported and gives null, so callers must test the result.
    if (!ap) {
        log::assertionFailed("qzcl/src/core/Agents", 52, "ap", nullptr);
        return nullptr;
    }
    auto* r = dynamic_cast<Recorder*>(ap->getRecorder());
    if (!r) log::assertionFailed("qzcl/src/core/Agents", 54, "r", nullptr);
    return r;
}

Agent Agents::createAgent(unsigned threadCount) {
    exec::AgentProviderBase* ap = nullptr;
    // Counts of 0 and 1 both give a single-threaded agent; a pool begins at 2.
    if (threadCount > 1)
        ap = new (std::nothrow) exec::ThreadPoolAgent(threadCount);
    else
        ap = new (std::nothrow) exec::SingleThreadedAgent();
    if (!ap) {
        log::assertionFailed("qzcl/src/core/Agents", 164, "ap != 0", nullptr);
        return Agent();
    }
    return Agent(ap);
}

Agent Agents::getAgent(const std::string& name, unsigned timeoutMs, unsigned threadCount) {
    return getAgent(name, timeoutMs, threadCount, nullptr);
}

Agent Agents::getAgent(const std::string& name, unsigned timeoutMs, unsigned threadCount,
                       const std::function<exec::AgentProviderBase*()>& make) {
    // Held from lookup to insertion, so two callers asking for the same new name get the same
    // agent. make and start() run under it too and must not call back into a method that takes
    // m_Mutex.
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_Map.find(name);
    // An existing agent is returned as it is; the timeout, thread count and factory passed in are
    // ignored.
    if (it != m_Map.end()) return it->second;
    // Without a factory, or when it returns null, threadCount decides the kind of agent.
    exec::AgentProviderBase* own = make ? make() : nullptr;
    Agent agent = own ? Agent(own) : createAgent(threadCount);
    // A failed creation is not stored, so a later call with this name tries again.
    if (!agent.isAvailable()) return agent;
    if (auto* recorder = dynamic_cast<Recorder*>(agent.getImplementation()->getRecorder()))
        recorder->setTimeout(timeoutMs);
    // An agent added after startAgents or releaseAgents is not in the copy they took, so it
    // catches up here.
    if (m_Started) {
        agent.getImplementation()->start(name);
        if (m_Released) agent.getImplementation()->releaseStartup();
    }
    m_Map.emplace(name, agent);
    return agent;
}

Agent Agents::findAgent(const std::string& name) const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_Map.find(name);
    return it == m_Map.end() ? Agent() : it->second;
}

std::vector<std::string> Agents::names() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> out;
    for (const auto& entry : m_Map) out.push_back(entry.first);
    return out;
}

std::vector<std::pair<std::string, Agent>> Agents::snapshot() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return std::vector<std::pair<std::string, Agent>>(m_Map.begin(), m_Map.end());
}

bool Agents::setTimeout(const std::string& name, unsigned milliseconds, bool create) {
    Agent agent = findAgent(name);
    // The zero timeout given here is replaced by the requested one below.
    if (!agent.isAvailable() && create) agent = getAgent(name, 0, 1);
    if (!agent.isAvailable()) {
        m_Log->warn("can't set watchdog for unknown agent '%s'", name.c_str());
        return false;
    }
    Recorder* recorder = recorderOf(agent);
    if (!recorder) return false;
    recorder->setTimeout(milliseconds);
    m_Log->debug("set timeout:=%u for agent '%s'", milliseconds, name.c_str());
    return true;
}

bool Agents::setLogThresholdTime(const std::string& name, unsigned milliseconds, bool create) {
    Agent agent = findAgent(name);
    if (!agent.isAvailable() && create) agent = getAgent(name, 0, 1);
    if (!agent.isAvailable()) {
        m_Log->warn("can't set log threshold time for unknown agent '%s'", name.c_str());
        return false;
    }
    Recorder* recorder = recorderOf(agent);
    if (!recorder) return false;
    recorder->setLogThreshold(milliseconds);
    m_Log->debug("set LogThresholdTime:=%u for agent '%s'", milliseconds, name.c_str());
    return true;
}

void Agents::setStatisticCycleTime(unsigned milliseconds) { m_StatisticCycleMs = milliseconds; }

bool Agents::startAgents() {
    std::vector<std::pair<std::string, Agent>> agents;
    {
        // The flag and the copy are taken under one lock: an agent added before is in the copy,
        // and one added afterwards sees m_Started in getAgent. So none is missed.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Started = true;
        agents.assign(m_Map.begin(), m_Map.end());
    }
    bool ok = true;
    // The call stands before "&& ok", so one failure does not keep the remaining agents from being
    // started. The loops below follow the same rule.
    for (auto& entry : agents) ok = entry.second.getImplementation()->start(entry.first) && ok;
    return ok;
}

bool Agents::releaseAgents() {
    std::vector<std::pair<std::string, Agent>> agents;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Released = true;
        agents.assign(m_Map.begin(), m_Map.end());
    }
    bool ok = true;
    for (auto& entry : agents) ok = entry.second.getImplementation()->releaseStartup() && ok;
    return ok;
}

bool Agents::stopAll() {
    bool ok = true;
    for (auto& entry : snapshot()) ok = entry.second.getImplementation()->stop() && ok;
    return ok;
}

bool Agents::joinAll() {
    bool ok = true;
    for (auto& entry : snapshot()) ok = entry.second.getImplementation()->join() && ok;
    return ok;
}

bool Agents::detachAll() {
    bool ok = true;
    for (auto& entry : snapshot()) ok = entry.second.getImplementation()->detach() && ok;
    return ok;
}

// Agents are told to stop, given time to finish active jobs and then joined. They stay in the map;
// with both flags cleared, getAgent leaves new agents unstarted until startAgents runs again.
void Agents::stop() {
    stopAll();
    checkReady();
    joinAll();
    m_Log->debug("stop() done");
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Started = false;
    m_Released = false;
}

// Polls until no recorder shows an active job. It looks at most 40 times with 250 ms between, so
// it gives up after 39 sleeps, about 9.75 seconds, and returns normally with an error in the log.
void Agents::checkReady() {
    for (int pass = 1;; ++pass) {
        bool busy = false;
        for (auto& entry : snapshot()) {
            Recorder* recorder = dynamic_cast<Recorder*>(entry.second.getImplementation()->getRecorder());
            std::string procedure;
            if (recorder && recorder->findActiveJob(procedure)) {
                busy = true;
                if (m_Log->isWarnEnabled())
                    m_Log->warn("checkReady#%d: Active job found: agent:%s proc:%s", pass,
                                entry.first.c_str(), procedure.c_str());
            }
        }
        if (!busy) {
            m_Log->debug("checkReady done: OK after %d loops", pass);
            return;
        }
        if (pass == 40) {
            m_Log->error("checkReady#%d: some active jobs left though timeout reached", pass);
            return;
        }
        thread::sleepMs(250);
    }
}

void Agents::startWatchdog(unsigned cycleMs) {
    // Does nothing while a thread object exists; stopWatchdog clears it.
    if (m_WatchdogThread) return;
    m_Log->debug("Start watchdog with cycleTime=%u", cycleMs);
    {
        std::lock_guard<std::mutex> lock(m_WatchdogMutex);
        // A previous stop leaves the flag set, and a restarted watchdog would then end after its
        // first pass.
        m_WatchdogStop = false;
    }
    // Must exist before the thread is created, which may enter run() at once.
    m_Watchdog.reset(new Watchdog(*this, cycleMs));
    m_WatchdogThread.reset(new thread::pthread::Thread);
    // When the thread cannot be created the set keeps a thread object that is not joinable.
    thread::createThread(*m_WatchdogThread, &watchdogEntry, m_Watchdog.get(), "watchdog");
}

bool Agents::waitWatchdogCycle(unsigned cycleMs) {
    std::unique_lock<std::mutex> lock(m_WatchdogMutex);
    // The predicate is tested before the wait and after each wakeup, so a stop requested between
    // two cycles is not lost and a spurious wakeup does not shorten the cycle.
    m_WatchdogCondition.wait_for(lock, std::chrono::milliseconds(cycleMs),
                                 [this] { return m_WatchdogStop; });
    return !m_WatchdogStop;
}

void Agents::stopWatchdog() {
    if (m_WatchdogThread && m_WatchdogThread->isJoinable()) {
        {
            std::lock_guard<std::mutex> lock(m_WatchdogMutex);
            m_WatchdogStop = true;
        }
        m_WatchdogCondition.notify_all();
        m_WatchdogThread->join();
        m_Log->debug("Watchdog stopped");
    }
    // Released only after the join, as run() works on the Watchdog until it returns.
    m_WatchdogThread.reset();
    m_Watchdog.reset();
}

void Agents::printStatistics() {
    // Without debug output the set is not even copied.
    if (!m_Log->isDebugEnabled()) return;
    const auto agents = snapshot();
    m_Log->debug("Agent count: %zu", agents.size());
    std::size_t n = 0;
    for (const auto& entry : agents) {
        ++n;
        Recorder* recorder = dynamic_cast<Recorder*>(entry.second.getImplementation()->getRecorder());
        if (!recorder) continue;
        const Recorder::Snapshot snap = recorder->snapshot();
        std::ostringstream line;
        line << n << "/" << agents.size() << " agent:" << entry.first << " id:" << snap.threadId
             << " scheduled:" << snap.scheduled << " waiting:" << snap.waiting
             << " done:" << snap.done << boost::format(" time:%1%s") % snap.totalSeconds
             << boost::format(" max:%1%s") % snap.longestSeconds;
        // Left out until a job is done, since it would divide by zero.
        if (snap.done != 0) line << boost::format(" average:%1%s") % (snap.totalSeconds / snap.done);
        m_Log->logText(log::LEVEL_DEBUG, line.str());
    }
}

}  // namespace core
}  // namespace qz
