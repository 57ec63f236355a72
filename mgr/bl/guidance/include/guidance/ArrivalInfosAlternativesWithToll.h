#pragma once

// The arrival items of routes joined with the toll the route controller found for them. The
// guidance controller deposits one item per route (by route handle) for the alternatives of a
// route choice or for the single calculated route; the toll handler's amounts are written into
// the matching items, each route's toll data may then go (the observers are told), and the
// answer says whether the alternatives' tolls are complete. Main manager's agent only.

#include "common/BLLogContext.h"
#include "idl/mgr/navigation/RouteInfos.h"
#include "route/BLRouteTollHandler.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace bl {
namespace mgr {
namespace guidance {

class IBLRouteTollObserver {
public:
    // The route's toll data has been taken over: its owner may delete it.
    virtual void onRouteTollDeleteRequest(std::uint8_t routeHandle) { (void)routeHandle; }

protected:
    ~IBLRouteTollObserver() = default;
};

class IBLRouteTollPublisher {
public:
    virtual void registerObserver(IBLRouteTollObserver* observer) = 0;
    virtual void deregisterObserver(IBLRouteTollObserver* observer) = 0;

protected:
    ~IBLRouteTollPublisher() = default;
};

class ArrivalInfosAlternativesWithToll : public IBLRouteTollPublisher {
public:
    using Item = ::qz::iface::mgr::com::quellor::navigation::RouteInfos::ArrivalInfosAlternativeItem;

    ArrivalInfosAlternativesWithToll();
    ArrivalInfosAlternativesWithToll(const ArrivalInfosAlternativesWithToll&) = delete;
    ArrivalInfosAlternativesWithToll& operator=(const ArrivalInfosAlternativesWithToll&) = delete;

    // Null is ignored; an observer is held once.
    void registerObserver(IBLRouteTollObserver* observer) override;
    void deregisterObserver(IBLRouteTollObserver* observer) override;

    // A handle already held keeps its first item. A handle of the set leaves the single
    // route's table (the engine reuses the handles of deleted routes).
    void addAlternativeArrivalInfo(std::uint8_t routeHandle, const Item& item);
    void addSimpleArrivalInfo(std::uint8_t routeHandle, const Item& item);
    void clearAlternativeArrivalInfos() { m_alternatives.clear(); }
    void clearSimpleArrivalInfos() { m_simple.clear(); }
    // In ascending route-handle order.
    std::vector<Item> getAlternativeArrivalInfos() const;
    // The item of the smallest route handle; an empty item without one.
    Item getSimpleArrivalInfo() const;

    // Writes each toll into its route's item. Whether every alternative has its toll now
    // (also when there is none), however many of these matched.
    bool checkMutiArrivalInfoTollInfo(const route::RouteTollDataMap& tollData);
    // Whether any toll found the single route's item.
    bool checkSimpleArrivalInfoTollInfo(const route::RouteTollDataMap& tollData);

private:
    struct Alternative {
        bool tollReceived = false;
        Item item;
    };
    static void setToll(Item& item, const route::RouteTollData& toll);
    void requestDelete(std::uint8_t routeHandle);

    std::set<IBLRouteTollObserver*> m_observers;
    std::map<std::uint8_t, Alternative> m_alternatives;
    std::map<std::uint8_t, Item> m_simple;
    common::BLLogContext m_logContext;
};

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
