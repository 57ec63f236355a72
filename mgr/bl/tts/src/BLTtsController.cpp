/*
 * Queues, plays and answers announcements for the navigation engine, which prepares a text and
 * later speaks it by handle, and for other controllers, which hear outcomes as listeners. A text
 * is parsed into parts stored under a new handle; schedulePlayback starts the request or queues
 * it. Parts go to the voice output one at a time: an outcome sends the next part or, after the
 * last, answers the request and starts the next one waiting. The state SS_RUNNING makes later
 * requests wait. One recursive mutex covers the queue, the current request and the listener set.
 */
#include "tts/BLTtsController.h"

#include "common/LifecycleNumbers.h"
#include "config/Configuration.h"


#include <boost/format.hpp>

#include <chrono>
#include <typeinfo>
#include <vector>

namespace bl {
namespace mgr {
namespace tts {

namespace {

namespace pellium = ::qz::sdk::com::quellor::pellium;

// Recursive because calls come back in on the same thread: schedulePlayback locks and calls
// cancelAnnouncement, which locks again, and a voice output may report an outcome from inside
// startVoice. A plain mutex would deadlock there.
typedef std::lock_guard<std::recursive_mutex> Lock;

// The default clock. It is monotonic, so a change of the system's wall time can neither trigger
// nor delay the announcement time-out; only differences between two readings have a meaning.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const char* flag(bool value) { return value ? "1" : "0"; }

}  // namespace

BLTtsController::BLTtsController(const ::qz::core::ResourcesBinder& binder,
                                 main::IInterfaceFactory* factory,
                                 ILifecycleProvider* lifecycleProvider,
                                 const IBLConfigurationProvider* configurationProvider,
                                 IVoiceOutput* voiceOutput, Clock clock)
    : Callback(binder.getModel(), binder.getAgent()),
      m_interfaceFactory(factory),
      m_lifecycleProvider(lifecycleProvider),
      m_configurationProvider(configurationProvider),
      m_logContext("bl::mgr::tts::BLTtsController"),
      m_laser("main"),
      m_clock(clock ? std::move(clock) : Clock(&steadySeconds)),
      m_voiceOutput(voiceOutput) {
    // All members named in the initialiser list exist by now, so the provider receives a pointer
    // to an object whose base and mutex are ready; the script directory and sound path follow
    // below.
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->registerLifecycleClient(this);
    report(lcm::OPERATION_STATE_INITIAL);
    m_startTime = now();
    m_laser.setScriptDirectory(::qz::base::config::Configuration::getSection("guidance")
                                   .getValue("laser_lua_path")
                                   .asString(0, ""));
    m_voicePromptPath = ::qz::base::config::Configuration::getSection("IVI")
                            .getValue("voice_prompt_path")
                            .asString(0, "");
    // The converter starts without a path and is replaced once the configuration has been read,
    // because it puts this path in front of the system sound file names.
    m_converter = TtsConverter(m_voicePromptPath);
}

// Detaches from each source that holds a pointer or callback to this object. The subscriptions are
// signed out here too, for an object that is destroyed without a stop; after a stop both pointers
// are already null.
BLTtsController::~BLTtsController() {
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->deregisterLifecycleClient(this);
    if (m_statusSubscription != nullptr) m_statusSubscription->signOut();
    if (m_timeoutTimer != nullptr) m_timeoutTimer->signOut();
    m_extHallProxy.clearAvailabilityCallback();
}

double BLTtsController::now() const { return m_clock(); }

void BLTtsController::report(std::int32_t state) {
    if (m_lifecycleProvider != nullptr)
        m_lifecycleProvider->setClientOperationState(getClientName(), state);
}

// The key under which states are reported to the lifecycle provider. The text is chosen by the
// compiler and is not a readable name everywhere, but its storage lasts for the whole program, so
// the pointer may be kept.
const char* BLTtsController::getClientName() { return typeid(BLTtsController).name(); }

void BLTtsController::setVoiceOutput(IVoiceOutput* voiceOutput) {
    Lock lock(m_mutex);
    m_voiceOutput = voiceOutput;
}

// The old proxy loses its callback before it is replaced; otherwise its availability changes would
// still reach this controller. A failed registration is only logged, and start then still checks
// isAvailable once itself.
void BLTtsController::setExtHallProxy(const ::qz::comm::DynamicProxy<ExtHall>& proxy) {
    m_extHallProxy.clearAvailabilityCallback();
    m_extHallProxy = proxy;
    const bool registered = m_extHallProxy.setAvailabilityCallback(
        m_lifetime.weak().guard([this](bool available) { onExtHallAvailability(available); }),
        getAgent());
    if (!registered) m_logContext.warn("Failed to register connection status listener");
}

// ---- lifecycle

void BLTtsController::start() {
    // A missing factory or a refused registration is logged and does not end the start: the other
    // controllers can still have their sentences and sounds played without the engine.
    if (m_interfaceFactory == nullptr || !m_interfaceFactory->setTtsEngine(this))
        m_logContext.error("Could not set ttsEngine!");
    if (m_navMiddleware != nullptr) m_navMiddleware->registerNavMiddlewareListener(this);
    // Set before the voice output starts: a link that connects from inside that call ends in
    // subscribeAnnouncementStatus, which does nothing while this flag is false.
    m_running = true;
    {
        Lock lock(m_mutex);
        if (m_voiceOutput != nullptr) m_voiceOutput->start();
    }
    if (m_extHallProxy.isAvailable()) subscribeAnnouncementStatus();
    // An existing timer is kept, so a repeated start does not create a second one. Without a timer
    // service the pointer stays null and PrepareAnnouncement is the only place left that checks
    // the time-out.
    if (m_timeoutTimer == nullptr && m_timerMgr.isAvailable()) {
        m_timeoutTimer = makeSubscription<TimerMgr::TimerAttribute>(
            m_timerMgr, ::qz::iface::mgr::system::timer::TimerArgument{TIMEOUT_CHECK_US,
                                                                     TIMEOUT_CHECK_US});
    }
    if (m_timeoutTimer == nullptr)
        m_logContext.debug("No TimerMgr: the time-out is checked only with the engine's texts");
    report(lcm::OPERATION_STATE_UP);
}

void BLTtsController::stop(int emergency) {
    (void)emergency;
    if (m_navMiddleware != nullptr) m_navMiddleware->unregisterNavMiddlewareListener(this);
    report(lcm::OPERATION_STATE_STOPPING);
    {
        Lock lock(m_mutex);
        if (m_ttsEngineListener != nullptr) m_ttsEngineListener->onUnavailable(this);
    }
    if (m_interfaceFactory != nullptr) m_interfaceFactory->setTtsEngine(nullptr);
    // From here on a proxy or voice link that becomes available no longer creates a subscription,
    // so the one signed out below is not replaced by a new one.
    m_running = false;
    if (m_statusSubscription != nullptr) {
        m_statusSubscription->signOut();
        m_statusSubscription = nullptr;
    }
    if (m_timeoutTimer != nullptr) {
        m_timeoutTimer->signOut();
        m_timeoutTimer = nullptr;
    }
    report(lcm::OPERATION_STATE_DOWN);
}

// ---- the engine's side

bool BLTtsController::setListener(TtsEngine::Listener* listener) {
    // The old listener hears that the engine is gone before the new one hears that it is
    // available, both under the lock. Null is accepted and leaves no listener. Clearing the
    // removed flag makes reply log a missing listener as an error again.
    Lock lock(m_mutex);
    if (m_ttsEngineListener != nullptr) m_ttsEngineListener->onUnavailable(this);
    m_ttsEngineListener = listener;
    m_ttsEngineListenerRemoved = false;
    if (m_ttsEngineListener != nullptr) m_ttsEngineListener->onAvailable(this);
    return true;
}

// Unlike setListener with null, this does not tell the listener that the engine is unavailable. It
// also sets the flag by which reply knows that the missing listener is expected.
bool BLTtsController::removeListener() {
    Lock lock(m_mutex);
    m_logContext.debug("Removing TtsEngine::Listener");
    m_ttsEngineListener = nullptr;
    m_ttsEngineListenerRemoved = true;
    return true;
}

void BLTtsController::startDeviceStateNotification() {
    Lock lock(m_mutex);
    m_deviceStateNotification = true;
}

void BLTtsController::stopDeviceStateNotification() {
    Lock lock(m_mutex);
    m_deviceStateNotification = false;
}

// Only parses and stores the text; nothing plays yet. The engine gets the handle together with its
// own ticket and passes that handle to SpeakAnnouncement later. While muted nothing is stored and
// no handle is given out.
void BLTtsController::PrepareAnnouncement(const std::string& text, std::uint32_t ticket) {
    Lock lock(m_mutex);
    if (m_isMute) return;
    const std::uint32_t handle = enqueueText(text);
    if (m_ttsEngineListener != nullptr) m_ttsEngineListener->onPrepareAnnouncement(ticket, handle);
    m_logContext.debug("PrepareAnnouncement: %s/ handle: %u", text.c_str(), handle);
    checkTimeout();
}

// The time runs from the start of the whole announcement, not of the current part, because
// m_startTime is set in tryStartPlayback and not in sendNextPart. All parts of a long announcement
// therefore share one limit.
void BLTtsController::checkTimeout() {
    Lock lock(m_mutex);
    // Only a request that plays can have run out of time.
    if (m_deviceState == pellium::tts::SS_RUNNING &&
        now() - m_startTime > static_cast<double>(ANNOUNCEMENT_TIMEOUT_S)) {
        timeOut();
    }
}

// Gives up on the current announcement and on everything that waits: each request is answered with
// PLAY_FAIL. The remaining parts go first, so an outcome that arrives late cannot send another
// one, and the state turns ready last, so requests made from inside the answers do not start in
// between.
void BLTtsController::timeOut() {
    m_logContext.warn("Timeout on announcement / handle %u", m_currentRequest.handle);
    m_status = NAVI_ANNOUNCEMENT_STATUS_PLAY_FAIL;
    m_playingParts.clear();
    reply(m_currentRequest, m_status);
    clearQueue(m_status);
    setDeviceState(pellium::tts::SS_READY);
}

void BLTtsController::setTimerMgr(const ::qz::comm::DynamicProxy<TimerMgr>& timerMgr) {
    m_timerMgr = timerMgr;
}

void BLTtsController::onStatus(TimeoutTimer& timer,
                               const ::qz::iface::mgr::system::timer::TimerStatus&) {
    // A status from a timer that stop or onCancel has already let go does not match the pointer
    // and is ignored.
    if (&timer == m_timeoutTimer) checkTimeout();
}

void BLTtsController::onCancel(TimeoutTimer& timer) {
    if (&timer != m_timeoutTimer) return;
    m_logContext.warn("Announcement time-out timer ended");
    // Forgetting the ended timer lets a later start create a new one.
    m_timeoutTimer = nullptr;
}

// An unknown handle, for example one already dropped from the store, is scheduled all the same:
// tryStartPlayback then finds no parts and the engine gets an error for its ticket instead of
// silence.
void BLTtsController::SpeakAnnouncement(std::uint32_t handle, std::uint32_t ticket) {
    Lock lock(m_mutex);
    auto found = m_preparedAnnouncements.find(handle);
    if (found != m_preparedAnnouncements.end()) {
        // A copy, because the listeners called in the loop may call back in and change the stored
        // announcements.
        const std::deque<AnnouncementPart> parts = found->second;
        if (parts.empty()) {
            m_logContext.debug("BLTtsController::PrepareAnnouncement empty");
            return;
        }
        for (const AnnouncementPart& part : parts) {
            m_logContext.debug("BLTtsController::SpeakAnnouncement m_u32Type=%u", part.m_u32Type);
            if (part.m_u32Type == TtsConverter::RECORD_FILE) continue;
            for (const std::string& context : part.contexts)
                m_logContext.debug("BLTtsController::SpeakAnnouncement contexts=%s", context.c_str());
            notifyData(part, true);
        }
    }
    m_logContext.debug("SpeakAnnouncement / handle: %u", handle);
    schedulePlayback(AnnouncementRequest{ENGINE_ANNOUNCEMENT, handle, ticket}, false);
}

// Needs no earlier PrepareAnnouncement: it parses, stores and schedules in one step. Listeners get
// the parts before the scheduling, thus before the running announcement is stopped and before the
// first new part is sent.
void BLTtsController::SpeakAnnouncementImmediately(const std::string& text, std::uint32_t ticket) {
    Lock lock(m_mutex);
    m_logContext.debug("BLTtsController::SpeakAnnouncementImmediately speechContent=%s",
                       text.c_str());
    for (const AnnouncementPart& part : m_converter.parseAnnouncement(text)) {
        m_logContext.debug("BLTtsController::SpeakAnnouncementImmediately m_u32Type=%u",
                           part.m_u32Type);
        for (const std::string& context : part.contexts)
            m_logContext.debug("BLTtsController::SpeakAnnouncementImmediately contexts=%s",
                               context.c_str());
        notifyData(part, true);
    }
    const std::uint32_t handle = enqueueText(text);
    m_logContext.debug("SpeakAnnouncementImmediately: %s/ handle: %u", text.c_str(), handle);
    schedulePlayback(AnnouncementRequest{ENGINE_IMMEDIATE_ANNOUNCEMENT, handle, ticket}, true);
}

// ---- the controllers' side

std::uint32_t BLTtsController::speakSentence(const std::string& text, bool playImmediately) {
    if (text.empty()) {
        m_logContext.warn("speakSentence() called with empty string");
        return 0;
    }
    Lock lock(m_mutex);
    const std::uint32_t handle = enqueueText(text);
    m_logContext.debug("speakSentence: %s / handle: %u/ playImmediately: %s", text.c_str(), handle,
                       flag(playImmediately));
    schedulePlayback(AnnouncementRequest{SENTENCE, handle, 0}, playImmediately);
    return handle;
}

std::uint32_t BLTtsController::playSound(const SystemSound& sound, bool playImmediately) {
    Lock lock(m_mutex);
    const std::string file = m_converter.systemSoundFile(sound);
    if (file.empty()) return 0;
    // The sound's file takes the same way as a sentence: parsed into parts, stored under a handle
    // and scheduled.
    const std::uint32_t handle = enqueueText(file);
    m_logContext.debug("playSound: %s/ handle: %u/ playImmediately: %s", file.c_str(), handle,
                       flag(playImmediately));
    schedulePlayback(AnnouncementRequest{SYSTEM_SOUND, handle, 0}, playImmediately);
    return handle;
}

std::uint32_t BLTtsController::speakScriptAnnouncement(const AnnouncementScriptRequest& request,
                                                       bool playImmediately) {
    // A script that is missing, fails or gets no arguments yields an empty text, which
    // speakSentence turns into a warning and handle 0.
    return speakSentence(buildScriptText(request), playImmediately);
}

void BLTtsController::speakAnnouncementByLua(const AnnouncementScriptRequest& request) {
    Lock lock(m_mutex);
    if (m_isMute) return;
    const std::string text = buildScriptText(request);
    m_logContext.debug("BLTtsController::speakAnnouncementByLua announcementString: %s",
                       text.c_str());
    // Nothing to play: the announcement is dropped rather than left waiting in the queue.
    if (text.empty()) {
        m_logContext.error("speakAnnouncementByLua: no text from script %s, announcement dropped",
                           request.scriptName.c_str());
        return;
    }
    for (const AnnouncementPart& part : m_converter.parseAnnouncement(text)) {
        m_logContext.debug("BLTtsController::speakAnnouncementByLua m_u32Type=%u", part.m_u32Type);
        for (const std::string& context : part.contexts)
            m_logContext.debug("BLTtsController::speakAnnouncementByLua contexts=%s",
                               context.c_str());
        notifyData(part, true);
    }
    const std::uint32_t handle = enqueueText(text);
    m_logContext.debug("speakAnnouncementByLua / handle: %u, announcementString: %s", handle,
                       text.c_str());
    schedulePlayback(AnnouncementRequest{SENTENCE, handle, 0}, false);
}

// Handle 0 matches whatever runs. A handle that is only queued loses its stored parts but keeps
// its place in the queue; when its turn comes, tryStartPlayback finds nothing and answers
// PLAY_FAIL.
void BLTtsController::cancelAnnouncement(std::uint32_t handle, bool clearQueueToo) {
    Lock lock(m_mutex);
    m_logContext.debug("cancelAnnouncement, handle: %u", m_currentRequest.handle);
    if (clearQueueToo) {
        m_logContext.debug("cancelAnnouncement, clearing queue");
        // Never played: not answered with the last outcome, which may be a success.
        clearQueue(NAVI_ANNOUNCEMENT_STATUS_ABORT_OK);
    }
    if (m_deviceState == pellium::tts::SS_RUNNING &&
        (handle == 0 || handle == m_currentRequest.handle)) {
        m_logContext.debug("cancelAnnouncement, running announcement / handle: %u",
                           m_currentRequest.handle);
        // Cleared before the stop: the stopped part still reports an outcome, and partOutcome
        // would send the next part if any were left. With the list empty, that outcome answers the
        // request, turns the state ready and starts the next waiting request.
        m_playingParts.clear();
        if (m_voiceOutput != nullptr) m_voiceOutput->stopVoice();
        return;
    }
    m_logContext.debug("cancelAnnouncement, queued announcement / handle: %u",
                       m_currentRequest.handle);
    m_preparedAnnouncements.erase(handle);
}

void BLTtsController::stopAnnouncementImmediately() {
    Lock lock(m_mutex);
    m_logContext.debug("stopAnnouncementImmediately!");
    cancelAnnouncement(0, true);
}

void BLTtsController::setTTSLanguage(int language) {
    m_logContext.debug("BLTtsController::setTTSLanguage() language = %d to Voice engine.", language);
    onSetSystemLanguage(language);
}

// Turns the index into a single bit: 0 gives 1, 1 gives 2, 2 gives 4. Any other index keeps the
// current language, and the settings are sent again unchanged.
void BLTtsController::onSetSystemLanguage(int language) {
    Lock lock(m_mutex);
    switch (language) {
        case 0: m_voiceLanguage = 1; break;
        case 1: m_voiceLanguage = 2; break;
        case 2: m_voiceLanguage = 4; break;
        default: break;
    }
    sendVoiceSettings();
}

void BLTtsController::setTTSTone(int tone) {
    Lock lock(m_mutex);
    m_logContext.warn("BLTtsController::setTTSTone() tone = %d to Voice engine.", tone);
    // Tones other than 0 and 1 keep the stored value; the settings are sent in any case.
    if (tone == 0) m_voiceTone = 256;
    if (tone == 1) m_voiceTone = 512;
    sendVoiceSettings();
}

void BLTtsController::sendVoiceSettings() {
    if (m_voiceOutput != nullptr) m_voiceOutput->setVoiceSettings(m_voiceLanguage, m_voiceTone);
}

void BLTtsController::setMute(bool isMute) {
    Lock lock(m_mutex);
    m_logContext.debug("isMute = %s", flag(isMute));
    // Set before the stop: the stopped part's outcome may lead straight to sendNextPart, which
    // must already see the mute or it would start the next part.
    m_isMute = isMute;
    if (isMute && m_voiceOutput != nullptr) m_voiceOutput->stopVoice();
}

bool BLTtsController::addListener(IBLTtsController::IListener* listener) {
    if (listener == nullptr) {
        m_logContext.warn("IListener == 0, pointer refused");
        return false;
    }
    Lock lock(m_mutex);
    m_listeners.insert(listener);
    return true;
}

bool BLTtsController::removeListener(IBLTtsController::IListener* listener) {
    Lock lock(m_mutex);
    m_logContext.debug("Removing IBLTtsController::Listener");
    m_listeners.erase(listener);
    return true;
}

// A lost connection is ignored. The subscription is made only between start and stop, but the
// state turns ready in any case.
void BLTtsController::onVoiceConnected(bool connected) {
    if (!connected) return;
    subscribeAnnouncementStatus();
    setDeviceState(pellium::tts::SS_READY);
    m_logContext.debug("TTs voice is connected");
}

// Both this and the host's status end in partOutcome; the flag there only decides whether extra
// lines are logged.
void BLTtsController::onVoiceStatus(int status) { partOutcome(status, false); }

// ---- the host's announcement status

void BLTtsController::onExtHallAvailability(bool available) {
    if (available) {
        subscribeAnnouncementStatus();
        setDeviceState(pellium::tts::SS_READY);
        m_logContext.debug("ExtHall proxy connected");
    }
    Lock lock(m_mutex);
    m_logContext.debug("connection is set up, and send TTSTone = %u to Voice engine.", m_voiceTone);
    sendVoiceSettings();
}

void BLTtsController::subscribeAnnouncementStatus() {
    // Only while started: stop ends the subscription while the host's side can still hear it.
    if (!m_running) return;
    // A new subscription replaces the old one, which ends.
    if (m_statusSubscription != nullptr) m_statusSubscription->signOut();
    m_statusSubscription =
        makeSubscription<ExtHall::NaviSigNaviAnnouncementStatusAttribute>(m_extHallProxy);
}

void BLTtsController::onStatus(StatusSubscription& subscription,
                               const ExtHall::NaviSigNaviAnnouncementStatusStatus& status) {
    // A status that still arrives from a replaced subscription would otherwise count as the
    // outcome of the part now playing and move the announcement on too early.
    if (&subscription != m_statusSubscription) return;
    partOutcome(static_cast<int>(status.status), true);
}

void BLTtsController::onCancel(StatusSubscription& subscription) {
    m_logContext.warn("NaviSigNaviAnnouncementStatusSubscription canceled");
    // Only the current subscription is forgotten; the cancellation of an older one must not drop
    // its replacement.
    if (&subscription == m_statusSubscription) m_statusSubscription = nullptr;
}

// ---- the queue

std::uint32_t BLTtsController::enqueueText(const std::string& text) {
    ++m_lastHandle;
    m_preparedAnnouncements[m_lastHandle] = m_converter.parseAnnouncement(text);
    return m_lastHandle;
}

void BLTtsController::schedulePlayback(const AnnouncementRequest& request, bool priority) {
    Lock lock(m_mutex);
    if (priority) {
        m_logContext.debug(
            (boost::format("schedulePlayback::High priority handle: %d, %s") % request.handle %
             m_converter.deviceStateName(m_deviceState))
                .str()
                .c_str());
        // Example: 5 plays, 6 and 7 wait, 8 comes with priority. 6 and 7 are answered with
        // ABORT_OK and 5 is stopped. If its outcome comes from inside stopVoice, the state is
        // ready and 8 starts below; otherwise 8 waits alone in the queue until the outcome
        // arrives.
        cancelAnnouncement(0, true);
    }
    if (m_deviceState != pellium::tts::SS_RUNNING && m_requestQueue.empty()) {
        m_logContext.debug("%s", (boost::format("schedulePlayback::Start playing handle: %d, %s") %
                            request.handle % m_converter.deviceStateName(m_deviceState))
                               .str()
                               .c_str());
        startPlayback(request);
        return;
    }
    m_logContext.debug("%s", (boost::format("schedulePlayback::Queued handle: %d, %s") % request.handle %
                        m_converter.deviceStateName(m_deviceState))
                           .str()
                           .c_str());
    m_requestQueue.push_back(request);
}

// Starts the request; one that cannot play is answered and the next waiting one starts, so the
// queue never waits for an outcome that cannot come.
void BLTtsController::startPlayback(AnnouncementRequest request) {
    while (!tryStartPlayback(request)) {
        if (m_requestQueue.empty()) {
            setDeviceState(pellium::tts::SS_READY);
            return;
        }
        request = m_requestQueue.front();
        m_requestQueue.pop_front();
    }
}

bool BLTtsController::tryStartPlayback(const AnnouncementRequest& request) {
    // Set before anything is answered: a request that a listener makes from inside a failure
    // answer then joins the queue, where the loop in startPlayback picks it up, instead of
    // starting a playback of its own.
    setDeviceState(pellium::tts::SS_RUNNING);
    auto found = m_preparedAnnouncements.find(request.handle);
    const bool playable = found != m_preparedAnnouncements.end() && !found->second.empty();
    if (playable) {
        m_currentRequest = request;
        m_startTime = now();
        // Copied, because the trimming below may erase this very entry when newer texts have
        // filled the store.
        m_playingParts = found->second;
    }
    while (m_preparedAnnouncements.size() > MAX_PREPARED_ANNOUNCEMENTS)
        m_preparedAnnouncements.erase(m_preparedAnnouncements.begin());
    if (!playable) {
        m_logContext.warn("playback / handle not found: %u", request.handle);
        // reply changes the request it answers, so it gets a copy of the constant one.
        AnnouncementRequest answered = request;
        reply(answered, NAVI_ANNOUNCEMENT_STATUS_PLAY_FAIL);
        return false;
    }
    // The last step on purpose: a voice output that reports from inside startVoice can finish this
    // announcement and start the following ones before the call returns.
    sendNextPart();
    return true;
}

void BLTtsController::sendNextPart() {
    if (m_playingParts.empty()) return;
    // Off the list before it is sent: its outcome may come back from inside startVoice.
    const AnnouncementPart part = m_playingParts.front();
    m_playingParts.pop_front();
    if (!m_isMute && m_voiceOutput != nullptr) m_voiceOutput->startVoice(part.contexts);
    m_logContext.debug("Content sent to ExtHall: %s",
                       TtsConverter::joinContexts(part.contexts).c_str());
}

// Example with two parts: the first outcome finds one part left and sends it; the second finds
// none, answers the request and starts the next. The answer carries the status of the last
// reported part only.
void BLTtsController::partOutcome(int status, bool fromExtHall) {
    Lock lock(m_mutex);
    if (fromExtHall) {
        m_logContext.debug("%s", (boost::format("Got onStatus for handle %d for a %s") %
                            m_currentRequest.handle % m_converter.statusName(status))
                               .str()
                               .c_str());
    }
    m_status = status;
    if (!m_playingParts.empty()) {
        if (fromExtHall) {
            m_logContext.debug("%s", (boost::format("Proceeding with announcement handle %d for a %s") %
                                m_currentRequest.handle % m_converter.statusName(status))
                                   .str()
                                   .c_str());
        }
        sendNextPart();
        return;
    }
    // Answered while the state is still SS_RUNNING, so a request made from inside a listener's
    // callback is queued and taken up below, rather than started here and then overtaken by the
    // next one in the queue.
    reply(m_currentRequest, m_status);
    setDeviceState(pellium::tts::SS_READY);
    if (!m_requestQueue.empty()) {
        const AnnouncementRequest next = m_requestQueue.front();
        m_requestQueue.pop_front();
        startPlayback(next);
    }
}

// Controllers' requests are answered to all listeners by handle, the engine's by ticket. The type
// comparison depends on the two engine types coming first in the enumeration, so a new controller
// type belongs after them.
void BLTtsController::reply(AnnouncementRequest& request, int status) {
    const std::string name = m_converter.statusName(status);
    m_logContext.debug("Received a %s on handle: %u", name.c_str(), request.handle);
    if (request.type > ENGINE_IMMEDIATE_ANNOUNCEMENT) {
        // A copy, since a callback may add or remove listeners and would disturb the loop. A
        // listener removed by another one's callback during this round is still called once more.
        const std::set<IBLTtsController::IListener*> listeners = m_listeners;
        const NaviAnnouncementStatus outcome = static_cast<NaviAnnouncementStatus>(status);
        for (IBLTtsController::IListener* listener : listeners)
            listener->onAnnouncementStatus(request.handle, outcome);
        m_logContext.debug("Received a %s on handle: %u. Replied to %u listeners", name.c_str(),
                           request.handle, static_cast<unsigned>(listeners.size()));
        request.handle = 0;
        return;
    }
    if (m_ttsEngineListener == nullptr) {
        if (m_ttsEngineListenerRemoved) {
            // Expected after the engine's stop: the same words, lower.
            m_logContext.debug("m_TtsEngineListener == 0, cannot respond to caller");
        } else {
            m_logContext.error("m_TtsEngineListener == 0, cannot respond to caller");
        }
        return;
    }
    if (request.ticket == 0) {
        m_logContext.warn("Received a %s on invalid or already processed ticket / handle: %u",
                          name.c_str(), request.handle);
        return;
    }
    const bool immediate = request.type == ENGINE_IMMEDIATE_ANNOUNCEMENT;
    // Only PLAY_OK counts as success for the engine. ABORT_OK (4), the answer to a request cleared
    // from the queue, reaches it as an error as well.
    if (status == NAVI_ANNOUNCEMENT_STATUS_PLAY_OK) {
        if (immediate)
            m_ttsEngineListener->onSpeakAnnouncementImmediately(request.ticket, request.handle);
        else
            m_ttsEngineListener->onSpeakAnnouncement(request.ticket);
    } else {
        if (status == NAVI_ANNOUNCEMENT_STATUS_INVALID)
            m_logContext.warn("NaviSigNaviAnnouncementStatus is invalid!");
        if (immediate)
            m_ttsEngineListener->onSpeakAnnouncementImmediatelyError(request.ticket);
        else
            m_ttsEngineListener->onSpeakAnnouncementError(request.ticket);
    }
    // Marks the request as answered. After a time-out has answered it, a late outcome from the
    // player finds ticket 0 and is logged instead of being answered twice.
    request.ticket = 0;
}

void BLTtsController::clearQueue(int status) {
    m_logContext.debug("Clearing queue!");
    while (!m_requestQueue.empty()) {
        AnnouncementRequest request = m_requestQueue.front();
        // Taken off before it is answered, so a callback that looks at or clears the queue does
        // not meet the same request again. Requests that callbacks add meanwhile are cleared as
        // well.
        m_requestQueue.pop_front();
        reply(request, status);
    }
}

void BLTtsController::setDeviceState(DeviceState state) {
    Lock lock(m_mutex);
    m_logContext.debug("%s", (boost::format("Setting DeviceState from %s to %s") %
                        m_converter.deviceStateName(m_deviceState) %
                        m_converter.deviceStateName(state))
                           .str()
                           .c_str());
    // Setting the same state again is not reported: when startPlayback passes over requests that
    // cannot play, SS_RUNNING is set several times but announced at most once.
    if (state != m_deviceState && m_deviceStateNotification && m_ttsEngineListener != nullptr)
        m_ttsEngineListener->onDeviceStateChanged(m_deviceState);
    m_deviceState = state;
}

// The caller holds the lock and the listeners run on its thread. They get a loop over a copy of
// the set, so they may add or remove listeners from inside the call.
void BLTtsController::notifyData(const AnnouncementPart& part, bool immediate) {
    const std::set<IBLTtsController::IListener*> listeners = m_listeners;
    for (IBLTtsController::IListener* listener : listeners)
        listener->onAnnouncementData(part.m_u32Type, part.contexts, immediate);
}

// ---- scripts

std::string BLTtsController::buildScriptText(const AnnouncementScriptRequest& request) {
    if (request.arguments.empty()) {
        m_logContext.warn("Received empty laserAnnouncement for lua file: %s",
                          request.scriptName.c_str());
        return std::string();
    }
    // The current locale's script, also when it is empty (no such script then); English only
    // without a configuration provider to ask.
    std::string language = "eng";
    std::string country = "USA";
    if (m_configurationProvider != nullptr) {
        language = m_configurationProvider->getLocale().first;
        country = m_configurationProvider->getLocale().second;
    }
    // Example: the script name "Route" with the locale "eng" and "USA" gives "Route_eng_USA.lua".
    const std::string file = request.scriptName + "_" + language + "_" + country + ".lua";
    using namespace ::qz::funit::laser;
    if (m_laser.loadScript(file) != LS_READY) {
        m_logContext.warn("Laser object (path : %s) not operable. Announcement string will be empty!",
                          file.c_str());
        return std::string();
    }
    m_laser.pushStringField("VoiceDataPath", m_voicePromptPath.c_str());
    for (const auto& argument : request.arguments) {
        const char* key = argument.first.c_str();
        const AnnouncementScriptValue& value = argument.second;
        // The cases follow the order of the alternatives in AnnouncementScriptValue. A new
        // alternative needs its own case, since the default branch reads the flag and std::get
        // throws when another kind is held.
        switch (value.index()) {
            case 0: m_laser.pushStringField(key, std::get<0>(value).c_str()); break;
            case 1: m_laser.pushIntegerField(key, std::get<1>(value)); break;
            // Passed as a double, which holds every 32-bit unsigned value exactly; 4294967295
            // would not fit the signed 32-bit range.
            case 2: m_laser.pushNumberField(key, static_cast<double>(std::get<2>(value))); break;
            default: m_laser.pushBooleanField(key, std::get<3>(value)); break;
        }
    }
    LaserResult result;
    m_laser.call(result);
    if (result.failed) {
        // The error text is no announcement.
        m_logContext.warn("Laser could not process arguments!");
        m_logContext.debug("Laser: %s", result.text.c_str());
        return std::string();
    }
    return result.text;
}

// ---- what the tests look at

BLTtsController::DeviceState BLTtsController::deviceState() {
    Lock lock(m_mutex);
    return m_deviceState;
}

// Counts the waiting requests only; the one that plays has already left the queue.
std::size_t BLTtsController::queuedRequests() {
    Lock lock(m_mutex);
    return m_requestQueue.size();
}

std::uint32_t BLTtsController::voiceSettings() {
    Lock lock(m_mutex);
    // The two values share no bits, so one number carries both: language 2 with tone 512 gives
    // 514.
    return m_voiceLanguage | m_voiceTone;
}

bool BLTtsController::isMuted() {
    Lock lock(m_mutex);
    return m_isMute;
}

}  // namespace tts
}  // namespace mgr
}  // namespace bl
