// The road book's items taken into the elements, with the detail requests each new item
// asks for; a new locale asks them again.

#include "guidance/BLRouteListHandler.h"
#include "RouteListHandlerTypes.h"

#include "guidance/BLGuidanceVocabulary.h"

#include <algorithm>

namespace bl {
namespace mgr {
namespace guidance {

using namespace routelisthandler;

namespace {
// Turns one road book entry into a route list item. The detail holds one of several kinds: a plain
// number is the waypoint's or the maneuver's index, depending on the type, and is ignored for
// other types. Position details give the on-route flag and the interchange kind. Fields without a
// matching detail stay empty, which later code tells apart from 0 or false.
RouteListItem itemOf(const roadbook::UpdateInformation& update, std::int32_t type) {
    RouteListItem item;
    item.elementId = update.elementId;
    item.locationId = update.locationId;
    item.startOfEvent = update.StartOfEvent;
    item.endOfEvent = update.EndOfEvent;
    if (const std::uint64_t* number = std::get_if<std::uint64_t>(&update.detail)) {
        if (type == WAYPOINT) item.waypointIndex = static_cast<std::uint32_t>(*number);
        if (type == MANEUVER) item.maneuverIndex = static_cast<std::uint16_t>(*number);
    } else if (const roadbook::PositionInfo* position = std::get_if<roadbook::PositionInfo>(&update.detail)) {
        item.isOnRoute = position->m_IsOnRoute == 1;
        item.interchangeKind = position->m_InterchangeKind;
    }
    return item;
}
}  // namespace

// Lets progress through only if it has content, a subscription exists and the route is the
// subscribed one; anything else is logged and dropped before it can touch the elements.
void BLRouteListHandler::onProgressNotification(std::uint8_t route, RouteUid uid,
                                                const std::vector<ProgressInformation>& progress) {
    m_logContext.debug("onProgressNotification: %s UpdateSize: %s", routeText(route, uid).c_str(),
                       progress.empty() ? "none" : std::to_string(progress.size()).c_str());
    if (progress.empty()) {
        m_logContext.error("Information empty!");
        return;
    }
    if (m_subscriptionHandle == 0) {
        m_logContext.debug("Ignoring onProgressNotification, because not subscribed!");
        return;
    }
    if (!isSubscribedRoute(route, uid)) {
        m_logContext.warn("Not our routeHandle! Ignored (%s)", routeText(route, uid).c_str());
        return;
    }
    processUpdateInformationList(progress);
}

void BLRouteListHandler::onProgressNotificationError() {
    m_logContext.warn("RoadBook::onProgressNotificationError!");
}

// Takes a whole notification in before sending anything: the collector gathers the requests of the
// entries, so each service is asked in batches and not once per item.
void BLRouteListHandler::processUpdateInformationList(const std::vector<ProgressInformation>& progress) {
    Collector collector;
    for (const ProgressInformation& entry : progress) {
        const std::int32_t type = entry.m_ElementType;
        if (std::find(m_requestedElementTypes.begin(), m_requestedElementTypes.end(), type) ==
            m_requestedElementTypes.end()) {
            m_logContext.verbose("Skipping elementType: %s, calculationRange: %u[cm], num: %zu",
                                 elementTypeToString(type), entry.m_CalculationRange,
                                 entry.m_UpdateInformation.size());
            continue;
        }
        // A calculation range of 0 leaves nothing of the route uncalculated, so the last waypoint
        // reported is the destination. With a larger range more waypoints may still follow.
        if (type == WAYPOINT && entry.m_CalculationRange == 0 && !entry.m_UpdateInformation.empty()) {
            const RouteListItem last = itemOf(entry.m_UpdateInformation.back(), WAYPOINT);
            m_elements.setDestinationWaypointIndex(last.waypointIndex.value_or(0));
        }
        m_logContext.debug("Processing elementType: %s, calculationRange: %u[cm], num: %zu",
                           elementTypeToString(type), entry.m_CalculationRange, entry.m_UpdateInformation.size());
        processNotificationSets(entry.m_UpdateInformation, type, collector);
        // Ranges only shrink, as the calculation gets nearer the destination: 500000 followed by
        // 200000 gives 200000, and a later 300000 changes nothing. Types missing from a map are
        // not tracked there.
        for (auto* ranges : {&m_rangeWithRouteList, &m_rangeWithoutRouteList}) {
            const auto range = ranges->find(type);
            if (range != ranges->end()) range->second = std::min(range->second, entry.m_CalculationRange);
        }
    }
    // The ranges reported so far are noted before the requests go out.
    updateElementStatus();
    // Every request goes out: a pending count raised for one that is never sent would hold
    // the list back for good.
    sendTravelTimes(collector);
    // processUpdateInformation raises the pending count only when m_guidance is set, so this test
    // cannot drop a request that is being waited for. The ids and the descriptors were added in
    // pairs, which lets onGetDecisionPointInfo match its answer by place.
    if (!collector.decisionPoints.empty() && m_guidance != nullptr) {
        m_logContext.debug("send GetDecisionPointInfo with %zu Elements", collector.decisionPoints.size());
        m_guidance->getDecisionPointInfo(collector.decisionPointIds, newTicket(std::move(collector.decisionPoints)));
    }
    sendManeuverRequests(collector);
    checkElementStatus();
}

// Stores each item and collects the detail requests it leads to. Items that m_elements does not
// store, place names and sections leave early, since they need no element state or travel times.
void BLRouteListHandler::processNotificationSets(const std::vector<UpdateInformation>& items,
                                                 std::int32_t type, Collector& collector) {
    for (const UpdateInformation& update : items) {
        const RouteListItem item = itemOf(update, type);
        if (BLRouteListElements::isZeroLengthRoad(type, item)) {
            m_logContext.debug("ignore road which has the same startPos and endPos");
            continue;
        }
        if (m_logContext.isDebugEnabled()) {
            m_logContext.debug("NotificationSet[%zu]: ElementId:%u, From:%u, To:%u (Len:%d) Type:%s",
                               m_elements.snapshot().elements->size(), item.elementId, item.startOfEvent,
                               item.endOfEvent,
                               static_cast<std::int32_t>(item.startOfEvent - item.endOfEvent),
                               elementTypeToString(type));
            if (item.isOnRoute.has_value() && type >= MOTORWAY_ENTRY && type <= MOTORWAY_JUNCTION) {
                // The pointer cannot be null: itemOf fills isOnRoute only from this same kind of
                // detail.
                const auto* position = std::get_if<roadbook::PositionInfo>(&update.detail);
                m_logContext.debug("positionInfo Type: %d, m_IsOnRoute: %d", position->m_InterchangeKind,
                                   static_cast<int>(position->m_IsOnRoute));
            }
        }
        const BLRouteListElements::Taken taken = m_elements.take(type, item);
        if (!taken.stored) continue;
        if (type == QUARTER) {
            // A place name: asked for its own, nothing else of it is shown.
            if (!item.locationId.empty()) resolveLocation(taken.key, type, item.locationId);
            continue;
        }
        if (BLRouteListElements::isSectionType(type)) continue;
        ElementState& state = m_states[taken.key];
        // Another item can change what the element is called.
        state.name.reset();
        state.inTurnList.reset();
        processUpdateInformation(taken.key, type, item, &collector);
        // Cutting a road at this item asks the times of both parts; the item's own element
        // needs its times as well (a facility that cut a road had none).
        bool ownAsked = false;
        // Roads are cut only at types that mark a point on them, and only once marker positions
        // exist. A road name can arrive after its markers, so it sets off the cutting too.
        if (!m_elements.markerPositions().empty() &&
            (type == WAYPOINT || type == MOTORWAY_EXIT || type == MOTORWAY_JUNCTION ||
             type == TOLL_BOOTH || type == ROAD_NAME || type == FERRY)) {
            for (const BLRouteListElements::Split& cut : m_elements.splitRoadNames()) {
                // Both parts now cover a different stretch, so the name and the turn list decision
                // kept for the old one no longer hold.
                m_states[cut.keptKey].name.reset();
                m_states[cut.keptKey].inTurnList.reset();
                // The new key fell on an element that was already there, so that one has kept
                // values to drop as well. A freshly inserted element has none.
                if (!cut.inserted) {
                    m_states[cut.newKey].name.reset();
                    m_states[cut.newKey].inTurnList.reset();
                }
                // The part before the marker is a road of its own: its name is asked for.
                if (!cut.locationId.empty()) resolveLocation(cut.newKey, ROAD_NAME, cut.locationId);
                collectTravelTimes(cut.keptKey, collector);
                collectTravelTimes(cut.newKey, collector);
                // Notes that the cut already asked for this item's own element, so the line after
                // the loop does not ask for its times a second time.
                ownAsked = ownAsked || cut.keptKey == taken.key || cut.newKey == taken.key;
            }
        }
        // An element known before asked for its times when it was new, so a further item on it
        // does not repeat the request.
        if (taken.isNew && !ownAsked) collectTravelTimes(taken.key, collector);
    }
}

// Sends or collects what one item needs beyond its travel times. The collector is null when called
// from processLocaleChanged: then only the location names are resolved again, decision points are
// not asked for, and the caller collects the maneuvers itself.
void BLRouteListHandler::processUpdateInformation(std::int32_t key, std::int32_t type, const RouteListItem& item,
                                                  Collector* collector) {
    if (type == WAYPOINT) {
        ElementState& state = m_states[key];
        state.waypointIndex = item.waypointIndex.value_or(0);
        m_logContext.debug("processUpdateInformation set wayPointIndex:%d, posKey:%d",
                           static_cast<int>(state.waypointIndex), key);
    }
    // The lanes and the intersection name of a toll booth come with its decision point. The count,
    // the id and the descriptor are added together; if one were missing, the answer would be
    // matched to the wrong element or the element would wait in vain.
    if (type == TOLL_BOOTH && collector != nullptr && m_guidance != nullptr && !item.locationId.empty()) {
        ++m_states[key].pending;
        collector->decisionPointIds.push_back(item.locationId);
        collector->decisionPoints.push_back({key, 0, type});
    }
    if (type == MANEUVER && item.maneuverIndex) {
        ElementState& state = m_states[key];
        state.maneuverIndex = *item.maneuverIndex;
        // Left out without a collector, because processLocaleChanged collects once per element
        // after its items; doing it here too would ask twice.
        if (collector != nullptr) collectManeuver(key, state, *collector);
    }
    if (BLRouteListElements::isSectionType(type)) return;
    if (item.locationId.empty()) {
        // A toll booth without a location is worth a warning, as it also goes without its decision
        // point; for the other types listed it is only a verbose line.
        if (type == TOLL_BOOTH) {
            m_logContext.warn("%s at [%d] has no LocationId", elementTypeToString(type), key);
        } else if (type == WAYPOINT || type == MANEUVER || type == SERVICE_AREA || type == PARKING_AREA ||
                   (type >= MOTORWAY_ENTRY && type <= MOTORWAY_JUNCTION)) {
            m_logContext.verbose("%s at [%d] has no LocationId", elementTypeToString(type), key);
        }
        return;
    }
    if (m_location == nullptr) return;
    // At a service or parking area that item's own location names the element. Other items at the
    // same key do not ask, so their answer cannot replace the name.
    if (type != SERVICE_AREA && type != PARKING_AREA) {
        const auto snapshot = m_elements.snapshot();
        const auto element = snapshot.elements->find(key);
        if (element != snapshot.elements->end() &&
            (element->second.holds(SERVICE_AREA) || element->second.holds(PARKING_AREA))) {
            m_logContext.debug("%s at [%d] already contains an element of type SA/PA, so we should not do the "
                               "ResolveLocationId request",
                               elementTypeToString(type), key);
            return;
        }
    }
    resolveLocation(key, type, item.locationId);
}

// Reacts to the locale property alone; without a provider there is no language to read.
void BLRouteListHandler::onUpdate(const TConfigurationPropertyIds& propertyId) {
    m_logContext.debug("BLRouteListHandler::onUpdate(IBLConfigurationProvider): %d", static_cast<int>(propertyId));
    if (propertyId != CONFIGURATION_PROPERTY_LOCALE || m_configurationProvider == nullptr) return;
    // An empty code (no locale from the engine yet) names the first row of default names, as
    // "eng" does.
    m_language = m_configurationProvider->getLocale().first;
    processLocaleChanged();
}

// Asks again for the texts that depend on the language: the location names of the items, and the
// maneuvers with their meta infos. Travel times are not asked for here, as they do not change with
// the language.
void BLRouteListHandler::processLocaleChanged() {
    m_logContext.debug("processLocaleChanged, LanguageCode: %s", m_language.c_str());
    // The list goes out again once the names in the new language are in.
    if (m_lastRangeWithRouteList != NONE) {
        m_pendingRangesWithRouteList.insert(m_pendingRangesWithRouteList.begin(), m_lastRangeWithRouteList);
    }
    if (m_lastRangeWithoutRouteList != NONE) {
        m_pendingRangesWithoutRouteList.insert(m_pendingRangesWithoutRouteList.begin(), m_lastRangeWithoutRouteList);
    }
    const auto snapshot = m_elements.snapshot();
    Collector collector;
    for (const auto& entry : *snapshot.elements) {
        ElementState& state = m_states[entry.first];
        state.name.reset();
        // The item types and indices are kept in the elements, so the requests can be made again
        // without a new notification from the road book.
        for (const auto& item : entry.second.items) {
            processUpdateInformation(entry.first, item.first, item.second, nullptr);
        }
        // The maneuvers' road names come in the new language too.
        if (state.maneuverIndex) collectManeuver(entry.first, state, collector);
    }
    m_elements.markChanged();
    // Also empty when one of the two guidance services is missing, because collectManeuver then
    // adds nothing.
    if (collector.maneuverIndices.empty()) {
        // None to read again here: the guided route's are.
        if (m_guidance != nullptr && m_guidanceController != nullptr) m_guidanceController->requestManeuverList();
    } else {
        m_logContext.debug("processLocaleChanged, send GetManeuverMetaInfoListExported with %zu Elements",
                           collector.maneuverIndices.size());
        sendManeuverRequests(collector);
    }
    checkElementStatus();
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
