/*
 * Saves the managers' persistent data and takes the deployment down. Both work by posting jobs to
 * the managers' agents and then polling, asleep for 1 ms per round, for the state the jobs leave
 * behind: the save tracker's count or the booted and finished flags. stop() sets the order: open
 * saves, finish(), drain(), the agents and only then the instance records. The jobs reach their
 * managers through raw pointers, so the agents must have stopped before the managers go. Each
 * polling wait has a time limit, after which the stop goes on anyway.
 */
#include "DeployInternal.h"

#include "application/Common.h"
#include "application/ISavePersistency.h"
#include "core/Thread.h"

#include <chrono>
#include <utility>

namespace qz {
namespace app {
namespace deploy {

namespace {

// Measures on the steady clock, so a change of the system time neither shortens nor stretches a
// time-out.
class Stopwatch {
public:
    Stopwatch() : m_Start(std::chrono::steady_clock::now()) {}
    void restart() { m_Start = std::chrono::steady_clock::now(); }
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count();
    }
    double milliseconds() const { return seconds() * 1000.0; }

private:
    std::chrono::steady_clock::time_point m_Start;
};

// The save job: the manager's save body with its copy of the record; the token goes with the
// job, run or discarded.
struct SavePersistencyJob {
    manager::Common* m_Manager;
    DeployInfo m_Record;
    manager::SystemInformationPtr m_Token;
    void operator()(bool run) {
        if (run) m_Manager->savePersistency(m_Record, m_Token);
    }
};

// Every record brings its own leading blank: two records give " {A} {B}", none gives an empty
// text.
std::string pendingText(const std::vector<const DeployInfo*>& records) {
    std::string text;
    for (const DeployInfo* record : records) text += " {" + record->description(false) + "}";
    return text;
}

}  // namespace

// Posts one save job per manager that has an available agent and implements ISavePersistency;
// others are passed over without a log line. Returns the seconds waited, or 0 at once when wait is
// false; the jobs then stay counted in m_SaveTracker until stop() waits for them.
double Deploy::scheduleSavePersistency(bool wait) {
    m_Log.debug("start schedule savePersistency");
    for (const DeployInfo& record : m_Instances) {
        manager::Common* manager = record.m_Manager.get();
        if (!manager || !manager->getAgent().isAvailable()) continue;
        if (!dynamic_cast<manager::ISavePersistency*>(manager)) continue;
        m_Log.verbose("Schedule \"savePersistency\" for %s", record.description(false).c_str());
        // The token ties the job to m_SaveTracker, which waitPending() polls. Without one the save
        // could not be waited for, so it is not posted at all.
        manager::SystemInformationPtr token = manager::SystemInformation::create(m_Model, &m_SaveTracker, 0);
        if (!token) {
            m_Log.error("no save token for %s", record.description(false).c_str());
            continue;
        }
        core::exec::Procedure job(SavePersistencyJob{manager, record, token});
        // The job has its own copy; dropping this one leaves the token's life to the job alone.
        token.reset();
        manager->getAgent().post(job);
    }
    return wait ? waitPending("savePersistency", 30000) : 0;
}

// Polls until no save is pending or timeoutMs has passed, and returns the seconds spent in both
// cases, so the caller cannot tell a time-out from the result. A wait of 2.5 s warns after about 1
// s and 2 s and closes with "need 2.50s".
double Deploy::waitPending(const std::string& name, unsigned timeoutMs) {
    const std::string text = name + "()";
    Stopwatch total, report;
    while (m_SaveTracker.count() != 0) {
        if (report.milliseconds() >= 1000) {
            m_Log.warn("%s wait time=%.1f %s", text.c_str(), total.seconds(), m_SaveTracker.report().c_str());
            report.restart();
        }
        if (total.milliseconds() >= timeoutMs) {
            m_Log.error("%s exit after timeout", text.c_str());
            break;
        }
        core::thread::sleepMs(1);
    }
    const double seconds = total.seconds();
    if (seconds > 1.0) m_Log.warn("%s need %.2lfs", text.c_str(), seconds);
    return seconds;
}

// Hands each manager its finish once, as soon as it has booted, and then drops it from pending. It
// does not wait for the posted calls to run; drain() does that through isFinished().
void Deploy::finish() {
    Stopwatch total, report;
    m_Log.debug("start finish");
    std::vector<const DeployInfo*> pending;
    for (const DeployInfo& record : m_Instances)
        if (record.m_Manager) pending.push_back(&record);

    while (!pending.empty()) {
        std::vector<const DeployInfo*> waiting;
        for (const DeployInfo* record : pending) {
            manager::Common* manager = record->m_Manager.get();
            // The start job sets this flag on the manager's agent. Waiting for it keeps finish
            // from being posted to a manager whose start has not ended.
            if (!manager->isBooted()) {
                waiting.push_back(record);
                continue;
            }
            if (manager->getAgent().isAvailable()) {
                core::exec::Procedure job(detail::CallFinish{manager, m_Log, record->description(false)});
                // An agent that no longer takes jobs will not run the finish either.
                if (!manager->getAgent().post(job)) manager->setFinished(true);
            } else {
                // With no agent to run a CallFinish job, the marking happens on this thread.
                manager->markFinished();
            }
        }
        pending.swap(waiting);
        if (pending.empty()) break;
        const std::string text = pendingText(pending);
        if (report.milliseconds() >= 1000) {
            m_Log.warn("finish() waiting time=%.1f: [%s]", total.seconds(), text.c_str());
            report.restart();
        }
        // Managers still not booted at the limit get no finish call.
        if (total.milliseconds() >= m_Settings.m_FinishTimeout) {
            m_Log.error("abort finish() after timeout: [%s]", text.c_str());
            break;
        }
        core::thread::sleepMs(1);
    }
    m_Log.debug("finish ready after %.2lfs", total.seconds());
}

// Waits in two phases: first until every booted manager has finished, then until each reports that
// it is drained. Managers that never booted are left out.
void Deploy::drain() {
    Stopwatch total, report;
    m_Log.debug("check drain");
    std::vector<const DeployInfo*> pending;
    for (const DeployInfo& record : m_Instances)
        if (record.m_Manager && record.m_Manager->isBooted()) pending.push_back(&record);

    bool drainStarted = false;
    for (;;) {
        if (pending.empty()) {
            m_Log.debug("drain ready after %.2lfs", total.seconds());
            return;
        }
        bool allFinished = true;
        for (const DeployInfo* record : pending)
            if (!record->m_Manager->isFinished()) allFinished = false;
        if (allFinished) {
            if (!drainStarted) {
                m_Log.debug("start drain");
                drainStarted = true;
            }
            // isDrained() is asked only in rounds where all pending managers have finished. One
            // that answers true leaves the list and is not asked again; the others are asked in
            // the next round.
            std::vector<const DeployInfo*> busy;
            for (const DeployInfo* record : pending) {
                bool drained = false;
                try {
                    drained = record->m_Manager->isDrained();
                } catch (...) {
                    // A manager that cannot answer counts as drained rather than holding the stop.
                    drained = true;
                }
                if (!drained) busy.push_back(record);
            }
            pending.swap(busy);
            if (pending.empty()) {
                m_Log.debug("drain ready after %.2lfs", total.seconds());
                return;
            }
        }
        // While finishes are outstanding the log names just the managers that hold things up;
        // afterwards it names all that are not drained.
        std::vector<const DeployInfo*> shown;
        for (const DeployInfo* record : pending)
            if (allFinished || !record->m_Manager->isFinished()) shown.push_back(record);
        const std::string text = pendingText(shown);
        if (report.milliseconds() >= 1000) {
            if (allFinished)
                m_Log.warn("drain() waiting time=%.1f: [%s]", total.seconds(), text.c_str());
            else
                m_Log.warn("drain() waiting time=%.1f for finish: [%s]", total.seconds(), text.c_str());
            report.restart();
        }
        // The limit spans both phases, since total is not restarted: with 5000 ms, a finish phase
        // of 4 s leaves 1 s for draining.
        if (total.milliseconds() >= m_Settings.m_DrainTimeout) {
            m_Log.error("abort drain() after timeout: [%s]", text.c_str());
            return;
        }
        core::thread::sleepMs(1);
    }
}

void Deploy::setAgentsStoppedHook(std::function<void()> hook) { m_AgentsStoppedHook = std::move(hook); }

void Deploy::stop() {
    // Comes first and also after a failed start, because save jobs need running agents and
    // managers that have not been told to finish.
    waitPending("savePersistency", 30000);
    if (m_Started) {
        finish();
        drain();
    } else {
        m_Log.warn("fast stop, no calling of power down, finish or drain because of unsuccessful startup");
    }
    // Also after a failed start: agents left waiting at the start-up gate are let go and joined,
    // so no thread of this deployment outlives it.
    m_Agents->stop();
    m_Agents->stopWatchdog();
    if (m_Started && m_Settings.m_StatisticCycleTime != 0) m_Agents->printStatistics();
    if (m_AgentsStoppedHook) m_AgentsStoppedHook();

    // Resolved entries share their resource objects with the provider's m_Provided, so all records
    // let go of their lists before the first manager is destroyed. Managers then go in reverse
    // order of the instances, later ones first.
    for (auto it = m_Instances.rbegin(); it != m_Instances.rend(); ++it) {
        it->m_Provided.clear();
        it->m_Desires.clear();
        it->m_Resolved.clear();
    }
    for (auto it = m_Instances.rbegin(); it != m_Instances.rend(); ++it) it->m_Manager.reset();
    while (!m_Instances.empty()) m_Instances.pop_back();
}

}  // namespace deploy
}  // namespace app
}  // namespace qz
