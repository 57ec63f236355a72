#pragma once

// The reader of the deploy script: one JSON document (comments allowed) that names the agents'
// watchdog settings, the stop time-outs and the manager instances. It turns the document into
// the deployment's settings and one instance record per manager to create; agent settings are
// handed on as they are read. Used by the deployment's start only.

#include "application/DeployInfo.h"
#include "deploy/DeploySettings.h"

#include <functional>
#include <string>
#include <vector>

namespace qz {
namespace base {
namespace log {
class Context;
}
}  // namespace base

namespace app {
namespace deploy {

// One element of "Agents" that names an agent.
struct AgentSetting {
    std::string m_Name;
    bool m_HasTimeout = false;
    unsigned m_Timeout = 0;
    bool m_HasLogThreshold = false;
    unsigned m_LogThreshold = 0;
};

class DeployScript {
public:
    // Answers the text of a placeholder of "Enabled" (section.key).
    using Resolver = std::function<std::string(const std::string&)>;
    using AgentSink = std::function<void(const AgentSetting&)>;

    // factoryNames: the registered factories in registration order.
    DeployScript(const base::log::Context& log, std::vector<std::string> factoryNames,
                 Resolver resolver, AgentSink agents);

    // Reads the document; appends the records of each instance entry once it is read whole.
    // False (logged at ERROR with the script text) for text that is not JSON, a missing
    // "Instances" and any element of the wrong type; records read before stay appended.
    bool read(const std::string& text, DeploySettings& settings,
              std::vector<DeployInfo>& records) const;

    // The enabled rule for a text: true/on/yes, false/off/no (any case), else a leading decimal
    // integer (after blanks, a sign allowed) that is not 0.
    static bool isEnabledText(const std::string& text);

private:
    const base::log::Context& m_Log;
    std::vector<std::string> m_FactoryNames;
    Resolver m_Resolver;
    AgentSink m_Agents;
};

}  // namespace deploy
}  // namespace app
}  // namespace qz
