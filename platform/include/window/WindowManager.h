#pragma once

// The window manager of the engine's map windows. The window-manager library creates it for an
// engine client (qz_sdk_createWindowManager) and destroys it in release.
// Expected order: setContextLogging, setConfiguration, initialize; at the end stop, release.

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>
#include <utility>

namespace qz::base::config {
class IConfiguration;
}  // namespace qz::base::config
namespace qz::base::log {
class IContextLogging;
}  // namespace qz::base::log

namespace qz::sdk {

class Pellium;

class WindowManager {
public:
    virtual void release() = 0;
    virtual void setContextLogging(
        const boost::shared_ptr<qz::base::log::IContextLogging>& contextLogging) = 0;
    // The window manager keeps its own copy of what it needs.
    virtual void setConfiguration(
        const boost::shared_ptr<qz::base::config::IConfiguration>& configuration) = 0;
    virtual int initialize() = 0;
    virtual void stop() = 0;
    // Places the named window ("main", "cluster") at (x, y); options is 0. 0 on success.
    virtual int placeWindow(const std::string& name, const std::pair<int, int>& position,
                            uint64_t options) = 0;

protected:
    ~WindowManager() = default;
};

}  // namespace qz::sdk

// A new window manager for the engine client; never null. Exported unmangled with symbol
// version QZ_PELLIUM_WINDOW_SH_1.0.
extern "C" qz::sdk::WindowManager* qz_sdk_createWindowManager(qz::sdk::Pellium* client);
