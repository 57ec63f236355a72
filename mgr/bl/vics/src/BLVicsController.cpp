// Construction, lifecycle, settings and the engine's traffic messages of the VICS controller.

#include "vics/BLVicsController.h"

#include "common/LifecycleNumbers.h"
#include "config/Configuration.h"
#include "strings/Utf8.h"
#include "traffic/TrafficEventInfosCSVParser.h"
#include "tts/IBLTtsController.h"
#include "strings/StringUtils.h"

#include <algorithm>
#include <sstream>

namespace bl {
namespace mgr {
namespace vics {

namespace {

namespace pellium = ::qz::sdk::com::quellor::pellium;
namespace navigation = ::qz::iface::mgr::com::quellor::navigation;
namespace Types = navigation::TrafficInfoExtensionTypes;
namespace SettingsTypes = navigation::TrafficInfoExtensionSettings;

// Target roads of the settings record (the interface's numbers).
const std::int32_t ALL_ROADS = 0;
// The target road numbers run without a gap from 0 to 3. sendMapLayers tests them as one range
// while mapLayers tests each by name, so a new number has to be added in both places.
const std::int32_t TOLL_ROADS = 1;
const std::int32_t ORDINARY_ROADS = 2;
const std::int32_t DO_NOT_DISPLAY = 3;

// The announcement argument of each weather-warning code.
const char* functionOfCode(std::uint32_t code) {
    // The returned texts are literals, so the pointer stays valid for good. A code without a case,
    // including the 65535 that stands for an unknown warning name, gives the general
    // "emergency_info".
    switch (code) {
        case 2051: return "heavy_snow";
        case 2052: return "blizzard";
        case 2056: return "strong_winds";
        case 2065: return "heavy_rain";
        case 2069: return "storm_surge";
        case 2071: return "high_waves";
        case 2073: return "tsunami";
        case 2074: return "volcanic_eruption";
        default: return "emergency_info";
    }
}

// Reads one optional field of an engine message. The result is null both when the field is absent
// and when it holds another type than Value, so callers need a single test. The pointer leads into
// the message and must not outlive it.
template <class Value>
const Value* fieldOf(const pellium::traffic::Message& message, std::int32_t type) {
    auto field = message.fields.find(type);
    if (field == message.fields.end()) return nullptr;
    return std::get_if<Value>(&field->second);
}

// The interface's record and the holder's are the same fields, one by one.
BLVicsController::VicsSettings toInterface(const LocalVicsSettings::VicsSettings& held) {
    // This function, toHeld and sameSettings have to name the same fields. A field missing from a
    // conversion is lost on that way, and one missing from the comparison lets UpdateVicsSettings
    // take a changed record for an unchanged one.
    BLVicsController::VicsSettings s;
    s.vicsDisplayTargetRoad = static_cast<SettingsTypes::VicsDisplayTargetRoad>(held.vicsDisplayTargetRoad);
    s.etc20ReceivingSound = held.etc20ReceivingSound;
    s.etc20SoundAutoPlay = held.etc20SoundAutoPlay;
    s.etc20ProbeInformation = held.etc20ProbeInformation;
    s.vicsDisplayTrafficJam = held.vicsDisplayTrafficJam;
    s.vicsDisplayTrafficCongestion = held.vicsDisplayTrafficCongestion;
    s.vicsDisplaySmoothTraffic = held.vicsDisplaySmoothTraffic;
    s.vicsDisplayAccidentInfo = held.vicsDisplayAccidentInfo;
    s.vicsDisplayParkingInfo = held.vicsDisplayParkingInfo;
    s.vicsDisplaySaPaInfo = held.vicsDisplaySaPaInfo;
    s.vicsFmInfoAreaAuto = held.vicsFmInfoAreaAuto;
    // The interface counts area indexes unsigned while the holder keeps them signed, hence the
    // cast here, in the history below and, the other way round, in toHeld.
    s.vicsFmInfoArea.Index = static_cast<std::uint32_t>(held.vicsFmInfoArea.Index);
    s.vicsFmInfoArea.Text = held.vicsFmInfoArea.Text;
    s.vicsTrafficInfoDownloadWhenDestinationIsSet = held.vicsTrafficInfoDownloadWhenDestinationIsSet;
    s.vicsTrafficUpdateTimeInSeconds = held.vicsTrafficUpdateTimeInSeconds;
    for (const auto& area : held.vicsFmInfoAreaHistoryList)
        s.vicsFmInfoAreaHistoryList.push_back({static_cast<std::uint32_t>(area.Index), area.Text});
    s.vicsRealTimeTrafficMap = held.vicsRealTimeTrafficMap;
    return s;
}

// The way back from toInterface, used on a record a client sent. Nothing is checked here: a target
// road outside 0 to 3 gets through as it is and is only dealt with in mapLayers, and the texts are
// checked by the caller.
LocalVicsSettings::VicsSettings toHeld(const BLVicsController::VicsSettings& s) {
    LocalVicsSettings::VicsSettings held;
    held.vicsDisplayTargetRoad = static_cast<std::int32_t>(s.vicsDisplayTargetRoad);
    held.etc20ReceivingSound = s.etc20ReceivingSound;
    held.etc20SoundAutoPlay = s.etc20SoundAutoPlay;
    held.etc20ProbeInformation = s.etc20ProbeInformation;
    held.vicsDisplayTrafficJam = s.vicsDisplayTrafficJam;
    held.vicsDisplayTrafficCongestion = s.vicsDisplayTrafficCongestion;
    held.vicsDisplaySmoothTraffic = s.vicsDisplaySmoothTraffic;
    held.vicsDisplayAccidentInfo = s.vicsDisplayAccidentInfo;
    held.vicsDisplayParkingInfo = s.vicsDisplayParkingInfo;
    held.vicsDisplaySaPaInfo = s.vicsDisplaySaPaInfo;
    held.vicsFmInfoAreaAuto = s.vicsFmInfoAreaAuto;
    held.vicsFmInfoArea.Index = static_cast<std::int32_t>(s.vicsFmInfoArea.Index);
    held.vicsFmInfoArea.Text = s.vicsFmInfoArea.Text;
    held.vicsTrafficInfoDownloadWhenDestinationIsSet = s.vicsTrafficInfoDownloadWhenDestinationIsSet;
    held.vicsTrafficUpdateTimeInSeconds = s.vicsTrafficUpdateTimeInSeconds;
    for (const auto& area : s.vicsFmInfoAreaHistoryList)
        held.vicsFmInfoAreaHistoryList.push_back({static_cast<std::int32_t>(area.Index), area.Text});
    held.vicsRealTimeTrafficMap = s.vicsRealTimeTrafficMap;
    return held;
}

// The comparison of an update: history entries by index only, their texts do not count.
bool sameSettings(const LocalVicsSettings::VicsSettings& a, const LocalVicsSettings::VicsSettings& b) {
    // The size comparison at the end of this condition is what allows the loop below to index both
    // histories with one counter. The text of the selected area does count, unlike the texts in
    // the history.
    if (a.vicsDisplayTargetRoad != b.vicsDisplayTargetRoad ||
        a.etc20ReceivingSound != b.etc20ReceivingSound || a.etc20SoundAutoPlay != b.etc20SoundAutoPlay ||
        a.etc20ProbeInformation != b.etc20ProbeInformation ||
        a.vicsDisplayTrafficJam != b.vicsDisplayTrafficJam ||
        a.vicsDisplayTrafficCongestion != b.vicsDisplayTrafficCongestion ||
        a.vicsDisplaySmoothTraffic != b.vicsDisplaySmoothTraffic ||
        a.vicsDisplayAccidentInfo != b.vicsDisplayAccidentInfo ||
        a.vicsDisplayParkingInfo != b.vicsDisplayParkingInfo ||
        a.vicsDisplaySaPaInfo != b.vicsDisplaySaPaInfo || a.vicsFmInfoAreaAuto != b.vicsFmInfoAreaAuto ||
        a.vicsFmInfoArea.Index != b.vicsFmInfoArea.Index || a.vicsFmInfoArea.Text != b.vicsFmInfoArea.Text ||
        a.vicsTrafficInfoDownloadWhenDestinationIsSet != b.vicsTrafficInfoDownloadWhenDestinationIsSet ||
        a.vicsTrafficUpdateTimeInSeconds != b.vicsTrafficUpdateTimeInSeconds ||
        a.vicsRealTimeTrafficMap != b.vicsRealTimeTrafficMap ||
        a.vicsFmInfoAreaHistoryList.size() != b.vicsFmInfoAreaHistoryList.size())
        return false;
    // Entries are compared position by position, so the same areas in another order count as a
    // change: 13, 27 against 27, 13 is different.
    for (std::size_t i = 0; i < a.vicsFmInfoAreaHistoryList.size(); ++i)
        if (a.vicsFmInfoAreaHistoryList[i].Index != b.vicsFmInfoAreaHistoryList[i].Index) return false;
    return true;
}

}  // namespace

// The frequency database keeps a reference to m_logContext, so the log context has to outlive it.
// Nothing is fetched from the interface factory here; the engine's proxies are taken in onStart
// and dropped again in onStop.
BLVicsController::BLVicsController(const qz::core::ResourcesBinder& binder,
                                   main::IInterfaceFactory* factory,
                                   ILifecycleProvider* lifecycleProvider, tts::IBLTtsController* tts,
                                   const Neighbours& neighbours)
    : Callback(binder.getModel(), binder.getAgent()),
      detail::VicsSettingsClient(lifecycleProvider, CLIENT_NAME),
      detail::EngineListeners(binder),
      m_interfaceFactory(factory),
      m_tts(tts),
      m_neighbours(neighbours),
      m_logContext(CLIENT_NAME),
      m_connector(this, binder.getAgent()),
      m_frequencyDb(m_logContext) {
    // m_settings is an alias of the member m_localSettings, so a change to the one is seen through
    // the other, and the pointer is only good as long as this object stays where it is.
    m_settings = &m_localSettings;
    setOperationState(lcm::OPERATION_STATE_INITIAL);
    // Maps the warning name that arrives as the first text of an emergency message to the code
    // functionOfCode understands. The names are matched exactly: "大雨警報" (heavy rain warning) gives
    // 2065 and so "heavy_rain". A code added here also needs a case there, or it is announced as
    // general emergency information.
    m_warningNameCodes = {
        {"大雪警報", 2051}, {"暴風雪警報", 2052}, {"暴風警報", 2056}, {"大雨警報", 2065},
        {"高潮警報", 2069}, {"波浪警報", 2071},   {"大津波警報", 2073}, {"噴火警報", 2074},
        {"", 65535},
    };
    // The texts say, in order: please wait a moment; FM multiplex information cannot be received;
    // FM multiplex information is being received; information is being received; the information
    // is not ready.
    m_fmStatusTexts = {
        {0, "しばらくお待ち下さい"},       {1, "FM多重情報が受信できません"},
        {2, "FM多重情報を受信中です"},     {3, "情報を受信中です"},
        {4, "情報が準備できていません"},
    };
}

// Repeats the local cleanup of onStop for a controller that is destroyed without having been
// stopped. After a regular stop the two flags are false and the request list is empty, so those
// steps do nothing a second time.
BLVicsController::~BLVicsController() {
    // Cleared before anything else is taken down, so that a change of availability no longer calls
    // into an object that is being destroyed.
    m_extHallProxy.clearAvailabilityCallback();
    signOutTuner();
    if (m_ttsListening && m_tts != nullptr) m_tts->removeListener(this);
    if (m_observing) {
        if (m_neighbours.position != nullptr) m_neighbours.position->deregisterObserver(this);
        if (m_neighbours.configuration != nullptr) m_neighbours.configuration->deregisterObserver(this);
    }
    for (Timer* timer : {&m_receptionStateTimer, &m_irBeaconTimer, &m_etcTimer}) stopTimer(*timer);
    m_connector.disconnect();
    // The list owns its requests through plain pointers. They are deleted only after the
    // disconnect above, because the engine holds their addresses as tickets.
    for (DetailsRequest* request : m_detailsRequests) delete request;
    m_detailsRequests.clear();
    m_frequencyDb.close();
}

void BLVicsController::setTimerMgr(const qz::comm::DynamicProxy<TimerMgr>& timerMgr) {
    m_logContext.verbose("setTimerMgr");
    m_timerMgr = timerMgr;
}

// Brings the controller up in a fixed order: proxies and settings first, then the engine listeners
// and the connection, and last the observers, whose first answers may already need the database
// path and the applied area. A start after onStop goes through the same steps and fetches the
// proxies anew.
void BLVicsController::onStart() {
    setOperationState(lcm::OPERATION_STATE_STARTING);
    if (m_interfaceFactory != nullptr) {
        m_pPelliumVicsControl = m_interfaceFactory->getVicsControl();
        m_pVicsL1L2 = m_interfaceFactory->getVicsL1L2();
        m_pTIControl = m_interfaceFactory->getTIControl();
        m_pTrafficMessages = m_interfaceFactory->getTrafficMessages();
    }
    // Set before the observers are registered, since their immediate answers look up stations and
    // the area list in this file. Setting the path opens nothing; the database does that at its
    // first use.
    m_frequencyDb.setPath(::qz::base::config::Configuration::getSection("IVI")
                              .getValue("vics_frequency_table")
                              .asString(0, ""));
    publishVicsSettings();
    sendMapLayers();
    // Records the loaded area choice as the one in force. applySettings compares against these two
    // values, so the first apply sends a frequency list only if the choice has changed since the
    // start.
    m_appliedAreaAuto = m_localSettings.vicsSettings.vicsFmInfoAreaAuto;
    m_appliedAreaIndex = m_localSettings.vicsSettings.vicsFmInfoArea.Index;
    if (m_pPelliumVicsControl != nullptr)
        m_connector.addListener(m_pPelliumVicsControl, listenerFor(m_pPelliumVicsControl));
    if (m_pVicsL1L2 != nullptr)
        m_connector.addListener(m_pVicsL1L2, listenerFor(m_pVicsL1L2));
    if (m_pTIControl != nullptr)
        m_connector.addListener(m_pTIControl, listenerFor(m_pTIControl));
    if (m_pTrafficMessages != nullptr)
        m_connector.addListener(m_pTrafficMessages, listenerFor(m_pTrafficMessages));
    m_logContext.verbose("pos start: connect Listeners");
    // Connects only after the listeners have been added, so that they are in place for whatever
    // the engine reports as soon as the connection stands.
    m_connector.connect();
    // The shared message list's updates reach every registered client.
    if (m_pTrafficMessages != nullptr) m_pTrafficMessages->registerListUpdate(nullptr);
    if (!m_extHallProxy.isAvailable()) m_logContext.warn("ExtHall proxy not available");
    // The table survives onStop, so a restart does not parse the file again. A load that gave no
    // entries is tried again at the next start.
    if (m_trafficIconPaths.empty()) loadTrafficIconTable();
    updateVicsReceptionStatus();
    // The flag keeps what addListener returned, and onStop and the destructor call removeListener
    // only when it is true.
    if (m_tts != nullptr && !m_ttsListening) m_ttsListening = m_tts->addListener(this);
    // Both answer at once when they hold a value: region and stations, the area list.
    m_observing = true;
    // The flag above is already set when the observers are registered, so a stop that comes from
    // here on deregisters them. Either neighbour may be missing; its values then never arrive
    // through this way.
    if (m_neighbours.position != nullptr)
        m_neighbours.position->registerObserver(this, {pos::POSITION_PROPERTY_SUBCOUNTRY});
    if (m_neighbours.configuration != nullptr)
        m_neighbours.configuration->registerObserver(this, {CONFIGURATION_PROPERTY_LOCALE});
    setOperationState(lcm::OPERATION_STATE_UP);
}

// Undoes onStart. The order matters: the engine's reports are released while the proxies are still
// held, then the connection is closed and the pointers are cleared, and only then are the request
// records deleted. It also runs from onConnectionChanged when the engine is lost.
void BLVicsController::onStop(int emergency) {
    (void)emergency;
    // Set first, because onConnectionChanged ignores a lost connection in this state. Without it,
    // a loss reported during the disconnect below would start a second stop inside this one.
    setOperationState(lcm::OPERATION_STATE_STOPPING);
    if (m_pPelliumVicsControl != nullptr) {
        m_pPelliumVicsControl->releaseUplinkData();
        m_pPelliumVicsControl->releaseFMStationUpdates();
    }
    if (m_pVicsL1L2 != nullptr) {
        m_pVicsL1L2->releasePageReports();
        m_pVicsL1L2->releaseCompletionReports();
        m_pVicsL1L2->releaseTravelTimeReports();
        m_pVicsL1L2->releaseStatusReports();
    }
    if (m_pTrafficMessages != nullptr) {
        // Gives back the list whose handle onCreateList stored, then ends the update registration
        // made in onStart.
        m_pTrafficMessages->releaseList(listHandle_, nullptr);
        m_pTrafficMessages->unregisterListUpdate(nullptr);
    }
    if (m_pTIControl != nullptr) m_pTIControl->releaseSourceKindReports();
    m_connector.disconnect();
    // From here on the null checks in the operations take effect: RequestHistory answers with an
    // error and RequestTrafficMessageDetails no longer asks the engine.
    m_pPelliumVicsControl = nullptr;
    m_pVicsL1L2 = nullptr;
    m_pTIControl = nullptr;
    m_pTrafficMessages = nullptr;
    // The listeners are gone: no answer can hand these back any more.
    for (DetailsRequest* request : m_detailsRequests) delete request;
    m_detailsRequests.clear();
    if (m_ttsListening && m_tts != nullptr) m_tts->removeListener(this);
    // Reset so that a later onStart adds the listener again and the destructor does not remove it
    // twice.
    m_ttsListening = false;
    for (Timer* timer : {&m_receptionStateTimer, &m_irBeaconTimer, &m_etcTimer}) stopTimer(*timer);
    m_frequencyDb.close();
    if (m_observing) {
        if (m_neighbours.position != nullptr) m_neighbours.position->deregisterObserver(this);
        if (m_neighbours.configuration != nullptr) m_neighbours.configuration->deregisterObserver(this);
        m_observing = false;
    }
    setOperationState(lcm::OPERATION_STATE_DOWN);
}

void BLVicsController::onConnectionChanged(bool allConnected) {
    m_logContext.debug("IProxyConnector onConnectionChanged: %d", allConnected ? 1 : 0);
    if (allConnected) {
        // All four proxies must be held. onStop clears them, so a late report of a connection
        // cannot bring a stopped controller back to the up state; that takes a new onStart.
        if (m_pPelliumVicsControl != nullptr && m_pVicsL1L2 != nullptr && m_pTIControl != nullptr &&
            m_pTrafficMessages != nullptr)
            setOperationState(lcm::OPERATION_STATE_UP);
        return;
    }
    // A loss while stopping or stopped is expected and needs no action. In any other state,
    // starting included, the whole controller is stopped.
    if (m_operationState != lcm::OPERATION_STATE_STOPPING &&
        m_operationState != lcm::OPERATION_STATE_DOWN) {
        m_logContext.error("Pellium was disconnected during state: %d stopping controller now!",
                           static_cast<int>(m_operationState));
        onStop(0);
    }
}

// Fills the map from icon set number to file name, together with the folder those names are
// relative to. parseTrafficMessage joins the two, so they have to come from the same parser.
void BLVicsController::loadTrafficIconTable() {
    ::qz::nav::traffic::TrafficEventInfosCSVParser parser;
    m_trafficIconPaths = ::qz::nav::traffic::iconFilesByEventCode(parser);
    m_trafficIconBasePath = parser.getFolder();
    m_logContext.debug("trafficIconBasePath:%s, numOfTrafficIconTable:%zu", m_trafficIconBasePath.c_str(),
                       m_trafficIconPaths.size());
}

void BLVicsController::executePersistSettings() {
    m_logContext.debug("BLVicsController::executePersistSettings");
    requestWrite();
}

void BLVicsController::persistSettings() { requestWrite(); }

// Publishes the whole held record, not just the changed fields. It has to follow each change of
// m_localSettings.vicsSettings that clients should see, as in UpdateVicsSettings and
// applySettings.
void BLVicsController::publishVicsSettings() {
    TrafficInfoExtension::VicsSettingsStatus status;
    status.vicsSettings = toInterface(m_localSettings.vicsSettings);
    setAttributeVicsSettings(status);
}

void BLVicsController::getVicsSettings(VicsSettings& settings) const {
    // The caller gets its own copy of the held settings. This includes an update that has been
    // received but not yet applied.
    settings = toInterface(m_localSettings.vicsSettings);
}

void BLVicsController::setTrafficAnnouncementSettings(bool trafficAnnouncementsOn) {
    m_logContext.debug("setTrafficAnnouncementSettings. trafficAnnouncementsOn=%d",
                       trafficAnnouncementsOn ? 1 : 0);
}

// Puts the held settings into force: completes the area history, stores and publishes the record,
// sends the map layers and, if the area choice changed, the FM frequency list. Without a received
// change, a pending first apply or a force other than 0 it does nothing.
void BLVicsController::applySettings(std::int32_t force) {
    if (!m_settingsChanged && !m_firstApplyPending && force == 0) return;
    auto& s = m_localSettings.vicsSettings;
    auto& history = s.vicsFmInfoAreaHistoryList;
    // Looked up by index only. An area already in the history keeps its place and is not moved to
    // the front.
    const bool known = std::any_of(history.begin(), history.end(), [&](const auto& area) {
        return area.Index == s.vicsFmInfoArea.Index;
    });
    if (!known) {
        // The newest area goes to the front and the oldest falls off the end. With a history of
        // 13, 14, 27 and the new area 1 the list becomes 1, 13, 14, 27 and is then cut to 1, 13,
        // 14.
        history.insert(history.begin(), s.vicsFmInfoArea);
        m_logContext.debug(
            "new record inserted in FM info Area History. index:%d, text:%s, number of history "
            "records: %u",
            static_cast<int>(s.vicsFmInfoArea.Index), qz::base::strings::escapeControls(s.vicsFmInfoArea.Text).c_str(),
            static_cast<unsigned>(history.size()));
        // Runs after the log line above, which can therefore report four records. The cut belongs
        // to the insertion: a longer history received from a client stays as it is while its
        // selected area is already known.
        if (history.size() >= 4) history.resize(3);
    }
    // Stored and published only after the history has been completed, so that both carry the new
    // entry.
    persistSettings();
    publishVicsSettings();
    m_logContext.verbose(
        "vicsSettings applySettings()  vicsDisplayTargetRoad : %d etc20ReceivingSound : %d "
        "etc20SoundAutoPlay : %d etc20ProbeInformation : %d vicsDisplayTrafficJam : %d "
        "vicsDisplayTrafficCongestion : %d vicsDisplaySmoothTraffic : %d vicsDisplayAccidentInfo : "
        "%d vicsDisplayParkingInfo : %d vicsDisplaySaPaInfo : %d vicsFmInfoAreaAuto : %d "
        "vicsTrafficInfoDownloadWhenDestinationIsSet : %d vicsTrafficUpdateTimeInSeconds : %d "
        "vicsRealTimeTrafficMap : %d",
        static_cast<int>(s.vicsDisplayTargetRoad), s.etc20ReceivingSound, s.etc20SoundAutoPlay,
        s.etc20ProbeInformation, s.vicsDisplayTrafficJam, s.vicsDisplayTrafficCongestion,
        s.vicsDisplaySmoothTraffic, s.vicsDisplayAccidentInfo, s.vicsDisplayParkingInfo,
        s.vicsDisplaySaPaInfo, s.vicsFmInfoAreaAuto, s.vicsTrafficInfoDownloadWhenDestinationIsSet,
        static_cast<int>(s.vicsTrafficUpdateTimeInSeconds), s.vicsRealTimeTrafficMap);
    m_logContext.debug("masterSwitchTraffic: %d", m_localSettings.masterSwitchTraffic ? 1 : 0);
    sendMapLayers();
    const std::int32_t index = s.vicsFmInfoArea.Index;
    // A switch between automatic and manual choice always sends a list: the current frequencies
    // for automatic, those of the selected area for manual. Without a switch, only a new index
    // under manual choice does.
    if (s.vicsFmInfoAreaAuto != m_appliedAreaAuto) {
        if (s.vicsFmInfoAreaAuto) {
            sendFrequencyList(m_currentFrequencies);
        } else {
            sendManualFrequencyList();
        }
    } else if (!s.vicsFmInfoAreaAuto && index != m_appliedAreaIndex) {
        sendManualFrequencyList();
    }
    // The index is recorded under automatic choice too, where a new index sends nothing. If it
    // goes from 13 to 27 meanwhile, the later switch to manual still sends the list for 27,
    // because the switch alone is enough.
    m_appliedAreaAuto = s.vicsFmInfoAreaAuto;
    m_appliedAreaIndex = index;
    // Cleared at the very end, so the next call returns at once until something changes again or
    // it is forced.
    m_settingsChanged = false;
    m_firstApplyPending = false;
}

void BLVicsController::resetOperation(std::int32_t resetType) {
    m_logContext.debug("resetOperation: %d", static_cast<int>(resetType));
    // Only the reset types 0 and 4 concern these settings; any other type is logged and leaves
    // them untouched.
    if (resetType != 0 && resetType != 4) return;
    m_localSettings.resetToDefaults();
    // The defaults are put in force at once rather than at the next apply. The flags are needed
    // because applySettings(0) would otherwise return without storing or publishing them.
    m_settingsChanged = true;
    m_firstApplyPending = true;
    applySettings(0);
}

// Works out which map layers are shown from the settings alone, without touching the controller.
// The result has nine entries, or seven when the switch is on and the target road is not a known
// number.
std::vector<BLVicsController::MapLayer> BLVicsController::mapLayers(const LocalVicsSettings& settings) {
    const auto& s = settings.vicsSettings;
    if (!settings.masterSwitchTraffic) {
        // With the master switch off, the layers are listed as hidden rather than left out, so
        // that the receiver is told to hide each one. A layer added below has to be added here as
        // well, or the switch would not turn it off.
        return {{4106, false}, {4107, false}, {4109, false}, {4111, false}, {4102, false},
                {44, false},   {45, false},   {4116, false}, {4117, false}};
    }
    // Layers 4106 and 4107 both follow the smooth traffic setting; the other five each have a
    // setting of their own.
    std::vector<MapLayer> layers = {
        {4106, s.vicsDisplaySmoothTraffic},     {4107, s.vicsDisplaySmoothTraffic},
        {4109, s.vicsDisplayTrafficCongestion}, {4111, s.vicsDisplayTrafficJam},
        {4102, s.vicsDisplayAccidentInfo},      {44, s.vicsDisplayParkingInfo},
        {45, s.vicsDisplaySaPaInfo},
    };
    const std::int32_t road = s.vicsDisplayTargetRoad;
    // An unknown road number adds neither road layer, so the receiver is told nothing about them
    // instead of being given a guess.
    if (road == ALL_ROADS || road == TOLL_ROADS || road == ORDINARY_ROADS || road == DO_NOT_DISPLAY) {
        // Target road 0 shows both layers, 1 shows only 4116, 2 shows only 4117 and 3 hides both.
        layers.push_back({4116, road == ALL_ROADS || road == TOLL_ROADS});
        layers.push_back({4117, road == ALL_ROADS || road == ORDINARY_ROADS});
    }
    return layers;
}

void BLVicsController::sendMapLayers() {
    m_logContext.verbose("setMapViewSettingList");
    const std::int32_t road = m_localSettings.vicsSettings.vicsDisplayTargetRoad;
    // Reported only while the master switch is on, because mapLayers does not look at the target
    // road otherwise. The error stops nothing: the remaining layers are still sent.
    if (m_localSettings.masterSwitchTraffic && (road < ALL_ROADS || road > DO_NOT_DISPLAY))
        m_logContext.error("applySettings the m_vicsDisplayTargm_localSettingsetRoad value invalid: %d",
                           static_cast<int>(road));
    // The list is kept even when no sink is set, so the last computed state can be read in any
    // case.
    m_lastMapLayers = mapLayers(m_localSettings);
    if (m_mapLayerSink) m_mapLayerSink(m_lastMapLayers);
}

// Operations ---------------------------------------------------------------------------------

void BLVicsController::RequestHistory(Call<RequestHistoryRecord> call) {
    m_logContext.debug("requestHistory");
    if (m_pVicsL1L2 == nullptr) {
        m_logContext.error("IfaceNaviVicsL1L2 is NULL");
        call.replyError();
        return;
    }
    // The call is answered as soon as the request has been handed on. Its success says nothing
    // about the history itself.
    m_pVicsL1L2->getHistory(nullptr);
    qz::comm::succeedCallNoResult(call);
}

void BLVicsController::RequestEmergencyMessageHistoryList(
    Call<RequestEmergencyMessageHistoryListRecord> call) {
    m_logContext.debug("requestEmergencyMessageHistoryList");
    qz::comm::succeedCallNoResult(call);
}

// Takes over a client's complete settings record. The change is held and published here, but
// storing it and sending map layers or frequencies waits for applySettings, which
// m_settingsChanged lets through.
void BLVicsController::UpdateVicsSettings(Call<UpdateVicsSettingsRecord> call) {
    m_logContext.debug("updateVicsSettings");
    const LocalVicsSettings::VicsSettings received = toHeld(call->m_Argument.vicsSettings);
    // Stored texts go to JSON peers, who cannot be sent a text that is not UTF-8.
    bool texts = qz::base::strings::isWellFormedUtf8(received.vicsFmInfoArea.Text);
    for (const auto& area : received.vicsFmInfoAreaHistoryList)
        texts = texts && qz::base::strings::isWellFormedUtf8(area.Text);
    if (!texts) {
        m_logContext.error("updateVicsSettings: an area text is not UTF-8");
        qz::comm::failCall(call);
        return;
    }
    if (!sameSettings(received, m_localSettings.vicsSettings)) {
        m_settingsChanged = true;
        // The record replaces the held one as a whole, history included. A client that sends a
        // shortened history therefore shortens the held one.
        m_localSettings.vicsSettings = received;
        publishVicsSettings();
    }
    qz::comm::succeedCallNoResult(call);
}

void BLVicsController::RequestVicsFmInfoAreaList(Call<RequestVicsFmInfoAreaListRecord> call) {
    m_logContext.debug("requestVicsFmInfoAreaList");
    publishPrefectureList();
    qz::comm::succeedCallNoResult(call);
}

// Reads the names in the current language and publishes them as the list of FM areas. When there
// are none it returns early, and a list published before stays in place.
void BLVicsController::publishPrefectureList() {
    const std::vector<std::string> names = m_frequencyDb.prefectureNames(m_useEnglishNames);
    m_logContext.debug("setPrefectureList. size=%u", static_cast<unsigned>(names.size()));
    if (names.empty()) {
        // An empty list is an error only if a database file was configured. Without one it is the
        // expected outcome and is logged as debug.
        if (m_frequencyDb.configured()) {
            m_logContext.error("Prefecture list is empty at setPrefectureList()");
        } else {
            m_logContext.debug("Prefecture list is empty at setPrefectureList()");
        }
        return;
    }
    TrafficInfoExtension::UpdateVicsFmInfoAreaListStatus status;
    std::uint32_t index = 1;
    // Numbering starts at 1 and follows the sub-country code order of the names. The thirteenth
    // name gets index 13, for which VicsFrequencyDatabase::subcountryCodeOfIndex gives "JP-13".
    // Skipping or sorting names here would shift the indexes away from the codes.
    for (const std::string& name : names) status.vicsFmInfoAreaList.push_back({index++, name});
    setAttributeUpdateVicsFmInfoAreaList(status);
    m_logContext.debug("Send Vics Fm Info Area List To HMI. size: %u",
                       static_cast<unsigned>(names.size()));
}

void BLVicsController::UpdateMasterSwitchTrafficSettings(
    Call<UpdateMasterSwitchTrafficSettingsRecord> call) {
    m_logContext.debug("UpdateMasterSwitchTrafficSettings");
    const bool value = call->m_Argument.Traffic;
    if (value != m_localSettings.masterSwitchTraffic) {
        m_localSettings.masterSwitchTraffic = value;
        // Written at once: a power loss before the next settings write would lose the switch.
        persistSettings();
    }
    call->m_Result.isChanged = true;
    call.complete(UpdateMasterSwitchTrafficSettingsRecord::STATUS_RESULT);
}

void BLVicsController::GetTrafficMasterSettingStatus(Call<GetTrafficMasterSettingStatusRecord> call) {
    m_logContext.debug("GetTrafficMasterSettingStatus");
    call->m_Result.IsOn = m_localSettings.masterSwitchTraffic;
    call.complete(GetTrafficMasterSettingStatusRecord::STATUS_RESULT);
}

void BLVicsController::GetVersion(Call<Traffic::GetVersionRecord> call) {
    call->m_Result.apiVersion = {};
    call.complete(Traffic::GetVersionRecord::STATUS_RESULT);
}

// Traffic operations this controller has nothing to do for: answered with their defaults.
#define QZ_VICS_DEFAULT_ANSWER(Op)                                   \
    void BLVicsController::Op(Call<Op##Record> call) {               \
        qz::comm::succeedCallNoResult(call);                         \
    }
// Each line defines one complete method, whose record type must be named after the operation with
// "Record" appended. To give an operation real work, take its line out and write the method;
// keeping both would define it twice.
QZ_VICS_DEFAULT_ANSWER(RequestTrafficMessageList)
QZ_VICS_DEFAULT_ANSWER(RequestTrafficMessageListForRange)
QZ_VICS_DEFAULT_ANSWER(ReleaseTrafficMessageDetails)
QZ_VICS_DEFAULT_ANSWER(ReleaseXUrgentTrafficMessage)
QZ_VICS_DEFAULT_ANSWER(RequestTrafficIconSelectionList)
QZ_VICS_DEFAULT_ANSWER(SetTrafficMessageListCurrentVisualRange)
QZ_VICS_DEFAULT_ANSWER(SetTrafficMessageListCurrentFocusedElementIndex)
QZ_VICS_DEFAULT_ANSWER(SetTrafficMessageUserRule)
QZ_VICS_DEFAULT_ANSWER(UpdateTrafficSettings)
QZ_VICS_DEFAULT_ANSWER(ApplyTrafficSettings)
QZ_VICS_DEFAULT_ANSWER(ReleaseAllTrafficMessageLists)
QZ_VICS_DEFAULT_ANSWER(DetourAllTrafficMessagesAlongRoute)
QZ_VICS_DEFAULT_ANSWER(CancelDetourAllTrafficMessagesAlongRoute)
QZ_VICS_DEFAULT_ANSWER(RequestWeatherData)
QZ_VICS_DEFAULT_ANSWER(ReleaseWeatherData)
QZ_VICS_DEFAULT_ANSWER(UpdateLocationBasedServicesSettings)
#undef QZ_VICS_DEFAULT_ANSWER

// Published by the online traffic controller, never by this one: kept, never pushed.
void BLVicsController::signInTrafficMessageListInfos(Registration<TrafficMessageListInfosRecord> registration) {
    attributeTrafficMessageListInfos().signIn(registration, false);
}

// Asks the engine for one message and answers the call straight away. The details follow later
// through onGetMessages and parseTrafficMessage as an attribute, not as the result of this call.
void BLVicsController::RequestTrafficMessageDetails(Call<RequestTrafficMessageDetailsRecord> call) {
    const std::uint32_t id = call->m_Argument.trafficmessageID;
    if (m_pTrafficMessages != nullptr) {
        // Only the latest requested id counts. onGetMessages compares each answer with it and
        // drops those of earlier requests.
        m_requestTrafficMessageDetailsId = id;
        // The address of this record is the ticket that tells the answer apart from those of other
        // clients. It is entered in the list before the engine is asked, so an answer finds it
        // there, and it lives until an answer, an error or a stop releases it.
        auto* request = new DetailsRequest{id};
        m_detailsRequests.push_back(request);
        m_pTrafficMessages->getMessages(
            {id},
            {pellium::traffic::FIELD_TEXTS, pellium::traffic::FIELD_ICON_SET_IDS,
             pellium::traffic::FIELD_DISTANCE, pellium::traffic::FIELD_ALONG_ROUTE},
            request);
        m_logContext.debug("process RequestTrafficMessageDetails message id : %u", id);
    }
    qz::comm::succeedCallNoResult(call);
}

// Engine: the shared message list ------------------------------------------------------------

void BLVicsController::onCreateList(Ticket ticket, ListHandle handle) {
    (void)ticket;
    m_logContext.debug("onCreateList. listHandle_=%u", static_cast<unsigned>(handle));
    // Kept to recognise updates of this list in onListUpdate and to release it in onStop.
    listHandle_ = handle;
}

// Only while this controller serves the traffic interfaces does the shared list hold VICS
// messages; otherwise its messages are the online traffic's, and no emergency messages.
bool BLVicsController::emergencyListsWanted() const {
    if (!m_servesTraffic)
        m_logContext.debug("the online traffic's message list: no emergency messages in it");
    return m_servesTraffic;
}

void BLVicsController::onListUpdate(ListHandle handle, std::uint32_t count) {
    m_logContext.debug("onListUpdate. listHandle_=%u, count_=%u", static_cast<unsigned>(handle), count);
    if (!emergencyListsWanted()) return;
    if (handle == listHandle_ && m_pTrafficMessages != nullptr)
        m_pTrafficMessages->getMessageIds(handle, &m_messageIdsTicket);
}

void BLVicsController::onListUpdateError(ListHandle handle) {
    (void)handle;
    m_logContext.warn("onListUpdateError");
}

void BLVicsController::onGetMessageIds(Ticket requestData, const std::vector<std::uint32_t>& ids) {
    m_logContext.debug("onGetMessageIds. size=%u", static_cast<unsigned>(ids.size()));
    if (!emergencyListsWanted()) return;
    if (m_pTrafficMessages != nullptr)
        m_pTrafficMessages->getMessages(
            ids, {pellium::traffic::FIELD_TEXTS, pellium::traffic::FIELD_ICON_SET_IDS}, requestData);
}

void BLVicsController::onGetMessageIdsError(Ticket requestData) {
    (void)requestData;
    m_logContext.warn("onGetMessageIdsError");
}

// Harmless when the ticket is not one of the details requests, since releaseDetailsRequest ignores
// tickets it does not find.
void BLVicsController::onGetMessageIdsNotProcessed(Ticket requestData) {
    m_logContext.warn("onGetMessageIdsNotProcessed");
    releaseDetailsRequest(requestData);
}

// Sorts the engine's answers by ticket. One that belongs to a details request is released and, if
// still current, published as message details.
void BLVicsController::onGetMessages(Ticket requestData, const std::vector<EngineMessage>& messages) {
    m_logContext.debug("onGetMessages");
    auto own = std::find(m_detailsRequests.begin(), m_detailsRequests.end(), requestData);
    if (own == m_detailsRequests.end()) {
        // Another client's request (the service answers every listener) or a list update.
        if (requestData == nullptr && emergencyListsWanted()) parseTrafficEmergencyMsgList(messages);
        return;
    }
    // Copied before the release, which deletes the record; the id is still needed for the
    // comparison and the parsing below.
    const DetailsRequest request = **own;
    releaseDetailsRequest(requestData);
    // If message 7 and then message 9 are requested, the answer for 7 arrives with 9 as the
    // current id and is dropped, while the one for 9 is published.
    if (request.id != m_requestTrafficMessageDetailsId) {
        // A superseded details request: its answer is not an emergency list either.
        m_logContext.warn(
            "parseTrafficMessage: the id is different with the m_requestTrafficMessageDetailsId. "
            "id :%u, m_requestTrafficMessageDetailsId:%u",
            request.id, m_requestTrafficMessageDetailsId);
        return;
    }
    parseTrafficMessage(request, messages);
}

void BLVicsController::onGetMessagesError(Ticket requestData) {
    (void)requestData;
    m_logContext.warn("onGetMessagesError");
    releaseDetailsRequest(requestData);
}

void BLVicsController::onGetMessagesNotProcessed(Ticket requestData) {
    m_logContext.warn("onGetMessagesNotProcessed");
    releaseDetailsRequest(requestData);
}

// Compares the ticket only as an address and never reads through it, so a null or foreign ticket
// is simply not found. For an own request it deletes the record and removes the entry together,
// leaving no dangling pointer in the list.
void BLVicsController::releaseDetailsRequest(Ticket requestData) {
    auto own = std::find(m_detailsRequests.begin(), m_detailsRequests.end(), requestData);
    if (own == m_detailsRequests.end()) return;
    delete *own;
    m_detailsRequests.erase(own);
}

// Builds the details attribute from the messages with the requested id. Texts and icons of several
// matching messages are collected, while for distance and route the last one wins. Without a match
// the attribute is still published, with the id, a distance of 0 and not along the route.
void BLVicsController::parseTrafficMessage(const DetailsRequest& request,
                                           const std::vector<EngineMessage>& messages) {
    namespace TrafficInfos = navigation::TrafficMessageInfos;
    Traffic::TrafficMessageDetailsInfoStatus status;
    TrafficInfos::TrafficMessageDetailsInfo& details = status.trafficMessageDetailsInfo;
    details.id = request.id;
    std::uint32_t distance = 0;
    bool alongRoute = false;
    for (const EngineMessage& message : messages) {
        if (message.id != request.id) continue;
        if (const bool* along = fieldOf<bool>(message, pellium::traffic::FIELD_ALONG_ROUTE))
            alongRoute = *along;
        if (const auto* icons =
                fieldOf<std::vector<std::uint32_t>>(message, pellium::traffic::FIELD_ICON_SET_IDS)) {
            for (std::uint32_t iconSet : *icons) {
                auto icon = m_trafficIconPaths.find(iconSet);
                // An icon set without a file in the table is skipped, so the list can hold fewer
                // icons than the engine named.
                if (icon == m_trafficIconPaths.end()) continue;
                decltype(details.imageBlobs)::value_type blob;
                blob.iconFilePath = m_trafficIconBasePath + "/" + icon->second;
                m_logContext.debug("parseTrafficMessage EVENT_ICONSETID_LIST  id : %u path : %s", iconSet,
                                   blob.iconFilePath.c_str());
                details.imageBlobs.push_back(blob);
            }
        }
        if (const auto* texts =
                fieldOf<std::vector<std::string>>(message, pellium::traffic::FIELD_TEXTS))
            details.textSections.insert(details.textSections.end(), texts->begin(), texts->end());
        if (const auto* metres = fieldOf<std::uint32_t>(message, pellium::traffic::FIELD_DISTANCE))
            distance = *metres;
    }
    details.distanceToTmInMeters = distance;
    // The text form is the bare number without a unit: 1200 metres become "1200".
    details.distance = std::to_string(distance);
    details.tmLengthInMeters = distance;
    details.isAlongRoute = alongRoute;
    status.trafficMessageDetailsInfoValid = false;
    setAttributeTrafficMessageDetailsInfo(status);
    m_logContext.debug("parseTrafficMessage  id : %u distance : %u isAlongRoute : %d", request.id,
                       distance, alongRoute ? 1 : 0);
}

// Publishes and announces the emergency messages whose ids were not in the previous list. If the
// last list held 5 and 6 and this one holds 5, 6 and 8, only 8 is published, with index 1 and a
// total of 1.
void BLVicsController::parseTrafficEmergencyMsgList(const std::vector<EngineMessage>& messages) {
    m_logContext.debug("parseTrafficEmergencyMsgList");
    TrafficInfoExtension::EmergencyMessageLatestListStatus status;
    auto& latest = status.wideEmergencyMessageList;
    std::int32_t index = 1;
    for (const EngineMessage& message : messages) {
        // Messages of the previous list were announced already.
        const bool known = std::any_of(
            m_lastEmergencyMessages.begin(), m_lastEmergencyMessages.end(),
            [&](const EngineMessage& previous) { return previous.id == message.id; });
        if (known) continue;
        m_logContext.debug("setEmergencyMessageString. size=%u",
                           static_cast<unsigned>(message.fields.size()));
        Types::WideEmergencyMessage entry;
        if (const auto* texts =
                fieldOf<std::vector<std::string>>(message, pellium::traffic::FIELD_TEXTS)) {
            // The texts are taken by position: kind, caption, details. Each is checked by itself,
            // so a message with fewer texts leaves the remaining entries at their defaults.
            if (texts->size() > 0) entry.kind = (*texts)[0];
            if (texts->size() > 1) entry.caption = (*texts)[1];
            if (texts->size() > 2) entry.details = (*texts)[2];
        }
        // Counts only the entries that are published, because messages already known have been
        // skipped before this point.
        entry.indexInCompleteList = index++;
        latest.messageList.push_back(entry);
        latest.totalCount = static_cast<std::uint32_t>(latest.messageList.size());
    }
    // Without a new message nothing is published or spoken, and the attribute keeps its last list.
    if (!latest.messageList.empty()) {
        setAttributeEmergencyMessageLatestList(status);
        // However many messages are new, one announcement is made, for the kind of the first.
        playVicsWideEmergencyAnnouncement(latest.messageList.front().kind);
    }
    // The whole received list is remembered, not only its new part. A message that drops out of
    // the list and returns later is therefore announced again, and an empty list forgets them all.
    m_lastEmergencyMessages = messages;
}

void BLVicsController::playVicsWideEmergencyAnnouncement(const std::string& kind) {
    auto code = m_warningNameCodes.find(kind);
    // An unknown kind becomes 65535, which functionOfCode turns into "emergency_info", so a
    // warning without a table entry is still spoken in general terms.
    const std::uint32_t type = code != m_warningNameCodes.end() ? code->second : 65535;
    m_logContext.debug("playVicsWideEmergencyAnnouncement. type=%u", type);
    if (m_tts == nullptr) return;
    tts::AnnouncementScriptRequest request;
    request.scriptName = "traffic";
    request.arguments["Function"] = std::string(functionOfCode(type));
    m_tts->speakScriptAnnouncement(request, true);
}

}  // namespace vics
}  // namespace mgr
}  // namespace bl
