// The stand-in window manager: records every call, keeps the configuration it is handed (tests
// can look at it) and answers initialize and placeWindow with scripted results.
//
// Touches, for tests of a whole host: when QZ_TOUCH_REQUESTS names a file, every line appended
// to it is one touch report, "<window> <begin|update|end> <wait ms> [x,y ...]" (fingers in
// fractions of the window, ids from 0), handed to the touch listener the wait after the
// previous one. A line it cannot read is skipped.

#include "platformcontrol/StandInHooks.h"
#include "window/WindowManager.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace qz::platform {
namespace {

using control::Operation;
namespace hooks = control::hooks;

const char* const kObject = "WindowManager";

// One line of the touch file; false for one that is not a touch.
bool parseTouch(const std::string& line, sdk::WindowTouch& touch, unsigned& waitMs) {
    std::istringstream in(line);
    std::string kind;
    if (!(in >> touch.window >> kind >> waitMs)) return false;
    if (kind == "begin") {
        touch.kind = sdk::WindowTouch::BEGIN;
    } else if (kind == "update") {
        touch.kind = sdk::WindowTouch::UPDATE;
    } else if (kind == "end") {
        touch.kind = sdk::WindowTouch::END;
    } else {
        return false;
    }
    std::string point;
    while (in >> point) {
        sdk::TouchContact contact;
        contact.id = static_cast<int32_t>(touch.contacts.size());
        char comma = 0;
        std::istringstream p(point);
        if (!(p >> contact.x >> comma >> contact.y) || comma != ',') return false;
        touch.contacts.push_back(contact);
    }
    return true;
}

class WindowManagerStandIn final : public sdk::WindowManager {
public:
    WindowManagerStandIn() {
        if (const char* file = std::getenv("QZ_TOUCH_REQUESTS"))
            m_reader = std::thread(&WindowManagerStandIn::readTouches, this, std::string(file));
    }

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

    void setTouchListener(sdk::ITouchListener* listener) override {
        hooks::record(kObject, "setTouchListener", {control::pointerText(listener)});
        // Waits for a delivery under way: the previous listener may go once this returns.
        std::lock_guard<std::mutex> lock(m_deliveryMutex);
        m_touchListener = listener;
    }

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
    ~WindowManagerStandIn() {
        {
            std::lock_guard<std::mutex> lock(m_readerMutex);
            m_readerStopping = true;
        }
        m_readerWake.notify_all();
        if (m_reader.joinable()) m_reader.join();
    }

    // Follows the file for complete new lines, each delivered after its wait.
    void readTouches(std::string file) {
        const auto start = std::chrono::steady_clock::now();
        std::streamoff done = 0;
        std::unique_lock<std::mutex> lock(m_readerMutex);
        while (!m_readerStopping) {
            m_readerWake.wait_for(lock, std::chrono::milliseconds(50));
            std::ifstream in(file, std::ios::binary);
            if (!in) continue;
            in.seekg(done);
            std::string line;
            while (!m_readerStopping && std::getline(in, line) && !in.eof()) {
                done += static_cast<std::streamoff>(line.size() + 1);
                sdk::WindowTouch touch;
                unsigned waitMs = 0;
                if (!parseTouch(line, touch, waitMs)) continue;
                m_readerWake.wait_for(lock, std::chrono::milliseconds(waitMs),
                                      [this] { return m_readerStopping; });
                touch.timeMs = static_cast<uint32_t>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count());
                std::lock_guard<std::mutex> delivery(m_deliveryMutex);
                if (m_touchListener != nullptr) m_touchListener->onWindowTouch(touch);
            }
        }
    }

    boost::shared_ptr<qz::base::log::IContextLogging> m_contextLogging;
    boost::shared_ptr<qz::base::config::IConfiguration> m_configuration;
    std::mutex m_deliveryMutex;
    sdk::ITouchListener* m_touchListener = nullptr;
    std::mutex m_readerMutex;
    std::condition_variable m_readerWake;
    bool m_readerStopping = false;
    std::thread m_reader;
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
