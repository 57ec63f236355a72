#pragma once

// The window manager of the engine's map windows. The window-manager library creates it for an
// engine client (qz_sdk_createWindowManager) and destroys it in release.
// Expected order: setContextLogging, setConfiguration, initialize; at the end stop, release.

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qz::base::config {
class IConfiguration;
}  // namespace qz::base::config
namespace qz::base::log {
class IContextLogging;
}  // namespace qz::base::log

namespace qz::sdk {

class Pellium;

// One finger on a window, in fractions of the window's width and height (0..1).
struct TouchContact {
    int32_t id = 0;
    double x = 0;
    double y = 0;
};

// A touch report of a window: the first finger down, a change while fingers are down, or the
// last finger lifted (no contacts).
struct WindowTouch {
    enum Kind : int32_t { BEGIN = 0, END = 1, UPDATE = 2 };
    Kind kind = BEGIN;
    std::string window;
    // Milliseconds of the window manager's clock.
    uint32_t timeMs = 0;
    std::vector<TouchContact> contacts;
};

class ITouchListener {
public:
    // On a thread of the window manager.
    virtual void onWindowTouch(const WindowTouch& touch) = 0;

protected:
    ~ITouchListener() = default;
};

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
    // The one listener of the touches of every window, replacing the previous one; null for
    // none. Once it returns, the previous listener hears nothing more.
    virtual void setTouchListener(ITouchListener* listener) = 0;

protected:
    ~WindowManager() = default;
};

}  // namespace qz::sdk

// A new window manager for the engine client; never null. Exported unmangled with symbol
// version QZ_PELLIUM_WINDOW_SH_1.0.
extern "C" qz::sdk::WindowManager* qz_sdk_createWindowManager(qz::sdk::Pellium* client);
