/*
 * Works on the published station list itself: each change copies the attribute's current value,
 * checks the request, edits the copy and hands it to changed(), which refreshes the stored form,
 * publishes the list and asks for a write. A refused request just drops its copy, so subscribers
 * and settings see nothing of it. In the other direction onStart() turns the stored stations into
 * the published list. Subscribers are notified before the caller gets its SUCCESS, because
 * changed() runs ahead of the answer.
 */
#include "evcsppoi/BLEvCsPPoiController.h"

#include "comm/Interface.h"
#include "common/LifecycleNumbers.h"
#include "strings/Utf8.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

namespace bl {
namespace mgr {
namespace evcsppoi {

namespace {

using StatusCode = BLEvCsPPoiController::StatusCode;
using EvCsPPoiInfo = BLEvCsPPoiController::EvCsPPoiInfo;
using LocalEvCsPPoiSettings = bl::mgr::evcsppoi::LocalEvCsPPoiSettings;

// Refusals go out through here too: the call itself succeeds and the code in its result carries
// the refusal. Only GetVersion fails its call outright.
template <class Record>
void answerCode(const qz::comm::InterfaceBase::Call<Record>& call, StatusCode code) {
    typename Record::result_type result;
    result.evCsPPoiStatusCode = code;
    qz::comm::succeedCall(call, result);
}

// Returns end() for an unknown id. The iterator belongs to the vector passed in, so callers search
// the same local copy that they then assign to or erase from.
std::vector<EvCsPPoiInfo>::iterator findStation(std::vector<EvCsPPoiInfo>& stations,
                                                std::uint32_t id) {
    return std::find_if(stations.begin(), stations.end(),
                        [id](const EvCsPPoiInfo& s) { return s.uniqueId == id; });
}

// The counterpart of toStored(): a field added to one has to be added to the other, or it is lost
// at the next start.
EvCsPPoiInfo fromStored(const LocalEvCsPPoiSettings::Station& s) {
    EvCsPPoiInfo info;
    info.uniqueId = s.uniqueId;
    info.name = s.name;
    info.address = s.address;
    info.coordinate.latitude = s.latitude;
    info.coordinate.longitude = s.longitude;
    info.phoneNumber = s.phoneNumber;
    info.twentyFourHrsOpen = s.twentyFourHrsOpen;
    for (const auto& spot : s.chargingSpots) {
        ::qz::iface::mgr::com::quellor::navigation::EvCsPPoiTypes::ChargingSpot c;
        // The settings keep the connector type as a plain 32-bit number, so it is cast back to the
        // interface's enum here without a range check.
        c.connectorType = static_cast<decltype(c.connectorType)>(spot.connectorType);
        c.quickCharge = spot.quickCharge;
        c.freeOfCharge = spot.freeOfCharge;
        info.chargingSpotList.push_back(c);
    }
    info.evCsPoiMembershipInfo.index = s.membershipIndex;
    info.evCsPoiMembershipInfo.membershipName = s.membershipName;
    return info;
}

// A text that is not UTF-8 could not be sent to a JSON peer: the whole list would no longer
// reach them. Such a station is refused rather than stored.
const char* textNotUtf8(const EvCsPPoiInfo& info) {
    using qz::base::strings::isWellFormedUtf8;
    // Gives back the name of the first bad field, never its text, so the callers can log it
    // without exposing personal data. Null means that all four texts can be sent.
    if (!isWellFormedUtf8(info.name)) return "name";
    if (!isWellFormedUtf8(info.address)) return "address";
    if (!isWellFormedUtf8(info.phoneNumber)) return "phoneNumber";
    if (!isWellFormedUtf8(info.evCsPoiMembershipInfo.membershipName)) return "membershipName";
    return nullptr;
}

LocalEvCsPPoiSettings::Station toStored(const EvCsPPoiInfo& info) {
    LocalEvCsPPoiSettings::Station s;
    s.uniqueId = info.uniqueId;
    s.name = info.name;
    s.address = info.address;
    s.latitude = info.coordinate.latitude;
    s.longitude = info.coordinate.longitude;
    s.phoneNumber = info.phoneNumber;
    s.twentyFourHrsOpen = info.twentyFourHrsOpen;
    // The spot is filled by position: connector type, quick charge, free of charge. Reordering the
    // two flags would still compile and swap their meaning.
    for (const auto& c : info.chargingSpotList)
        s.chargingSpots.push_back({static_cast<std::int32_t>(c.connectorType), c.quickCharge,
                                   c.freeOfCharge});
    s.membershipIndex = info.evCsPoiMembershipInfo.index;
    s.membershipName = info.evCsPoiMembershipInfo.membershipName;
    return s;
}

}  // namespace

BLEvCsPPoiController::BLEvCsPPoiController(const qz::core::ResourcesBinder& binder,
                                           ILifecycleProvider* lifecycleProvider)
    : detail::SettingsClient(lifecycleProvider, CLIENT_NAME), m_log(typeid(BLEvCsPPoiController)) {
    (void)binder;
    // The persistence base reaches the settings through this pointer. It is set in the body
    // because m_localSettings, a member, is constructed only after the base classes.
    m_settings = &m_localSettings;
    setOperationState(lcm::OPERATION_STATE_INITIAL);
}

BLEvCsPPoiController::~BLEvCsPPoiController() = default;

// Publishes directly instead of through changed(): the list has just come from the settings, so
// there is nothing to write back. The state turns UP only after the list is out.
void BLEvCsPPoiController::onStart() {
    std::vector<EvCsPPoiInfo> stations;
    for (const auto& s : m_localSettings.stations()) stations.push_back(fromStored(s));
    m_log.debug("start (%zu stations)", stations.size());
    setAttributeEvCsPPoiInfos({stations});
    setOperationState(lcm::OPERATION_STATE_UP);
}

// The emergency value is only logged; both kinds of stop pass through STOPPING to DOWN at once.
// The published list is left as it is.
void BLEvCsPPoiController::onStop(int emergency) {
    m_log.debug("stop (emergency %d)", emergency);
    setOperationState(lcm::OPERATION_STATE_STOPPING);
    setOperationState(lcm::OPERATION_STATE_DOWN);
}

void BLEvCsPPoiController::resetOperation(std::int32_t resetType) {
    m_log.debug("resetOperation: %d", resetType);
    if (resetType != 4) return;
    // Going through changed() with an empty list clears the settings, tells the subscribers and
    // requests the write in one step.
    changed({});
}

void BLEvCsPPoiController::changed(const std::vector<EvCsPPoiInfo>& stations) {
    std::vector<LocalEvCsPPoiSettings::Station> kept;
    for (const EvCsPPoiInfo& s : stations) kept.push_back(toStored(s));
    // The settings take the new list before requestWrite() is called, so that the write covers
    // this change and not the state before it.
    m_localSettings.setStations(std::move(kept));
    setAttributeEvCsPPoiInfos({stations});
    requestWrite();
}

bool BLEvCsPPoiController::validPosition(const EvCsPPoiInfo& station) {
    return LocalEvCsPPoiSettings::validPosition(station.coordinate.latitude,
                                                station.coordinate.longitude);
}

void BLEvCsPPoiController::GetVersion(Call<GetVersionRecord> call) {
    m_log.warn("GetVersion not supported");
    qz::comm::failCall(call);
}

void BLEvCsPPoiController::RequestEvCsPPoiInfos(Call<RequestEvCsPPoiInfosRecord> call) {
    m_log.debug("receive RequestEvCsPPoiInfos call (%zu stations)",
                attributeEvCsPPoiInfos().getValue().evCsPPoiInfos.size());
    // Sends the current value again although nothing changed; no settings are touched and no write
    // is requested.
    attributeEvCsPPoiInfos().notifyAll();
    answerCode(call, StatusCode::SUCCESS);
}

void BLEvCsPPoiController::AddEvCsPPoi(Call<AddEvCsPPoiRecord> call) {
    // A copy, since a station that arrives with id 0 gets its id filled in below.
    EvCsPPoiInfo station = call->m_Argument.evCsPPoiInfo;
    std::vector<EvCsPPoiInfo> stations = attributeEvCsPPoiInfos().getValue().evCsPPoiInfos;
    m_log.debug("receive AddEvCsPPoi call (id=%u)", station.uniqueId);
    // Checked before anything about the station, so a full list answers with its own code even
    // when the station is invalid as well.
    if (stations.size() >= MAX_STATIONS) {
        m_log.warn("AddEvCsPPoi: the list holds %zu stations already", stations.size());
        answerCode(call, StatusCode::ERROR_MAX_NUM_OF_EVCSPPOIS_REACHED);
        return;
    }
    if (!validPosition(station)) {
        m_log.error("AddEvCsPPoi: the station's position is invalid");
        answerCode(call, StatusCode::ERROR_GENERAL);
        return;
    }
    if (const char* field = textNotUtf8(station)) {
        m_log.error("AddEvCsPPoi: the station's %s is not UTF-8", field);
        answerCode(call, StatusCode::ERROR_GENERAL);
        return;
    }
    if (station.uniqueId == 0) {
        // The new id is one above the highest in use, so gaps are not filled: with 1 and 7 present
        // the next is 8. Once the highest station is removed, its id can be given out again.
        std::uint32_t highest = 0;
        for (const EvCsPPoiInfo& s : stations) highest = std::max(highest, s.uniqueId);
        // Adding one here would wrap to 0, the value that asks for an id. A station added with the
        // largest id of its own therefore blocks automatic ids until it is removed.
        if (highest == UINT32_MAX) {
            m_log.error("AddEvCsPPoi: no free id");
            answerCode(call, StatusCode::ERROR_GENERAL);
            return;
        }
        station.uniqueId = highest + 1;
    } else if (findStation(stations, station.uniqueId) != stations.end()) {
        m_log.error("AddEvCsPPoi: id %u is taken", station.uniqueId);
        answerCode(call, StatusCode::ERROR_GENERAL);
        return;
    }
    m_log.debug("station %u added", station.uniqueId);
    stations.push_back(station);
    changed(stations);
    answerCode(call, StatusCode::SUCCESS);
}

void BLEvCsPPoiController::UpdateEvCsPPoi(Call<UpdateEvCsPPoiRecord> call) {
    const EvCsPPoiInfo& station = call->m_Argument.evCsPPoiInfo;
    std::vector<EvCsPPoiInfo> stations = attributeEvCsPPoiInfos().getValue().evCsPPoiInfos;
    m_log.debug("receive UpdateEvCsPPoi call (id=%u)", station.uniqueId);
    const auto it = findStation(stations, station.uniqueId);
    // The end() test has to come first among the uses of the iterator, which is written through
    // below. Both causes share one code and one log line.
    if (it == stations.end() || !validPosition(station)) {
        m_log.error("UpdateEvCsPPoi: no station %u, or an invalid position", station.uniqueId);
        answerCode(call, StatusCode::ERROR_GENERAL);
        return;
    }
    if (const char* field = textNotUtf8(station)) {
        m_log.error("UpdateEvCsPPoi: the station's %s is not UTF-8", field);
        answerCode(call, StatusCode::ERROR_GENERAL);
        return;
    }
    *it = station;
    changed(stations);
    answerCode(call, StatusCode::SUCCESS);
}

void BLEvCsPPoiController::RemoveEvCsPPoi(Call<RemoveEvCsPPoiRecord> call) {
    const std::uint32_t id = call->m_Argument.evCsPPoiUniqueId;
    std::vector<EvCsPPoiInfo> stations = attributeEvCsPPoiInfos().getValue().evCsPPoiInfos;
    m_log.debug("receive RemoveEvCsPPoi call (id=%u)", id);
    const auto it = findStation(stations, id);
    if (it == stations.end()) {
        m_log.error("RemoveEvCsPPoi: no station %u", id);
        answerCode(call, StatusCode::ERROR_GENERAL);
        return;
    }
    // Erasing keeps the order of the remaining stations: 1, 7, 8 without 1 is published as 7, 8.
    stations.erase(it);
    changed(stations);
    answerCode(call, StatusCode::SUCCESS);
}

}  // namespace evcsppoi
}  // namespace mgr
}  // namespace bl
