/*
 * Collects toll data per route handle and tells the registered observers once they consider the
 * data complete. Toll data, alternatives and the two pending flags can arrive in any order, so the
 * calls that bring them go on to checkComplete(), which first asks the observers and then notifies
 * them. The two pending flags are independent of each other, and each is cleared just before its
 * own notification goes out. The fee formatter at the end uses none of that state.
 */
#include "route/BLRouteTollHandler.h"
#include "common/ObserverWalk.h"

#include <cstdio>

namespace bl {
namespace mgr {
namespace route {

BLRouteTollHandler::BLRouteTollHandler() : m_logContext(typeid(BLRouteTollHandler)) {}

void BLRouteTollHandler::addTollHandlerObserver(IBLRouteTollHandlerObserver* observer) {
    if (observer == nullptr) return;
    m_observers.insert(observer);
}

void BLRouteTollHandler::removeTollHandlerObserver(IBLRouteTollHandlerObserver* observer) {
    m_observers.erase(observer);
}

void BLRouteTollHandler::addRouteTollAlternativeState(std::uint32_t routeHandle,
                                                      const RouteTollData& tollData) {
    m_logContext.debug("BLRouteTollHandler::addRouteTollAlternativeState called from Toll, routehandle: %u",
                       routeHandle);
    // Handle 0 is dropped without a completeness check; for another handle the new data replaces
    // what was stored for it before.
    if (routeHandle == 0) return;
    m_tollData[routeHandle] = tollData;
    checkComplete();
}

// Stores nothing; it only puts the completeness question to the observers again.
void BLRouteTollHandler::addRouteTollAlternativeState(std::uint32_t routeHandle) {
    m_logContext.debug(
        "BLRouteTollHandler::addRouteTollAlternativeState called from Alternative, routehandle: %u",
        routeHandle);
    checkComplete();
}

void BLRouteTollHandler::deleteTollData(std::uint32_t routeHandle) {
    if (m_tollData.erase(routeHandle) > 0) {
        m_logContext.debug("deleteTollData Success,routeHandle=%u", routeHandle);
    } else {
        m_logContext.debug("deleteTollData Fail,There is no routeHandle=%u", routeHandle);
    }
}

void BLRouteTollHandler::setMultiRouteTollPending(bool pending) {
    m_multiRouteTollPending = pending;
    checkComplete();
}

void BLRouteTollHandler::setSimpleRouteTollPending(bool pending) {
    m_simpleRouteTollPending = pending;
    checkComplete();
}

void BLRouteTollHandler::checkComplete() {
    // Each walk takes the observers as they are then, from a copy: one may deregister while it
    // is told.
    if (m_multiRouteTollPending) {
        // The last observer's answer counts.
        bool complete = false;
        // With no observer registered, complete stays false and the request remains pending until
        // a later check.
        common::forEachLive(m_observers, [&](IBLRouteTollHandlerObserver* observer) {
            complete = observer->isRouteTollAlternativesComplete(m_tollData);
        });
        if (complete) {
            // Cleared before the walk, so an observer that calls back into this handler while it
            // is told does not set off the same notification again.
            m_multiRouteTollPending = false;
            common::forEachLive(m_observers, [&](IBLRouteTollHandlerObserver* observer) {
                m_logContext.debug("onNotifyRouteTollAlternatives send");
                observer->onNotifyRouteTollAlternatives();
            });
        } else {
            m_logContext.debug("Multi route Toll not finish yet");
        }
    }
    if (m_simpleRouteTollPending) {
        bool complete = false;
        common::forEachLive(m_observers, [&](IBLRouteTollHandlerObserver* observer) {
            complete = observer->isRouteTollSimpleComplete(m_tollData);
        });
        if (complete) {
            m_simpleRouteTollPending = false;
            common::forEachLive(m_observers, [&](IBLRouteTollHandlerObserver* observer) {
                m_logContext.debug("onNotifyRouteTollSimple send");
                observer->onNotifyRouteTollSimple();
            });
        } else {
            m_logContext.debug("Simple route Toll not finish yet");
        }
    }
}

// The fee is rounded to whole units: 12.6 with "EUR" gives "13 EUR".
std::string formatTollFee(float fee, const std::string& currency) {
    char text[64];
    if (currency == "JPY") {
        std::snprintf(text, sizeof text, "%0.0f \xef\xbf\xa5", static_cast<double>(fee));
    } else {
        // At most 40 bytes of the currency are taken, and snprintf cuts whatever would not fit the
        // buffer.
        std::snprintf(text, sizeof text, "%0.0f %.40s", static_cast<double>(fee), currency.c_str());
    }
    return text;
}

}  // namespace route
}  // namespace mgr
}  // namespace bl
