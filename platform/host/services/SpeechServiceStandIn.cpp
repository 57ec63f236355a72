#include "SpeechServiceStandIn.h"

namespace qzhost {

namespace types = qz::sdk::com::quellor::navigation::SpeechServiceTypes;

SpeechServiceStandIn::~SpeechServiceStandIn() { shutdown(); }

void SpeechServiceStandIn::setSubscribed(Response response, bool on) {
    post([this, response, on] { m_Subscribed[response] = on; });
}

void SpeechServiceStandIn::play(Response started, void* callerToken) {
    post([this, started, callerToken] {
        const std::uint32_t playback = ++m_LastPlayback;
        if (started == PLAY) {
            deliver([=](Listener& l) { l.onRequest_TtsPlay(callerToken, playback); });
            if (m_Subscribed[PLAY])
                deliver([=](Listener& l) {
                    l.onResponse_TtsPlay(playback, types::TTS_PLAY_RESULT_E::TTS_PLAY_RESULT_OK);
                });
        } else {
            deliver([=](Listener& l) { l.onRequest_TtsPlayTextFile(callerToken, playback); });
            if (m_Subscribed[PLAY_TEXT_FILE])
                deliver([=](Listener& l) {
                    l.onResponse_TtsPlayTextFile(playback,
                                                 types::TTS_PLAY_RESULT_E::TTS_PLAY_RESULT_OK);
                });
        }
        if (m_Subscribed[END])
            deliver([=](Listener& l) {
                l.onResponse_TtsEnd(playback, types::TTS_END_RESULT_E::TTS_END_RESULT_NORMAL);
            });
    });
}

void SpeechServiceStandIn::Request_TtsPlay(std::int32_t, const std::string&, const std::string&,
                                           void* callerToken) {
    play(PLAY, callerToken);
}

void SpeechServiceStandIn::Request_TtsPlayTextFile(std::int32_t, const std::string&,
                                                   const std::string&, void* callerToken) {
    play(PLAY_TEXT_FILE, callerToken);
}

void SpeechServiceStandIn::Request_TtsStop(std::int32_t value1, std::int32_t, void* callerToken) {
    const auto playback = static_cast<std::uint32_t>(value1);
    post([=] {
        deliver([=](Listener& l) { l.onRequest_TtsStop(callerToken); });
        if (m_Subscribed[STOP])
            deliver([=](Listener& l) {
                l.onResponse_TtsStop(playback, types::TTS_STOP_RESULT_E::TTS_STOP_RESULT_OK);
            });
    });
}

void SpeechServiceStandIn::Request_TtsPause(std::int32_t value1, std::int32_t, void* callerToken) {
    const auto playback = static_cast<std::uint32_t>(value1);
    post([=] {
        deliver([=](Listener& l) { l.onRequest_TtsPause(callerToken); });
        if (m_Subscribed[PAUSE])
            deliver([=](Listener& l) {
                l.onResponse_TtsPause(playback, types::TTS_PAUSE_RESULT_E::TTS_PAUSE_RESULT_OK);
            });
    });
}

void SpeechServiceStandIn::Request_TtsResume(std::int32_t value1, std::int32_t, void* callerToken) {
    const auto playback = static_cast<std::uint32_t>(value1);
    post([=] {
        deliver([=](Listener& l) { l.onRequest_TtsResume(callerToken); });
        if (m_Subscribed[RESUME])
            deliver([=](Listener& l) {
                l.onResponse_TtsResume(playback, types::TTS_RESUME_RESULT_E::TTS_RESUME_RESULT_OK);
            });
    });
}

}  // namespace qzhost
