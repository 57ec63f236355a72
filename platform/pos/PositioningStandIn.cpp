// The stand-in positioning client: records every call and answers start, activate and
// setPersistence with scripted results. The factory returns null while a test says positioning
// is absent.

#include "platformcontrol/StandInHooks.h"
#include "positioning/Positioning.h"

#include <exception>
#include <string>
#include <vector>

namespace qz::platform {
namespace {

using control::Operation;
namespace hooks = control::hooks;

const char* const kObject = "Positioning";

class PositioningStandIn final : public sdk::Positioning {
public:
    void release() override {
        hooks::record(kObject, "release", {});
        delete this;
    }

    void setContextLogging(
        const boost::shared_ptr<qz::base::log::IContextLogging>& contextLogging) override {
        hooks::record(kObject, "setContextLogging", {control::pointerText(contextLogging.get())});
        m_contextLogging = contextLogging;
    }

    int start(int argc, const char** argv) override {
        std::vector<std::string> arguments;
        if (!hooks::argumentList(argc, argv, arguments)) {
            hooks::record(kObject, "start", {"invalid argument vector"}, "-1");
            return -1;
        }
        m_arguments = arguments;
        return hooks::enter(Operation::POSITIONING_START, arguments, 0);
    }

    int activate() override { return hooks::enter(Operation::POSITIONING_ACTIVATE, {}, 0); }

    void stop() override { hooks::record(kObject, "stop", {}); }

    bool setPersistence(sdk::com::quellor::pellium::common::Persistence* persistence) override {
        const bool taken = hooks::enter(Operation::POSITIONING_SET_PERSISTENCE,
                                        {control::pointerText(persistence)}, 1) != 0;
        if (taken) {
            m_persistence = persistence;
        }
        return taken;
    }

private:
    ~PositioningStandIn() = default;

    boost::shared_ptr<qz::base::log::IContextLogging> m_contextLogging;
    std::vector<std::string> m_arguments;
    // The BL's object, held for later use.
    sdk::com::quellor::pellium::common::Persistence* m_persistence = nullptr;
};

}  // namespace
}  // namespace qz::platform

extern "C" qz::sdk::Positioning* qz_sdk_createPositioning() {
    namespace hooks = qz::platform::control::hooks;
    if (hooks::positioningAbsent()) {
        hooks::record("Positioning", "qz_sdk_createPositioning", {}, "null");
        return nullptr;
    }
    try {
        qz::sdk::Positioning* positioning = new qz::platform::PositioningStandIn();
        hooks::record("Positioning", "qz_sdk_createPositioning", {},
                      qz::platform::control::pointerText(positioning));
        return positioning;
    } catch (const std::exception& error) {
        hooks::record("Positioning", "qz_sdk_createPositioning", {error.what()}, "null");
        return nullptr;
    }
}
