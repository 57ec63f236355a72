#pragma once

// The stand-in host's text-to-speech output. There is no audio: a playback is accepted with a
// new playback number, reported started and at once finished. Stop, pause and resume are
// accepted and reported done for the number given in their first argument. Response values go
// only to attributes that the BL subscribed.

#include "HostService.h"

#include "idl/sdk/navigation/SpeechService.h"

#include <cstdint>
#include <string>

namespace qzhost {

class SpeechServiceStandIn : public HostService<qz::sdk::com::quellor::navigation::SpeechService> {
public:
    ~SpeechServiceStandIn() override;

    void Request_TtsPlay(std::int32_t value, const std::string& text1, const std::string& text2,
                         void* callerToken) override;
    void Request_TtsPlayTextFile(std::int32_t value, const std::string& text1,
                                 const std::string& text2, void* callerToken) override;
    void Request_TtsStop(std::int32_t value1, std::int32_t value2, void* callerToken) override;
    void Request_TtsPause(std::int32_t value1, std::int32_t value2, void* callerToken) override;
    void Request_TtsResume(std::int32_t value1, std::int32_t value2, void* callerToken) override;
    void subscribeResponse_TtsPlay() override { setSubscribed(PLAY, true); }
    void unsubscribeResponse_TtsPlay() override { setSubscribed(PLAY, false); }
    void subscribeResponse_TtsPlayTextFile() override { setSubscribed(PLAY_TEXT_FILE, true); }
    void unsubscribeResponse_TtsPlayTextFile() override { setSubscribed(PLAY_TEXT_FILE, false); }
    void subscribeResponse_TtsEnd() override { setSubscribed(END, true); }
    void unsubscribeResponse_TtsEnd() override { setSubscribed(END, false); }
    void subscribeResponse_TtsStop() override { setSubscribed(STOP, true); }
    void unsubscribeResponse_TtsStop() override { setSubscribed(STOP, false); }
    void subscribeResponse_TtsPause() override { setSubscribed(PAUSE, true); }
    void unsubscribeResponse_TtsPause() override { setSubscribed(PAUSE, false); }
    void subscribeResponse_TtsResume() override { setSubscribed(RESUME, true); }
    void unsubscribeResponse_TtsResume() override { setSubscribed(RESUME, false); }

private:
    enum Response { PLAY, PLAY_TEXT_FILE, END, STOP, PAUSE, RESUME, RESPONSE_COUNT };

    void setSubscribed(Response response, bool on);
    void play(Response started, void* callerToken);

    // Only on the service's thread.
    bool m_Subscribed[RESPONSE_COUNT] = {};
    std::uint32_t m_LastPlayback = 0;
};

}  // namespace qzhost
