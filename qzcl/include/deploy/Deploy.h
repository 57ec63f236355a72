#pragma once

// The deployment: turns a deploy script into running managers and winds them down again.
//
// The application object creates it, hands it the script at start and stops it at shutdown.
// start reads the script, creates one manager per instance record through the factory registry
// on its service agent, starts the watchdog and the agents, lets every manager publish its
// resources and declare its desires, matches each desire to exactly one published resource by
// qualified name, hands each manager its matches, applies the start-up delays, posts every
// manager's start on its own agent and releases the agents; finally it logs a record of the
// whole deployment from the agent "SystemInformationWorker". stop lets managers save, finish
// and drain within the script's time-outs, stops and joins the agents and the watchdog, and
// releases the managers from the last to the first.
//
// start, stop and scheduleSavePersistency (false) run on the caller's thread (the application's);
// the system-information manager calls scheduleSavePersistency (true) and runCommand from its
// agents. The deployment is itself a resource that managers may desire (kind POINTER).

#include "application/Conjunction.h"
#include "application/DeployInfo.h"
#include "application/SystemInformation.h"
#include "core/Agents.h"
#include "core/Memory.h"
#include "deploy/DeploySettings.h"
#include "log/Context.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qz {
namespace app {
namespace deploy {

namespace detail {
struct LogDeploy;
}

class Deploy : public manager::IConjunction {
public:
    // Answers the text of a placeholder of the script's "Enabled" values.
    using Resolver = std::function<std::string(const std::string&)>;

    // A new deployment; its log context is named after the class, with contextName as suffix
    // when given. A parent's records are candidates for the wiring of this one's desires.
    static std::shared_ptr<Deploy> create(const char* contextName = nullptr,
                                          const std::shared_ptr<Deploy>& parent = nullptr);
    ~Deploy() override;
    Deploy(const Deploy&) = delete;
    Deploy& operator=(const Deploy&) = delete;

    // True when the script was read, every required instance created and every manager fully
    // wired. A false start leaves what it created for stop to release.
    bool start(const std::string& fileName, const std::string& text);

    // Posts a save job to every manager that implements ISavePersistency; with wait, waits for
    // them (at most 30000 ms) and answers the seconds waited, else 0.
    double scheduleSavePersistency(bool wait);

    // Waits for pending saves; after a successful start finishes, drains and stops the agents
    // and the watchdog (after a failed one stops the agents at once); then releases every
    // manager, the last first.
    void stop();
    // For tests: runs on the stopping thread once stop has stopped the agents and before it
    // releases any manager, as late as a release comes on a slow stop.
    void setAgentsStoppedHook(std::function<void()> hook);

    // A run-time command ({"Command": ..., "Params": {"Agent": ..., "Time": ...}}) answered with
    // the same document plus "Result" {"Success", "Error"}.
    std::string runCommand(const std::string& text);

    // Logs every registered factory with the desires and publications of its managers;
    // non-internal factories are always instantiated for it, internal ones when instantiate is
    // set. Instances are released at once.
    static void informationDump(bool instantiate);

    // The default resolver: "section.key" answers that configuration value (empty when absent);
    // text without a dot is answered unchanged.
    static std::string resolve(const std::string& text);
    void setResolver(Resolver resolver);

    const std::vector<DeployInfo>& getInstances() const { return m_Instances; }
    core::Agents& getAgents() { return *m_Agents; }
    const DeploySettings& getSettings() const { return m_Settings; }
    bool isStarted() const { return m_Started.load(); }

    // The resource.
    std::string name() const override;
    int kind() const override { return POINTER; }
    std::string kindText() const override { return "POINTER"; }
    std::string taste() const override { return m_Taste; }
    void setAlias(const std::string&) override {}
    std::string alias() const override { return name(); }

private:
    friend struct detail::LogDeploy;
    struct RegexCache;

    Deploy(const char* contextName, const std::shared_ptr<Deploy>& parent);

    bool readScript(const std::string& text);
    bool createInstances();
    bool wire();
    void candidates(std::vector<const DeployInfo*>& out) const;
    std::string qualify(const std::string& name, const std::string& taste,
                        const std::vector<RoleEntry>& entries);
    void applyStartupDelays();
    void logDeploy(bool result, const std::vector<DeployInfo>& records,
                   const std::string& fileName) const;

    double waitPending(const std::string& name, unsigned timeoutMs);
    void finish();
    void drain();

    // Declared so that destruction runs from the agent set up to the parent.
    std::shared_ptr<Deploy> m_Parent;
    core::memory::DefaultModel m_DefaultModel;
    core::memory::Model* m_Model;
    manager::SaveTracker m_SaveTracker;
    std::vector<DeployInfo> m_Instances;
    Resolver m_Resolver;
    std::string m_Taste;
    DeploySettings m_Settings;
    std::atomic<bool> m_Started{false};
    std::unique_ptr<RegexCache> m_Regexes;
    base::log::ContextStandard m_Log;
    std::unique_ptr<core::Agents> m_Agents;
    std::function<void()> m_AgentsStoppedHook;
};

}  // namespace deploy
}  // namespace app
}  // namespace qz
