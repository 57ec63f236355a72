/*
 * Turns the engine's warnings about railway crossings and traffic cameras into map icons, spoken
 * sentences and a camera status for the HMI. start() connects the services and fills the distances
 * that updateWarningsRegistration needs, so it has to run first. A coming warning gets a record,
 * its warning data then fills in the place on the route, and the road book's answer supplies
 * coordinates and leads to the icon. A crossing is spoken as soon as it is reported, a camera
 * after its position is known. Records and the lists of shown icons belong together and are
 * emptied when a warning ends, its type is unregistered or a demo drive stops.
 */
#include "safety/BLWarningHandler.h"

#include "common/LogPrivacy.h"
#include "config/Configuration.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace bl {
namespace mgr {
namespace safety {

namespace {

namespace pellium = ::qz::sdk::com::quellor::pellium;
namespace navigation = ::qz::iface::mgr::com::quellor::navigation;

// Icon ids of the whole process, handed out on the main manager's agent only.
std::uint64_t g_iconCounter = 0;

// The counter is shared by both icon kinds and raised before use, so it contributes at least 1.
// Ids stay distinct as long as the counter does not grow into the bits of the base.
std::uint64_t nextIconId(std::uint64_t base) { return ++g_iconCounter | base; }

std::int32_t roundedKmh(float metresPerSecond) {
    return static_cast<std::int32_t>(metresPerSecond * 3.6F + 0.5F);
}

// GetGeoPosition ticket kinds.
constexpr std::int32_t KIND_RAILWAY = 1;
// The kind travels in the GeoTicket because the road book's answer carries no warning type; it
// selects the record list and the icon type.
constexpr std::int32_t KIND_CAMERA = 3;

}  // namespace

// Stores its collaborators and connects nothing; listening begins with start(). Both functions may
// be empty, since they are tested before use.
BLWarningHandler::BLWarningHandler(const qz::core::ResourcesBinder& binder,
                                   main::IInterfaceFactory* interfaceFactory,
                                   tts::IBLTtsController* tts,
                                   std::function<void(const CameraStatus&)> pushCamera,
                                   std::function<float()> speedKmh)
    : warningdetail::EngineListeners(binder),
      m_interfaceFactory(interfaceFactory),
      m_tts(tts),
      m_pushCamera(std::move(pushCamera)),
      m_speedKmh(std::move(speedKmh)),
      m_log("bl::mgr::safety::BLWarningHandler", 3343) {}

// After stop() m_warning is null and m_roadbookListening is false, so neither call below is made
// again.
BLWarningHandler::~BLWarningHandler() {
    // Not stopped: the engine must not deliver to a destroyed listener. After a stop the kept
    // road-book pointer is not touched again (the engine client may be gone by now).
    if (m_warning != nullptr) m_warning->removeListener(this);
    if (m_roadbookListening && m_roadbook != nullptr) m_roadbook->removeListener(this);
}

// Used for log lines; a type without a name here appears as its number.
std::string BLWarningHandler::typeName(std::int32_t type) {
    switch (type) {
        case RAILWAY: return "RAILWAY";
        case SCHOOLZONE: return "SCHOOLZONE";
        case AVOIDAREA: return "AVOIDAREA";
        case LANEMERGE: return "LANEMERGE";
        case TRAFFICCAMERA: return "TRAFFICCAMERA";
        case TUNNEL: return "TUNNEL";
        case BORDER_PROVINCE: return "BORDER_PROVINCE";
        default: return std::to_string(type);
    }
}

// -- start, registration, stop ---------------------------------------------------------------

void BLWarningHandler::start() {
    m_log.debug("BLWarningHandler::start: connect Listeners");
    if (m_guidance != nullptr) m_guidance->registerGuidanceCtrlClient(this);
    if (m_position != nullptr) m_position->registerPositionCtrlClient(this);
    if (m_interfaceFactory != nullptr) {
        m_warning = m_interfaceFactory->getWarning();
        m_roadbook = m_interfaceFactory->getRoadbook();
    }
    // The listener is added before subscribeActiveWarnings() below, so that the first delivery
    // already finds it.
    if (m_warning != nullptr) m_warning->addListener(this);
    if (m_roadbook != nullptr) {
        m_roadbook->addListener(this);
        // stop() leaves m_roadbook set, so this flag and not the pointer tells whether the
        // listener is still attached.
        m_roadbookListening = true;
        m_roadbook->subscribeVehiclePositionInformation();
        // The road book of the warnings' elements; its answer is not needed here.
        m_roadbook->subscribe(0, 3, {1}, {-1, -1}, nullptr);
    }
    if (m_warning != nullptr) m_warning->subscribeActiveWarnings();
    const qz::base::config::Section& ivi = qz::base::config::Configuration::getSection("IVI");
    // A type without an entry in m_warningConfigs is neither registered nor spoken. The last
    // argument goes to the announcement script as "Function".
    setWarningConfig(RAILWAY, ivi.getValue("safety_warning_railway_cross_distance").asUInt(0, 1000),
                     "railroad_crossing");
    setWarningConfig(TRAFFICCAMERA,
                     ivi.getValue("safety_warning_traffic_camera_distance").asUInt(0, 500),
                     "saftye_camera");
    // The icon types are read again at each start, unlike the distances, which keep their first
    // values.
    m_cameraIconType = ivi.getValue("safety_warning_traffic_camera_icon_type").asUInt(0, 66);
    m_railwayIconType = ivi.getValue("safety_warning_railway_cross_icon_type").asUInt(0, 67);
}

void BLWarningHandler::setWarningConfig(std::int32_t type, std::uint32_t distance,
                                        const char* function) {
    // A later start keeps the first values.
    if (m_warningConfigs.count(type) != 0) return;
    m_log.debug("BLWarningHandler::setWarningDistance, warningType: %s distance: %u",
                typeName(type).c_str(), distance);
    m_warningConfigs[type] = WarningConfig{distance, function};
}

void BLWarningHandler::updateWarningsRegistration() {
    m_log.debug("updateWarningsRegistration called");
    // Crossings are wanted during guidance, cameras at all times. Calling this again is harmless
    // for confirmed registrations, as registrationWarning acts on differences.
    registrationWarning(RAILWAY, WHILE_GUIDANCE);
    registrationWarning(TRAFFICCAMERA, ALWAYS);
}

void BLWarningHandler::registrationWarning(std::int32_t type, int condition) {
    m_log.debug("BLWarningHandler::registrationWarning, warningType: %s guidanceActive: %d "
                "condition: %d",
                typeName(type).c_str(), m_guidanceActive ? 1 : 0, condition);
    // An entry exists once the engine has confirmed the registration in onRegister, not from the
    // moment it is requested.
    const bool registered = m_registrations.count(type) != 0;
    // Without guidance this is false for WHILE_GUIDANCE, so a registered crossing warning is given
    // back, while ALWAYS stays true and is never unregistered here.
    const bool wanted = condition == ALWAYS || (condition == WHILE_GUIDANCE && m_guidanceActive);
    if (registered && !wanted && condition != ALWAYS) {
        m_log.debug("BLWarningHandler::registrationWarning, unregister warningType: %s",
                    typeName(type).c_str());
        unregisterWarnningInfo(type);
    } else if (!registered && wanted) {
        const auto config = m_warningConfigs.find(type);
        if (config != m_warningConfigs.end()) {
            m_log.debug("BLWarningHandler::registrationWarning, register warningType: %s",
                        typeName(type).c_str());
            registerWarningInfo(type, config->second.distance);
        }
    }
}

void BLWarningHandler::registerWarningInfo(std::int32_t type, std::uint32_t distance) {
    m_log.debug("BLWarningHandler::registerWarningInfo, warningType: %s distance: %u",
                typeName(type).c_str(), distance);
    if (m_warning == nullptr) return;
    pellium::warning::RegistrationEntry entry;
    entry.m_WarningType = type;
    entry.m_Distance = distance;
    entry.m_Reserved1 = 0;
    entry.m_Reserved2 = 0;
    entry.m_Flags = 1;
    // The address of this heap number is the unique key of the request, and its value tells the
    // answer which type was registered. The map owns it until an answer arrives or stop() clears
    // it.
    auto ticket = std::make_unique<std::int32_t>(type);
    // The key has to be taken before the move, which leaves the local pointer null.
    Ticket key = ticket.get();
    // Stored before the request goes out, so that even an immediate answer finds its ticket.
    m_registerTickets[key] = std::move(ticket);
    m_warning->registerWarnings({entry}, key);
}

std::unique_ptr<std::int32_t> BLWarningHandler::takeRegisterTicket(Ticket ticket) {
    // The ticket is compared as an address and not read through, since it may belong to another
    // client. Taking the entry out hands ownership to the caller and makes a repeated answer count
    // as foreign.
    const auto found = m_registerTickets.find(ticket);
    if (found == m_registerTickets.end()) return nullptr;
    std::unique_ptr<std::int32_t> owned = std::move(found->second);
    m_registerTickets.erase(found);
    return owned;
}

void BLWarningHandler::onRegister(Ticket ticket, std::int32_t registrationId) {
    if (ticket == nullptr) {
        m_log.error("BLWarningHandler::onRegister: empty ticket");
        return;
    }
    // Another client's registration: its ticket is not ours to read.
    const std::unique_ptr<std::int32_t> type = takeRegisterTicket(ticket);
    if (!type) return;
    m_log.debug("BLWarningHandler::onRegister: warningType: %s", typeName(*type).c_str());
    // emplace keeps an existing entry, so a second confirmation for the same type does not replace
    // the first id.
    m_registrations.emplace(*type, registrationId);
}

void BLWarningHandler::onRegisterError(Ticket ticket) {
    if (ticket == nullptr) {
        m_log.error("onRegisterError: empty ticket");
        return;
    }
    // The ticket is freed and the type stays unregistered, so the next
    // updateWarningsRegistration() can ask again.
    if (takeRegisterTicket(ticket)) m_log.debug("BLWarningHandler::onRegisterError ");
}

void BLWarningHandler::onRegisterNotProcessed(Ticket ticket) {
    if (ticket == nullptr) {
        m_log.error("onRegisterNotProcessed: empty ticket");
        return;
    }
    if (takeRegisterTicket(ticket)) m_log.debug("BLWarningHandler::onRegisterNotProcessed ");
}

// The unregister answers have nothing to do: unregisterWarnningInfo drops its entry at the request
// and sends a null ticket.
void BLWarningHandler::onUnregister(Ticket) { m_log.debug("onUnregister "); }
void BLWarningHandler::onUnregisterError(Ticket) {
    m_log.debug("pellium warning client onUnregisterError ");
}
void BLWarningHandler::onUnregisterNotProcessed(Ticket) {
    m_log.debug("pellium warning client onUnregisterNotProcessed ");
}

void BLWarningHandler::unregisterWarnningInfo(std::int32_t type) {
    m_log.debug("BLWarningHandler::unregisterWarnningInfo, warningType: %s", typeName(type).c_str());
    const auto found = m_registrations.find(type);
    if (found == m_registrations.end()) return;
    // With an id of -1 or no service nothing can be given back, so the entry stays; the records
    // and icons are cleared in either case.
    if (found->second != -1 && m_warning != nullptr) {
        m_log.debug("BLWarningHandler::unregisterWarnningInfo, erase warningType: %s",
                    typeName(type).c_str());
        m_warning->unregisterWarnings(found->second, nullptr);
        // Erased without waiting for the answer, so that late warnings of this type are filtered
        // out in onActiveWarnings.
        m_registrations.erase(found);
    }
    // The end of a warning of this type is no longer handled once it is unregistered, so its icons
    // have to go now.
    clearWarningInfo(type);
}

void BLWarningHandler::clearWarningInfo(std::int32_t type) {
    m_log.debug("BLWarningHandler::clearWarningInfo, warningType: %s", typeName(type).c_str());
    const bool railway = type == RAILWAY;
    // Crossings and cameras are the types that keep records and icons.
    if (!railway && type != TRAFFICCAMERA) return;
    std::vector<WarningRecord>& records = railway ? m_railwayWarnings : m_cameraWarnings;
    std::vector<std::uint64_t>& shown = railway ? m_shownRailwayIcons : m_shownCameraIcons;
    for (const WarningRecord& record : records) {
        // A record still waiting for its position has no icon to remove; the shown list holds the
        // warning ids of those that have one.
        if (std::find(shown.begin(), shown.end(), record.warningId) == shown.end()) continue;
        m_log.debug(railway ? "removeRailwayWarningIcon, warningId: %" PRIu64 ",iconId: %" PRIu64
                            : "removeCameraWarningIcon, warningId: %" PRIu64 ",iconId: %" PRIu64,
                    record.warningId, record.iconId);
        removeIcon(record.iconId);
    }
    // Both lists are emptied together, otherwise a shown id would remain without its record.
    shown.clear();
    records.clear();
}

void BLWarningHandler::stop() {
    m_log.debug("BLWarningHandler stop: disconnect Listeners");
    if (m_guidance != nullptr) m_guidance->deregisterGuidanceCtrlClient(this);
    if (m_position != nullptr) m_position->deregisterPositionCtrlClient(this);
    if (m_warning != nullptr) {
        m_warning->unsubscribeActiveWarnings();
        m_warning->removeListener(this);
        // Later requests test this pointer, so after the stop they no longer reach the warning
        // service.
        m_warning = nullptr;
    }
    if (m_roadbookListening && m_roadbook != nullptr) {
        m_roadbook->unsubscribeVehiclePositionInformation();
        m_roadbook->removeListener(this);
        m_roadbookListening = false;
    }
    // Replies that can no longer come.
    m_registerTickets.clear();
    m_geoTickets.clear();
}

// -- active warnings -------------------------------------------------------------------------

void BLWarningHandler::onActiveWarnings(const std::vector<ActiveWarning>& warnings) {
    m_log.debug("BLWarningHandler::onActiveWarnings ");
    if (warnings.empty()) m_log.debug("BLWarningHandler::onActiveWarnings activeWarnings.empty");
    // Only the entries in the list are acted on: a warning that is missing from it is not taken as
    // ended, and an empty list removes nothing.
    for (const ActiveWarning& warning : warnings) {
        // Types without a confirmed registration here are skipped, so warnings meant for other
        // clients create no records.
        const auto registration = m_registrations.find(warning.m_WarningType);
        if (registration == m_registrations.end() || registration->second == -1) continue;
        if (warning.m_Status == pellium::warning::WARNING_STATUS_COMING) {
            handleWarningComing(warning.m_WarningType, warning.m_WarningId);
        } else if (warning.m_Status == pellium::warning::WARNING_STATUS_ENDED ||
                   warning.m_Status == pellium::warning::WARNING_STATUS_PASSED) {
            handleWarningEnding(warning.m_WarningType, warning.m_WarningId);
        }
    }
}

void BLWarningHandler::onActiveWarningsError() {
    m_log.debug("pellium warning client onActiveWarningsError ");
}

void BLWarningHandler::handleWarningComing(std::int32_t type, std::uint64_t id) {
    m_log.debug("handleWarningComing, warning type: %s, warning Id:%" PRIu64, typeName(type).c_str(),
                id);
    // Other types get no record or icon and are spoken directly, provided they have an entry in
    // m_warningConfigs.
    if (type != RAILWAY && type != TRAFFICCAMERA) {
        announceWarningSentence(type, 0);
        return;
    }
    const bool railway = type == RAILWAY;
    std::vector<WarningRecord>& records = railway ? m_railwayWarnings : m_cameraWarnings;
    const bool known = std::any_of(records.begin(), records.end(),
                                   [id](const WarningRecord& r) { return r.warningId == id; });
    // The engine may report the same warning as coming several times; the known id prevents a
    // second record, icon and sentence.
    if (known) return;
    WarningRecord record;
    record.warningId = id;
    // Must be in the list before the data is requested, because onGetWarningData fills existing
    // records and creates none.
    records.push_back(record);
    m_log.debug(railway ? "addRailwayCrossWarning, warningId: %" PRIu64
                        : "addTrafficCameraWarning, warningId: %" PRIu64,
                id);
    m_log.debug(railway ? "->PL GetWarningData, warning id: %" PRIu64
                        : "->PL GetWarningData, warning Id:%" PRIu64,
                id);
    // No ticket is needed here: the answer carries the warning id, which finds the record.
    if (m_warning != nullptr) m_warning->getWarningData(id, nullptr);
    // A camera is announced once its position is known.
    if (railway) announceWarningSentence(RAILWAY, records.size() - 1);
}

void BLWarningHandler::handleWarningEnding(std::int32_t type, std::uint64_t id) {
    m_log.debug("handleWarningEnding, warning type: %s", typeName(type).c_str());
    if (type == RAILWAY) {
        m_log.debug("receiving railway cross warning end, warning id: %" PRIu64, id);
        removeRecord(m_railwayWarnings, m_shownRailwayIcons, id,
                     "removeRailwayCrossWarningIcon, warningId: %" PRIu64 ",iconId: %" PRIu64,
                     "removeRailwayCrossWarningIcon, not find warningId: %" PRIu64);
    } else if (type == TRAFFICCAMERA) {
        m_log.debug("receiving traffic camera warning end, warning id: %" PRIu64, id);
        removeRecord(m_cameraWarnings, m_shownCameraIcons, id,
                     "removeCameraWarningIcon, warningId: %" PRIu64 ",iconId: %" PRIu64,
                     "removeCameraWarningIcon, not find warningId: %" PRIu64);
        // The camera status follows the first remaining record, so it is pushed again after a
        // removal; with no camera left it becomes unknown with speed 0.
        pushCameraTypeAndSpeed();
    }
}

// The lines are format strings: removedLine takes the warning id and the icon id, notFoundLine the
// warning id alone.
void BLWarningHandler::removeRecord(std::vector<WarningRecord>& records,
                                    std::vector<std::uint64_t>& shown, std::uint64_t id,
                                    const char* removedLine, const char* notFoundLine) {
    if (id == 0) return;
    const auto record = std::find_if(records.begin(), records.end(),
                                     [id](const WarningRecord& r) { return r.warningId == id; });
    const auto shownId = std::find(shown.begin(), shown.end(), id);
    // Taken before the erasures below, which move the ends.
    const bool hadRecord = record != records.end();
    const bool wasShown = shownId != shown.end();
    if (hadRecord) {
        m_log.debug(removedLine, id, record->iconId);
        // The icon id is read from the record, so this has to come before the erasure.
        removeIcon(record->iconId);
        records.erase(record);
    }
    // The iterator is still valid after the erasure above, since that was made in a different
    // vector.
    if (wasShown) shown.erase(shownId);
    // Also logged for a known warning whose icon had not been shown yet.
    if (!hadRecord || !wasShown) m_log.debug(notFoundLine, id);
}

// -- warning data and positions --------------------------------------------------------------

void BLWarningHandler::onGetWarningData(Ticket, const WarningData& data) {
    m_log.debug("onGetWarningData, warningId: %" PRIu64 ", warningType: %s", data.m_WarningId,
                typeName(data.m_WarningType).c_str());
    // The type may have been unregistered while the request was under way; its data is then
    // dropped.
    if (m_registrations.count(data.m_WarningType) == 0) return;
    const bool railway = data.m_WarningType == RAILWAY;
    if (!railway && data.m_WarningType != TRAFFICCAMERA) return;
    std::vector<WarningRecord>& records = railway ? m_railwayWarnings : m_cameraWarnings;
    const auto first = std::find_if(records.begin(), records.end(), [&](const WarningRecord& r) {
        return r.warningId == data.m_WarningId;
    });
    // The warning may have ended before its data arrived.
    if (first == records.end()) return;
    for (WarningRecord& record : records) {
        if (record.warningId != data.m_WarningId) continue;
        record.routeHandle = data.m_RouteHandle;
        record.uid = data.m_Uid;
        record.watermark = data.m_Watermark;
        record.distance = data.m_Distance;
        record.reserved = data.m_Reserved;
    }
    // The sentence spoken after the position answer uses the distance, type and speed limit stored
    // below, so they have to be in the record by then.
    requestGeoPosition(*first, railway ? KIND_RAILWAY : KIND_CAMERA);
    if (railway) return;
    // The camera's distance follows the position request.
    const std::uint32_t distance = currentDistance(
        m_vehiclePositions ? *m_vehiclePositions : std::vector<VehiclePosition>(),
        data.m_RouteHandle, data.m_Uid, data.m_Distance, &m_log);
    // Without an event the camera keeps the initial type, limit and distance of its record; the
    // position is already requested all the same.
    if (data.m_Events.empty()) return;
    // The first event is the one that describes the camera; further ones are not read.
    const pellium::warning::TrafficCameraInfo& camera = data.m_Events.front().m_Camera;
    for (WarningRecord& record : records) {
        if (record.warningId != data.m_WarningId) continue;
        record.speedLimit = camera.m_SpeedLimit;
        record.cameraReserved1 = camera.m_Reserved1;
        record.cameraReserved2 = camera.m_Reserved2;
        record.cameraType = camera.m_CameraType;
        record.currentDistance = distance;
    }
}

void BLWarningHandler::requestGeoPosition(const WarningRecord& record, std::int32_t kind) {
    m_log.debug("getGeoPosition, routeHandle:%d, uid:%u, wartermark:%u, distance:%u, "
                "warningId:%" PRIu64,
                record.routeHandle, record.uid, record.watermark, record.distance,
                record.warningId);
    // No request means no answer, so the record stays without an icon and a camera stays unspoken.
    if (m_roadbook == nullptr) return;
    // The ticket holds the warning id and not a pointer to the record, as the record may move in
    // its vector or be erased before the answer comes.
    auto ticket = std::make_unique<GeoTicket>(GeoTicket{kind, record.warningId});
    Ticket key = ticket.get();
    m_geoTickets[key] = std::move(ticket);
    m_roadbook->getGeoPosition(record.routeHandle, RouteUid{record.uid, record.watermark},
                               {record.distance}, key);
}

std::uint32_t BLWarningHandler::currentDistance(const std::vector<VehiclePosition>& positions,
                                                std::uint8_t route, std::uint32_t uid,
                                                std::uint32_t warningDistance,
                                                const common::BLLogContext* log) {
    std::uint32_t metres = 0;
    for (const VehiclePosition& position : positions) {
        // Both the element and the route must match, as the list can hold positions for others.
        if (position.uid.m_Uid != uid || position.m_RouteHandle != route) continue;
        if (log != nullptr) {
            log->debug("get warning distance, element pos: %u, vehicle pos: %u", warningDistance,
                       position.carPositionCm);
        }
        // Both values are in centimetres: a vehicle position of 52000 and an element position of
        // 40000 differ by 12000, which gives 120 metres.
        const std::uint32_t difference = position.carPositionCm - warningDistance;
        // The division drops the rest, and 999 is the upper limit: 12345 gives 123, and 150000
        // gives 999 instead of 1500.
        metres = std::min<std::uint32_t>(difference / 100, 999);
        if (log != nullptr) log->debug("get warning distance for meters, distance: %u", metres);
    }
    // This is 0 when no position matched and the last match when several did.
    return metres;
}

void BLWarningHandler::onGetWarningDataError(Ticket) {
    m_log.debug("pellium warning client onGetWarningDataError ");
}
void BLWarningHandler::onGetWarningDataNotProcessed(Ticket) {
    m_log.debug("pellium warning client onGetWarningDataNotProcessed ");
}

std::unique_ptr<BLWarningHandler::GeoTicket> BLWarningHandler::takeGeoTicket(Ticket ticket) {
    // Works like takeRegisterTicket: a foreign or already answered ticket gives null, and a known
    // one passes to the caller, who frees it.
    const auto found = m_geoTickets.find(ticket);
    if (found == m_geoTickets.end()) return nullptr;
    std::unique_ptr<GeoTicket> owned = std::move(found->second);
    m_geoTickets.erase(found);
    return owned;
}

void BLWarningHandler::onGetGeoPosition(Ticket ticket, RouteHandle, RouteUid,
                                        const std::vector<GeoPosition>& positions) {
    // Taken before the positions are examined, so the ticket is released even when the answer is
    // empty. A null ticket is not in the map and counts as foreign.
    const std::unique_ptr<GeoTicket> geo = takeGeoTicket(ticket);
    // Another client's answer.
    if (!geo) return;
    m_log.debug("RoadBook::onGetGeoPosition!");
    if (positions.empty()) return;
    const GeoPosition& position = positions.front();
    const bool camera = geo->kind == KIND_CAMERA;
    if (!camera && geo->kind != KIND_RAILWAY) return;
    // Where the car is about to be: the places by kind only.
    m_log.debug(camera ? "RoadBook::onGetGeoPosition, TRAFFIC_CAMERA warningId: %" PRIu64
                         "(lat:%s,lon%s,distance:%u)"
                       : "RoadBook::onGetGeoPosition, RAILWAY_CROSS warningId: %" PRIu64
                         "(lat:%s,lon%s,distance:%u)",
                geo->warningId, common::coordinateKind(position.latitude),
                common::coordinateKind(position.longitude), position.distanceCm);
    std::vector<WarningRecord>& records = camera ? m_cameraWarnings : m_railwayWarnings;
    const auto record = std::find_if(records.begin(), records.end(), [&](const WarningRecord& r) {
        return r.warningId == geo->warningId;
    });
    // The warning may have ended or been cleared since the request; no icon must be created for it
    // then.
    if (record == records.end()) return;
    record->latitude = position.latitude;
    record->longitude = position.longitude;
    // The id is drawn here, when the icon is about to be shown; clearWarningInfo and removeRecord
    // later use it to remove the icon.
    record->iconId = nextIconId(camera ? CAMERA_ICON_BASE : RAILWAY_ICON_BASE);
    if (camera) {
        showIcon(*record, m_cameraIconType,
                 "showCameraWarningIcon, warningId: %" PRIu64 ", iconId: %" PRIu64 ", (lat=%s,lon=%s)");
        // The list keeps the warning id, not the icon id, because the removals look records up by
        // warning id.
        m_shownCameraIcons.push_back(record->warningId);
        const std::size_t index = static_cast<std::size_t>(record - records.begin());
        // The push reports the first camera in the list, while the sentence below is about the one
        // just located. With two cameras these can differ.
        pushCameraTypeAndSpeed();
        announceWarningSentence(TRAFFICCAMERA, index);
    } else {
        showIcon(*record, m_railwayIconType,
                 "showRailwayCrossWarningIcon, warningId: %" PRIu64 ", iconId: %" PRIu64
                 ", (lat=%s,lon=%s)");
        m_shownRailwayIcons.push_back(record->warningId);
    }
}

void BLWarningHandler::onGetGeoPositionError(Ticket ticket) {
    // The record remains without an icon until its warning ends or is cleared. Another client's
    // failure is not logged.
    if (takeGeoTicket(ticket)) m_log.error("RoadBook::onGetGeoPositionError!");
}

void BLWarningHandler::onGetGeoPositionNotProcessed(Ticket ticket) {
    if (takeGeoTicket(ticket)) m_log.error("RoadBook::onGetGeoPositionNotProcessed!");
}

void BLWarningHandler::onVehiclePositionInformation(const std::vector<VehiclePosition>& positions) {
    // Replaces the previous list and triggers nothing; the distance is computed when the next
    // camera data arrives.
    m_vehiclePositions = positions;
}

void BLWarningHandler::onVehiclePositionInformationError() {
    m_log.warn("onVehiclePositionInformationError!");
}

void BLWarningHandler::showIcon(const WarningRecord& record, std::uint32_t iconType,
                                const char* line) {
    m_log.debug(line, record.warningId, record.iconId, common::coordinateKind(record.latitude),
                common::coordinateKind(record.longitude));
    // Without a show function the icon is not drawn, though the caller still lists the warning as
    // shown.
    if (m_icons.show) m_icons.show(record.latitude, record.longitude, record.iconId, iconType);
}

void BLWarningHandler::removeIcon(std::uint64_t iconId) {
    if (m_icons.remove) m_icons.remove(iconId);
}

// -- announcements and CameraTypeAndSpeed ----------------------------------------------------

void BLWarningHandler::announceWarningSentence(std::int32_t type, std::size_t index) {
    m_log.debug("announceWarningSentence, warningType: %s", typeName(type).c_str());
    const auto config = m_warningConfigs.find(type);
    if (config == m_warningConfigs.end()) return;
    tts::AnnouncementScriptRequest request;
    request.scriptName = "warnings";
    request.arguments["Function"] = config->second.function;
    if (type == TRAFFICCAMERA) {
        // An index that no longer fits the list ends the announcement without a sentence.
        if (index >= m_cameraWarnings.size()) return;
        const WarningRecord& record = m_cameraWarnings[index];
        request.arguments["current_distance"] = static_cast<std::int32_t>(record.currentDistance);
        // Types 3 and 7 are spoken as red light cameras without speeds, although cameraStatusOf
        // reports a limit for type 7.
        if (record.cameraType == 3 || record.cameraType == 7) {
            request.arguments["red_light"] = std::uint32_t{1};
        } else {
            // The position controller comes first, then the supplied function, and 0 if neither
            // exists.
            const float speed = m_position != nullptr ? m_position->getPosStatus().m_Speed
                                : m_speedKmh             ? m_speedKmh()
                                                         : 0.0F;
            // This speed is rounded but not converted, so 49.6 gives 50, whereas the limit on the
            // next line is converted from metres per second.
            request.arguments["current_speed"] = static_cast<std::int32_t>(speed + 0.5F);
            request.arguments["limited_speed"] = roundedKmh(record.speedLimit);
        }
    }
    if (m_tts != nullptr) m_tts->speakAnnouncementByLua(request);
}

BLWarningHandler::CameraStatus BLWarningHandler::cameraStatusOf(const WarningRecord* first) {
    using Type = navigation::SafetyExtensionTypes::TrafficCameraType;
    CameraStatus status;
    status.m_cameraType = Type::CAMERA_UMKNOWN;
    status.m_limitedSpeed = 0;
    // A null record stands for an empty camera list and gives the unknown type with speed 0.
    if (first == nullptr) return status;
    switch (first->cameraType) {
        case 1:
            status.m_cameraType = Type::CAMERA_FIXED_SPEED;
            // A stored limit of 13.89 metres per second is reported as 50.
            status.m_limitedSpeed = static_cast<std::uint32_t>(roundedKmh(first->speedLimit));
            break;
        case 7:
            status.m_cameraType = Type::CAMERA_FIXED_SPEED_AND_RED_LIGHT;
            status.m_limitedSpeed = static_cast<std::uint32_t>(roundedKmh(first->speedLimit));
            break;
        // The limit stays 0 for this type. Types not listed here stay unknown.
        case 3: status.m_cameraType = Type::CAMERA_RED_LIGHT; break;
        default: break;
    }
    return status;
}

void BLWarningHandler::pushCameraTypeAndSpeed() {
    // Records are appended at the end, so the first one is the camera that has been active
    // longest.
    const CameraStatus status =
        cameraStatusOf(m_cameraWarnings.empty() ? nullptr : &m_cameraWarnings.front());
    m_log.debug("-> MW CameraTypeAndSpeed type: %d, speed: %u",
                static_cast<int>(status.m_cameraType), status.m_limitedSpeed);
    if (m_pushCamera) m_pushCamera(status);
}

// -- guidance and demo drive -----------------------------------------------------------------

void BLWarningHandler::guidanceStateChanged(bool active) {
    m_log.debug("guidance state: %d", active ? 1 : 0);
    // Has to be set first, because the registration update below decides by it. When guidance
    // ends, that update unregisters the crossings and removes their icons, while the cameras stay.
    m_guidanceActive = active;
    updateWarningsRegistration();
    // Positions received before the change must not enter later distances; until new ones arrive,
    // currentDistance gives 0.
    m_vehiclePositions.reset();
}

void BLWarningHandler::onDemoStateChanged() {
    const bool active = m_position != nullptr && m_position->isDemoDriveActive();
    // Acts just on the change from active to inactive. Icons and records of the demo drive are
    // removed, but the registrations stay, so new warnings are still handled.
    if (m_demoDriveActive && !active) {
        clearWarningInfo(TRAFFICCAMERA);
        clearWarningInfo(RAILWAY);
    }
    // Stored last, since the test above needs the previous state. Without a position controller
    // the demo drive counts as inactive.
    m_demoDriveActive = active;
}

}  // namespace safety
}  // namespace mgr
}  // namespace bl
