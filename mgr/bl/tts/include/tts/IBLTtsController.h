#pragma once

// What other controllers ask of the TTS controller: sentences, system sounds and script-built
// texts to speak, cancellation, the voice language, tone and mute; and the listener through
// which they learn the outcome of their requests and see the parts of every announcement that
// is about to play.

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace bl {
namespace mgr {
namespace tts {

// The outcome of an announcement (the host's and the audio player's status numbers).
enum NaviAnnouncementStatus : std::int32_t {
    NAVI_ANNOUNCEMENT_STATUS_INVALID = 0,
    NAVI_ANNOUNCEMENT_STATUS_PLAY_FAIL = 1,
    NAVI_ANNOUNCEMENT_STATUS_PLAY_OK = 2,
    NAVI_ANNOUNCEMENT_STATUS_ABORT_FAIL = 3,
    NAVI_ANNOUNCEMENT_STATUS_ABORT_OK = 4,
};

// A system sound by number (0-6); 0 and numbers outside the table have no file.
typedef std::uint32_t SystemSound;

// One named argument of a script-built announcement; the index of the alternative is its kind:
// 0 text, 1 signed number, 2 unsigned number, 3 flag.
typedef std::variant<std::string, std::int32_t, std::uint32_t, bool> AnnouncementScriptValue;

// The script "<scriptName>_<language>_<country>.lua" builds the text from the arguments.
struct AnnouncementScriptRequest {
    std::string scriptName;
    std::map<std::string, AnnouncementScriptValue> arguments;
};

class IBLTtsController {
public:
    class IListener {
    public:
        // The outcome of a request made through this interface, by the handle it returned.
        virtual void onAnnouncementStatus(std::uint32_t handle,
                                          const NaviAnnouncementStatus& status) = 0;
        // One part of an announcement that is being scheduled: its type (0 text, 1 record
        // files) and contents. Called on the thread that schedules it.
        virtual void onAnnouncementData(std::uint32_t announcementType,
                                        const std::vector<std::string>& contexts, bool immediate) {
            (void)announcementType;
            (void)contexts;
            (void)immediate;
        }

    protected:
        ~IListener() = default;
    };

    // The handle of the queued sound, 0 when the sound has no file.
    virtual std::uint32_t playSound(const SystemSound& sound, bool playImmediately) = 0;
    // The handle of the queued text, 0 for an empty text. playImmediately ends what is playing
    // and answers what waits.
    virtual std::uint32_t speakSentence(const std::string& text, bool playImmediately) = 0;
    virtual std::uint32_t speakScriptAnnouncement(const AnnouncementScriptRequest& request,
                                                  bool playImmediately) = 0;
    // Handle 0 stands for whatever is playing.
    virtual void cancelAnnouncement(std::uint32_t handle, bool clearQueue) = 0;
    virtual void speakAnnouncementByLua(const AnnouncementScriptRequest& request) = 0;
    // 0, 1, 2 select the voice languages 1, 2, 4.
    virtual void setTTSLanguage(int language) = 0;
    // 0 male, 1 female.
    virtual void setTTSTone(int tone) = 0;
    virtual void setMute(bool isMute) = 0;
    virtual void onVoiceConnected(bool connected) = 0;
    // The outcome of the part last sent to the audio player (a NaviAnnouncementStatus).
    virtual void onVoiceStatus(int status) = 0;
    virtual void stopAnnouncementImmediately() = 0;
    // True when stored (also when already there), false for null.
    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;

protected:
    ~IBLTtsController() = default;
};

}  // namespace tts
}  // namespace mgr
}  // namespace bl
