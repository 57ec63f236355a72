// The remaining travel times at the elements' ends and at the car, asked again as the car
// moves.

#include "guidance/BLRouteListHandler.h"
#include "RouteListHandlerTypes.h"

#include <algorithm>

namespace bl {
namespace mgr {
namespace guidance {

using namespace routelisthandler;

// Adds an element's distances to a request that sendTravelTimes sends later. Distances and
// descriptors must grow in step, because the answer is matched by position alone. Each entry
// raises pending by one, and the answer lowers it again. An element from 1500 to 1000 gives two
// entries, one whose start and end are equal gives a single one.
void BLRouteListHandler::collectTravelTimes(std::int32_t key, Collector& collector) {
    const auto snapshot = m_elements.snapshot();
    const auto element = snapshot.elements->find(key);
    // An unknown key or an element without items leaves the collector untouched and creates no
    // state.
    if (element == snapshot.elements->end() || element->second.items.empty()) return;
    const std::int32_t type = element->second.items.front().first;
    const RouteListItem& item = element->second.items.front().second;
    ElementState& state = m_states[key];
    // The start of the route is asked for once and marked TT_DESTINATION, because its remaining
    // time and distance are those of the whole route.
    if (type == START_OF_ROUTE) {
        collector.distances.push_back(item.startOfEvent);
        collector.descriptors.push_back({key, TT_DESTINATION, 0});
        ++state.pending;
        return;
    }
    collector.distances.push_back(item.startOfEvent);
    collector.descriptors.push_back({key, TT_START, 0});
    ++state.pending;
    if (item.endOfEvent != item.startOfEvent) {
        collector.distances.push_back(item.endOfEvent);
        collector.descriptors.push_back({key, TT_END, 0});
        ++state.pending;
    }
}

// Sends what was collected as one request. The descriptors move into the ticket and come back with
// the answer, while the distances go to the road book.
void BLRouteListHandler::sendTravelTimes(Collector& collector) {
    if (collector.descriptors.empty()) return;
    if (m_roadBook == nullptr) {
        // No answer will come without a road book, so the pending counts raised by
        // collectTravelTimes are taken back; otherwise the elements would go on waiting.
        for (const Descriptor& descriptor : collector.descriptors) {
            const auto state = m_states.find(descriptor.key);
            if (state != m_states.end() && state->second.pending > 0) --state->second.pending;
        }
        return;
    }
    m_logContext.debug("send RemainingTravelTime to PL with distanceList:%zu", collector.distances.size());
    const Ticket ticket = newTicket(std::move(collector.descriptors));
    m_roadBook->getRemainingTravelTime(m_subscribedRouteHandle, m_routeIdentification,
                                       roadbook::TIME_MODE_TO_END, collector.distances, ticket);
}

// Handles the answers to three sorts of request: element times, the car's position, and the full
// update that holds both. Element times are stored first, then the kind of the first descriptor
// decides what happens for the car.
void BLRouteListHandler::onGetRemainingTravelTime(Ticket ticket, std::uint8_t route, RouteUid uid,
                                                  const std::vector<TravelTime>& times) {
    std::unique_ptr<Descriptors> descriptors = takeTicket(ticket);
    m_logContext.debug("onGetRemainingTravelTime: %s TravelTimeList: %zu", routeText(route, uid).c_str(),
                       times.size());
    // Not asked by this handler, or for a road book thrown away since.
    if (!descriptors) {
        m_logContext.debug("onGetRemainingTravelTime: no ticket data");
        return;
    }
    const auto snapshot = m_elements.snapshot();
    if (snapshot.elements->empty()) {
        m_logContext.debug("ignoring result because elementInformationList is empty");
        return;
    }
    if (times.empty()) {
        m_logContext.error("TravelTimeList empty!");
        return;
    }
    if (route != m_subscribedRouteHandle) {
        m_logContext.debug("Not our routeHandle! (%s)", routeText(route, uid).c_str());
        return;
    }
    // The car's entry, if there is one, stands first in the request, so the front descriptor tells
    // the sort of request. The requests built here carry at least one descriptor.
    const std::int32_t firstKind = descriptors->front().kind;
    bool stored = false;
    // Bounded by the shorter list, so an answer with fewer times than were asked for fills the
    // leading entries and leaves the rest unchanged.
    const std::size_t n = std::min(descriptors->size(), times.size());
    for (std::size_t i = 0; i < n; ++i) {
        const Descriptor& descriptor = (*descriptors)[i];
        // The car's own entries name no element.
        if (descriptor.kind == TT_POSITION || descriptor.kind == TT_UPDATE) continue;
        const auto state = m_states.find(descriptor.key);
        // The element must have a state and still be in the snapshot. If not, the loop ends there,
        // but times stored before it are kept and still reach checkElementStatus.
        if (state == m_states.end() || snapshot.elements->count(descriptor.key) == 0) {
            m_logContext.error("onGetRemainingTravelTime: index out of range");
            break;
        }
        const std::int32_t seconds = static_cast<std::int32_t>(times[i].travelTimeS);
        ElementState& element = state->second;
        if (descriptor.kind == TT_START || descriptor.kind == TT_END ||
            descriptor.kind == TT_DESTINATION) {
            // updateTravelTime asks without raising pending, so the count may already be 0 when
            // its answer arrives; the test keeps it from going negative.
            if (element.pending > 0) --element.pending;
            m_positionChanged = true;
            stored = true;
        }
        switch (descriptor.kind) {
            case TT_START:
                element.timeAtStart = seconds;
                m_logContext.debug("GetRemainingTravelTime[%d]: start(%ucm, %ds)", descriptor.key,
                                   times[i].distanceCm, seconds);
                break;
            case TT_END:
                element.timeAtEnd = seconds;
                m_logContext.debug("GetRemainingTravelTime[%d]: end(%ucm, %ds)", descriptor.key,
                                   times[i].distanceCm, seconds);
                break;
            case TT_DESTINATION:
                element.timeAtStart = seconds;
                // Until a car position is known, the time for the whole route stands in as the
                // car's remaining time. Later answers leave the car's time alone.
                if (!m_position.carPosition()) m_position.updatedTime(seconds);
                // Kept for demoChangedOff, which puts the car back to this distance.
                m_lengthToDest = times[i].distanceCm;
                m_logContext.debug("GetRemainingTravelTime[%d]: DESTINATION(%ucm, %ds)",
                                   descriptor.key, times[i].distanceCm, seconds);
                break;
            default:
                break;
        }
    }
    // Runs once after the loop, when the pending counts of the whole answer have been brought up
    // to date.
    if (stored) checkElementStatus();
    const std::int32_t first = static_cast<std::int32_t>(times.front().travelTimeS);
    if (firstKind == TT_POSITION) {
        m_positionChanged = true;
        m_logContext.debug("GetRemainingTravelTime[0]: POSITION(%ucm, %ds)", times.front().distanceCm, first);
        const BLRouteListPosition::Time time = m_position.positionTime(first);
        // positionTime decides whether the new time calls for more. A full update goes out as a
        // separate request, whose answer comes back here as TT_UPDATE.
        if (time.updateAll) updateTravelTime();
        if (time.sendList) updateRouteInfo(true);
    } else if (firstKind == TT_UPDATE) {
        m_position.updatedTime(first);
        m_positionChanged = true;
        m_logContext.debug("GetRemainingTravelTime[0]: UPDATE(%ucm, %ds)", times.front().distanceCm, first);
        // Comes after the loop on purpose: the element times from the same answer are already
        // stored, so they and the car's time go out together.
        updateRouteInfo(true);
    }
}

void BLRouteListHandler::failTravelTimeRequest(Ticket ticket, const char* line) {
    // The ticket is looked up before failDetailRequest deals with it, so that the refusal of a
    // foreign request does not reach m_position.
    if (m_tickets.count(ticket) != 0) m_position.updateFailed();
    failDetailRequest(ticket, line);
}

void BLRouteListHandler::onGetRemainingTravelTimeError(Ticket ticket) {
    failTravelTimeRequest(ticket, "onGetRemainingTravelTimeError!");
}

void BLRouteListHandler::onGetRemainingTravelTimeNotProcessed(Ticket ticket) {
    failTravelTimeRequest(ticket, "onGetRemainingTravelTimeNotProcessed!");
}

// Picks the position that belongs to the subscribed route in its current state, lets m_position
// judge the movement, and asks for the remaining time only if the step was taken.
void BLRouteListHandler::setVehiclePositionInformation(const std::vector<VehiclePosition>& positions) {
    if (!m_positionNotificationsOn) return;
    m_logContext.debug("BLRouteListHandler::setVehiclePositionInformation called");
    const auto found = std::find_if(positions.begin(), positions.end(), [this](const VehiclePosition& p) {
        return isSubscribedRoute(p.m_RouteHandle, p.uid);
    });
    if (found == positions.end()) {
        m_logContext.error("setVehiclePositionInformation: current car position not found!");
        return;
    }
    // Read before move, which receives the new position; the old value is needed for the log lines
    // below.
    const std::optional<std::int32_t> old = m_position.carPosition();
    const BLRouteListPosition::Step step = m_position.move(
        static_cast<std::int32_t>(found->carPositionCm), m_window.firstElementLength(), m_firstHighwayDistance);
    if (old) {
        // Positions are in centimetres and logged in whole metres, cut off: 12345 becomes 123.
        m_logContext.debug("car position old=%d[m], new=%d[m]", static_cast<int>(*old * 0.01),
                           static_cast<int>(found->carPositionCm * 0.01));
    }
    // Comes before the test for taken, so the full list can be requested even by a movement that
    // is otherwise ignored.
    if (step.sendFullList) m_window.sendFullList();
    if (!step.taken) return;
    if (old) {
        m_logContext.debug("setVehiclePositionInformation: car position update old=%d[m], new=%d[m]",
                           static_cast<int>(*old * 0.01), static_cast<int>(found->carPositionCm * 0.01));
    }
    m_positionChanged = true;
    if (step.resetThrottle) m_throttle.resetLastUpdate();
    requestPositionTravelTime();
}

// Asks for the time at the car alone. Key 0 is a filler, as the TT_POSITION kind names no element.
// A car position must be set before the call, because it is dereferenced here.
void BLRouteListHandler::requestPositionTravelTime() {
    if (m_roadBook == nullptr) {
        m_logContext.error("m_pRoadBook is null");
        return;
    }
    const Ticket ticket = newTicket({{0, TT_POSITION, 0}});
    m_roadBook->getRemainingTravelTime(m_subscribedRouteHandle, m_routeIdentification,
                                       roadbook::TIME_MODE_TO_END,
                                       {static_cast<std::uint32_t>(*m_position.carPosition())}, ticket);
}

void BLRouteListHandler::demoChangedOff() {
    m_logContext.debug("demoChangedOff");
    if (!m_lengthToDest) {
        m_logContext.debug("demoChangedOff no valid lengthToDest");
        return;
    }
    // Positions count down towards the destination, so the full route length puts the car back at
    // the start. This has to happen before updateTravelTime, which reads the car position for its
    // request and for choosing the elements.
    m_position.resetCarPosition(static_cast<std::int32_t>(*m_lengthToDest));
    updateTravelTime();
    m_positionChanged = true;
}

// Asks in one request for the time at the car and at the elements still ahead. Unlike
// collectTravelTimes it leaves pending alone, so elements that already have times are not marked
// as waiting again.
void BLRouteListHandler::updateTravelTime() {
    if (m_roadBook == nullptr) return;
    Collector collector;
    const std::optional<std::int32_t> car = m_position.carPosition();
    if (!car) {
        m_logContext.error("updateTravelTime: m_currentCarPosition is not available!");
        return;
    }
    // The car has to be the first entry, because onGetRemainingTravelTime recognises the update by
    // the first descriptor and reads the car's time from the first result.
    collector.distances.push_back(static_cast<std::uint32_t>(*car));
    collector.descriptors.push_back({0, TT_UPDATE, 0});
    const auto snapshot = m_elements.snapshot();
    for (const auto& entry : *snapshot.elements) {
        // Keys are compared with the car's distance to the destination. With the car at 50000, an
        // element with key 30000 lies ahead and is asked for; keys 50000 and 70000 are reached or
        // passed and are skipped.
        if (entry.first >= *car || entry.second.items.empty()) continue;
        const RouteListItem& item = entry.second.items.front().second;
        collector.distances.push_back(item.startOfEvent);
        collector.descriptors.push_back({entry.first, TT_START, 0});
        if (item.endOfEvent != item.startOfEvent) {
            collector.distances.push_back(item.endOfEvent);
            collector.descriptors.push_back({entry.first, TT_END, 0});
        }
    }
    m_logContext.debug("updateTravelTime send RemainingTravelTime to PL with distanceList:%zu",
                       collector.distances.size());
    const Ticket ticket = newTicket(std::move(collector.descriptors));
    m_roadBook->getRemainingTravelTime(m_subscribedRouteHandle, m_routeIdentification,
                                       roadbook::TIME_MODE_TO_END, collector.distances, ticket);
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
