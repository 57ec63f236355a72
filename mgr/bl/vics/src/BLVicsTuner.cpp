// The VICS controller's sources: the FM multiplex tuner through ExtHall (stations, region, DARC
// data, tuner status), infrared beacons and ETC 2.0 with their watchdog timers, and the
// reception status.

#include "vics/BLVicsController.h"

#include "common/BLUnitFormatter.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace bl {
namespace mgr {
namespace vics {

namespace {

namespace navigation = ::qz::iface::mgr::com::quellor::navigation;
namespace Types = navigation::TrafficInfoExtensionTypes;
namespace Infos = navigation::TrafficMessageInfos;

// Bit 1 of a DARC block's register status: the block passed its CRC.
const std::uint8_t DARC_CRC_OK = 0x02;
// Reported as the region when the frequency database cannot be queried; a query that runs but
// matches nothing leaves the caller's region value instead.
const std::uint32_t REGION_UNKNOWN = 2;
// Compared with the first part of the locale; any other language switches the prefecture names to
// English.
const char* const JAPANESE = "jpn";

}  // namespace

// FM multiplex tuner ---------------------------------------------------------------------------

void BLVicsController::setExtHallProxy(const qz::comm::DynamicProxy<ExtHall>& proxy) {
    // The callback must come off while m_extHallProxy still refers to the old proxy; after the
    // assignment below, it could no longer be reached through this member.
    m_extHallProxy.clearAvailabilityCallback();
    m_extHallProxy = proxy;
    const bool registered = m_extHallProxy.setAvailabilityCallback(
        m_lifetime.weak().guard([this](bool connected) { onExtHallProxyConnect(connected); }), getAgent());
    if (!registered) m_logContext.warn("Failed to register connection status listener");
}

// The callback is removed before the sign-out, so that a late availability change cannot run
// onExtHallProxyConnect and subscribe again.
void BLVicsController::disconnectHost() {
    m_extHallProxy.clearAvailabilityCallback();
    signOutTuner();
}

// Ends both tuner subscriptions. It can be called at any time, because a member that is null is
// skipped, so a second call does nothing.
void BLVicsController::signOutTuner() {
    // Forgotten first: the ends these sign-outs cause are not the tuner going away.
    DarcSubscription* darc = m_darcDataSubscription;
    // The local copy keeps the pointer for signOut, while onStatus and onCancel compare against
    // the member and from here on treat the old subscription as a stranger.
    m_darcDataSubscription = nullptr;
    if (darc != nullptr) darc->signOut();
    TunerStatusSubscription* status = m_tunerServerStatusSubscription;
    m_tunerServerStatusSubscription = nullptr;
    if (status != nullptr) status->signOut();
}

// Rebuilds the whole tuner session on each connection: old subscriptions out, new ones in, then
// the station data again. A loss of connection changes nothing here; the subscription members are
// then reset by onCancel or by the next connection.
void BLVicsController::onExtHallProxyConnect(bool connected) {
    m_logContext.verbose("onExtHallProxyConnect. isConnected=%d", connected ? 1 : 0);
    if (!connected) return;
    // A reconnect replaces the old subscriptions, which end.
    signOutTuner();
    m_darcDataSubscription = makeSubscription<ExtHall::NaviSignalVicsDarcDataAttribute>(m_extHallProxy);
    m_tunerServerStatusSubscription =
        makeSubscription<ExtHall::NaviSignalVicsTunerServerStatusAttribute>(m_extHallProxy);
    setVicsSourceConnectionStatus(static_cast<std::int32_t>(Types::VicsSource::FM), true);
    // The next sub-country notification sends region and stations again.
    m_currentSubcountry.clear();
    // A manually chosen area does not depend on the position, so its list goes out at once. In
    // automatic mode the list follows from the position update, which the cleared subcountry lets
    // through even if the code is the same as before.
    if (!m_localSettings.vicsSettings.vicsFmInfoAreaAuto) sendManualFrequencyList();
}

void BLVicsController::onStatus(DarcSubscription& subscription,
                                const ExtHall::NaviSignalVicsDarcDataStatus& value) {
    // A status from a subscription that has since been replaced or signed out is dropped, so data
    // of an old session does not mix with the current one.
    if (&subscription != m_darcDataSubscription) return;
    std::size_t errors = 0;
    for (const auto& block : value.aVicsDarcDataList) {
        // Only the CRC bit is tested and the other bits are ignored: 0x03 & 0x02 is 0x02 and the
        // block is handed on, while 0x01 & 0x02 is 0 and it is not.
        if (m_pPelliumVicsControl != nullptr && (block.u8RegisterStatus & DARC_CRC_OK) != 0) {
            m_pPelliumVicsControl->setDarcData(block.aU8VicsData, nullptr);
            continue;
        }
        ++errors;
        m_logContext.warn("CRC check failed. RegisterStatus == %c; RegisterBlockNumber == %c",
                          static_cast<char>(block.u8RegisterStatus),
                          static_cast<char>(block.u8RegisterBlockNumber));
    }
    m_logContext.debug("NaviSignalVicsDarcData received from frq: %u, number of errors/packets: %zu/%zu",
                       value.u32Frequency, errors, value.aVicsDarcDataList.size());
}

void BLVicsController::onCancel(DarcSubscription& subscription) {
    // The subscription has already ended, so the pointer is only forgotten and not signed out.
    // When signOutTuner caused the end, the member is already null or holds a newer subscription
    // and must stay as it is. No new subscription is made until the next connection.
    if (&subscription == m_darcDataSubscription) m_darcDataSubscription = nullptr;
    m_logContext.warn("NaviSignalVicsDarcDataSubscription canceled");
}

void BLVicsController::onStatus(TunerStatusSubscription& subscription,
                                const ExtHall::NaviSignalVicsTunerServerStatusStatus& value) {
    if (&subscription != m_tunerServerStatusSubscription) return;
    // The status is used for logging alone, so the texts are not built unless debug output is on.
    if (!m_logContext.isDebugEnabled()) return;
    m_logContext.debug("printTunerStatus Tuner status: %sTuner state: %s",
                       m_typeConverter.getTunerStatusText(value.u8Status).c_str(),
                       m_typeConverter.getTunerStateText(value.u8State).c_str());
}

void BLVicsController::onCancel(TunerStatusSubscription& subscription) {
    if (&subscription == m_tunerServerStatusSubscription) m_tunerServerStatusSubscription = nullptr;
    m_logContext.warn("NaviSignalVicsTunerServerStatusSubscription canceled");
}

// The answers to the station list and region requests are only logged. Nothing is repeated after a
// failure; the data goes out again with the next change of subcountry, station update or
// reconnect.
void BLVicsController::onResult(StationListRequest&, const ExtHall::NaviMethUpdateVicsStationListRes& result) {
    if (!result.bResult) m_logContext.warn("NaviMethUpdateVicsStationList failed");
}

void BLVicsController::onError(StationListRequest&) {
    m_logContext.warn("NaviMethUpdateVicsStationListRequest error");
}

void BLVicsController::onNotProcessed(StationListRequest&) {
    m_logContext.warn("NaviMethUpdateVicsStationListRequest not processed");
}

void BLVicsController::onResult(RegionRequest&, const ExtHall::NaviMethUpdateCurrentRegionRes& result) {
    if (!result.bResult) m_logContext.warn("NaviMethUpdateCurrentRegion failed");
}

void BLVicsController::onError(RegionRequest&) {
    m_logContext.warn("NaviMethUpdateCurrentRegionRequest error");
}

void BLVicsController::onNotProcessed(RegionRequest&) {
    m_logContext.warn("NaviMethUpdateCurrentRegionRequest not processed");
}

// Finds stations and region for a key, which may be a subcountry code or part of a prefecture
// name, as the database matches against both. The lookup appends to stations, so callers pass an
// empty list.
void BLVicsController::getStationInfoFromPrefectureName(const std::string& key,
                                                        std::vector<std::uint32_t>& stations,
                                                        std::uint32_t& region) {
    m_logContext.debug("getStationInfoFromPrefectureName");
    // True means that the query ran, even if no row matched. In that case stations and region keep
    // the caller's values and the fallback below is not used.
    if (m_frequencyDb.lookupStations(key, stations, region)) return;
    // The fallback is the list of the last known subcountry. When onUpdate passes
    // m_currentFrequencies itself, this is a self-assignment of a list it has just cleared, so the
    // result is empty.
    stations = m_currentFrequencies;
    region = REGION_UNKNOWN;
}

// Sends the list as it stands, including an empty one. The values are already in the tuner's
// scale, since both the database lookup and onUpdateFMStation multiply by 10 beforehand.
void BLVicsController::sendFrequencyList(const std::vector<std::uint32_t>& stations) {
    std::ostringstream line;
    line << "sendFrequencyList: freq = ";
    for (std::uint32_t frequency : stations) line << "," << frequency;
    m_logContext.debug("%s", line.str().c_str());
    ExtHall::NaviMethUpdateVicsStationListArg argument;
    argument.aU32VicsStationList = stations;
    // An unbound or unavailable proxy drops the call.
    makeRequest<ExtHall::NaviMethUpdateVicsStationListOperation>(m_extHallProxy, argument);
}

// Sends the stations of the area picked in the settings. Index 13, for example, becomes the key
// JP-13, which is then looked up in the database.
void BLVicsController::sendManualFrequencyList() {
    m_logContext.debug("sendManualFrequencyList");
    m_logContext.debug("getSubcountryCodeFromIndex");
    const std::string key =
        VicsFrequencyDatabase::subcountryCodeOfIndex(m_localSettings.vicsSettings.vicsFmInfoArea.Index);
    std::vector<std::uint32_t> stations;
    // Needed only to satisfy the lookup and then discarded: the region sent to the tuner comes
    // from the vehicle position, even when the area is chosen by hand.
    std::uint32_t region = 0;
    getStationInfoFromPrefectureName(key, stations, region);
    sendFrequencyList(stations);
}

// Uses m_currentSubcountry for the log line, so the caller sets that member before calling.
void BLVicsController::sendCurrentRegion(std::uint32_t region) {
    ExtHall::NaviMethUpdateCurrentRegionArg argument;
    argument.u32Region = region;
    argument.u32Value = 0;
    makeRequest<ExtHall::NaviMethUpdateCurrentRegionOperation>(m_extHallProxy, argument);
    m_logContext.debug("sendCurrentRegion. Current prefecture: %s(%u)", m_currentSubcountry.c_str(),
                       region);
}

// Turns a change of subcountry into a region and, in automatic mode, a station list for the tuner.
void BLVicsController::onUpdate(const pos::TPositionPropertyIds& propertyId) {
    if (propertyId != pos::POSITION_PROPERTY_SUBCOUNTRY) {
        m_logContext.error("onUpdate. propertyId=%d", static_cast<int>(propertyId));
        return;
    }
    if (m_neighbours.position == nullptr) return;
    std::string name;
    std::string code;
    m_neighbours.position->getCurrentSubcountry(name, code);
    m_logContext.debug("update SUBCOUNTRY: %s, %s", code.c_str(), name.c_str());
    // Repeated notifications for the same subcountry stop here, so the tuner is not sent the same
    // data again. onExtHallProxyConnect clears the stored code to get past this check.
    if (code == m_currentSubcountry) return;
    m_currentSubcountry = code;
    // The lookup appends, so without this the stations of the previous subcountry would stay in
    // the list.
    m_currentFrequencies.clear();
    std::uint32_t region = 0;
    getStationInfoFromPrefectureName(code, m_currentFrequencies, region);
    sendCurrentRegion(region);
    // With a manual area only the region is sent. The stations are still kept in
    // m_currentFrequencies, where they serve as the fallback for a failed manual lookup.
    if (m_localSettings.vicsSettings.vicsFmInfoAreaAuto) sendFrequencyList(m_currentFrequencies);
}

void BLVicsController::onUpdate(const TConfigurationPropertyIds& propertyId) {
    m_logContext.debug("BLVicsController::onUpdate(IBLConfigurationProvider): %d",
                       static_cast<int>(propertyId));
    // Only a change of locale matters, and the language cannot be read without the configuration
    // provider.
    if (propertyId != CONFIGURATION_PROPERTY_LOCALE || m_neighbours.configuration == nullptr) return;
    const std::string language = m_neighbours.configuration->getLocale().first;
    if (language == JAPANESE) {
        m_logContext.debug("LanguageCode: %s", language.c_str());
        m_useEnglishNames = false;
    } else {
        m_logContext.debug("LanguageCode: %s, English language will be used", language.c_str());
        m_useEnglishNames = true;
    }
    // Called after m_useEnglishNames is set, so that the list can follow the new language.
    publishPrefectureList();
}

void BLVicsController::onUpdateFMStation(const std::vector<pellium::vics::FMStation>& stations) {
    const bool automatic = m_localSettings.vicsSettings.vicsFmInfoAreaAuto;
    m_logContext.debug("onUpdateFMStation. size=%zu, m_localSettings.vicsSettings.m_vicsFmInfoAreaAuto =%d",
                       stations.size(), automatic ? 1 : 0);
    // In manual mode the user's area decides the list, so stations found by position must not
    // replace it.
    if (!automatic) return;
    std::vector<std::uint32_t> list;
    // The frequencies of all stations are joined into one flat list in the order received, without
    // removing duplicates. Each is scaled by 10, so 7950 becomes 79500.
    for (const auto& station : stations) {
        m_logContext.verbose("New Station: %s", station.name.c_str());
        for (std::uint16_t frequency : station.frequencies)
            list.push_back(static_cast<std::uint32_t>(frequency) * 10);
    }
    sendFrequencyList(list);
}

void BLVicsController::onUpdateFMStationError() { m_logContext.warn("onUpdateFMStationError occurred"); }

// Infrared beacons and ETC 2.0 ------------------------------------------------------------------

void BLVicsController::setIRConnectionStatus(bool connected) {
    m_logContext.debug("[IR_VICS] setIRConnectionStatus, Connected =%d", connected ? 1 : 0);
    // startTimer leaves a running timer alone, so the stop has to come first for a repeated
    // connected report to restart the watchdog at its full time.
    stopTimer(m_irBeaconTimer);
    if (m_pPelliumVicsControl == nullptr) return;
    if (connected) {
        m_pPelliumVicsControl->startUpdateLBData(nullptr);
        // If no further connected report arrives before this timer runs out, onStatus calls this
        // method with false and so ends the beacon update.
        startTimer(m_irBeaconTimer);
    } else {
        m_pPelliumVicsControl->stopUpdateLBData({}, nullptr);
    }
}

// Entering the area only sets the flag; the update phase begins with the first pushed data.
// Leaving it ends a running phase at once, without waiting for the watchdog.
void BLVicsController::setEtcConnectionStatus(bool connected) {
    m_logContext.debug("setEtcConnectionStatus. connected=%d", connected ? 1 : 0);
    m_isInEtcArea = connected;
    // A live subscription in m_etcTimer doubles as the mark that a push phase is running, so
    // stopUpdateRWData is not called when no phase was started.
    if (m_pPelliumVicsControl != nullptr && !connected && m_etcTimer.subscription != nullptr) {
        stopTimer(m_etcTimer);
        m_pPelliumVicsControl->stopUpdateRWData({}, nullptr);
    }
}

// The first push opens an update phase and each push, the first included, restarts the watchdog.
// When pushes stop coming, the timer runs out and onStatus closes the phase.
void BLVicsController::setEtcPushDataReceived(const std::vector<std::uint8_t>& data) {
    m_logContext.debug("setEtcPushDataReceived  size : %zu isInETCArea : %d", data.size(),
                       m_isInEtcArea ? 1 : 0);
    // No running timer means no open phase, so this must be tested before the timer is restarted
    // below; afterwards a first push could not be told from a later one.
    if (m_etcTimer.subscription == nullptr) {
        m_logContext.debug("startUpdateRWData() is called");
        if (m_pPelliumVicsControl != nullptr) m_pPelliumVicsControl->startUpdateRWData(nullptr);
    }
    // Stopped and started again, because startTimer alone would let the old time run on and the
    // phase could end in the middle of a stream of pushes.
    stopTimer(m_etcTimer);
    startTimer(m_etcTimer);
    if (m_pPelliumVicsControl != nullptr) m_pPelliumVicsControl->updateRWData(data, nullptr);
}

void BLVicsController::clearEtcMemory(std::uint32_t value) {
    if (m_pPelliumVicsControl == nullptr) {
        m_logContext.error("clearEtcMemory. m_pPelliumVicsControl == 0");
        return;
    }
    m_pPelliumVicsControl->clearEtcMemory(nullptr, value);
    m_logContext.debug("clearEtcMemory");
}

// Without m_pPelliumVicsControl the request is dropped without a log entry, unlike in
// clearEtcMemory.
void BLVicsController::forwardToVicsControl(std::int32_t a, std::int32_t b, std::int32_t c,
                                            std::int32_t d) {
    if (m_pPelliumVicsControl != nullptr) m_pPelliumVicsControl->forwardRequest(1, a, b, c, d, nullptr);
}

// This group of callbacks only logs. An error does not stop the beacon timer or undo the start, so
// the watchdog still ends the phase in its own time.
void BLVicsController::onStartUpdateLBData(Ticket) { m_logContext.debug("onStartUpdateLBData is called"); }
void BLVicsController::onStartUpdateLBDataError(Ticket) { m_logContext.error("onStartUpdateLBData occurred"); }
void BLVicsController::onStartUpdateLBDataNotProcessed(Ticket) {
    m_logContext.warn("onStartUpdateLBDataNotProcessed occurred");
}
void BLVicsController::onUpdateLBData(Ticket) { m_logContext.debug("onUpdateLBData is called"); }
void BLVicsController::onUpdateLBDataError(Ticket) { m_logContext.error("onUpdateLBDataError occurred"); }
void BLVicsController::onUpdateLBDataNotProcessed(Ticket) {
    m_logContext.warn("onUpdateLBDataNotProcessed occurred");
}
void BLVicsController::onStopUpdateLBData(Ticket) { m_logContext.debug("onStopUpdateLBData is called"); }
void BLVicsController::onStopUpdateLBDataError(Ticket) { m_logContext.error("onStopUpdateLBDataError occurred"); }
void BLVicsController::onStopUpdateLBDataNotProcessed(Ticket) {
    m_logContext.warn("onStopUpdateLBDataNotProcessed occurred");
}
void BLVicsController::onResetUplinkDataIr(Ticket) { m_logContext.debug("onResetUplinkDataIr is called"); }
void BLVicsController::onResetUplinkDataIrError(Ticket) {
    m_logContext.error("onResetUplinkDataIrError occurred");
}
void BLVicsController::onResetUplinkDataIrNotProcessed(Ticket) {
    m_logContext.warn("onResetUplinkDataIrNotProcessed occurred");
}

// Reception status ------------------------------------------------------------------------------

void BLVicsController::onVicsL1L2Status(const std::map<std::int32_t, pellium::vics::SourceStatus>& status) {
    m_logContext.debug("onVicsL1L2Status");
    bool receiving = false;
    for (const auto& entry : status) {
        // Sources that are not receiving are skipped, so their time does not count. With receiving
        // sources at 100 and 160 and a silent one at 200, the result is 160.
        if (!entry.second.receiving) continue;
        receiving = true;
        m_l1l2ReceptionTime = std::max(m_l1l2ReceptionTime, entry.second.receptionTime);
    }
    // Zero stands for no reception in updateVicsReceptionStatus.
    if (!receiving) m_l1l2ReceptionTime = 0;
    updateVicsReceptionStatus();
}

void BLVicsController::onVicsL1L2StatusError() { m_logContext.warn("onVicsL1L2StatusError"); }

void BLVicsController::onTrafficDataSourceKindState(
    const std::map<std::int32_t, pellium::traffic::SourceKindState>& states) {
    m_logContext.debug("onTrafficDataSourceKindState");
    for (const auto& entry : states) {
        const auto& state = entry.second;
        // One available kind of data is enough for the source's time to count. If no source has
        // any, m_tiReceptionTime stays as it is, which is 0 after the last publication.
        if (state.flowAvailable || state.eventsAvailable || state.parkingAvailable)
            m_tiReceptionTime = std::max(m_tiReceptionTime, state.time);
    }
    updateVicsReceptionStatus();
}

void BLVicsController::onTrafficDataSourceKindStateError() {
    m_logContext.warn("onTrafficDataSourceKindStateError");
}

// Publishes the reception state from the two collected times and uses them up. It is called after
// new source reports and also when the reception timer runs out; in the latter case both times are
// normally 0 and the state changes to not available.
void BLVicsController::updateVicsReceptionStatus() {
    m_logContext.debug("updateVicsReceptionStatus");
    Traffic::TrafficServiceReceptionStatusInfoStatus status;
    auto& info = status.trafficServiceReceptionStatusInfo;
    info.serviceName = "VICS";
    if (m_l1l2ReceptionTime != 0 || m_tiReceptionTime != 0) {
        const std::int64_t newest = std::max(m_l1l2ReceptionTime, m_tiReceptionTime);
        // The published time never moves backwards: if a source reports an older time than one
        // already shown, the newer one stays.
        m_lastReceptionTime = std::max(m_lastReceptionTime, newest);
        std::int64_t display = m_lastReceptionTime;
        // Without a time service the value is shown unconverted.
        if (m_neighbours.time != nullptr)
            display = static_cast<std::int64_t>(m_neighbours.time->utcToDisplay(static_cast<time_t>(display)));
        // Hours and minutes of the day; whole minutes, the seconds cut off.
        const std::int64_t ofDay = ((display % 86400) + 86400) % 86400;
        // For display = 90125, the day part is 3725 and removing the 5 seconds gives 3720, shown
        // as 01:02. The second modulo above keeps negative times in range: -60 becomes 86340,
        // which is 23:59.
        info.trafficReceptionTime = common::BLUnitFormatter::formatTime(
            static_cast<std::int32_t>(ofDay - ofDay % 60), common::BLUnitFormatter::TIME_LAYOUT_TIME_OF_DAY);
        info.trafficReceptionState = Infos::TrafficReceptionState::OK;
        info.trafficReceptionTimeUTC = static_cast<std::uint64_t>(display);
        info.trafficServiceReceptionStatus = true;
        info.trafficReceptionTimeValid = true;
        status.trafficServiceReceptionStatusInfoValid = true;
        // Both are reset once published, so that the next call sees only receptions reported
        // since. Otherwise the call from the expired timer would find the old times and report OK
        // again.
        m_l1l2ReceptionTime = 0;
        m_tiReceptionTime = 0;
        // Ten minutes from the first reception of a run; later receptions leave it running.
        startTimer(m_receptionStateTimer);
    } else {
        info.trafficReceptionState = Infos::TrafficReceptionState::NOT_AVAILABLE;
        // Also clears the subscription when the timer itself led here, so that the next reception
        // can start a new run.
        stopTimer(m_receptionStateTimer);
    }
    setAttributeTrafficServiceReceptionStatusInfo(status);
}

// Timers ----------------------------------------------------------------------------------------

void BLVicsController::startTimer(Timer& timer) {
    // A delay of 0 switches the timer off. A timer already running is left untouched, so callers
    // that want the full time again call stopTimer first.
    if (timer.seconds == 0 || timer.subscription != nullptr) return;
    if (!m_timerMgr.isAvailable()) {
        m_logContext.error("No TimerMgr available to BLVicsController");
        return;
    }
    // Converts seconds to microseconds, so 600 s becomes 600000000. The cast comes before the
    // multiplication because a 32-bit product would overflow from 4295 s on.
    const ::qz::iface::mgr::system::timer::TimerArgument argument{
        0, static_cast<std::int64_t>(timer.seconds) * 1000000};
    // The stored pointer is both the mark of a running timer and the key by which timerOf
    // recognises its events.
    timer.subscription = makeSubscription<TimerMgr::TimerAttribute>(m_timerMgr, argument);
    if (timer.subscription == nullptr) {
        m_logContext.error("No TimerMgr available to BLVicsController");
        return;
    }
    m_logContext.debug("Start %s, delay (s): %u", timer.startName, timer.seconds);
}

void BLVicsController::stopTimer(Timer& timer) {
    if (timer.subscription == nullptr) return;
    TimerSubscription* subscription = timer.subscription;
    // Cleared before signOut, so that a late event from the old subscription is no longer matched
    // to this timer and cannot end a phase that has since been restarted.
    timer.subscription = nullptr;
    subscription->signOut();
    m_logContext.debug("Stop %s", timer.stopName);
}

// Matches by address, not by content. A null result means that the subscription belongs to a timer
// already stopped or restarted. A new Timer member has to be added here and in timerRunning.
BLVicsController::Timer* BLVicsController::timerOf(const TimerSubscription& subscription) {
    for (Timer* timer : {&m_receptionStateTimer, &m_irBeaconTimer, &m_etcTimer})
        if (timer->subscription == &subscription) return timer;
    return nullptr;
}

// Compares the text of startName rather than the pointer; an unknown name gives false.
bool BLVicsController::timerRunning(const char* name) const {
    for (const Timer* timer : {&m_receptionStateTimer, &m_irBeaconTimer, &m_etcTimer})
        if (std::string(timer->startName) == name) return timer->subscription != nullptr;
    return false;
}

// A timer has run out. What follows depends on which one it is: the reception state is published
// again, or the beacon or ETC phase is closed as if the connection had been lost.
void BLVicsController::onStatus(TimerSubscription& subscription,
                                const ::qz::iface::mgr::system::timer::TimerStatus&) {
    Timer* timer = timerOf(subscription);
    if (timer == nullptr) {
        m_logContext.error("invalid timer subscription at onStatus()");
        return;
    }
    if (timer == &m_receptionStateTimer) {
        updateVicsReceptionStatus();
    } else if (timer == &m_irBeaconTimer) {
        setIRConnectionStatus(false);
        stopTimer(m_irBeaconTimer);
    } else {
        // Still registered: this ends the push phase.
        setEtcConnectionStatus(false);
        // setEtcConnectionStatus leaves the timer alone when m_pPelliumVicsControl is null, so it
        // is stopped here for that case; otherwise this call does nothing.
        stopTimer(m_etcTimer);
    }
}

// The subscription ended without the timer running out, so the pointer is only cleared and the
// expiry action does not run. For ETC the next push then counts as the first of a new phase.
void BLVicsController::onCancel(TimerSubscription& subscription) {
    Timer* timer = timerOf(subscription);
    if (timer == nullptr) {
        m_logContext.error("invalid timer subscription at onCancel()");
        return;
    }
    timer->subscription = nullptr;
    m_logContext.debug("%s", timer->cancelText);
}

}  // namespace vics
}  // namespace mgr
}  // namespace bl
