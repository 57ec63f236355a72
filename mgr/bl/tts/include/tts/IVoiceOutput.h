#pragma once

// Where the TTS controller sends the parts of an announcement: the local audio player, which
// speaks a text or plays record files and reports each part's outcome back through
// IBLTtsController::onVoiceStatus, on a thread of its own or from inside startVoice.

#include <cstdint>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace tts {

class IVoiceOutput {
public:
    // Called by the TTS controller's start: a link that connects does so from here.
    virtual void start() {}
    // One part: one text, or the names of record files.
    virtual void startVoice(const std::vector<std::string>& contexts) = 0;
    // Stops the part that plays; its outcome is still reported.
    virtual void stopVoice() = 0;
    // Voice language 1, 2 or 4 and tone 256 (male) or 512 (female).
    virtual void setVoiceSettings(std::uint32_t language, std::uint32_t tone) = 0;

protected:
    ~IVoiceOutput() = default;
};

}  // namespace tts
}  // namespace mgr
}  // namespace bl
