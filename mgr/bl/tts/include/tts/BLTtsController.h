#pragma once

// The BL's announcement controller. It is the engine's speech output (the TtsEngine lent to the
// engine client at start) and the TTS service of the other controllers (IBLTtsController): it
// stores each text under a handle, split into parts by the converter, queues the requests and
// plays one after the other, part by part, through the voice output (the audio player). The
// outcome of each part comes from the audio player or from the host's announcement status
// (ExtHall); after the last part the requester is answered: the engine on its listener, the
// controllers on theirs. A request made with priority ends what plays and answers what waits.
//
// Most calls come on the main manager's agent; the engine calls its TtsEngine operations on a
// thread of its own and the audio player reports outcomes on its thread: one recursive mutex
// guards the queue, the stored texts, the listeners and the device state for all of them.
// Listener calls are made on the calling thread with the mutex held.
//
// Script-built texts come from Lua scripts "<name>_<language>_<country>.lua" in the directory of
// section "guidance" key "laser_lua_path", run in the runner's sandbox; a script that fails or
// runs too long gives no text, and its announcement is dropped.

#include "comm/Callback.h"
#include "comm/DynamicProxy.h"
#include "common/BLLogContext.h"
#include "core/Post.h"
#include "core/ResourcesBinder.h"
#include "idl/mgr/navigation/ExtHall.h"
#include "lifecycle/IBLConfigurationProvider.h"
#include "lifecycle/ILifecycleClient.h"
#include "lifecycle/ILifecycleProvider.h"
#include "mainmanager/IInterfaceFactory.h"
#include "mw/IBLNavMiddleware.h"
#include "pellium/tts/TtsEngine.h"
#include "tts/IBLTtsController.h"
#include "tts/IVoiceOutput.h"
#include "laser/Laser.h"
#include "tts/TtsConverter.h"
#include "timer/TimerMgr.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace bl {
namespace mgr {
namespace tts {

class BLTtsController : public ::qz::sdk::com::quellor::pellium::tts::TtsEngine,
                        public ::qz::comm::Callback<BLTtsController, ::qz::core::ResourcesBinder>,
                        public ILifecycleClient,
                        public IBLTtsController,
                        public mw::INavMiddlewareListener {
public:
    typedef ::qz::sdk::com::quellor::pellium::tts::TtsEngine TtsEngine;
    typedef ::qz::sdk::com::quellor::pellium::tts::DeviceState DeviceState;
    typedef ::qz::iface::mgr::com::quellor::navigation::ExtHall ExtHall;
    typedef Subscription<ExtHall::NaviSigNaviAnnouncementStatusAttribute> StatusSubscription;
    typedef ::qz::iface::mgr::system::timer::TimerMgr TimerMgr;
    typedef Subscription<TimerMgr::TimerAttribute> TimeoutTimer;
    // Seconds on a steady clock.
    typedef std::function<double()> Clock;

    // Who asked, and so how the request is answered.
    enum AnnouncementRequestType : std::uint32_t {
        ENGINE_ANNOUNCEMENT = 0,
        ENGINE_IMMEDIATE_ANNOUNCEMENT = 1,
        SYSTEM_SOUND = 2,
        SENTENCE = 3,
        // The empty current request before the first playback.
        NO_REQUEST = 4,
    };
    struct AnnouncementRequest {
        std::uint32_t type = NO_REQUEST;
        std::uint32_t handle = 0;
        // The engine's ticket; 0 for the controllers' requests and once answered.
        std::uint32_t ticket = 0;
    };

    static const std::size_t MAX_PREPARED_ANNOUNCEMENTS = 10;
    static const std::uint32_t ANNOUNCEMENT_TIMEOUT_S = 30;
    // How often a running announcement is checked for its time-out, microseconds.
    static constexpr std::int64_t TIMEOUT_CHECK_US = 1000000;

    // The factory, the lifecycle and configuration providers and the voice output are
    // borrowed and may be null (tests); without a configuration provider the scripts' locale is
    // eng_USA. The clock defaults to the steady clock.
    BLTtsController(const ::qz::core::ResourcesBinder& binder, main::IInterfaceFactory* factory,
                    ILifecycleProvider* lifecycleProvider,
                    const IBLConfigurationProvider* configurationProvider,
                    IVoiceOutput* voiceOutput = nullptr, Clock clock = nullptr);
    ~BLTtsController();
    BLTtsController(const BLTtsController&) = delete;
    BLTtsController& operator=(const BLTtsController&) = delete;

    // The host's announcement status; its availability subscribes to it.
    void setExtHallProxy(const ::qz::comm::DynamicProxy<ExtHall>& proxy);
    // The audio player's link; null sends nothing.
    void setVoiceOutput(IVoiceOutput* voiceOutput);
    // The middleware link, whose head-unit language the controller follows between start and
    // stop; null (tests) listens to nothing.
    void setNavMiddleware(mw::IBLNavMiddleware* navMiddleware) { m_navMiddleware = navMiddleware; }
    // Between start and stop its timer checks the running announcement for its time-out, so
    // that an outcome that never comes does not hold the queue until the engine's next text.
    void setTimerMgr(const ::qz::comm::DynamicProxy<TimerMgr>& timerMgr);
    // A request that has played longer than the time-out is answered PLAY_FAIL, and so is
    // every waiting one; the controller is ready again.
    void checkTimeout();

    // TtsEngine (any engine thread).
    void PrepareAnnouncement(const std::string& text, std::uint32_t ticket) override;
    void SpeakAnnouncement(std::uint32_t handle, std::uint32_t ticket) override;
    void SpeakAnnouncementImmediately(const std::string& text, std::uint32_t ticket) override;
    void startDeviceStateNotification() override;
    void stopDeviceStateNotification() override;
    bool setListener(TtsEngine::Listener* listener) override;
    bool removeListener() override;

    // Lifecycle client.
    const char* getClientName() override;
    void start() override;
    void stop(int emergency) override;

    // IBLTtsController.
    std::uint32_t playSound(const SystemSound& sound, bool playImmediately) override;
    std::uint32_t speakSentence(const std::string& text, bool playImmediately) override;
    std::uint32_t speakScriptAnnouncement(const AnnouncementScriptRequest& request,
                                          bool playImmediately) override;
    void cancelAnnouncement(std::uint32_t handle, bool clearQueue) override;
    void speakAnnouncementByLua(const AnnouncementScriptRequest& request) override;
    void setTTSLanguage(int language) override;
    void setTTSTone(int tone) override;
    void setMute(bool isMute) override;
    void onVoiceConnected(bool connected) override;
    void onVoiceStatus(int status) override;
    void stopAnnouncementImmediately() override;
    bool addListener(IBLTtsController::IListener* listener) override;
    bool removeListener(IBLTtsController::IListener* listener) override;

    // The head unit's system language (0, 1, 2), as the middleware link reports it.
    void onSetSystemLanguage(int language) override;

    // The host's announcement status (Callback).
    void onStatus(StatusSubscription& subscription,
                  const ExtHall::NaviSigNaviAnnouncementStatusStatus& status);
    void onCancel(StatusSubscription& subscription);
    void onStatus(TimeoutTimer& timer, const ::qz::iface::mgr::system::timer::TimerStatus& status);
    void onCancel(TimeoutTimer& timer);

    // The text a script builds for the request; empty when it cannot be built.
    std::string buildScriptText(const AnnouncementScriptRequest& request);

    // What the tests look at.
    DeviceState deviceState();
    std::size_t queuedRequests();
    std::uint32_t voiceSettings();
    bool isMuted();

private:
    std::uint32_t enqueueText(const std::string& text);
    void schedulePlayback(const AnnouncementRequest& request, bool priority);
    void startPlayback(AnnouncementRequest request);
    bool tryStartPlayback(const AnnouncementRequest& request);
    void sendNextPart();
    void partOutcome(int status, bool fromExtHall);
    void reply(AnnouncementRequest& request, int status);
    // Answers every queued request with the status and empties the queue.
    void clearQueue(int status);
    void setDeviceState(DeviceState state);
    void notifyData(const AnnouncementPart& part, bool immediate);
    void sendVoiceSettings();
    void subscribeAnnouncementStatus();
    void onExtHallAvailability(bool available);
    void report(std::int32_t state);
    void timeOut();
    double now() const;

    main::IInterfaceFactory* const m_interfaceFactory;
    ILifecycleProvider* const m_lifecycleProvider;
    const IBLConfigurationProvider* const m_configurationProvider;
    common::BLLogContext m_logContext;
    ::qz::comm::DynamicProxy<ExtHall> m_extHallProxy;
    ::qz::funit::laser::Laser m_laser;
    std::string m_voicePromptPath;
    TtsEngine::Listener* m_ttsEngineListener = nullptr;
    // The engine took its listener back (it withdrew the speech output, at its stop): the
    // outcome of an announcement still playing then has nobody to go to, as expected.
    bool m_ttsEngineListenerRemoved = false;
    std::set<IBLTtsController::IListener*> m_listeners;
    bool m_deviceStateNotification = true;
    DeviceState m_deviceState = ::qz::sdk::com::quellor::pellium::tts::SS_INVALID;
    std::map<std::uint32_t, std::deque<AnnouncementPart>> m_preparedAnnouncements;
    std::uint32_t m_lastHandle = 1;
    // Between start and stop (on the agent).
    bool m_running = false;
    StatusSubscription* m_statusSubscription = nullptr;
    ::qz::comm::DynamicProxy<TimerMgr> m_timerMgr;
    TimeoutTimer* m_timeoutTimer = nullptr;
    int m_status = NAVI_ANNOUNCEMENT_STATUS_PLAY_OK;
    AnnouncementRequest m_currentRequest;
    double m_startTime = 0;
    std::deque<AnnouncementPart> m_playingParts;
    std::deque<AnnouncementRequest> m_requestQueue;
    TtsConverter m_converter;
    Clock m_clock;
    std::recursive_mutex m_mutex;
    IVoiceOutput* m_voiceOutput;
    mw::IBLNavMiddleware* m_navMiddleware = nullptr;
    bool m_isMute = true;
    std::uint32_t m_voiceLanguage = 1;
    std::uint32_t m_voiceTone = 256;
    ::qz::core::LifetimeToken m_lifetime;
};

}  // namespace tts
}  // namespace mgr
}  // namespace bl
