/*
 * Supplies what managers share: a log context, lifecycle hooks that do nothing until overridden,
 * tracked saving of state and a bounded wait for the end. Every constructor finishes with
 * createLogContext, so the other methods can use m_Log without a null test. At shutdown call_drain
 * waits first for isFinished and then for isDrained, under a single time limit.
 */
#include "application/Common.h"

#include "application/DeployInfo.h"
#include "application/ISavePersistency.h"
#include "core/Thread.h"

#include "FrameworkLog.h"

#include <chrono>
#include <new>

namespace qz {
namespace app {
namespace manager {

namespace {
// The fallback of every manager whose own context cannot be made: made at load, so that it is
// there when memory is short, and never deleted.
core::log::Context* const g_LogDeploy = new core::log::Context("LogDeploy");

core::log::Context& logDeploy() { return *g_LogDeploy; }

// Uses the steady clock, so setting the system time can neither shorten nor stretch a timeout.
class Stopwatch {
public:
    Stopwatch() : m_Start(std::chrono::steady_clock::now()) {}
    void restart() { m_Start = std::chrono::steady_clock::now(); }
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count();
    }

private:
    std::chrono::steady_clock::time_point m_Start;
};
}  // namespace

Common::Common(const core::ResourcesBinder& binder) : core::ResourcesBinder(binder) {
    createLogContext();
}

Common::Common(core::memory::Model* model, const core::Agent& agent)
    : core::ResourcesBinder(model, agent) {
    createLogContext();
}

Common::Common() : core::ResourcesBinder(core::ResourcesBinder::getDefault()) { createLogContext(); }

void Common::createLogContext() {
    // The name comes from the static type Common*, so it is the same for every derived manager.
    m_Log = new (std::nothrow) core::log::Context(typeid(Common*));
    if (!m_Log) m_Log = &logDeploy();
}

Common::~Common() {
    // The fallback is shared by all managers and must survive; only a context made for this object
    // is deleted.
    if (m_Log != &logDeploy()) delete m_Log;
}

void Common::start() {}
void Common::finish() {}
bool Common::isDrained() { return true; }
void Common::provideResources(ConjunctionList&) {}
bool Common::connectResources(deploy::DeployInfo&) { return true; }
void Common::declareResources(DesireList&) {}

// The tracker lists this info for as long as the save runs. Without a token or tracker the save
// still takes place, untracked, and a manager that does not implement ISavePersistency saves
// nothing.
void Common::savePersistency(deploy::DeployInfo& info, SystemInformationPtr token) {
    SaveTracker* tracker = token ? token->getTracker() : nullptr;
    if (tracker) tracker->add(&info);
    if (auto* saver = dynamic_cast<ISavePersistency*>(this)) saver->savePersistency();
    if (tracker) tracker->remove(&info);
}

void Common::markFinished() {
    // The agent should be gone by now. If it is not, that is only reported, and the manager still
    // counts as finished.
    if (getAgent().isAvailable())
        core::log::assertionFailed("qzcl/src/application/Manager", 139, "!getAgent().isAvailable()",
                                   nullptr);
    m_Finished = true;
}

// Returns the seconds waited, after a timeout as well. The state is tested before the time, so a
// manager already finished and drained passes even with a timeout of 0. Warnings come about once a
// second, between sleeps of 1 ms.
double Common::call_drain(const std::string& name, unsigned timeoutMs) {
    std::string who = name;
    if (who.empty()) core::thread::currentThreadName(who);
    const double limit = timeoutMs / 1000.0;
    Stopwatch total, report;
    while (!isFinished()) {
        if (report.seconds() > 0.999) {
            m_Log->warn("%s::call_drain() wait for boot/finish time=%.1f", who.c_str(), total.seconds());
            report.restart();
        }
        if (total.seconds() >= limit) {
            m_Log->error("%s::call_drain() wait for boot/finish exit after timeout", who.c_str());
            return total.seconds();
        }
        core::thread::sleepMs(1);
    }
    if (total.seconds() > 1.0)
        m_Log->warn("%s::call_drain() wait for boot/finish need %.2lfs", who.c_str(), total.seconds());
    // The stopwatches are not reset for this stage: with a limit of 5 s and 3 s spent on
    // finishing, 2 s remain for draining.
    while (!isDrained()) {
        if (report.seconds() > 0.999) {
            m_Log->warn("%s::call_drain() time=%.1f", who.c_str(), total.seconds());
            report.restart();
        }
        if (total.seconds() >= limit) {
            m_Log->error("%s::call_drain() exit after timeout", who.c_str());
            return total.seconds();
        }
        core::thread::sleepMs(1);
    }
    if (total.seconds() > 1.0) m_Log->warn("%s::call_drain() need %.2lfs", who.c_str(), total.seconds());
    return total.seconds();
}

}  // namespace manager
}  // namespace app
}  // namespace qz
