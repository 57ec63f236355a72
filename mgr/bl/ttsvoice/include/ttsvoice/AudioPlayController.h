#pragma once

// The TTS controller's link to the head unit's local audio player: a TCP client on the loopback
// address. It sends the voice settings, the texts to speak and stop requests as little-endian
// frames (uint16 type, uint16 payload size, payload) and reads back one uint16 status per spoken
// text (0x0800 + the announcement status), which it hands to the TTS controller's
// onVoiceStatus on its reader thread "BL_AudioPlay". While the player is not reachable the
// reader retries every 500 ms and every send is dropped with a log line.
//
// The middleware needs a second between giving the audio channel back and handing it out
// again. A text that comes sooner is kept and sent by the reader when the second is over, so
// that no caller waits for it; a newer text replaces a waiting one, and a stop cancels it and
// its outcome is reported as aborted, on the reader, as the player reports a stopped text.
//
// Sends come from the agent, the engine's thread or the reader itself (the next part is sent
// from inside onVoiceStatus). m_textMutex orders the texts, stops and channel switches and
// guards the waiting text; m_mutex guards the descriptor, which only the reader opens and
// closes (taken inside m_textMutex, never around it). The reader is stopped and joined at
// destruction.

#include "common/BLLogContext.h"
#include "mw/IBLNavMiddleware.h"
#include "tts/IBLTtsController.h"
#include "tts/IVoiceOutput.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bl {
namespace mgr {
namespace tts {

class AudioPlayController : public IVoiceOutput, public mw::INavMiddlewareListener {
public:
    static constexpr std::uint16_t DEFAULT_PORT = 32440;
    enum FrameType : std::uint16_t { VOICE_SETTINGS = 0, SPEAK_TEXT = 1, STOP = 2 };
    // What a status word of the player carries above the status.
    static constexpr std::uint16_t STATUS_BASE = 0x0800;
    // The size field has 16 bits: longer texts are cut to this many bytes.
    static constexpr std::size_t MAX_PAYLOAD = 0xFFFF;

    // Port 0 takes section "IVI" key "audio_player_port" (default 32440).
    explicit AudioPlayController(std::uint16_t port = 0);
    virtual ~AudioPlayController();
    AudioPlayController(const AudioPlayController&) = delete;
    AudioPlayController& operator=(const AudioPlayController&) = delete;

    // Who hears the statuses; set before start.
    void setTtsController(IBLTtsController* ttsController) { m_ttsController = ttsController; }
    // Who hands out the audio channel; set before start (null: no channel is asked for).
    void setNavMiddleware(mw::IBLNavMiddleware* navMiddleware) { m_navMiddleware = navMiddleware; }

    // Starts the reader thread (once), which connects and keeps the connection.
    void start() override;
    // One text: a space, then every context that is not "navdata", without separator.
    void startVoice(const std::vector<std::string>& contexts) override;
    void stopVoice() override;
    void setVoiceSettings(std::uint32_t language, std::uint32_t tone) override;
    void sendText(const std::string& text);

    bool isConnected();
    // The middleware connected: the channel is given back (agent).
    void onConnectOutside() override;
    std::uint16_t port() const { return m_port; }

    // The bytes of one frame.
    static std::string frame(std::uint16_t type, const std::string& payload);

private:
    // The following four need m_textMutex.
    void switchAudioChannel(bool acquire);
    // Milliseconds until the channel may be asked for again; 0 when it may now.
    std::uint32_t channelWaitMs() const;
    // Acquires the channel and sends the text frame.
    void speak(const std::string& payload);
    // A waiting text is given up; a stop reports its outcome.
    void dropWaitingText(const char* why, bool reportAbort);

    void readLoop();
    // On the reader: reports what stops cancelled, sends the waiting text when it is due.
    // Milliseconds until the waiting text is due, -1 when none waits.
    int serveWaitingText();
    void wakeReader();
    // Takes what the wake descriptor counted (it is non-blocking).
    void drainWake();
    bool connectOnce();
    void closeConnection();
    int descriptor();
    void dispatch(std::uint16_t value);
    // Writes the frame whole; false when not connected or the write failed.
    bool sendFrame(std::uint16_t type, const std::string& payload);

    common::BLLogContext m_logContext;
    IBLTtsController* m_ttsController = nullptr;
    mw::IBLNavMiddleware* m_navMiddleware = nullptr;
    bool m_listening = false;
    const std::uint16_t m_port;

    std::mutex m_textMutex;
    // Monotonic milliseconds of the last channel release.
    std::uint32_t m_lastReleaseMs = 0;
    bool m_textWaiting = false;
    std::string m_waitingText;
    // Texts cancelled while waiting whose outcome the reader has still to report.
    unsigned m_abortsToReport = 0;

    std::mutex m_mutex;
    // Guarded by m_mutex; -1 while not connected.
    int m_fd = -1;
    std::atomic<bool> m_stopping{false};
    // Wakes the reader from its poll (an eventfd; -1 when none could be made).
    const int m_wakeFd;
    std::thread m_reader;
};

}  // namespace tts
}  // namespace mgr
}  // namespace bl
