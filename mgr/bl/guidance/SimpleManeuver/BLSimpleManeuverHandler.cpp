/*
 * Turns the engine's maneuver notifications into onNextManeuver calls that carry the maneuver, its
 * meta information, the distance to it and the travel time to it. Control runs through a chain of
 * ticketed requests: guidanceManeuverInfo asks for newly calculated maneuvers, onGetManeuversList
 * stores them and asks for their exported meta information, and requestTravelTime asks the road
 * book for two times whose difference is the time to the maneuver. m_data holds what is known per
 * maneuver index, and m_pending ties each answer to the request it belongs to. A maneuver must be
 * stored before a travel time can be asked for. The result goes to the observers only when
 * notificationDue finds a change worth showing against m_lastNotified.
 */
#include "guidance/BLSimpleManeuverHandler.h"

#include "common/BLUnitFormatter.h"
#include "mainmanager/IInterfaceFactory.h"
#include "common/ObserverWalk.h"

namespace bl {
namespace mgr {
namespace guidance {

namespace pellium = ::qz::sdk::com::quellor::pellium;

namespace {
typedef IListenerAdaptor::IListenerAdaptor<pellium::guidance::Guidance> GuidanceAdaptor;
typedef IListenerAdaptor::IListenerAdaptor<pellium::roadbook::Roadbook> RoadbookAdaptor;
typedef IListenerAdaptor::IListenerAdaptor<pellium::guidance::GuidanceExported> ExportedAdaptor;

// Until the engine's meta information is in, the record itself says where the maneuver is and
// of which type it is (so its travel time can be asked for at once).
SimpleManeuverMetaInfo metaInfoOf(const pellium::guidance::Maneuver& maneuver) {
    SimpleManeuverMetaInfo info;
    // Only the first detail gives the type; a record without details keeps the default type.
    if (!maneuver.details.empty()) info.m_ManeuverType = maneuver.details.front().type;
    info.m_DistanceToEnd = maneuver.distanceToEndCm;
    return info;
}

// Converts the engine's exported meta information, which replaces the provisional values taken
// from the maneuver record. The groups and their records keep the engine's order; of each record
// only type and angle are carried over.
SimpleManeuverMetaInfo metaInfoOf(const pellium::guidance::ManeuverMetaInfo& meta) {
    SimpleManeuverMetaInfo info;
    info.m_ManeuverType = meta.maneuverType;
    info.m_DistanceToEnd = meta.distanceToEndCm;
    info.m_IntersectionName = meta.intersectionName;
    for (const pellium::guidance::ManeuverMetaInfoGroup& group : meta.details) {
        ManeuverMetaInfo::DetailGroup converted;
        converted.kind = group.kind;
        for (const pellium::guidance::ManeuverMetaInfoRecord& record : group.records) {
            converted.records.push_back({record.type, record.angle});
        }
        info.m_Details.details.push_back(converted);
    }
    info.m_Details.LaneRecommendation = meta.laneRecommendation;
    return info;
}
}  // namespace

// Creates the entry when the index is new. Each of the two setters writes its own half and leaves
// the other as it was, so the meta information can arrive later than the maneuver.
void BLSimpleManeuverData::setManeuver(std::int32_t index, const pellium::guidance::Maneuver& maneuver) {
    m_entries[index].m_Maneuver = maneuver;
}

void BLSimpleManeuverData::setMetaInfo(std::int32_t index, const SimpleManeuverMetaInfo& metaInfo) {
    m_entries[index].m_ManeuverMetaInfo = metaInfo;
}

// Hands out a copy, so callers may fill in the time data without changing what is stored. When the
// index is unknown, out is left untouched.
bool BLSimpleManeuverData::getEntry(std::int32_t index, ManeuverStorage& out) const {
    const auto found = m_entries.find(index);
    if (found == m_entries.end()) return false;
    out = found->second;
    return true;
}

BLSimpleManeuverHandler::BLSimpleManeuverHandler(const qz::core::ResourcesBinder& binder,
                                                 main::IInterfaceFactory* factory)
    : GuidanceAdaptor(binder),
      RoadbookAdaptor(binder),
      ExportedAdaptor(binder),
      m_logContext("bl::mgr::guidance::BLSimpleManeuverHandler"),
      m_interfaceFactory(factory) {}

// Detaches in case stop was not called. The engine interfaces passed to start must therefore still
// exist here, unless stop has already run.
BLSimpleManeuverHandler::~BLSimpleManeuverHandler() { detach(); }

void BLSimpleManeuverHandler::start() {
    if (m_interfaceFactory == nullptr) return;
    start(m_interfaceFactory->getGuidance(), m_interfaceFactory->getRoadbook(),
          m_interfaceFactory->getGuidanceExported());
}

// Any of the three interfaces may be null; the requests that need it are then skipped. The
// pointers are overwritten without detaching from earlier ones, so stop has to come before a start
// with other interfaces.
void BLSimpleManeuverHandler::start(pellium::guidance::Guidance* guidance, pellium::roadbook::Roadbook* roadBook,
                                    pellium::guidance::GuidanceExported* guidanceExported) {
    m_logContext.debug("BLSimpleManeuverHandler::start");
    m_guidance = guidance;
    m_roadBook = roadBook;
    m_guidanceExported = guidanceExported;
    // The class has one listener adaptor base per engine interface, and the cast picks the one
    // meant here. detach uses the same casts, so that the pointer removed is the pointer added.
    if (m_guidance != nullptr) m_guidance->addListener(static_cast<GuidanceAdaptor*>(this));
    if (m_roadBook != nullptr) m_roadBook->addListener(static_cast<RoadbookAdaptor*>(this));
    if (m_guidanceExported != nullptr) m_guidanceExported->addListener(static_cast<ExportedAdaptor*>(this));
}

void BLSimpleManeuverHandler::stop() {
    m_logContext.debug("BLSimpleManeuverHandler::stop");
    detach();
}

void BLSimpleManeuverHandler::detach() {
    if (m_guidance != nullptr) m_guidance->removeListener(static_cast<GuidanceAdaptor*>(this));
    if (m_roadBook != nullptr) m_roadBook->removeListener(static_cast<RoadbookAdaptor*>(this));
    if (m_guidanceExported != nullptr) m_guidanceExported->removeListener(static_cast<ExportedAdaptor*>(this));
    // With the pointers cleared, a second detach does nothing, as when the destructor follows
    // stop, and later requests find no interface to call.
    m_guidance = nullptr;
    m_roadBook = nullptr;
    m_guidanceExported = nullptr;
}

void BLSimpleManeuverHandler::subscribeManeuverInfo() {
    if (m_guidance != nullptr) m_guidance->subscribeGuidanceManeuverInfo();
}

void BLSimpleManeuverHandler::unsubscribeManeuverInfo() {
    if (m_guidance != nullptr) m_guidance->unsubscribeGuidanceManeuverInfo();
    resetState();
    // Forgets the time and distance last notified. A reported travel time is at least 1 s, so the
    // first result after a new subscription differs from the cleared data and goes out.
    // resetManeuverInfo keeps them, so there an unchanged maneuver is not announced twice.
    m_lastNotified.m_SimpleTimeData = SimpleTimeData();
}

void BLSimpleManeuverHandler::resetManeuverInfo() { resetState(); }

// The requested number and the stored entries have to be reset together: with the number kept, the
// cleared indices would not be requested again by guidanceManeuverInfo. While m_data is empty,
// requestTravelTime returns early.
void BLSimpleManeuverHandler::resetState() {
    m_currentManeuverHandle = -1;
    m_maneuverRequestedNum = 0;
    m_routeHandle = 0;
    m_routeUid = RoadBookRouteUid();
    m_distanceToManeuver = 0;
    m_data.clear();
}

void BLSimpleManeuverHandler::setSystemLanguage(std::int32_t language) {
    if (language == m_systemLanguage) return;
    m_systemLanguage = language;
    // The figures may be the same as before, so the next travel time result is forced through
    // notificationDue.
    m_force = true;
}

void BLSimpleManeuverHandler::guidanceManeuverInfo(std::uint8_t routeHandle, const RoadBookRouteUid& uid,
                                                   std::int16_t currentManeuverHandle, std::int32_t distanceCentimeter,
                                                   std::int32_t maneuverPhase, std::int32_t nextManeuverPhase,
                                                   std::uint16_t calculatedManeuverNumber) {
    if (currentManeuverHandle != m_currentManeuverHandle) {
        m_logContext.debug("BLSimpleManeuverHandler::GuidanceManeuverInfo received routeHandle %u "
                           "currentManeuverHandle %d distanceCentimeter %d calculatedManeuverNumber %u "
                           "maneuverPhase %d nextManeuverPhase %d",
                           routeHandle, currentManeuverHandle, distanceCentimeter, calculatedManeuverNumber,
                           maneuverPhase, nextManeuverPhase);
    }
    // Only the part not yet requested is fetched. With 5 requested and 8 calculated, the request
    // has offset 5 and number 3.
    if (calculatedManeuverNumber > m_maneuverRequestedNum) requestManeuverInfo(routeHandle, calculatedManeuverNumber);
    if (currentManeuverHandle < 0) {
        // A negative handle means there is no current maneuver. Starting from 0 again makes the
        // next positive number fetch the whole list, which overwrites the entries index by index.
        m_maneuverRequestedNum = 0;
        return;
    }
    // The stored handle only moves forward until resetState sets it back to -1. The travel time
    // below is asked for the handle just received, not for the stored one.
    if (currentManeuverHandle > m_currentManeuverHandle) {
        m_logContext.debug("BLSimpleManeuverHandler::notifyGuidanceManeuverInfo  currentManeuverHandle : %d"
                           " m_currentManeuverHandle : %d",
                           currentManeuverHandle, m_currentManeuverHandle);
        m_currentManeuverHandle = currentManeuverHandle;
    }
    m_distanceToManeuver = distanceCentimeter;
    requestTravelTime(currentManeuverHandle, distanceCentimeter, routeHandle, uid);
}

void BLSimpleManeuverHandler::requestManeuverInfo(std::uint8_t routeHandle, std::uint16_t calculated) {
    m_logContext.debug("BLSimpleManeuverHandler::requestManeuverInfo calculatedManeuverNumber = %u, "
                       "m_maneuverRequestedNum = %u",
                       calculated, m_maneuverRequestedNum);
    if (calculated == 0 || calculated < m_maneuverRequestedNum) return;
    if (m_guidance != nullptr) {
        BLSimpleManeuverStorage token;
        token.routeHandle = routeHandle;
        token.offsetRequest = static_cast<std::uint16_t>(m_maneuverRequestedNum);
        token.numberRequest = static_cast<std::uint16_t>(calculated - m_maneuverRequestedNum);
        m_guidance->getManeuversList(token.numberRequest, token.offsetRequest, m_pending.hand(token));
    }
    // Counted when asked for, not when answered, so notifications that arrive in between do not
    // request the same maneuvers again.
    m_maneuverRequestedNum = calculated;
}

// Fetches everything requested so far once more, from index 0, and renews the travel time of the
// current maneuver. Route handle and uid are those requestTravelTime last remembered.
void BLSimpleManeuverHandler::requestManeuverList() {
    m_logContext.warn("BLSimpleManeuverHandler::requestManeuverList()");
    if (m_guidance != nullptr) {
        BLSimpleManeuverStorage token;
        token.routeHandle = m_routeHandle;
        token.numberRequest = static_cast<std::uint16_t>(m_maneuverRequestedNum);
        m_guidance->getManeuversList(token.numberRequest, 0, m_pending.hand(token));
    }
    if (m_currentManeuverHandle >= 0) {
        requestTravelTime(m_currentManeuverHandle, m_distanceToManeuver, m_routeHandle, m_routeUid);
    }
}

void BLSimpleManeuverHandler::onGetManeuversList(Ticket ticket, std::uint16_t numberOfManeuvers,
                                                 const std::vector<Maneuver>& maneuvers) {
    m_logContext.debug("BLSimpleManeuverHandler::onGetManeuversList NumberOfManeuvers=%u size=%zu", numberOfManeuvers,
                       maneuvers.size());
    // The engine answers every listener: only our own tickets count.
    std::unique_ptr<BLSimpleManeuverStorage> token = m_pending.take(ticket);
    if (!token) return;
    m_logContext.debug("onGetManeuversList offsetRequest:%unumberRequest:%u", token->offsetRequest,
                       token->numberRequest);
    // The token gives the place of the answer in m_data: offset 5 and number 3 fill the indices 5,
    // 6 and 7. Surplus maneuvers are ignored, and a shorter answer stores fewer entries.
    const std::int32_t end = token->offsetRequest + token->numberRequest;
    std::int32_t index = token->offsetRequest;
    std::vector<std::uint16_t> indices;
    for (auto it = maneuvers.begin(); it != maneuvers.end() && index < end; ++it, ++index) {
        m_data.setManeuver(index, *it);
        m_data.setMetaInfo(index, metaInfoOf(*it));
        indices.push_back(static_cast<std::uint16_t>(index));
    }
    // Without the exported interface the values taken from the records stay in use.
    if (m_guidanceExported == nullptr) return;
    const std::uint8_t route = token->routeHandle;
    // The same request data goes along under the new ticket, so the second answer can be checked
    // against the same index range.
    m_guidanceExported->getManeuverMetaInfoListExported(route, indices, m_pending.hand(*token));
}

void BLSimpleManeuverHandler::onGetManeuverMetaInfoListExported(
    Ticket ticket, const std::map<std::uint16_t, pellium::guidance::ManeuverMetaInfo>& metaInfos) {
    const std::unique_ptr<BLSimpleManeuverStorage> token = m_pending.take(ticket);
    if (!token) return;
    m_logContext.debug("onGetManeuverMetaInfoListExported offsetRequest:%unumberRequest:%u", token->offsetRequest,
                       token->numberRequest);
    const std::int32_t end = token->offsetRequest + token->numberRequest;
    for (const auto& entry : metaInfos) {
        // Entries outside the requested range are skipped; for offset 5 and number 3 only the keys
        // 5 to 7 are taken.
        if (entry.first < token->offsetRequest || entry.first >= end) continue;
        m_data.setMetaInfo(entry.first, metaInfoOf(entry.second));
        // The maneuver already shown may now show another symbol: the next time is handed on.
        if (entry.first == m_currentManeuverHandle) m_force = true;
    }
}

void BLSimpleManeuverHandler::onGetManeuverMetaInfoListExportedError(Ticket ticket) {
    // Taking the ticket drops the stored request even though nothing else is done; a ticket of
    // another listener yields no token and is not logged.
    if (m_pending.take(ticket)) m_logContext.debug("BLSimpleManeuverHandler::onGetManeuverMetaInfoListExportedError");
}

void BLSimpleManeuverHandler::onGetManeuverMetaInfoListExportedNotProcessed(Ticket ticket) { m_pending.take(ticket); }


void BLSimpleManeuverHandler::onGetManeuversListError(Ticket ticket) {
    if (m_pending.take(ticket)) m_logContext.debug("BLSimpleManeuverHandler::onGetManeuversListError");
}

void BLSimpleManeuverHandler::onGetManeuversListNotProcessed(Ticket ticket) { m_pending.take(ticket); }

// Asks for the travel time to the route's end from two points, the maneuver and the vehicle. A
// maneuver 500000 cm before the end and 30000 cm ahead gives the points 500000 and 530000. Without
// a stored entry nothing is asked, and a later notification tries again.
void BLSimpleManeuverHandler::requestTravelTime(std::int32_t index, std::int32_t distance, std::uint8_t routeHandle,
                                                const RoadBookRouteUid& uid) {
    ManeuverStorage entry;
    if (!m_data.getEntry(index, entry)) return;
    if (m_roadBook == nullptr) return;
    const std::uint32_t maneuverToEnd = entry.m_ManeuverMetaInfo.m_DistanceToEnd;
    const std::uint32_t positionToEnd = maneuverToEnd + static_cast<std::uint32_t>(distance);
    // Remembered only when a request goes out, because onGetRemainingTravelTime compares the
    // answer's route with them.
    m_routeHandle = routeHandle;
    m_routeUid = uid;
    BLSimpleManeuverStorage token;
    token.maneuverIndex = index;
    token.maneuverDistanceToEnd = maneuverToEnd;
    token.positionDistanceToEnd = positionToEnd;
    token.distanceToManeuver = distance;
    m_roadBook->getRemainingTravelTime(routeHandle, uid, pellium::roadbook::TIME_MODE_TO_END,
                                       {maneuverToEnd, positionToEnd}, m_pending.hand(token));
}

void BLSimpleManeuverHandler::onGetRemainingTravelTime(Ticket ticket, std::uint8_t route, RoadBookRouteUid uid,
                                                       const std::vector<pellium::roadbook::TravelTime>& times) {
    const std::unique_ptr<BLSimpleManeuverStorage> token = m_pending.take(ticket);
    if (!token) return;
    // An answer for a route or calculation other than the one last asked for is dropped, since its
    // times no longer fit.
    if (route != m_routeHandle || uid.m_Uid != m_routeUid.m_Uid || uid.m_Watermark != m_routeUid.m_Watermark) return;
    std::uint32_t toEndFromVehicle = 0;
    std::uint32_t toEndFromManeuver = 0;
    for (const pellium::roadbook::TravelTime& time : times) {
        // The times are matched by distance, not by position in the answer. If a distance is
        // missing, its time stays 0.
        if (time.distanceCm == token->positionDistanceToEnd) toEndFromVehicle = time.travelTimeS;
        if (time.distanceCm == token->maneuverDistanceToEnd) toEndFromManeuver = time.travelTimeS;
    }
    m_logContext.debug("BLSimpleManeuverHandler::onGetRemainingTravelTime traveTimeDisToEnd: %u traveTimeManeToEnd: %u",
                       toEndFromVehicle, toEndFromManeuver);
    // The vehicle must be further from the end in time than the maneuver. This also keeps the
    // unsigned subtraction below from wrapping: 430 s and 400 s give 30 s, while equal times give
    // no notification.
    if (toEndFromVehicle == 0 || toEndFromVehicle <= toEndFromManeuver) return;
    ManeuverStorage storage;
    // Looked up again because the entry may have been replaced or cleared since the request. The
    // distance below comes from the token, so that it belongs to the same vehicle position as the
    // time.
    if (!m_data.getEntry(token->maneuverIndex, storage)) return;
    storage.m_SimpleTimeData.m_traveTimeToManeuver = toEndFromVehicle - toEndFromManeuver;
    storage.m_SimpleTimeData.m_distanceManeuver =
        static_cast<std::uint32_t>(common::BLUnitFormatter::roundDistance(token->distanceToManeuver));
    m_logContext.debug("maneuverStorage.m_SimpleTimeData.m_distanceManeuver %u"
                       " maneuverStorage.m_SimpleTimeData.m_traveTimeToManeuver: %u",
                       storage.m_SimpleTimeData.m_distanceManeuver, storage.m_SimpleTimeData.m_traveTimeToManeuver);
    if (!notificationDue(storage)) return;
    m_logContext.debug("maneuverStorage.m_ManeuverMetaInfo.m_ManeuverType = %d, "
                       "maneuverStorage.m_Maneuver.m_RoadNameAfterManeuver = %s",
                       storage.m_ManeuverMetaInfo.m_ManeuverType, storage.m_Maneuver.roadNameAfter.c_str());
    common::forEachLive(m_observers,
                        [&](IBLManeuverListHandlerObserver* observer) { observer->onNextManeuver(storage); });
    // Updated only after a notification. Small distance changes therefore add up against the last
    // value shown until they are due.
    m_lastNotified = storage;
}

// Decides whether a result differs enough from the last one notified. Travel time, maneuver type
// and road name count at any change; distance alone counts in steps that grow with the distance.
bool BLSimpleManeuverHandler::notificationDue(const ManeuverStorage& next) {
    if (m_force) {
        // The force flag is good for one notification.
        m_force = false;
        return true;
    }
    const SimpleTimeData& last = m_lastNotified.m_SimpleTimeData;
    const SimpleTimeData& now = next.m_SimpleTimeData;
    if (now.m_traveTimeToManeuver != last.m_traveTimeToManeuver) return true;
    if (next.m_ManeuverMetaInfo.m_ManeuverType != m_lastNotified.m_ManeuverMetaInfo.m_ManeuverType) return true;
    if (next.m_Maneuver.roadNameAfter != m_lastNotified.m_Maneuver.roadNameAfter) return true;
    if (now.m_distanceManeuver == last.m_distanceManeuver) return false;
    // Matters only for distances above 9998999, which the steps below would refuse; for smaller
    // ones the subtraction from 0 wraps and is due anyway.
    if (last.m_distanceManeuver == 0) return true;
    const std::uint32_t d = now.m_distanceManeuver;
    // Unsigned on purpose: a grown distance wraps to a large step and is due.
    const std::uint32_t step = last.m_distanceManeuver - d;
    if (d < 1000) return true;
    // From 1000 to 9999 a step of at least 100 is needed: after 5000, a distance of 4950 is held
    // back and 4900 goes out. From 10000 on the step is 1000.
    if (d <= 9999) return step > 99;
    if (d <= 9998999) return step >= 1000;
    // Beyond 9998999 a change of distance alone is not reported once a distance has been shown.
    return false;
}

void BLSimpleManeuverHandler::onGetRemainingTravelTimeError(Ticket ticket) {
    if (m_pending.take(ticket)) m_logContext.debug("BLSimpleManeuverHandler::onGetRemainingTravelTimeError");
}

// Nothing is reported; the ticket is taken so that the request does not stay in m_pending.
void BLSimpleManeuverHandler::onGetRemainingTravelTimeNotProcessed(Ticket ticket) { m_pending.take(ticket); }

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
