// Picking in a map view: what lies under a screen point, kept as a bounded and ordered
// selection, each element with the details the engine's location service gives, published
// once every detail answer is in.

#include "map/BLMapCommandBroker.h"

#include "common/BLPhoneNumberNormalizer.h"
#include "common/BLRoute.h"
#include "common/BLUnitFormatter.h"
#include "common/LocationRequestIds.h"
#include "route/IRouteCtrlClient.h"
#include "config/Configuration.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>

namespace bl {
namespace mgr {
namespace map {

namespace {

namespace pellium = ::qz::sdk::com::quellor::pellium;
namespace mapviewer = pellium::mapviewer;
namespace location = pellium::location;
using ElementType = MapInfos::ElementType;
using DetailType = InfoTypes::LocationDetailType;

// The text travels with each detail line as typeName, so it is part of what the receivers of the
// results see and not just log output.
const char* detailTypeName(DetailType type) {
    switch (type) {
        case DetailType::SHORT_DESCRIPTION: return "SHORT_DESCRIPTION";
        case DetailType::LONG_DESCRIPTION: return "LONG_DESCRIPTION";
        case DetailType::ADDRESS: return "ADDRESS";
        case DetailType::COUNTRY_NAME: return "COUNTRY_NAME";
        case DetailType::STATE_NAME: return "STATE_NAME";
        case DetailType::HOUSE_NUMBER: return "HOUSE_NUMBER";
        case DetailType::CROSS_STREET_NAME: return "CROSS_STREET_NAME";
        case DetailType::STREET_NAME: return "STREET_NAME";
        case DetailType::CITY_NAME: return "CITY_NAME";
        case DetailType::ZIP_CODE: return "ZIP_CODE";
        case DetailType::PHONE_NO: return "PHONE_NO";
        case DetailType::POI_CATEGORY: return "POI_CATEGORY";
        case DetailType::EMAIL: return "EMAIL";
        case DetailType::WWW: return "WWW";
        case DetailType::NAME: return "NAME";
        case DetailType::CITY_DISTRICT: return "CITY_DISTRICT";
        case DetailType::BRAND_NAME: return "BRAND_NAME";
        default: return "UNDEFINED";
    }
}

// Appends the line without looking at the text. Callers that do not want empty lines have to test
// before the call.
void addLine(InfoTypes::LocationDetailInfos& infos, DetailType type, const std::string& text) {
    InfoTypes::LocationDetailInfo line;
    line.type = type;
    line.typeName = detailTypeName(type);
    line.content = text;
    infos.locationDetails.push_back(line);
}

// Gives null when the attribute holds something other than a text. The pointer leads into the
// attribute itself and lives no longer than the answer it came from.
const std::string* textOf(const location::AttributeValue& value) {
    return std::get_if<std::string>(&value);
}

// A text field of a traffic message or a parking; empty when it is missing or not a text.
template <class Fields>
std::string fieldText(const Fields& fields, std::int32_t type) {
    const auto field = fields.find(type);
    if (field == fields.end()) return std::string();
    const auto* text = std::get_if<std::string>(&field->second);
    return text == nullptr ? std::string() : *text;
}

// The fields 36, 38, 41 and 52 are the ones fillTrafficMessageDetails looks up, so they have to
// stay in the list. Requests keep a pointer to these vectors, which is why they live at namespace
// scope.
const std::vector<std::int32_t> kTrafficIconFields = {52, 51, 44, 36, 38, 41};
// fillParkingDetails reads field 0 as the name and field 4 as the description.
const std::vector<std::int32_t> kParkingFields = {0, 4};
// Message tickets of a view that never hears their answers are not kept for ever.
const std::size_t kMaxMessageTickets = 256;

// The kept groups, in result order, with the most each keeps.
enum Group { SPECIAL_POI, DESTINATION, POI, TRAFFIC, ROAD, GEO_POS, GROUPS };
// The limits stand in the order of the Group enum; a new group needs its entry at the same place.
// The -1 turns into the largest size_t, which leaves geo positions without a limit.
const std::size_t kGroupLimit[GROUPS] = {9, 3, 19, 29, 2, static_cast<std::size_t>(-1)};

// Sorts an element by its kind. A special POI of a subtype above 1, or one whose value is of
// another type, gives -1 and is dropped without being counted; an unknown kind gives -2 and is
// counted as unhandled for the log.
int groupOf(const mapviewer::PickedElement& e) {
    switch (e.kind) {
        case 9: {
            const auto* special = std::get_if<mapviewer::ElementSpecialPoi>(&e.value);
            return special != nullptr && special->subtype <= 1 ? SPECIAL_POI : -1;
        }
        case 11: return DESTINATION;
        case 2: return POI;
        case 6:
        case 7:
        case 10: return TRAFFIC;
        case 3: return ROAD;
        case 1: return GEO_POS;
        default: return -2;
    }
}

}  // namespace

// Gives the next counter for the upper half of the request ids. It skips 0 and each value whose
// ids are reserved for other users of the location service. After 65535 the 16-bit value wraps to
// 0, which is skipped, so the search goes on with 1.
std::uint16_t nextPickingCallCounter(std::uint16_t current) {
    std::uint16_t next = current;
    do {
        ++next;
    } while (next == 0 || common::isReservedLocationRequestId(static_cast<std::uint32_t>(next) << 16));
    return next;
}

// Joins the parts that are not empty with a comma. A street replaces district and house number:
// city "A", street "S" gives "A, S", whatever the other two hold. Without a street, district "D"
// and number "5" give "A, D, 5". An empty city leaves no comma at the front.
std::string BLMapCommandBroker::formatPickedAddress(const std::string& city,
                                                    const std::string& district,
                                                    const std::string& houseNumber,
                                                    const std::string& street) {
    std::string text = city;
    auto append = [&text](const std::string& part) {
        if (part.empty()) return;
        if (!text.empty()) text += ", ";
        text += part;
    };
    if (!street.empty()) {
        append(street);
    } else {
        append(district);
        append(houseNumber);
    }
    return text;
}

// Drops the entries of the last pick and takes a new call counter, which makes late answers to old
// requests fail the check in pickingEntryOf. It locks m_pickingMutex itself, so it must not be
// called with that mutex held.
void BLMapCommandBroker::resetPickingStore() {
    if (m_pickAwaitingDetails) {
        // Its answers now carry an old call counter and are ignored: that pick is over
        // without a publication, and no longer outstanding.
        m_pickAwaitingDetails = false;
        std::lock_guard<std::mutex> lock(m_pickingMutex);
        // The dropped pick was counted by PickInMap and will not reach propagatePickingResults,
        // where it would have been taken off. After a ReleasePickInMap the count is already 0 and
        // stays there.
        if (m_pickInMapTriggered && m_numberOfPickInMap > 0) --m_numberOfPickInMap;
        m_logContext.debug("a pick still waiting for its details is dropped, m_numberOfPickInMap = %d",
                           m_numberOfPickInMap);
    }
    m_pickedGeoCoordinate = {};
    m_pickingEntries.clear();
    m_itemsReceived = 0;
    m_itemsAnswered = 0;
    // Every view hears every detail answer: the counter is shared, so that one view's request
    // ids are never another's.
    static std::atomic<std::uint16_t> counter{0};
    // When another view takes a value in between, the failed exchange loads the new value into
    // current and the next one is worked out again from it. Two views therefore cannot get the
    // same value from one step of the counter.
    std::uint16_t current = counter.load();
    std::uint16_t next = nextPickingCallCounter(current);
    while (!counter.compare_exchange_weak(current, next)) next = nextPickingCallCounter(current);
    m_callCounter = next;
}

// Asks the vehicle source for position and heading. On false the position keeps the caller's value
// while the heading is 0. GeoPos takes the longitude first, the source gives the latitude first.
bool BLMapCommandBroker::readVehicle(::qz::nav::geo::GeoPos& position, double& heading) const {
    double latitude = 0;
    double longitude = 0;
    heading = 0;
    if (!m_vehicleSource || !m_vehicleSource(latitude, longitude, heading)) return false;
    position = ::qz::nav::geo::GeoPos(longitude, latitude);
    return true;
}

// The values 1 and 2 give imperial and all others metric. The setting is read the next time
// distances are calculated; texts that are already published do not change by this call.
void BLMapCommandBroker::setDistanceUnitSystem(std::int32_t unitSystem) {
    m_logContext.debug("BLMapCommandBroker::setDistanceUnitSystem unitSystem: %d", unitSystem);
    // The formatter knows metric and imperial; the British system writes miles and yards too.
    m_distanceUnitSystem = unitSystem == 1 || unitSystem == 2
                               ? common::BLUnitFormatter::UNIT_SYSTEM_IMPERIAL
                               : common::BLUnitFormatter::UNIT_SYSTEM_METRIC;
}

// Fills distance and direction from the vehicle for the picked point and for each result in place.
// Only the coordinates are needed as input, so the same results can be passed again whenever the
// vehicle has moved.
void BLMapCommandBroker::updatePickingResultDistances(MapInfos::PickingResults& results,
                                                      const ::qz::nav::geo::GeoPos& vehicle) const {
    // On a map that turns with the vehicle or is tilted, the direction is given relative to the
    // camera heading. In the other cases it stays relative to north.
    const bool turned = m_mapRepresentation.mapOrientation == MapInfos::MapOrientation::HEAD_UP ||
                        m_mapRepresentation.mapPitch == MapInfos::MapPitch::_3D;
    const std::int32_t unitSystem = m_distanceUnitSystem;
    auto compute = [&](const InfoTypes::GeoCoordinateDegree& where, std::string& text,
                       std::uint64_t& metres, bool& distanceValid, InfoTypes::Direction& direction,
                       bool& directionValid) {
        const ::qz::nav::geo::GeoPos target(where.longitude, where.latitude);
        distanceValid = true;
        directionValid = true;
        // At distance zero there is no bearing to calculate, so north is set and the direction
        // still counts as valid.
        if (target == vehicle) {
            direction = InfoTypes::Direction::NORTH;
            return;
        }
        double heading = 0;
        double distance = 0;
        vehicle.headingAndDistanceTo(target, heading, distance);
        if (turned) {
            // The subtraction can go below zero and is brought back into the circle: a bearing of
            // 30 with a camera heading of 90 gives -60, then 300.
            heading -= m_mapCameraInfos.cameraHeading;
            if (heading < 0) heading += 360;
        }
        metres = static_cast<std::uint64_t>(distance);
        text = common::BLUnitFormatter::formatDistance(distance * 100.0, unitSystem);
        // The circle is cut into 16 sectors of 22.5 degrees, and the sector number is used as the
        // enum value: 300 / 22.5 is 13.3, so 13. The modulo turns a full 360, which would be 16,
        // into 0.
        direction = static_cast<InfoTypes::Direction>(static_cast<int>(std::floor(heading / 22.5)) % 16);
    };
    compute(results.pickedGeoCoordinate, results.airDistance, results.airDistanceMeter,
            results.airDistanceValid, results.direction, results.directionValid);
    for (MapInfos::PickingResult& r : results.pickingResultList)
        compute(r.geoCoordinate, r.airDistance, r.airDistanceMeter, r.airDistanceValid, r.direction,
                r.directionValid);
}

// Stores the results as the base for later updates and starts the timer that leads to
// onDistanceTimer. Both callers hold m_pickingMutex, and so must a new one, because the timer and
// the last position are shared with the timer's handler.
void BLMapCommandBroker::startDistanceTimer(const MapInfos::PickingResults& results,
                                            const ::qz::nav::geo::GeoPos& position) {
    m_logContext.debug("need startTimerOfPickingResultDistanceUpdate");
    // A timer that is still running is stopped first, so that its handle is not overwritten and
    // two timers never run for one view.
    if (m_pickingDistanceTimer != nullptr) {
        m_logContext.debug(
            "need stopTimerOfPickingResultDistanceUpdate before startTimerOfPickingResultDistanceUpdate");
        stopTimer(m_pickingDistanceTimer);
    }
    Map::PickingResultDistanceUpdateStatus update;
    update.mapViewId = mapViewId();
    update.pickingResults = results;
    // onDistanceTimer takes this value as its starting point and recalculates only the distances
    // in it, so the results have to be stored before the timer starts.
    m_attributes.get<Map::PickingResultDistanceUpdateAttribute>().setValue(update, false);
    // The distances just published hold for the place they were computed from; the heading
    // is the current one.
    ::qz::nav::geo::GeoPos now;
    readVehicle(now, m_lastPickingHeading);
    // The caller's position is kept rather than the one just read. If the vehicle moved in
    // between, the next tick sees a difference and publishes new distances.
    m_lastPickingPosition = position;
    m_logContext.debug("startTimerOfPickingResultDistanceUpdate");
    const std::uint64_t seconds = ::qz::base::config::Configuration::getSection("IVI")
                                      .getValue("pos_change_polling_in_s")
                                      .asUInt(0, 3);
    // The configured value is limited before it is narrowed to 32 bits. Without the limit
    // 4294967296 seconds would become 0.
    m_pickingDistanceTimer = startTimerSeconds(0, static_cast<std::uint32_t>(std::min<std::uint64_t>(seconds, UINT32_MAX)));
    if (m_pickingDistanceTimer == nullptr) m_logContext.debug("startTimer failed");
}

// Can be called at any time; without a timer it does nothing. The callers in PickInMap and
// ReleasePickInMap hold m_pickingMutex.
void BLMapCommandBroker::stopDistanceTimer() {
    if (m_pickingDistanceTimer == nullptr) return;
    m_logContext.debug("need stopTimerOfPickingResultDistanceUpdate");
    stopTimer(m_pickingDistanceTimer);
}

// Publishes new distances for the last results, but only while a pick is in use, no other pick is
// outstanding and the vehicle has changed its position or heading since the last update.
void BLMapCommandBroker::onDistanceTimer() {
    std::lock_guard<std::mutex> lock(m_pickingMutex);
    if (!m_pickInMapTriggered) {
        m_logContext.debug("no trigger or release Call<Map::PickInMap>, m_numberOfPickInMap = %d",
                           m_numberOfPickInMap);
        return;
    }
    // While a newer pick is still being worked on, the stored results belong to the older one, so
    // they are not published again.
    if (m_numberOfPickInMap != 0) {
        m_logContext.debug(
            "have other thing, need not startTimerOfPickingResultDistanceUpdate, "
            "m_numberOfPickInMap = %d",
            m_numberOfPickInMap);
        return;
    }
    m_logContext.debug("need PickingResultDistanceUpdate");
    ::qz::nav::geo::GeoPos position;
    double heading = 0;
    if (!readVehicle(position, heading)) return;
    // Compared exactly and without a tolerance: a vehicle that stands still causes no updates, and
    // the smallest change of position or heading causes one.
    if (position == m_lastPickingPosition && heading == m_lastPickingHeading) {
        m_logContext.debug("position or vehicleHeading unchange");
        return;
    }
    m_logContext.debug("position or vehicleHeading change, need notify PickingResultDistanceUpdate");
    m_lastPickingPosition = position;
    m_lastPickingHeading = heading;
    auto& attribute = m_attributes.get<Map::PickingResultDistanceUpdateAttribute>();
    // A copy is changed and then set as a whole, so titles and details stay as they were published
    // and only distances and directions differ.
    Map::PickingResultDistanceUpdateStatus update = attribute.value();
    updatePickingResultDistances(update.pickingResults, position);
    update.mapViewId = mapViewId();
    attribute.setValue(update);
}

// Starts a pick and answers the caller at once; the results follow through PickingResultsAttribute
// when onPickPosition and the detail answers have come in. A failure of the pick is therefore not
// visible in the result of this call.
void BLMapCommandBroker::PickInMap(Call<Map::PickInMapRecord> call) {
    const Map::PickInMapArg& arg = call->m_Argument;
    m_logContext.debug("PickInMap: (%u, %u)", arg.posX, arg.posY);
    if (!instanceValid()) {
        m_logContext.debug("error could not process Call<PickInMap>, no valid m_MapViewInstanceHandle)");
        refuse(call);
        return;
    }
    // The results and details of the previous pick are emptied first, so that
    // RequestPickingDetails finds nothing to publish until the new pick is complete.
    auto results = m_attributes.get<Map::PickingResultsAttribute>().value();
    results.pickingResults.pickingResultList.clear();
    m_attributes.get<Map::PickingResultsAttribute>().setValue(results, false);
    auto details = m_attributes.get<Map::PickingResultDetailsAttribute>().value();
    details.pickingResults.pickingResultList.clear();
    m_attributes.get<Map::PickingResultDetailsAttribute>().setValue(details, false);
    // This has to come before the pick is counted. After a release with details still open, the
    // trigger is false and the reset takes nothing off. If the trigger were set and the count
    // raised to 1 first, the reset would bring it back to 0 and the new pick would look finished.
    resetPickingStore();
    {
        std::lock_guard<std::mutex> lock(m_pickingMutex);
        ++m_numberOfPickInMap;
        m_pickInMapTriggered = true;
        m_logContext.debug("Call<Map::PickInMap>, m_numberOfPickInMap = %d", m_numberOfPickInMap);
        // The distances of the old results are no longer of interest. The timer is started again
        // by propagatePickingResults once the new ones are published.
        stopDistanceTimer();
    }
    const LocalMapSettings::MapDetailTriggerSettings& t = m_localMapSettings->mapDetailTriggerSettings;
    mapviewer::PickOptions options;
    // The engine reads the flags by position, so the order matters: the settings fill the places
    // 0, 4, 7 and 8, place 1 is on in each pick and the rest are off.
    const std::uint8_t flags[12] = {t.showPopUpForPOIs, 1, 0, 0, t.tmcTrafficIcons, 0, 0,
                                    t.addressBookIcons, t.destinationWaypointIcons, 0, 0, 0};
    std::copy(std::begin(flags), std::end(flags), std::begin(options.flags));
    mapviewer::ViewPosition point;
    point.x = static_cast<std::uint16_t>(arg.posX);
    point.y = static_cast<std::uint16_t>(arg.posY);
    // The broker's own answers carry it as their ticket: every view hears every answer.
    m_mapViewerControl->pickPosition(m_mapSessionHandle, m_mapViewInstanceHandle, point, options,
                                     reinterpret_cast<Ticket>(this));
    m_logContext.debug("PickInMap - [PickPosition to PL], destinationWaypointIcons = %d",
                       t.destinationWaypointIcons ? 1 : 0);
    ::qz::comm::succeedCallNoResult(call);
}

// Turns the engine's elements into picking entries. It sorts them into groups, limits each group,
// builds an entry and mostly a detail request for each, and sends the requests at the end. The
// answers come back through the handlers below, and the last one publishes the results.
void BLMapCommandBroker::onPickPosition(Ticket ticket, const mapviewer::PickedElements& elements) {
    if (ticket != reinterpret_cast<Ticket>(this)) return;
    m_logContext.debug("onPickPosition() with %zu elements", elements.size());
    // These are pointers into the engine's list, which is valid during this call only. What is
    // needed later is copied into the entries.
    std::vector<const mapviewer::PickedElement*> kept[GROUPS];
    std::size_t found[GROUPS] = {};
    std::size_t unhandled = 0;
    for (const mapviewer::PickedElement& e : elements) {
        const int group = groupOf(e);
        if (group == -1) continue;
        if (group < 0) {
            ++unhandled;
            continue;
        }
        ++found[group];
        // The limit keeps the first elements in the order the engine gave them. Those beyond it
        // are counted in found, so the log shows how many were left out.
        if (kept[group].size() < kGroupLimit[group]) kept[group].push_back(&e);
    }
    m_logContext.debug(
        "onPickPosition() found: %zu roads (%zu used), %zu destinations (%zu), %zu pois (%zu), %zu "
        "special pois (%zu), %zu traffic icons (%zu), %zu geo positions , %zu unhandled elements",
        found[ROAD], kept[ROAD].size(), found[DESTINATION], kept[DESTINATION].size(), found[POI],
        kept[POI].size(), found[SPECIAL_POI], kept[SPECIAL_POI].size(), found[TRAFFIC],
        kept[TRAFFIC].size(), found[GEO_POS], unhandled);

    // Needed again although PickInMap has done it: with two picks under way, the first answer may
    // already have filled the store and be waiting for details when the second one arrives.
    resetPickingStore();
    // The detail requests of the entries, sent once every entry is in.
    enum class Source { LOCATION, MESSAGES, PARKINGS };
    struct Request {
        Source source;
        std::uint32_t requestId;
        std::vector<std::uint8_t> locationId;
        std::uint32_t id;
        const std::vector<std::int32_t>* fields;
    };
    // Sending is put off until all requests are known, since a handler can be called directly from
    // the sending loop below. If it counted an answer before m_itemsReceived was set, the results
    // would be published half filled.
    std::vector<Request> requests;
    for (const auto& group : kept) {
        for (const mapviewer::PickedElement* e : group) {
            PickingEntry entry;
            entry.kind = e->kind;
            entry.element = e->value;
            entry.result.geoCoordinate.latitude = e->position.latitude;
            entry.result.geoCoordinate.longitude = e->position.longitude;
            // The index is the place the entry will have in m_pickingEntries. An element that is
            // dropped further down does not use it up, and the next one gets the same index.
            const auto index = static_cast<std::uint32_t>(m_pickingEntries.size());
            // The request id carries the call counter in its upper 16 bits and the index in its
            // lower ones. Counter 5 and index 2 give 0x00050002, which pickingEntryOf takes apart
            // again.
            Request request{Source::LOCATION,
                            (index & 0xFFFFu) | (static_cast<std::uint32_t>(m_callCounter) << 16),
                            {}, 0, nullptr};
            const bool trafficKind = e->kind == 6 || e->kind == 10;
            if (e->kind == 1) m_pickedGeoCoordinate = entry.result.geoCoordinate;
            // The kind and the type of the value both have to match. An element where they
            // disagree falls through to the last branch and is left out, so later code can rely on
            // the entry's element type.
            if (const auto* geo = std::get_if<mapviewer::ElementGeoPos>(&e->value); geo && e->kind == 1) {
                entry.result.elementType = ElementType::GEO_POS;
                entry.result.pickingResultDetailData = MapInfos::PickingResultDetailGeoPos{};
                request.locationId = geo->locationId;
            } else if (const auto* poi = std::get_if<mapviewer::ElementPoi>(&e->value); poi && e->kind == 2) {
                entry.result.elementType = ElementType::POI;
                entry.result.pickingResultDetailData = MapInfos::PickingResultDetailPoi{};
                request.locationId = poi->locationId;
            } else if (const auto* road = std::get_if<mapviewer::ElementRoad>(&e->value); road && e->kind == 3) {
                entry.result.elementType = ElementType::ROAD;
                entry.result.pickingResultDetailData = MapInfos::PickingResultDetailRoad{};
                request.locationId = road->locationId;
            } else if (const auto* special = std::get_if<mapviewer::ElementSpecialPoi>(&e->value);
                       special && e->kind == 9) {
                entry.result.elementType = ElementType::ADDRESS_BOOK;
                entry.result.pickingResultDetailData = MapInfos::PickingResultDetailAddressBookPoi{};
                request.locationId = special->locationId;
            } else if (const auto* icon = std::get_if<mapviewer::ElementTrafficIcon>(&e->value);
                       icon && trafficKind) {
                entry.result.elementType = ElementType::TRAFFIC_ICON;
                // The request is built anew, but its id is carried over, since the id ties the
                // answer to this entry.
                request = {Source::MESSAGES, request.requestId, {}, icon->messageId, &kTrafficIconFields};
            } else if (const auto* parking = std::get_if<mapviewer::ElementParkingIcon>(&e->value);
                       parking && trafficKind) {
                entry.result.elementType = ElementType::VICS_PARKING;
                request = {Source::PARKINGS, request.requestId, {}, parking->parkingId, &kParkingFields};
            } else if (const auto* flow = std::get_if<mapviewer::ElementTrafficFlow>(&e->value);
                       flow && e->kind == 7) {
                entry.result.elementType = ElementType::TRAFFIC_ICON;
                // A traffic flow asks for the fields the service reported as supported, not for a
                // fixed list. The pointer leads to the member, so the list in force when the
                // request is sent counts.
                request = {Source::MESSAGES, request.requestId, {}, flow->messageId, &m_trafficMessageFields};
            } else if (const auto* destination = std::get_if<mapviewer::ElementDestination>(&e->value);
                       destination && e->kind == 11) {
                // Complete at once from the route; no request.
                entry.result.elementType = ElementType::DESTINATION;
                // The entry is stored without a request and so does not count among the awaited
                // answers. Without a matching waypoint on the route it is dropped.
                if (fillDestination(entry, *destination)) m_pickingEntries.push_back(entry);
                continue;
            } else {
                m_logContext.debug("onPickPosition - element of kind %u with a value of another kind", e->kind);
                continue;
            }
            if (request.source != Source::LOCATION) {
                if (request.id == 0) {
                    m_logContext.debug(" the invalid messageId 0 is considered an error ");
                    continue;
                }
                MapInfos::PickingResultDetailTm detail;
                // The id is stored in the detail now because the answer may hold several messages
                // or parkings, and the fill methods find the right one by it. It counts as valid
                // only when the answer has confirmed it.
                detail.tmId = request.id;
                entry.result.pickingResultDetailData = detail;
            }
            // An entry and its request are added together, after all checks, so no request can
            // refer to an entry that was dropped.
            m_pickingEntries.push_back(entry);
            requests.push_back(std::move(request));
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_pickingMutex);
        // Counts the awaited answers, not the entries: five entries of which one is a destination
        // give 4.
        m_itemsReceived = static_cast<std::uint32_t>(requests.size());
    }
    // Has to be set before the requests go out. If the services are absent, the loop below can
    // publish the results before it ends and clear the flag; setting it afterwards would leave a
    // finished pick marked as waiting, and the next reset would take it off the count a second
    // time.
    m_pickAwaitingDetails = !requests.empty();
    // With only destinations, or nothing at all, there is no answer to wait for. An empty list is
    // published as well, which ends the pick for the receivers.
    if (requests.empty()) {
        m_logContext.debug("onPickPosition m_itemsReceived = 0, notify pickingResults");
        propagatePickingResults();
        return;
    }
    // The mutex is not held here, because the handlers called for an absent service lock it. If
    // all three of three requests fail this way, the awaited number goes 3, 2, 1, 0, and only the
    // last failure publishes.
    for (const Request& request : requests) {
        switch (request.source) {
            case Source::LOCATION:
                m_logContext.debug("called ResolveLocationId for id %x", request.requestId);
                if (m_location == nullptr) {
                    onResolveLocationIdError(request.requestId);
                } else {
                    m_location->resolveLocationId(request.locationId, request.requestId);
                }
                break;
            case Source::MESSAGES:
                m_logContext.debug("called getMessages for id %x", request.requestId);
                if (m_trafficMessages == nullptr) {
                    // Does the same as onGetMessagesError, which cannot be used here because it
                    // looks for a ticket and none has been issued yet.
                    if (pickingEntryOf(request.requestId, "BLMapCommandBroker::onGetMessages "))
                        countPickingAnswer(false);
                } else {
                    // This service identifies the answer by a ticket, while the other two give the
                    // request id back. holdMessageTicket stores the request id under an address
                    // that serves as the ticket.
                    m_trafficMessages->getMessages({request.id}, *request.fields,
                                                   holdMessageTicket(request.requestId));
                }
                break;
            case Source::PARKINGS:
                m_logContext.debug("called getDynamicParkings for id %x", request.requestId);
                if (m_dynamicParking == nullptr) {
                    onGetDynamicParkingsError(request.requestId);
                } else {
                    m_dynamicParking->getDynamicParkings({request.id}, *request.fields,
                                                         request.requestId);
                }
                break;
        }
    }
}

// Ends a pick for which the engine gave no elements: it is taken off the count and nothing is
// published. After a release the count is already 0 and must not be changed.
void BLMapCommandBroker::pickPositionFailed() {
    std::lock_guard<std::mutex> lock(m_pickingMutex);
    if (!m_pickInMapTriggered) {
        m_logContext.debug("no trigger or release Call<Map::PickInMap>, m_numberOfPickInMap = %d",
                           m_numberOfPickInMap);
        return;
    }
    if (m_numberOfPickInMap > 0) --m_numberOfPickInMap;
    m_logContext.debug("m_numberOfPickInMap--, m_numberOfPickInMap = %d", m_numberOfPickInMap);
}

// Error and not processed end the pick in the same way. The ticket test comes first, because each
// view gets these answers and would otherwise lower its count for another view's pick.
void BLMapCommandBroker::onPickPositionError(Ticket ticket) {
    if (ticket != reinterpret_cast<Ticket>(this)) return;
    m_logContext.debug("onPickPositionError");
    pickPositionFailed();
}

void BLMapCommandBroker::onPickPositionNotProcessed(Ticket ticket) {
    if (ticket != reinterpret_cast<Ticket>(this)) return;
    m_logContext.debug("onPickPositionNotProcessed");
    pickPositionFailed();
}

// The entry has to be filled before the answer is counted, since counting the last answer
// publishes all entries at once.
void BLMapCommandBroker::onResolveLocationId(std::uint32_t requestId, std::int32_t kind,
                                             const location::ResolvedLocation& answer) {
    m_logContext.debug("BLMapCommandBroker::ResolveLocationId onResult received, id=%x", requestId);
    PickingEntry* entry = pickingEntryOf(requestId, "");
    if (entry == nullptr) return;
    fillDetailsFromLocation(*entry, kind, answer);
    countPickingAnswer(true);
}

// The entry stays in the results with the type and coordinates the pick gave it; only its details
// and title are missing. One failed request does not hold back the others.
void BLMapCommandBroker::onResolveLocationIdError(std::uint32_t requestId) {
    m_logContext.debug("BLMapCommandBroker::onResolveLocationIdError");
    if (pickingEntryOf(requestId, "") != nullptr) countPickingAnswer(false);
}

void BLMapCommandBroker::onResolveLocationIdNotProcessed(std::uint32_t requestId) {
    if (pickingEntryOf(requestId, "") != nullptr) countPickingAnswer(false);
}

// Finds the entry for a request id, or null when the id is from an older pick, another view or
// another user of the service. The pointer leads into m_pickingEntries and is valid until the next
// resetPickingStore, so it must not be kept. The prefix only marks the log lines.
BLMapCommandBroker::PickingEntry* BLMapCommandBroker::pickingEntryOf(std::uint32_t requestId,
                                                                     const char* prefix) {
    // Every view hears every location answer: only the current pick of this view counts.
    if ((requestId >> 16) != m_callCounter) {
        m_logContext.debug("%signoring result because uid does not match uid of current call %u",
                           prefix, m_callCounter);
        return nullptr;
    }
    const std::uint32_t index = requestId & 0xFFFFu;
    // A matching counter alone is not enough: the index comes from outside and is checked before
    // it is used as a position in the vector.
    if (index >= m_pickingEntries.size()) {
        m_logContext.debug("%signoring result because index out of range %u", prefix, index);
        return nullptr;
    }
    return &m_pickingEntries[index];
}

// Counts one answer and publishes when none is outstanding. A success raises the answered number,
// a failure lowers the expected one. With three requests, success, failure, success gives 1 of 3,
// 1 of 2, 2 of 2, and the results go out.
void BLMapCommandBroker::countPickingAnswer(bool success) {
    bool complete = false;
    {
        std::lock_guard<std::mutex> lock(m_pickingMutex);
        if (success) {
            ++m_itemsAnswered;
        } else if (m_itemsReceived > 0) {
            --m_itemsReceived;
        }
        complete = m_itemsAnswered >= m_itemsReceived;
    }
    // Called after the lock is released, since propagatePickingResults locks the same mutex, and
    // locking a std::mutex twice in one thread is undefined.
    if (complete) propagatePickingResults();
}

// Stores the request id and uses the address of the stored element as the ticket. The container
// must therefore keep its elements in place when others are added or erased, as std::list does.
BLMapCommandBroker::Ticket BLMapCommandBroker::holdMessageTicket(std::uint32_t requestId) {
    // Held until answered, so that no later request's ticket takes the same address.
    if (m_messageTickets.size() >= kMaxMessageTickets) m_messageTickets.pop_front();
    // When 256 tickets are held, the oldest has made room for this one. An answer to the dropped
    // ticket is then no longer recognised and is treated like another client's.
    m_messageTickets.push_back(requestId);
    return &m_messageTickets.back();
}

// Only addresses are compared and the ticket is never dereferenced, so a ticket of another client,
// whatever it points to, is harmless. A ticket can be taken once; a second answer with it finds
// nothing. The request id is written only on true.
bool BLMapCommandBroker::takeMessageTicket(Ticket ticket, std::uint32_t& requestId) {
    for (auto it = m_messageTickets.begin(); it != m_messageTickets.end(); ++it) {
        if (&*it != ticket) continue;
        requestId = *it;
        m_messageTickets.erase(it);
        return true;
    }
    return false;
}

// The ticket is taken before the pick is checked, so that the ticket of an outdated pick is given
// up as well and does not stay in the list until it is pushed out.
void BLMapCommandBroker::onGetMessages(Ticket ticket, const std::vector<pellium::traffic::Message>& messages) {
    // The service answers every listener: the other clients' answers are theirs.
    std::uint32_t requestId = 0;
    if (!takeMessageTicket(ticket, requestId)) return;
    m_logContext.debug("BLMapCommandBroker::onGetMessages onResult received, id=%x", requestId);
    PickingEntry* entry = pickingEntryOf(requestId, "BLMapCommandBroker::onGetMessages ");
    if (entry == nullptr) return;
    fillTrafficMessageDetails(*entry, messages);
    countPickingAnswer(true);
}

// Failed and unprocessed requests give up their ticket like answered ones. The entry stays without
// headline and title, and the expected number goes down by one.
void BLMapCommandBroker::onGetMessagesError(Ticket ticket) {
    std::uint32_t requestId = 0;
    if (!takeMessageTicket(ticket, requestId)) return;
    m_logContext.debug("BLMapCommandBroker::onGetMessagesError");
    if (pickingEntryOf(requestId, "BLMapCommandBroker::onGetMessages ") != nullptr)
        countPickingAnswer(false);
}

void BLMapCommandBroker::onGetMessagesNotProcessed(Ticket ticket) {
    std::uint32_t requestId = 0;
    if (!takeMessageTicket(ticket, requestId)) return;
    m_logContext.debug("BLMapCommandBroker::onGetMessagesNotProcessed");
    if (pickingEntryOf(requestId, "BLMapCommandBroker::onGetMessages ") != nullptr)
        countPickingAnswer(false);
}

// The ticket is not looked at: the supported fields are a property of the service, so an answer to
// any client will do. onPickPosition uses the list for traffic flow elements, and it replaces the
// former one completely.
void BLMapCommandBroker::onGetSupportedMessageFieldTypes(Ticket, const std::vector<std::int32_t>& types) {
    m_logContext.debug("BLMapCommandBroker::onGetSupportedMessageFieldTypes, store TrafficMessageFields");
    m_trafficMessageFields = types;
}

// After a failure the list stays as it was, and traffic flow elements go on being requested with
// the fields known so far.
void BLMapCommandBroker::onGetSupportedMessageFieldTypesError(Ticket) {
    m_logContext.debug("BLMapCommandBroker::onGetSupportedMessageFieldTypesError");
}

void BLMapCommandBroker::onGetSupportedMessageFieldTypesNotProcessed(Ticket) {
    m_logContext.debug("BLMapCommandBroker::onGetSupportedMessageFieldTypesNotProcessed");
}

// Goes the same way as a location answer: the request id comes back directly, so no ticket is
// involved, and the entry is filled before it is counted.
void BLMapCommandBroker::onGetDynamicParkings(std::uint32_t requestId,
                                              const std::vector<location::DynamicParking>& parkings) {
    m_logContext.debug("BLMapCommandBroker::onGetDynamicParkings onResult received, id=%x", requestId);
    PickingEntry* entry = pickingEntryOf(requestId, "BLMapCommandBroker::onGetDynamicParkings ");
    if (entry == nullptr) return;
    fillParkingDetails(*entry, parkings);
    countPickingAnswer(true);
}

void BLMapCommandBroker::onGetDynamicParkingsError(std::uint32_t requestId) {
    m_logContext.debug("BLMapCommandBroker::onGetDynamicParkingsError");
    if (pickingEntryOf(requestId, "BLMapCommandBroker::onGetDynamicParkings ") != nullptr)
        countPickingAnswer(false);
}

void BLMapCommandBroker::onGetDynamicParkingsNotProcessed(std::uint32_t requestId) {
    m_logContext.debug("BLMapCommandBroker::onGetDynamicParkingsNotProcessed");
    if (pickingEntryOf(requestId, "BLMapCommandBroker::onGetDynamicParkings ") != nullptr)
        countPickingAnswer(false);
}

// Looks for the entry's own message among the answers by its id and takes headline and description
// from it. Without such a message the id stays unconfirmed and the title invalid, but the entry is
// still published.
void BLMapCommandBroker::fillTrafficMessageDetails(PickingEntry& entry,
                                                   const std::vector<pellium::traffic::Message>& messages) {
    MapInfos::PickingResult& result = entry.result;
    auto* detail = std::get_if<MapInfos::PickingResultDetailTm>(&result.pickingResultDetailData);
    if (result.elementType != ElementType::TRAFFIC_ICON || detail == nullptr) return;
    std::string headline;
    for (const pellium::traffic::Message& message : messages) {
        // The id 0 marks an invalid message and never matches. If an id occurs twice, the later
        // message overwrites the earlier one.
        if (message.id == 0 || message.id != detail->tmId) continue;
        detail->tmIdValid = true;
        const std::string event = fieldText(message.fields, 36);
        const std::string road = fieldText(message.fields, 38);
        const std::string kind = fieldText(message.fields, 41);
        // The text of field 36 takes precedence, and field 41 stands in when it is empty.
        if (!event.empty()) {
            headline = event + ", " + road;
        } else {
            // No separator is added when both parts are empty, so the headline stays empty and is
            // not marked valid.
            headline = kind + (kind.empty() && road.empty() ? "" : ", ") + road;
        }
        std::string description;
        const auto texts = message.fields.find(52);
        if (texts != message.fields.end()) {
            // Field 52 is expected as a list of texts; a value of another type leaves the
            // description empty and invalid.
            if (const auto* list = std::get_if<std::vector<std::string>>(&texts->second)) {
                // One blank between texts, empty ones too.
                for (std::size_t i = 0; i < list->size(); ++i) description += (i == 0 ? "" : " ") + (*list)[i];
            }
        }
        detail->headline = headline;
        detail->headlineValid = !headline.empty();
        detail->description = description;
        detail->descriptionValid = !description.empty();
    }
    // The headline doubles as the title of the result, which the lists show and
    // HighlightPickingResult compares.
    result.title = headline;
    result.titleValid = !headline.empty();
}

// Works like fillTrafficMessageDetails with the parking's fields. The difference is that a parking
// that was found has a headline in each case, because a default name replaces an empty one.
void BLMapCommandBroker::fillParkingDetails(PickingEntry& entry,
                                            const std::vector<location::DynamicParking>& parkings) {
    MapInfos::PickingResult& result = entry.result;
    auto* detail = std::get_if<MapInfos::PickingResultDetailTm>(&result.pickingResultDetailData);
    if (detail == nullptr) return;
    for (const location::DynamicParking& parking : parkings) {
        if (parking.id == 0 || parking.id != detail->tmId) continue;
        detail->tmIdValid = true;
        std::string name = fieldText(parking.fields, 0);
        // A parking without a name still has a title.
        if (name.empty()) {
            m_logContext.debug("BLMapCommandBroker::onGetDynamicParkings addDetails no parking name");
            // The default name is English for the language code "eng" and Japanese for all other
            // codes.
            name = m_languageCode == "eng" ? "Parking lot" : "駐車場";
        }
        detail->headline = name;
        detail->headlineValid = true;
        const auto description = parking.fields.find(4);
        if (description != parking.fields.end()) {
            if (const auto* text = std::get_if<std::string>(&description->second)) {
                detail->description = *text;
                detail->descriptionValid = !text->empty();
            }
        }
    }
    // Taken from the detail, so without a matching parking the title is empty and marked invalid.
    result.title = detail->headline;
    result.titleValid = !result.title.empty();
}

// Builds the complete result of a destination icon from the calculated route, without asking a
// service. On false the entry must not be used; the caller drops it. This happens when the route
// has no waypoints or the picked number lies behind the last one.
bool BLMapCommandBroker::fillDestination(PickingEntry& entry, const mapviewer::ElementDestination& picked) {
    common::BLRoute route;
    if (m_routeController != nullptr) m_routeController->getCalculatedRoute(route);
    const std::vector<common::BLRouteWaypoint>& waypoints = route.getWaypoints();
    const std::size_t count = waypoints.size();
    const std::uint32_t number = picked.destinationNumber;
    const std::int32_t current = route.getCurrentWaypointIndex();
    m_logContext.debug(
        "picking result resolution: destination number: %u, route handle: %llu, locationListSize: %zu, "
        "current destination (blRoute): %d",
        number, static_cast<unsigned long long>(picked.routeHandle), count, current);
    if (count == 0) {
        m_logContext.debug("onPickPosition - locationList is null, can't get any information");
        return false;
    }
    if (number >= count) {
        m_logContext.debug("onPickPosition - destination number %u is not on the route", number);
        return false;
    }
    MapInfos::PickingResult& result = entry.result;
    // The picked number counts from 0, and the last waypoint is the destination. With three
    // waypoints, number 2 gets the destination title, while 0 and 1 become "WayPoint 1" and
    // "WayPoint 2". The size is compared with number + 1 in size_t, so the addition is not done in
    // 32 bits where size_t is wider.
    if (count == static_cast<std::size_t>(number) + 1) {
        result.title = m_languageCode == "vie"   ? "Điểm đến "
                       : m_languageCode == "rus" ? "Пункт назначения "
                                                 : "DESTINATION ";
    } else {
        const std::string prefix = m_languageCode == "vie"   ? "Midway "
                                   : m_languageCode == "rus" ? "на полпути "
                                                             : "WayPoint ";
        result.title = prefix + std::to_string(number + 1);
    }
    result.titleValid = true;
    // A reference into the local route, so everything that goes into the result is copied out of
    // it.
    const common::BLLocation& location = waypoints[number].location;
    const auto locationId = location.getLocationId();
    result.locationId.assign(locationId.begin(), locationId.end());
    result.locationIdValid = !result.locationId.empty();
    if (!result.locationIdValid)
        m_logContext.debug("onPickPosition - LocationId is null, can't get any information");

    MapInfos::PickingResultDetailDestination detail;
    detail.locationString = location.getAddressString();
    detail.locationStringValid = !detail.locationString.empty();
    InfoTypes::LocationDetailInfos& infos = detail.locationDetailInfos;
    // The lines appear in the result in this order. Parts the location does not have are empty and
    // are skipped below, so the number of lines varies.
    const std::pair<DetailType, std::string> lines[] = {
        {DetailType::COUNTRY_NAME, location.getCountryString()},
        {DetailType::STATE_NAME, location.getStateString()},
        {DetailType::CITY_NAME, location.getCityString()},
        {DetailType::ZIP_CODE, location.getZipcodeString()},
        {DetailType::STREET_NAME, location.getStreetString()},
        {DetailType::HOUSE_NUMBER, location.getHouseNumberString()},
        {DetailType::CROSS_STREET_NAME, location.getCrossStreetString()},
        {DetailType::CITY_DISTRICT, location.getDistrictString()},
        {DetailType::POI_CATEGORY, location.getPoiCategoryString()},
        {DetailType::BRAND_NAME, location.getPoiBrandString()},
        {DetailType::PHONE_NO, location.getPoiPhoneNumberString()},
        {DetailType::ADDRESS, detail.locationString}};
    for (const auto& line : lines)
        if (!line.second.empty()) addLine(infos, line.first, line.second);
    infos.locationType = InfoTypes::LocationType::POI;
    infos.coordinate.latitude = location.getLatitude();
    infos.coordinate.longitude = location.getLongitude();
    infos.coordinateValid = true;
    infos.destinationMemoryAliasInfoValid = false;
    // The destination number stays zero-based as the engine gave it, whereas the title counts from
    // 1.
    detail.destinationNumber = static_cast<std::uint16_t>(number);
    detail.destinationNumberValid = true;
    // The route's current waypoint index counts from 0 and the segment id from 1, so index 0 gives
    // 1. It tells where the route is at present, not which waypoint was picked.
    detail.routeSegmentId = static_cast<std::uint16_t>(current + 1);
    detail.routeSegmentIdValid = true;
    result.pickingResultDetailData = detail;
    return true;
}

// Fills an entry from the location service's answer, which is either an address or a POI. The
// entry's element type decides which of the two is used and how. When they do not go together,
// title and details stay as onPickPosition set them.
void BLMapCommandBroker::fillDetailsFromLocation(PickingEntry& entry, std::int32_t,
                                                 const location::ResolvedLocation& answer) {
    MapInfos::PickingResult& result = entry.result;
    const auto* address = std::get_if<location::AddressDetails>(&answer);
    const auto* poi = std::get_if<location::PoiItemEx>(&answer);
    // The location id.
    if (address != nullptr && address->valid) {
        // Attribute 177 holds the location id as bytes. The first one of the right type is taken;
        // an entry with that code but another type of value does not end the search.
        for (const auto& a : address->attributes) {
            if (a.code != 177) continue;
            if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&a.value)) {
                result.locationId = *bytes;
                result.locationIdValid = true;
                break;
            }
        }
    } else if (poi != nullptr) {
        for (const auto& a : poi->attributes) {
            const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&a.value);
            // In a POI the value type has to agree as well, and without a break a later id
            // replaces an earlier one.
            if (a.type == 177 && a.valueType == 12 && bytes != nullptr) {
                result.locationId = *bytes;
                result.locationIdValid = true;
            }
        }
    }
    // The texts of an address by code; a later attribute wins.
    std::map<std::uint32_t, std::string> texts;
    if (address != nullptr) {
        for (const auto& a : address->attributes)
            if (const std::string* t = textOf(a.value)) texts[a.code] = *t;
    }
    // A code that did not come gives an empty text, which formatPickedAddress leaves out, so the
    // callers need no tests of their own.
    auto text = [&texts](std::uint32_t code) {
        const auto it = texts.find(code);
        return it == texts.end() ? std::string() : it->second;
    };
    // A POI's lines, for a picked POI and for an address-book entry answered with one alike.
    auto addPoiLines = [](const location::PoiItemEx& item, InfoTypes::LocationDetailInfos& infos,
                          MapInfos::PickingResultDetailAddressBookPoi* book) {
        infos.locationType = InfoTypes::LocationType::POI;
        for (const auto& a : item.attributes) {
            const std::string* t = textOf(a.value);
            // Empty texts make no line, so a line that is present has a content.
            if (t == nullptr || t->empty()) continue;
            switch (a.type) {
                case 1: addLine(infos, DetailType::NAME, *t); break;
                case 3: addLine(infos, DetailType::ADDRESS, *t); break;
                case 4:
                    // A picked POI's number in the Japanese international form only when it is
                    // Japanese; the address book's own numbers stay as the user stored them.
                    addLine(infos, DetailType::PHONE_NO,
                            book != nullptr
                                ? *t
                                : common::BLPhoneNumberNormalizer::toInternationalNumberIfJapanese(*t));
                    // An address-book entry carries the number a second time in a field of its
                    // own, in the same unchanged form as in the line.
                    if (book != nullptr) {
                        book->phoneNumber = *t;
                        book->phoneNumberValid = true;
                    }
                    break;
                case 6: addLine(infos, DetailType::EMAIL, *t); break;
                case 7: addLine(infos, DetailType::WWW, *t); break;
                case 8: addLine(infos, DetailType::BRAND_NAME, *t); break;
                case 9:
                    // One attribute serves as long and as short description, so receivers find the
                    // text under either type.
                    addLine(infos, DetailType::LONG_DESCRIPTION, *t);
                    addLine(infos, DetailType::SHORT_DESCRIPTION, *t);
                    break;
                default: break;
            }
        }
    };
    // Starts from the title the entry has, so a branch that finds no suitable answer does not
    // erase it.
    std::string title = result.title;
    switch (result.elementType) {
        case ElementType::ROAD:
            if (address != nullptr) {
                MapInfos::PickingResultDetailRoad road;
                for (const auto& a : address->attributes) {
                    const std::string* t = textOf(a.value);
                    if (t == nullptr || t->empty()) continue;
                    // Collects the texts of these codes in the order of the answer, without a mark
                    // of which is which.
                    if (a.code == 167 || a.code == 168 || a.code == 170 || a.code == 173 || a.code == 1011)
                        road.roadNumberInfoObject.push_back(*t);
                }
                std::string street = text(170);
                // Tabs are taken out of the street before it goes into the title. The list above
                // keeps the text as it came.
                street.erase(std::remove(street.begin(), street.end(), '\t'), street.end());
                title = formatPickedAddress(text(168), text(173), text(1011), street);
                result.pickingResultDetailData = road;
            }
            break;
        case ElementType::POI:
            if (poi != nullptr) {
                MapInfos::PickingResultDetailPoi detail;
                // The first name that is not empty wins: the POI's own icon, then its category,
                // then its brand. If all are empty, the path stays empty.
                for (const std::string* icon : {&poi->iconName, &poi->categoryName, &poi->brandIcon}) {
                    if (!icon->empty()) {
                        detail.iconData.iconFilePath = *icon;
                        break;
                    }
                }
                // The null says that this is not an address-book entry, so the phone number goes
                // through the normalizer.
                addPoiLines(*poi, detail.locationDetailInfos, nullptr);
                detail.locationDetailInfos.coordinate = result.geoCoordinate;
                detail.locationDetailInfos.coordinateValid = true;
                title = poi->name;
                result.pickingResultDetailData = detail;
            }
            break;
        case ElementType::ADDRESS_BOOK: {
            // The detail is set in each case, even without a usable answer, so the picked
            // coordinate is passed on at least.
            MapInfos::PickingResultDetailAddressBookPoi detail;
            detail.locationDetailInfos.coordinate = result.geoCoordinate;
            detail.locationDetailInfos.coordinateValid = true;
            if (poi != nullptr) {
                addPoiLines(*poi, detail.locationDetailInfos, &detail);
                title = poi->name;
            } else if (address != nullptr) {
                auto& infos = detail.locationDetailInfos;
                infos.locationType = InfoTypes::LocationType::ADDRESS;
                const std::pair<std::uint32_t, DetailType> lines[] = {
                    {166, DetailType::COUNTRY_NAME}, {167, DetailType::STATE_NAME},
                    {168, DetailType::CITY_NAME},    {169, DetailType::ZIP_CODE},
                    {170, DetailType::STREET_NAME},  {173, DetailType::CITY_DISTRICT},
                    {174, DetailType::PHONE_NO},     {1011, DetailType::HOUSE_NUMBER}};
                // The lines follow the order of the attributes. Unlike the POI lines, an empty
                // text makes a line here too; whether the phone number can be used is told by
                // phoneNumberValid.
                for (const auto& a : address->attributes) {
                    const std::string* t = textOf(a.value);
                    if (t == nullptr) continue;
                    for (const auto& l : lines) {
                        if (l.first != a.code) continue;
                        addLine(infos, l.second, *t);
                        if (a.code == 174) {
                            detail.phoneNumber = *t;
                            detail.phoneNumberValid = !t->empty();
                        }
                    }
                }
                title = formatPickedAddress(text(168), text(173), text(1011), text(170));
            }
            result.pickingResultDetailData = detail;
            break;
        }
        case ElementType::GEO_POS:
            if (address != nullptr) {
                MapInfos::PickingResultDetailGeoPos geo;
                std::string houseNumber;
                for (const auto& a : address->attributes) {
                    const std::string* t = textOf(a.value);
                    if (t == nullptr || t->empty()) continue;
                    switch (a.code) {
                        case 167: geo.GeoPosState = *t; break;
                        case 168: geo.GeoPosCity = *t; break;
                        case 173: geo.GeoPosDistrict = *t; break;
                        // The codes 1010 and 1011 both set the house number used for the title. If
                        // both come, the later attribute in the answer decides.
                        case 1010:
                            geo.GeoPosAza = *t;
                            geo.GeoPosExtGaiku = *t;
                            houseNumber = *t;
                            break;
                        case 1011:
                            geo.GeoPosExtGaiku = *t;
                            houseNumber = *t;
                            break;
                        case 1012: geo.GeoPosTiBan = *t; break;
                        // The codes 1013 and 170 share the street field in the same way, so the
                        // later one stays.
                        case 1013:
                            geo.GeoPosEdBan = *t;
                            geo.GeoPosStreet = *t;
                            break;
                        case 170: geo.GeoPosStreet = *t; break;
                        default: break;
                    }
                }
                // The text of code 1012 takes the place of the street. When it is present,
                // district and house number are left out of the title: city "A", district "B" and
                // 1012 "7" give "A, 7".
                title = formatPickedAddress(text(168), text(173), houseNumber, text(1012));
                result.pickingResultDetailData = geo;
            }
            break;
        default:
            break;
    }
    // Validity follows from the text alone, so each branch only has to set the title.
    result.title = title;
    result.titleValid = !title.empty();
}

// Publishes all entries with their distances, takes the pick off the count and starts the distance
// timer if no other pick is outstanding. It locks m_pickingMutex, so it must be called without it.
void BLMapCommandBroker::propagatePickingResults() {
    m_logContext.debug("propagate result to HMI by m_pickingResultsAttribute");
    // From here on the pick is no longer open. If the flag stayed set, the next resetPickingStore
    // would take the same pick off the count again.
    m_pickAwaitingDetails = false;
    auto& attribute = m_attributes.get<Map::PickingResultsAttribute>();
    Map::PickingResultsStatus status = attribute.value();
    status.mapViewId = mapViewId();
    status.pickingResults.pickedGeoCoordinate = m_pickedGeoCoordinate;
    // Built afresh: a later answer never repeats the results of an earlier one.
    status.pickingResults.pickingResultList.clear();
    // The order is that of the groups in onPickPosition: special POIs, destinations, POIs,
    // traffic, roads, geo positions.
    for (const PickingEntry& entry : m_pickingEntries)
        status.pickingResults.pickingResultList.push_back(entry.result);
    ::qz::nav::geo::GeoPos vehicle;
    double heading = 0;
    // Without a vehicle position the results go out all the same, and no distances are calculated
    // for them.
    if (readVehicle(vehicle, heading)) updatePickingResultDistances(status.pickingResults, vehicle);
    // Set before the mutex is taken, so that whatever the attribute does on a change does not run
    // under the lock.
    attribute.setValue(status);
    std::lock_guard<std::mutex> lock(m_pickingMutex);
    // After a release the results are still published, but the count is left alone and no timer is
    // started, as nobody is using the pick any more.
    if (!m_pickInMapTriggered) {
        m_logContext.debug("no trigger or release Call<Map::PickInMap>, m_numberOfPickInMap = %d",
                           m_numberOfPickInMap);
        return;
    }
    if (m_numberOfPickInMap > 0) --m_numberOfPickInMap;
    if (m_numberOfPickInMap == 0) {
        startDistanceTimer(status.pickingResults, vehicle);
    } else {
        m_logContext.debug(
            "have other thing, need not startTimerOfPickingResultDistanceUpdate, "
            "m_numberOfPickInMap = %d",
            m_numberOfPickInMap);
    }
}

// Publishes the current results once more as details, with fresh distances. The elements named in
// the call only matter in that the list must not be empty; the full result list is sent. Without
// results the call succeeds and publishes nothing.
void BLMapCommandBroker::RequestPickingDetails(Call<Map::RequestPickingDetailsRecord> call) {
    m_logContext.debug("Call<Map::RequestPickingDetails>, m_numberOfPickInMap = %d",
                       m_numberOfPickInMap);
    m_logContext.debug("RequestPickingDetails for %zu", call->m_Argument.elementsListForDetails.size());
    const auto& current = m_attributes.get<Map::PickingResultsAttribute>().value();
    if (!call->m_Argument.elementsListForDetails.empty() &&
        !current.pickingResults.pickingResultList.empty()) {
        Map::PickingResultDetailsStatus details;
        details.mapViewId = mapViewId();
        details.pickingResults = current.pickingResults;
        ::qz::nav::geo::GeoPos vehicle;
        double heading = 0;
        if (readVehicle(vehicle, heading)) updatePickingResultDistances(details.pickingResults, vehicle);
        m_attributes.get<Map::PickingResultDetailsAttribute>().setValue(details);
        std::lock_guard<std::mutex> lock(m_pickingMutex);
        if (!m_pickInMapTriggered) {
            m_logContext.debug("no trigger or release Call<Map::PickInMap>, m_numberOfPickInMap = %d",
                               m_numberOfPickInMap);
        } else if (m_numberOfPickInMap != 0) {
            m_logContext.debug(
                "have other thing, need not startTimerOfPickingResultDistanceUpdate, "
                "m_numberOfPickInMap = %d",
                m_numberOfPickInMap);
        } else {
            // The timer goes on from the distances just published, so the first update is measured
            // against this vehicle position.
            startDistanceTimer(details.pickingResults, vehicle);
        }
    }
    ::qz::comm::succeedCallNoResult(call);
}

// Ends the use of the picks: no more distance updates, and answers still under way change no
// count. The entries themselves are kept, so HighlightPickingResult can still find them.
void BLMapCommandBroker::ReleasePickInMap(Call<Map::ReleasePickInMapRecord> call) {
    if (!instanceValid()) {
        m_logContext.debug(
            "error could not process Call<ReleasePickInMap>, no valid m_MapViewInstanceHandle)");
        refuse(call);
        return;
    }
    m_logContext.debug("BL receive Call<ReleasePickInMap>");
    {
        std::lock_guard<std::mutex> lock(m_pickingMutex);
        m_pickInMapTriggered = false;
        // All outstanding picks are given up at once. The places that lower the count test the
        // trigger and the value first, so a late answer cannot take it below 0.
        m_numberOfPickInMap = 0;
        stopDistanceTimer();
    }
    ::qz::comm::succeedCallNoResult(call);
}

// Finds the entries of the wanted results and passes their engine elements back to the engine.
// Results that are unknown or not destinations are left out without an error.
void BLMapCommandBroker::HighlightPickingResult(Call<Map::HighlightPickingResultRecord> call) {
    if (!instanceValid()) {
        m_logContext.debug(
            "error could not process Call<HighlightPickingResult>, no valid m_MapViewInstanceHandle)");
        refuse(call);
        return;
    }
    m_logContext.debug("HighlightPickingResult");
    std::vector<mapviewer::HighlightItem> items;
    for (const MapInfos::PickingResult& wanted : call->m_Argument.pickingResultList) {
        // A result carries no key of the entry, so coordinates and title together identify it. The
        // coordinates are compared exactly, which works only if the caller sends them back as they
        // were published.
        const auto entry = std::find_if(m_pickingEntries.begin(), m_pickingEntries.end(),
                                        [&wanted](const PickingEntry& e) {
                                            return e.result.geoCoordinate.latitude == wanted.geoCoordinate.latitude &&
                                                   e.result.geoCoordinate.longitude == wanted.geoCoordinate.longitude &&
                                                   e.result.title == wanted.title;
                                        });
        if (entry == m_pickingEntries.end() || entry->result.elementType != ElementType::DESTINATION) continue;
        mapviewer::HighlightItem item;
        item.kind = entry->kind;
        // This is the value the engine delivered in onPickPosition, kept unchanged in the entry
        // for this purpose.
        item.value = entry->element;
        item.flag = 1;
        items.push_back(item);
    }
    // The list is sent even when it is empty, so the engine is called for each request that passes
    // the instance check.
    m_mapViewerControl->highlightElements(m_mapSessionHandle, m_mapViewInstanceHandle, items, nullptr);
    ::qz::comm::succeedCallNoResult(call);
}

}  // namespace map
}  // namespace mgr
}  // namespace bl
