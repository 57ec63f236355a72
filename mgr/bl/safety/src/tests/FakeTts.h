#pragma once

// A TTS controller that keeps the script requests it is asked to speak, either way.

#include "tts/NullTtsController.h"

#include <mutex>
#include <string>
#include <vector>

namespace safetytest {

class FakeTts : public bl::mgr::tts::NullTtsController {
public:
    using Request = bl::mgr::tts::AnnouncementScriptRequest;

    std::uint32_t speakScriptAnnouncement(const Request& request, bool) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
        return static_cast<std::uint32_t>(m_requests.size() + 1);
    }
    void speakAnnouncementByLua(const Request& request) override { speakScriptAnnouncement(request, false); }
    bool addListener(IListener* listener) override { return listener != nullptr; }
    bool removeListener(IListener* listener) override { return listener != nullptr; }

    // The "Function" of every request, in order.
    std::vector<std::string> functions() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> out;
        for (const Request& r : m_requests) {
            auto it = r.arguments.find("Function");
            out.push_back(it == r.arguments.end() ? "" : std::get<std::string>(it->second));
        }
        return out;
    }
    std::vector<Request> requests() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
};

}  // namespace safetytest
