/*
 * Measures the travel time and distance of one route for its observers, one measurement at a time.
 * getTiRouteInfo subscribes to the start-of-route element, the progress reported for it supplies
 * the distance, and the road book is then asked for the travel time over that distance. The answer
 * ends the subscription, goes to the observers and clears the state. All steps share m_RouteInfo,
 * in which a subscription handle other than zero marks a confirmed, running measurement. start has
 * to provide a road book before a measurement is requested.
 */
#include "guidance/BLTrafficAlternativeHandler.h"

#include "mainmanager/IInterfaceFactory.h"
#include "common/ObserverWalk.h"

#include <boost/format.hpp>

namespace bl {
namespace mgr {
namespace guidance {

namespace pellium = ::qz::sdk::com::quellor::pellium;

namespace {
// A number, never an address nobody owns; only compared.
pellium::Ticket newHandlerTicket() {
    // Counts up for each new handler, from a start value other than the one used by the maneuver
    // handler, so that answers can be assigned to the right asker.
    static std::uintptr_t last = 0x4d520000;
    return reinterpret_cast<pellium::Ticket>(++last);
}
}  // namespace

BLMinimalRoadbookHandler::BLMinimalRoadbookHandler(const qz::core::ResourcesBinder& binder,
                                                   main::IInterfaceFactory* factory)
    : IListenerAdaptor(binder),
      m_logContext("bl::mgr::guidance::BLMinimalRoadbookHandler"),
      m_interfaceFactory(factory),
      m_ticket(newHandlerTicket()) {}

// Ends a running subscription and removes the listener, so that the road book keeps no pointer to
// a destroyed object.
BLMinimalRoadbookHandler::~BLMinimalRoadbookHandler() { stop(); }

void BLMinimalRoadbookHandler::registerObserver(IBLMinimalRoadbookHandlerObserver* observer) {
    // Null is kept out here because notifyTimeToDestination calls each stored observer without a
    // check.
    if (observer != nullptr) m_observers.insert(observer);
}

void BLMinimalRoadbookHandler::deregisterObserver(IBLMinimalRoadbookHandlerObserver* observer) {
    m_observers.erase(observer);
}

// Without a factory the handler still starts, but with a null road book: requests are then stored
// and never sent.
void BLMinimalRoadbookHandler::start() {
    start(m_interfaceFactory != nullptr ? m_interfaceFactory->getRoadbook() : nullptr);
}

void BLMinimalRoadbookHandler::start(pellium::roadbook::Roadbook* roadBook) {
    m_logContext.debug("start: connect Listeners");
    m_roadBook = roadBook;
    if (m_roadBook != nullptr) m_roadBook->addListener(this);
}

void BLMinimalRoadbookHandler::stop() {
    m_logContext.debug("stop: disconnect Listeners");
    if (m_roadBook != nullptr) {
        // Has to run while m_roadBook is still set, because clearRouteInfo needs it to
        // unsubscribe.
        if (m_RouteInfo.m_subscriptionHandle != 0) clearRouteInfo();
        m_roadBook->removeListener(this);
    }
    m_roadBook = nullptr;
}

// Replies carry the ticket of the request they belong to. The reply callbacks check it first,
// since the road book also serves other listeners with their own tickets.
bool BLMinimalRoadbookHandler::ownTicket(Ticket ticket) const { return ticket == m_ticket; }

// Replaces whatever measurement is running with one for the given route. A route handle of zero is
// turned away before anything is touched, so a running measurement survives such a call.
void BLMinimalRoadbookHandler::getTiRouteInfo(const RouteInfo& info) {
    if (info.m_routeHandle == 0) {
        m_logContext.debug("getTiRouteInfo - routeHandle is 0");
        return;
    }
    m_logContext.debug("getTiRouteInfo -  routeHandle: %u, routePathRole: %d, routeUid: %u",
                       unsigned(info.m_routeHandle), int(info.m_routePathRole), unsigned(info.m_routeUid.m_Uid));
    // Must come before the assignment below, which overwrites the subscription handle needed to
    // end the old measurement.
    clearRouteInfo();
    m_RouteInfo = info;
    if (m_roadBook == nullptr) return;
    // Progress is switched on together with the subscription, as the distance may arrive in a
    // later progress notification and not with the confirmation. The ticket goes along so that
    // onSubscribe can recognise the reply.
    m_roadBook->registerProgress();
    m_roadBook->subscribe(m_RouteInfo.m_routeHandle, m_RouteInfo.m_routePathRole,
                          {pellium::roadbook::ELEMENT_START_OF_ROUTE}, {-1, -1}, m_ticket);
}

// Can be called at any time. Without a confirmed subscription it just resets the state; if a
// confirmation is still on its way, onSubscribe no longer finds its route here and ends that
// subscription itself.
void BLMinimalRoadbookHandler::clearRouteInfo() {
    m_logContext.debug("clearRouteInfo - m_RouteInfo.m_subscriptionHandle = %u",
                       unsigned(m_RouteInfo.m_subscriptionHandle));
    if (m_RouteInfo.m_subscriptionHandle != 0 && m_roadBook != nullptr) {
        m_roadBook->unregisterProgress();
        m_roadBook->unsubscribe(m_RouteInfo.m_subscriptionHandle, m_ticket);
    }
    // The reset brings the route handle and subscription handle back to their initial values, so
    // late notifications and answers for the old route are no longer accepted.
    m_RouteInfo = RouteInfo();
}

// Confirms the subscription and handles the progress delivered with it. If that progress is empty,
// the measurement goes on with the next onProgressNotification.
void BLMinimalRoadbookHandler::onSubscribe(Ticket ticket, std::uint32_t subscriptionHandle,
                                           std::uint8_t route, RouteUid uid, std::int32_t routePathRole,
                                           const std::vector<ProgressInformation>& progress) {
    if (!ownTicket(ticket)) return;
    m_logContext.debug(
        "onSubscribe -  routePathRole: %d, routeHandle: %u, subscriptionHandle: %u, routeUid: %u, "
        "currentState.size: %zu, m_RouteInfo.m_routePathRole: %d, m_RouteInfo.m_routeHandle: %u, "
        "m_RouteInfo.m_routeUid.m_Uid: %u",
        int(routePathRole), unsigned(route), unsigned(subscriptionHandle), unsigned(uid.m_Uid), progress.size(),
        int(m_RouteInfo.m_routePathRole), unsigned(m_RouteInfo.m_routeHandle), unsigned(m_RouteInfo.m_routeUid.m_Uid));
    if (route == 0 || route != m_RouteInfo.m_routeHandle || routePathRole != m_RouteInfo.m_routePathRole) {
        // A confirmation for a measurement given up meanwhile: nobody else ends that subscription.
        if (m_roadBook != nullptr && subscriptionHandle != 0 && subscriptionHandle != m_RouteInfo.m_subscriptionHandle) {
            m_roadBook->unsubscribe(subscriptionHandle, m_ticket);
        }
        return;
    }
    // Stored even if the uid differs, because clearRouteInfo needs the handle to end the
    // subscription. The progress itself is used for the matching uid only.
    m_RouteInfo.m_subscriptionHandle = subscriptionHandle;
    if (uid.m_Uid == m_RouteInfo.m_routeUid.m_Uid) processNotificationSet(progress);
}

void BLMinimalRoadbookHandler::onSubscribeError(Ticket ticket) {
    if (ownTicket(ticket)) m_logContext.warn("onSubscribeError!");
}

void BLMinimalRoadbookHandler::onSubscribeNotProcessed(Ticket ticket) {
    if (ownTicket(ticket)) m_logContext.warn("onSubscribeNotProcessed!");
}

// Nothing to update here: the handle was already forgotten when the unsubscribe was sent.
void BLMinimalRoadbookHandler::onUnsubscribe(Ticket ticket, std::uint32_t) {
    if (ownTicket(ticket)) m_logContext.debug("onUnsubscribe!");
}

void BLMinimalRoadbookHandler::onUnsubscribeError(Ticket ticket) {
    if (ownTicket(ticket)) m_logContext.debug("onUnsubscribeError!");
}

void BLMinimalRoadbookHandler::onUnsubscribeNotProcessed(Ticket ticket) {
    if (ownTicket(ticket)) m_logContext.debug("onUnsubscribeNotProcessed!");
}

void BLMinimalRoadbookHandler::onProgressNotification(std::uint8_t route, RouteUid uid,
                                                      const std::vector<ProgressInformation>& progress) {
    // Also true between the subscribe call and its confirmation; a notification in that gap is
    // dropped, and the handler relies on the progress in the confirmation or on a later
    // notification.
    if (m_RouteInfo.m_subscriptionHandle == 0) {
        // Other handlers' road books notify every listener at every drive: no error while idle.
        if (m_RouteInfo.m_routeHandle != 0) {
            m_logContext.error("onProgressNotification - no subscribed");
        } else {
            m_logContext.debug("onProgressNotification - no subscribed");
        }
        return;
    }
    // Route and uid both have to match, since different routes can share a handle and differ in
    // the uid alone. Empty sets are filtered out here so that ordinary notifications do not cause
    // the warning in processNotificationSet.
    if (route != 0 && route == m_RouteInfo.m_routeHandle && uid.m_Uid == m_RouteInfo.m_routeUid.m_Uid &&
        !progress.empty()) {
        processNotificationSet(progress);
    }
}

void BLMinimalRoadbookHandler::onProgressNotificationError() { m_logContext.warn("onProgressNotificationError!"); }

// Takes the distance from the start-of-route records and asks for the travel time over it. Both
// callers have checked the route and uid beforehand; this method does not do so again.
void BLMinimalRoadbookHandler::processNotificationSet(const std::vector<ProgressInformation>& progress) {
    std::string text = "processNotificationSet";
    if (progress.empty()) {
        m_logContext.warn("%s - notificationSet is empty", text.c_str());
        return;
    }
    for (const ProgressInformation& record : progress) {
        if (record.m_ElementType != pellium::roadbook::ELEMENT_START_OF_ROUTE) continue;
        // The text grows with each matching record, so the log line for a second record also
        // contains the first.
        text += (boost::format("{elementTypr:START_OF_ROUTE, rang: %1%, updateInformationSize: %2%}") %
                 record.m_CalculationRange % record.m_UpdateInformation.size())
                    .str();
        // Nothing to measure without a distance.
        if (record.m_UpdateInformation.empty()) continue;
        // Kept as more than a result: onGetRemainingTravelTime compares the answer with it. If
        // several records match, the last distance is the one that counts.
        m_RouteInfo.m_distance = static_cast<std::int32_t>(record.m_UpdateInformation.front().StartOfEvent);
        m_logContext.debug("%s", text.c_str());
        if (m_roadBook == nullptr) {
            m_logContext.error("getRemainingTravelTime - no roadBook pointer");
            continue;
        }
        m_logContext.debug(
            "send GetRemainingTravelTime to PL with  routeHandle = %u, routeUidIn.m_Uid = %u, timeMode = 2, "
            "DistanceListSize1",
            unsigned(m_RouteInfo.m_routeHandle), unsigned(m_RouteInfo.m_routeUid.m_Uid));
        m_roadBook->getRemainingTravelTime(m_RouteInfo.m_routeHandle, m_RouteInfo.m_routeUid,
                                           pellium::roadbook::TIME_MODE_TO_END,
                                           {static_cast<std::uint32_t>(m_RouteInfo.m_distance)}, m_ticket);
    }
}

// Accepts an answer only for a confirmed subscription, the same route and uid, and a list that is
// not empty. The other cases are logged and leave the measurement running.
void BLMinimalRoadbookHandler::onGetRemainingTravelTime(Ticket ticket, std::uint8_t route, RouteUid uid,
                                                        const std::vector<TravelTime>& times) {
    if (!ownTicket(ticket)) return;
    if (m_RouteInfo.m_subscriptionHandle == 0) {
        m_logContext.error("onGetRemainingTravelTime - no subscribed");
    } else if (route == 0) {
        m_logContext.error("onGetRemainingTravelTime - routeHandleOut is 0");
    } else if (route != m_RouteInfo.m_routeHandle || uid.m_Uid != m_RouteInfo.m_routeUid.m_Uid) {
        m_logContext.error(
            "onGetRemainingTravelTime-  route handle mismatch! routeHandleOut = %u, routeUidOut.m_Uid = %u, "
            "m_RouteInfo.m_routeHandle = %u, m_RouteInfo.m_routeUid.m_Uid = %u",
            unsigned(route), unsigned(uid.m_Uid), unsigned(m_RouteInfo.m_routeHandle),
            unsigned(m_RouteInfo.m_routeUid.m_Uid));
    } else if (times.empty()) {
        m_logContext.error("onGetRemainingTravelTime - travelTimeList is empty");
    } else {
        m_logContext.debug("onGetRemainingTravelTime -  RouteHandle: %u, travelTimeListSize: %zu, "
                           "subscribedRouteHandle: %u",
                           unsigned(route), times.size(), unsigned(m_RouteInfo.m_subscriptionHandle));
        // Progress may have moved on since the question. If 500000 cm was asked first and 480000
        // cm after it, the answer for 500000 is dropped and the one for 480000 completes the
        // measurement, so time and distance always belong together.
        if (times.front().distanceCm != static_cast<std::uint32_t>(m_RouteInfo.m_distance)) {
            m_logContext.error("onGetRemainingTravelTime - route handle info mismatch!");
            return;
        }
        m_RouteInfo.m_travelTime = static_cast<std::int32_t>(times.front().travelTimeS);
        // One answer is enough, so the subscription ends before the observers are told.
        if (m_roadBook != nullptr) {
            m_roadBook->unregisterProgress();
            m_roadBook->unsubscribe(m_RouteInfo.m_subscriptionHandle, m_ticket);
        }
        // Zero tells clearRouteInfo, which runs after the notification, that the subscription has
        // already ended; otherwise it would unregister and unsubscribe a second time.
        m_RouteInfo.m_subscriptionHandle = 0;
        notifyTimeToDestination();
    }
}

void BLMinimalRoadbookHandler::onGetRemainingTravelTimeError(Ticket ticket) {
    if (ownTicket(ticket)) m_logContext.error("BLMinimalRoadbookHandler::onGetRemainingTravelTimeError!");
}

void BLMinimalRoadbookHandler::notifyTimeToDestination() {
    m_logContext.debug("notifyTimeToDestination");
    // Observers work on a copy, so the result stays intact for the remaining ones if a callback
    // clears m_RouteInfo. They share that copy: a change made by one is seen by the next.
    RouteInfo info = m_RouteInfo;
    common::forEachLive(m_observers, [&](IBLMinimalRoadbookHandlerObserver* observer) {
        observer->onNotifyTimeToDestination(info);
    });
    // Runs after the last observer has returned. A measurement started from inside a callback
    // would be wiped here, so observers have to start a new one later.
    clearRouteInfo();
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
