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
    // Gives the named window a new size; the two further words are the window library's own
    // (the BL sends 0 and 160). 0 on success, negative for an empty name or size.
    virtual int setWindowSize(const std::string& name, uint16_t width, uint16_t height,
                              uint32_t first, uint32_t second) = 0;

protected:
    ~WindowManager() = default;
};

}  // namespace qz::sdk

// A new window manager for the engine client; never null. Exported unmangled with symbol
// version QZ_PELLIUM_WINDOW_SH_1.0.
extern "C" qz::sdk::WindowManager* qz_sdk_createWindowManager(qz::sdk::Pellium* client);
