#pragma once

// The TTS controller's link to the head unit's local audio player: a TCP client on the loopback
// address. It sends the voice settings, the texts to speak and stop requests as little-endian
// frames (uint16 type, uint16 payload size, payload) and reads back one uint16 status per spoken
// text (0x0800 + the announcement status), which it hands to the TTS controller's
// onVoiceStatus on its reader thread "BL_AudioPlay". While the player is not reachable the
// reader retries every 500 ms and every send is dropped with a log line.
//
// Sends come from the agent, the engine's thread or the reader itself (the next part is sent
// from inside onVoiceStatus): one mutex serialises them and guards the descriptor, which only
// the reader opens and closes. The reader is stopped and joined at destruction.

#include "common/BLLogContext.h"
#include "mw/IBLNavMiddleware.h"
#include "tts/IBLTtsController.h"
#include "tts/IVoiceOutput.h"

#include <atomic>
#include <condition_variable>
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
    ~AudioPlayController();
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
    void switchAudioChannel(bool acquire);
    void readLoop();
    bool connectOnce();
    bool readStatus(int fd, std::uint16_t& value);
    void closeConnection();
    void dispatch(std::uint16_t value);
    // Writes the frame whole; false when not connected or the write failed.
    bool sendFrame(std::uint16_t type, const std::string& payload);

    common::BLLogContext m_logContext;
    IBLTtsController* m_ttsController = nullptr;
    mw::IBLNavMiddleware* m_navMiddleware = nullptr;
    // Monotonic milliseconds of the last channel release (senders and the reader).
    std::atomic<std::uint32_t> m_lastReleaseMs{0};
    bool m_listening = false;
    const std::uint16_t m_port;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Guarded by m_mutex; -1 while not connected.
    int m_fd = -1;
    bool m_stopping = false;
    std::thread m_reader;
};

}  // namespace tts
}  // namespace mgr
}  // namespace bl
