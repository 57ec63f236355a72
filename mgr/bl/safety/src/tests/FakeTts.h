#pragma once

// A TTS controller that keeps the script requests it is asked to speak, either way, and the
// handles it is asked to cancel; a test ends an announcement through finish, which tells the
// listeners as the TTS controller does.

#include "tts/NullTtsController.h"

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace safetytest {

class FakeTts : public bl::mgr::tts::NullTtsController {
public:
    using Request = bl::mgr::tts::AnnouncementScriptRequest;

    // Handles from 2 on, one per request.
    std::uint32_t speakScriptAnnouncement(const Request& request, bool) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
        return static_cast<std::uint32_t>(m_requests.size() + 1);
    }
    void speakAnnouncementByLua(const Request& request) override { speakScriptAnnouncement(request, false); }
    void cancelAnnouncement(std::uint32_t handle, bool) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cancelled.push_back(handle);
    }
    bool addListener(IListener* listener) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (listener != nullptr) m_listeners.insert(listener);
        return listener != nullptr;
    }
    bool removeListener(IListener* listener) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_listeners.erase(listener);
        return listener != nullptr;
    }

    // The outcome of the announcement, to every listener, on the calling thread.
    void finish(std::uint32_t handle, bl::mgr::tts::NaviAnnouncementStatus status =
                                          bl::mgr::tts::NAVI_ANNOUNCEMENT_STATUS_PLAY_OK) {
        std::set<IListener*> listeners;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            listeners = m_listeners;
        }
        for (IListener* listener : listeners) listener->onAnnouncementStatus(handle, status);
    }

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
    std::vector<std::uint32_t> cancelled() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_cancelled;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::vector<std::uint32_t> m_cancelled;
    std::set<IListener*> m_listeners;
};

}  // namespace safetytest
