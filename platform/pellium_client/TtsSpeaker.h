#pragma once

// The stand-in engine's side of the speech output that the BL lends it: on the engine thread it
// sets itself as the output's listener when it first speaks, asks the lent TtsEngine to prepare
// a text and then to speak it under the handle it got (or to
// speak it at once), as engine guidance does with its maneuver announcements, and journals the
// whole exchange under "tts::TtsEngine": the requests with their texts and tickets, and every
// answer of the BL. For tests of a whole host: when QZ_TTS_JOURNAL names a file, the announced
// texts and their outcomes are appended to it, one line each; when QZ_TTS_REQUESTS names a file,
// a thread of the speaker reads the lines appended to it and announces "announce <text>",
// "immediately <text>" and "repeat" as they come.

#include "EngineCore.h"
#include "pellium/tts/TtsEngine.h"
#include "platformcontrol/StandInHooks.h"

#include <cstdint>
#include <mutex>
#include <atomic>
#include <condition_variable>
#include <string>
#include <thread>

namespace qz::platform {

class TtsSpeaker final : public sdk::com::quellor::pellium::tts::TtsEngine::Listener,
                         public control::hooks::Announcer {
public:
    explicit TtsSpeaker(EngineCore& core);
    ~TtsSpeaker();
    TtsSpeaker(const TtsSpeaker&) = delete;
    TtsSpeaker& operator=(const TtsSpeaker&) = delete;

    // The BL's speech output, or null when it takes it back; returns once the engine thread no
    // longer uses the previous one.
    void lend(sdk::com::quellor::pellium::tts::TtsEngine* engine);

    // Announcer: queued for the engine thread; false without a speech output.
    bool announce(const std::string& text, bool immediately) override;
    bool repeatLast() override;

    // TtsEngine::Listener, called by the BL on any of its threads.
    void onPrepareAnnouncement(std::uint32_t ticket, std::uint32_t handle) override;
    void onSpeakAnnouncement(std::uint32_t ticket) override;
    void onSpeakAnnouncementError(std::uint32_t ticket) override;
    void onSpeakAnnouncementImmediately(std::uint32_t ticket, std::uint32_t handle) override;
    void onSpeakAnnouncementImmediatelyError(std::uint32_t ticket) override;
    void onDeviceStateChanged(sdk::com::quellor::pellium::tts::DeviceState state) override;
    void onAvailable(sdk::com::quellor::pellium::tts::TtsEngine* engine) override;
    void onUnavailable(sdk::com::quellor::pellium::tts::TtsEngine* engine) override;

private:
    void outcome(const char* operation, std::uint32_t ticket, const char* verdict);
    void readRequests(std::string file);
    bool announceLocked(const std::string& text, bool immediately);
    void journalFile(const std::string& line);

    EngineCore& m_core;
    std::mutex m_mutex;
    // Written under the mutex; read on the engine thread.
    sdk::com::quellor::pellium::tts::TtsEngine* m_engine = nullptr;
    // Whether m_engine has this speaker as its listener; only on the engine thread.
    bool m_listening = false;
    std::uint32_t m_lastTicket = 0;
    std::string m_lastText;
    bool m_lastImmediately = false;
    std::string m_journalFile;
    bool m_stopping = false;
    std::condition_variable m_wake;
    std::thread m_requestReader;
};

}  // namespace qz::platform
