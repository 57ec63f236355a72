// The reader of the deploy script: lenient JSON naming watchdog settings, agents and manager
// instances by name, list or regular expression, with placeholders in "Enabled".

#include "FuzzSupport.h"

#include "DeployScript.h"

#include "log/Context.h"

#include <string>
#include <vector>

using namespace qz::app::deploy;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qzfuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const qz::base::log::ContextStandard log("FuzzDeployScript");
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::vector<AgentSetting> agents;
    DeployScript script(
        log, {"NavA", "Other", "NavB", "A", "B", ""},
        [](const std::string& key) {
            if (key == "main.on") return std::string("1");
            if (key == "main.off") return std::string("no");
            return key == "main.loop" ? std::string("${main.loop}") : std::string();
        },
        [&agents](const AgentSetting& setting) { agents.push_back(setting); });
    DeploySettings settings;
    std::vector<DeployInfo> records;
    script.read(text, settings, records);
    DeployScript::isEnabledText(text);
    return 0;
}
