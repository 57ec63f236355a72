/*
 * Works out how long the car needs to the next maneuver and passes that to its observers. The road
 * book gives travel times to the route's end, so updateDistanceTraveTime asks for two of them, one
 * from the car and one from the maneuver, and onGetRemainingTravelTime subtracts them. Positions
 * are held in centimetres before the end of the route and shrink as the car drives. startGuidance
 * has to come first, then a vehicle position, and then the maneuver distance; without the first
 * two no question is sent.
 */
#include "guidance/BLManeuverInfoHandler.h"

#include "mainmanager/IInterfaceFactory.h"
#include "common/ObserverWalk.h"

namespace bl {
namespace mgr {
namespace guidance {

namespace pellium = ::qz::sdk::com::quellor::pellium;
namespace roadbook = pellium::roadbook;

namespace {
// Tags stored in m_requests under the distance asked for; they tell which of the two times an
// answer belongs to.
constexpr std::int32_t AT_VEHICLE = 0;
constexpr std::int32_t AT_MANEUVER = 1;
// How far (cm) the displayed metres of a maneuver's distance may lie beyond the true distance:
// half the display step, and the metre the centimetres were rounded to. A maneuver at the
// route's end is no further beyond it than that.
std::uint64_t displayRoundingCm(std::uint32_t metres) {
    // For 150 m this gives (5 + 1) * 100 = 600 cm, for 5000 m it gives (50 + 1) * 100 = 5100 cm.
    const std::uint64_t halfStep = metres < 200 ? 5 : metres < 1000 ? 25 : metres < 10000 ? 50 : 500;
    return (halfStep + 1) * 100;
}

// A number, never an address nobody owns; only compared.
pellium::Ticket newHandlerTicket() {
    // Shared by all handlers made from this function, so each gets its own number. The start value
    // differs from that of the minimal road book handler to keep the two ranges apart.
    static std::uintptr_t last = 0x4d490000;
    return reinterpret_cast<pellium::Ticket>(++last);
}
}  // namespace

BLManeuverInfoHandler::BLManeuverInfoHandler(const qz::core::ResourcesBinder& binder,
                                             main::IInterfaceFactory* factory)
    : IListenerAdaptor(binder),
      m_logContext("bl::mgr::guidance::BLManeuverInfoHandler"),
      m_interfaceFactory(factory),
      m_ticket(newHandlerTicket()) {}

// The road book holds a plain pointer to this listener, so it must be removed before the object
// goes away. After an earlier stop the pointer is already null and nothing is removed twice.
BLManeuverInfoHandler::~BLManeuverInfoHandler() { stop(); }

void BLManeuverInfoHandler::registerObserver(IBLManeuverListHandlerObserver* observer) {
    // Null is refused here because the notification calls through the stored pointers without a
    // check.
    if (observer != nullptr) m_observers.insert(observer);
}

void BLManeuverInfoHandler::deregisterObserver(IBLManeuverListHandlerObserver* observer) {
    m_observers.erase(observer);
}

// The start line comes before the road book is asked for.
void BLManeuverInfoHandler::start() {
    m_logContext.debug("BLManeuverInfoHandler::start: connect Listeners");
    attach(m_interfaceFactory != nullptr ? m_interfaceFactory->getRoadbook() : nullptr);
}

void BLManeuverInfoHandler::start(roadbook::Roadbook* roadBook) {
    m_logContext.debug("BLManeuverInfoHandler::start: connect Listeners");
    attach(roadBook);
}

// A null road book is accepted: updateDistanceTraveTime then sends no question and stop has
// nothing to detach from.
void BLManeuverInfoHandler::attach(roadbook::Roadbook* roadBook) {
    m_roadBook = roadBook;
    if (m_roadBook != nullptr) m_roadBook->addListener(this);
}

void BLManeuverInfoHandler::stop() {
    m_logContext.debug("BLManeuverInfoHandler stop: disconnect Listeners");
    m_active = false;
    if (m_roadBook == nullptr) return;
    m_roadBook->removeListener(this);
    m_roadBook = nullptr;
}

void BLManeuverInfoHandler::startGuidance(std::uint8_t routeHandle) {
    m_logContext.debug("BLManeuverInfoHandler::startGuidance m_RouteHandle %u", static_cast<unsigned>(routeHandle));
    m_active = true;
    // Zero means that no position is known yet, which holds back questions until the first one for
    // this route arrives.
    m_DistanceToEnd = 0;
    m_RouteHandle = routeHandle;
    // An answer still on its way for the earlier guidance finds no matching distance after this
    // and is dropped, even if the route handle is the same.
    m_requests.clear();
}

void BLManeuverInfoHandler::stopGuidance() {
    m_logContext.debug("BLManeuverInfoHandler::stopGuidance");
    m_active = false;
    m_DistanceToEnd = 0;
    m_RouteHandle = 0;
    m_requests.clear();
}

// The first position for the guided route is taken and the rest are not looked at. Positions of
// other routes change nothing; they are logged next to the expected values.
void BLManeuverInfoHandler::setVehiclePositionInformation(const std::vector<VehiclePosition>& positions) {
    if (!m_active) return;
    m_logContext.debug("BLManeuverInfoHandler::setVehiclePositionInformation called");
    for (const VehiclePosition& position : positions) {
        if (position.m_RouteHandle == m_RouteHandle) {
            m_DistanceToEnd = position.carPositionCm;
            return;
        }
        m_logContext.debug("BLManeuverInfoHandler::setVehiclePositionInformation m_RouteHandle = %u m_Uid = %u  "
                           "m_Watermark = %u",
                           static_cast<unsigned>(m_RouteHandle), m_Uid, m_Watermark);
        m_logContext.debug("BLManeuverInfoHandler::setVehiclePositionInformation current m_RouteHandle = %u "
                           "m_Uid = %u  m_Watermark = %u",
                           static_cast<unsigned>(position.m_RouteHandle), position.uid.m_Uid,
                           position.uid.m_Watermark);
    }
}

// With 500000 cm left and a maneuver 1200 m ahead, the maneuver lies 500000 - 120000 = 380000 cm
// before the end, and times are requested for 500000 and 380000. The record is kept because the
// answer has to complete it before it goes to the observers.
void BLManeuverInfoHandler::updateDistanceTraveTime(const NextManeuverRecord& record, const RouteUid& uid) {
    m_record = record;
    // 64 bits: metres far beyond the route must not wrap onto it.
    const std::uint64_t ahead = static_cast<std::uint64_t>(record.distanceManeuver) * 100;
    // Zero stands for a maneuver at or beyond the end. The comparison has to come before the
    // subtraction, which would otherwise wrap.
    const std::uint32_t maneuverPosition =
        m_DistanceToEnd > ahead ? static_cast<std::uint32_t>(m_DistanceToEnd - ahead) : 0;
    if (maneuverPosition == 0 || m_DistanceToEnd == 0 || record.distanceManeuver == 0) {
        // Before the car's first position, at the maneuver and at a maneuver at the route's end
        // (every drive has them) there is nothing to ask; a maneuver beyond the end is wrong.
        if (m_DistanceToEnd != 0 && ahead > m_DistanceToEnd + displayRoundingCm(record.distanceManeuver)) {
            m_logContext.warn("updateDistanceTraveTime distance:%u m_DistanceToEnd:%u", maneuverPosition,
                              m_DistanceToEnd);
        } else {
            m_logContext.debug("updateDistanceTraveTime distance:%u m_DistanceToEnd:%u", maneuverPosition,
                               m_DistanceToEnd);
        }
        return;
    }
    // Stored before the question is sent, because the answer is checked against these two values.
    m_Uid = uid.m_Uid;
    m_Watermark = uid.m_Watermark;
    m_logContext.debug("updateDistanceTraveTime m_DistanceToEnd: %u distanceToManeuver: %u m_Uid: %u m_Watermark: %u",
                      m_DistanceToEnd, maneuverPosition, m_Uid, m_Watermark);
    m_requests.clear();
    // The two keys always differ here, since a maneuver distance of zero has returned above;
    // neither entry can overwrite the other.
    m_requests[m_DistanceToEnd] = AT_VEHICLE;
    m_requests[maneuverPosition] = AT_MANEUVER;
    if (m_roadBook != nullptr) {
        m_roadBook->getRemainingTravelTime(m_RouteHandle, uid, roadbook::TIME_MODE_TO_END,
                                           {m_DistanceToEnd, maneuverPosition}, m_ticket);
    }
}

void BLManeuverInfoHandler::onGetRemainingTravelTime(Ticket ticket, std::uint8_t route, RouteUid uid,
                                                     const std::vector<TravelTime>& times) {
    if (ticket != m_ticket) return;
    if (route != m_RouteHandle || uid.m_Uid != m_Uid || uid.m_Watermark != m_Watermark) return;
    std::uint32_t atVehicle = 0;
    std::uint32_t atManeuver = 0;
    for (const TravelTime& time : times) {
        // Times are matched by their distance and not by their order in the list. A distance that
        // was not asked for is skipped.
        const auto found = m_requests.find(time.distanceCm);
        if (found == m_requests.end()) continue;
        (found->second == AT_VEHICLE ? atVehicle : atManeuver) = time.travelTimeS;
    }
    m_logContext.debug("BLManeuverInfoHandler::onGetRemainingTravelTime traveTimeToEnd: %u traveTimeToManeuver: %u",
                      atVehicle, atManeuver);
    // Zero means that a time was missing or unusable. The maneuver is nearer to the end than the
    // car, so its time has to be the smaller one; the check also keeps the unsigned subtraction
    // from wrapping. 600 s from the car and 540 s from the maneuver give 60 s.
    if (atVehicle == 0 || atManeuver == 0 || atManeuver >= atVehicle) return;
    m_record.traveTimeToManeuver = atVehicle - atManeuver;
    common::forEachLive(m_observers, [&](IBLManeuverListHandlerObserver* observer) { observer->onNextManeuverTravelTime(m_record); });
}

void BLManeuverInfoHandler::onGetRemainingTravelTimeError(Ticket ticket) {
    if (ticket == m_ticket) m_logContext.warn("BLManeuverInfoHandler::onGetRemainingTravelTimeError");
}

void BLManeuverInfoHandler::onVehiclePositionInformationError() {
    m_logContext.warn("onVehiclePositionInformationError");
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
