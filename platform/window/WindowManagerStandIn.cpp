// The stand-in window manager: records every call, keeps the configuration it is handed (tests
// can look at it) and answers initialize and placeWindow with scripted results.

#include "platformcontrol/StandInHooks.h"
#include "window/WindowManager.h"

#include <exception>
#include <string>

namespace qz::platform {
namespace {

using control::Operation;
namespace hooks = control::hooks;

const char* const kObject = "WindowManager";

class WindowManagerStandIn final : public sdk::WindowManager {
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

    void setConfiguration(
        const boost::shared_ptr<qz::base::config::IConfiguration>& configuration) override {
        hooks::record(kObject, "setConfiguration", {control::pointerText(configuration.get())});
        m_configuration = configuration;
        hooks::noteWindowManagerConfiguration(m_configuration);
    }

    int initialize() override { return hooks::enter(Operation::WINDOW_INITIALIZE, {}, 0); }

    void stop() override { hooks::record(kObject, "stop", {}); }

    // Journal arguments: name, x, y, options.
    int placeWindow(const std::string& name, const std::pair<int, int>& position,
                    uint64_t options) override {
        return hooks::enter(Operation::WINDOW_PLACE,
                            {name, std::to_string(position.first), std::to_string(position.second),
                             std::to_string(options)},
                            0);
    }

    // Journal arguments: name, width, height, first, second.
    int setWindowSize(const std::string& name, uint16_t width, uint16_t height, uint32_t first,
                      uint32_t second) override {
        const int result = name.empty() || width == 0 || height == 0 ? -1 : 0;
        hooks::record(kObject, "setWindowSize",
                      {name, std::to_string(width), std::to_string(height), std::to_string(first),
                       std::to_string(second)},
                      std::to_string(result));
        return result;
    }

private:
    ~WindowManagerStandIn() = default;

    boost::shared_ptr<qz::base::log::IContextLogging> m_contextLogging;
    boost::shared_ptr<qz::base::config::IConfiguration> m_configuration;
};

}  // namespace
}  // namespace qz::platform

extern "C" qz::sdk::WindowManager* qz_sdk_createWindowManager(qz::sdk::Pellium* client) {
    namespace hooks = qz::platform::control::hooks;
    const std::string clientText = qz::platform::control::pointerText(client);
    try {
        qz::sdk::WindowManager* windowManager = new qz::platform::WindowManagerStandIn();
        hooks::record("WindowManager", "qz_sdk_createWindowManager", {clientText},
                      qz::platform::control::pointerText(windowManager));
        return windowManager;
    } catch (const std::exception& error) {
        // The interface promises an object; this only happens when memory is exhausted.
        hooks::record("WindowManager", "qz_sdk_createWindowManager", {clientText, error.what()},
                      "null");
        return nullptr;
    }
}
