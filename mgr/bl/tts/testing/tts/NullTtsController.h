#pragma once

// A TTS controller for the tests of the controllers that speak through it: every operation does
// nothing, gives handle 0 and accepts listeners, so that a test overrides only what it watches.

#include "tts/IBLTtsController.h"

namespace bl {
namespace mgr {
namespace tts {

class NullTtsController : public IBLTtsController {
public:
    std::uint32_t playSound(const SystemSound&, bool) override { return 0; }
    std::uint32_t speakSentence(const std::string&, bool) override { return 0; }
    std::uint32_t speakScriptAnnouncement(const AnnouncementScriptRequest&, bool) override {
        return 0;
    }
    void cancelAnnouncement(std::uint32_t, bool) override {}
    void speakAnnouncementByLua(const AnnouncementScriptRequest&) override {}
    void setTTSLanguage(int) override {}
    void setTTSTone(int) override {}
    void setMute(bool) override {}
    void onVoiceConnected(bool) override {}
    void onVoiceStatus(int) override {}
    void stopAnnouncementImmediately() override {}
    bool addListener(IListener*) override { return true; }
    bool removeListener(IListener*) override { return true; }
};

}  // namespace tts
}  // namespace mgr
}  // namespace bl
