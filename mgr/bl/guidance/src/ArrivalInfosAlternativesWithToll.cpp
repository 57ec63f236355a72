/*
 * Joins tolls into arrival items kept by route handle, with one store for the alternatives and one
 * for the single route. An item has to be added before its toll is checked, because a fee whose
 * handle matches no stored item is skipped. A matching fee is written into the item, and the
 * observers are then asked to delete that route's toll data. The getters return copies holding
 * whatever tolls have been joined so far.
 */
#include "guidance/ArrivalInfosAlternativesWithToll.h"

#include "common/ObserverWalk.h"

#include <typeinfo>

namespace bl {
namespace mgr {
namespace guidance {

ArrivalInfosAlternativesWithToll::ArrivalInfosAlternativesWithToll()
    : m_logContext(typeid(ArrivalInfosAlternativesWithToll)) {}

void ArrivalInfosAlternativesWithToll::registerObserver(IBLRouteTollObserver* observer) {
    if (observer != nullptr) m_observers.insert(observer);
}

void ArrivalInfosAlternativesWithToll::deregisterObserver(IBLRouteTollObserver* observer) {
    m_observers.erase(observer);
}

void ArrivalInfosAlternativesWithToll::addAlternativeArrivalInfo(std::uint8_t routeHandle,
                                                                 const Item& item) {
    // A handle the engine gave to a route of the set no longer names the single route: that
    // route is gone, and its fee check must not take this route's fee from the set.
    m_simple.erase(routeHandle);
    // emplace keeps an entry that already exists, so adding the same handle again changes neither
    // its item nor its tollReceived flag.
    m_alternatives.emplace(routeHandle, Alternative{false, item});
}

void ArrivalInfosAlternativesWithToll::addSimpleArrivalInfo(std::uint8_t routeHandle,
                                                            const Item& item) {
    m_simple.emplace(routeHandle, item);
}

std::vector<ArrivalInfosAlternativesWithToll::Item>
ArrivalInfosAlternativesWithToll::getAlternativeArrivalInfos() const {
    std::vector<Item> items;
    for (const auto& entry : m_alternatives) items.push_back(entry.second.item);
    return items;
}

ArrivalInfosAlternativesWithToll::Item ArrivalInfosAlternativesWithToll::getSimpleArrivalInfo() const {
    // With no single route stored, the caller gets a default-constructed Item.
    return m_simple.empty() ? Item() : m_simple.begin()->second;
}

void ArrivalInfosAlternativesWithToll::setToll(Item& item, const route::RouteTollData& toll) {
    // Only amount and currency change. A float holds whole fees exactly up to 16777216.
    item.tollToDestination.amount = static_cast<float>(toll.fee);
    item.tollToDestination.currency = toll.currency;
}

void ArrivalInfosAlternativesWithToll::requestDelete(std::uint8_t routeHandle) {
    common::forEachLive(m_observers, [&](IBLRouteTollObserver* observer) {
        m_logContext.debug(" Request delete route toll data,routehandle= %u", routeHandle);
        observer->onRouteTollDeleteRequest(routeHandle);
    });
}

bool ArrivalInfosAlternativesWithToll::checkSimpleArrivalInfoTollInfo(
    const route::RouteTollDataMap& tollData) {
    bool found = false;
    // Observers are called from inside this loop, so they must not change the map passed in.
    for (const auto& entry : tollData) {
        // A handle beyond 8 bits names no route.
        const auto item = entry.first <= 0xFF ? m_simple.find(static_cast<std::uint8_t>(entry.first))
                                              : m_simple.end();
        if (item == m_simple.end()) {
            m_logContext.debug(" there is no route need toll info,routehandle= %u", entry.first);
            continue;
        }
        setToll(item->second, entry.second);
        m_logContext.debug(" checkSimpleArrivalInfoTollInfo,routeHandle= %u Toll=%u", entry.first,
                           entry.second.fee);
        found = true;
        requestDelete(item->first);
    }
    return found;
}

bool ArrivalInfosAlternativesWithToll::checkMutiArrivalInfoTollInfo(
    const route::RouteTollDataMap& tollData) {
    for (const auto& entry : tollData) {
        // Without the range test, handle 257 would narrow to 1 and give route 1 another route's
        // fee.
        const auto item = entry.first <= 0xFF
                              ? m_alternatives.find(static_cast<std::uint8_t>(entry.first))
                              : m_alternatives.end();
        if (item == m_alternatives.end()) {
            m_logContext.debug(" there is no route need toll info,routehandle= %u", entry.first);
            continue;
        }
        setToll(item->second.item, entry.second);
        // A flag of its own lets a fee of 0 count as received.
        item->second.tollReceived = true;
        m_logContext.debug(" checkMutiArrivalInfoTollInfo,routeHandle= %u Toll=%u", entry.first,
                           entry.second.fee);
        requestDelete(item->first);
    }
    // The flags outlast the call, so fees may come in parts: with routes 1, 2 and 3, fees for 1
    // and 2 give false, and a later call with 3 gives true. With no alternatives stored the result
    // is true.
    for (const auto& entry : m_alternatives) {
        if (!entry.second.tollReceived) return false;
    }
    return true;
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
