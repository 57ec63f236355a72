#pragma once

// A TTS controller that keeps the script requests it is asked to speak, either way.

#include "tts/IBLTtsController.h"

#include <mutex>
#include <string>
#include <vector>

namespace safetytest {

class FakeTts : public bl::mgr::tts::IBLTtsController {
public:
    using Request = bl::mgr::tts::AnnouncementScriptRequest;

    std::uint32_t playSound(const bl::mgr::tts::SystemSound&, bool) override { return 0; }
    std::uint32_t speakSentence(const std::string&, bool) override { return 0; }
    std::uint32_t speakScriptAnnouncement(const Request& request, bool) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
        return static_cast<std::uint32_t>(m_requests.size() + 1);
    }
    void cancelAnnouncement(std::uint32_t, bool) override {}
    void speakAnnouncementByLua(const Request& request) override { speakScriptAnnouncement(request, false); }
    void setTTSLanguage(int) override {}
    void setTTSTone(int) override {}
    void setMute(bool) override {}
    void onVoiceConnected(bool) override {}
    void onVoiceStatus(int) override {}
    void stopAnnouncementImmediately() override {}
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
