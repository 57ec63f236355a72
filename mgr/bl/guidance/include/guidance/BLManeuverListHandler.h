#pragma once

// The maneuver list the HMI pages through (RequestGuidanceManeuverList): a window of the
// road-book store ahead of the vehicle, completed with the travel time to every entry and
// handed to the observers (the guidance controller publishes it). Passed elements are reported
// as deleted and the window fills up again. Main manager's agent only.

#include "common/BLLogContext.h"
#include "core/ResourcesBinder.h"
#include "guidance/BLManeuverDataHandler.h"
#include "guidance/BLRoadBookData.h"
#include "mainmanager/IListenerAdaptor.h"
#include "pellium/roadbook/Roadbook.h"
#include "route/IRouteCtrlClient.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bl {
namespace mgr {
namespace main {
class IInterfaceFactory;
}
namespace guidance {

typedef ::qz::iface::mgr::com::quellor::navigation::GuidanceInfos::ManeuverInfo ManeuverInfo;
typedef ::qz::iface::mgr::com::quellor::navigation::GuidanceInfos::ManeuverTraveTime ManeuverTraveTime;
typedef ::qz::iface::mgr::com::quellor::navigation::GuidanceInfos::NextManeuverInfos NextManeuverRecord;

struct ManeuverStorage;

struct GeneralNoRouteData {
    std::string name;
    std::int32_t value = 0;
};

class IBLManeuverListHandlerObserver {
public:
    // Kind 0: the guidance road book's list; kind 2: the motorway facilities.
    virtual void onManeuverList(std::int32_t kind, std::uint32_t count,
                                const std::vector<ManeuverInfo>& list) {
        (void)kind;
        (void)count;
        (void)list;
    }
    virtual void onDistanceTraveTimeList(const std::vector<ManeuverTraveTime>& list) { (void)list; }
    // The waypoints ahead of the guided route, by their distance to the end.
    virtual void onWaypointTravelTimes(const route::WaypointTravelTimes& times) { (void)times; }
    // The route whose road book was updated.
    virtual void onSubscribeUpdate(std::uint8_t routeHandle) { (void)routeHandle; }
    // The next maneuver with the travel time from the vehicle to it.
    virtual void onNextManeuverTravelTime(const NextManeuverRecord& record) { (void)record; }
    virtual void onNextManeuver(const ManeuverStorage& storage) { (void)storage; }
    virtual void onGeneralNoRoute(const GeneralNoRouteData& data) { (void)data; }
    virtual void onClearTurnList() {}

protected:
    ~IBLManeuverListHandlerObserver() = default;
};

// The publishing side of an observer interface.
template <class Observer>
class IBLObserverPublisher {
public:
    virtual void registerObserver(Observer* observer) = 0;
    virtual void deregisterObserver(Observer* observer) = 0;

protected:
    ~IBLObserverPublisher() = default;
};

// Observers kept by address, each once.
template <class Observer>
class BLObservers : public IBLObserverPublisher<Observer> {
public:
    void registerObserver(Observer* observer) override {
        if (observer != nullptr) m_observers.insert(observer);
    }
    void deregisterObserver(Observer* observer) override { m_observers.erase(observer); }

protected:
    ~BLObservers() = default;
    std::set<Observer*> m_observers;
};

typedef IBLObserverPublisher<IBLManeuverListHandlerObserver> IBLManeuverListHandlerPublisher;

// What a handler hands the engine with a request, owned here until its answer. The engine
// answers every listener of the road book: only a ticket found here is this handler's.
template <typename T>
class BLPendingTickets {
public:
    typedef ::qz::sdk::com::quellor::pellium::Ticket Ticket;

    BLPendingTickets() = default;
    BLPendingTickets(const BLPendingTickets&) = delete;
    BLPendingTickets& operator=(const BLPendingTickets&) = delete;
    ~BLPendingTickets() {
        for (Ticket ticket : m_pending) delete static_cast<T*>(ticket);
    }

    Ticket hand(T value) {
        T* owned = new T(std::move(value));
        m_pending.insert(owned);
        return owned;
    }
    // Null for a ticket that is not (or no longer) one of ours.
    std::unique_ptr<T> take(Ticket ticket) {
        if (ticket == nullptr || m_pending.erase(ticket) == 0) return nullptr;
        return std::unique_ptr<T>(static_cast<T*>(ticket));
    }
    std::size_t size() const { return m_pending.size(); }

private:
    std::set<Ticket> m_pending;
};

// Asks the road book for the travel time from the vehicle to each entry of a list.
class BLManeuverTraveTime
    : public IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::roadbook::Roadbook>,
      public BLObservers<IBLManeuverListHandlerObserver> {
public:
    typedef ::qz::sdk::com::quellor::pellium::Ticket Ticket;

    BLManeuverTraveTime(const qz::core::ResourcesBinder& binder, main::IInterfaceFactory* factory);
    ~BLManeuverTraveTime();

    void start();
    void start(::qz::sdk::com::quellor::pellium::roadbook::Roadbook* roadBook);
    void stop();

    void requestTravelTimes(std::uint8_t route, std::uint32_t uid, std::uint32_t watermark,
                            std::vector<ManeuverInfo> list, std::uint32_t position);
    // The lists still waiting for their times belong to an earlier window: their answers are
    // dropped, so that the next list handed on is the new window's.
    void dropPending();

    void onGetRemainingTravelTime(
        Ticket ticket, std::uint8_t route, RoadBookRouteUid uid,
        const std::vector<::qz::sdk::com::quellor::pellium::roadbook::TravelTime>& times) override;
    void onGetRemainingTravelTimeError(Ticket ticket) override;
    void onGetRemainingTravelTimeNotProcessed(Ticket ticket) override;

private:
    struct Pending {
        std::vector<ManeuverInfo> list;
        std::uint64_t window;
    };

    common::BLLogContext m_logContext;
    main::IInterfaceFactory* const m_interfaceFactory;
    ::qz::sdk::com::quellor::pellium::roadbook::Roadbook* m_roadBook = nullptr;
    std::uint8_t m_routeHandle = 0;
    RoadBookRouteUid m_routeUid;
    BLPendingTickets<Pending> m_pending;
    std::uint64_t m_window = 0;
};

// The travel times to the points the HMI asked for (RequestDistanceTraveTimeList).
class IBLManeuverDataObserver {
public:
    virtual void onNotifyTraveTime(const std::vector<ManeuverTraveTime>& list) { (void)list; }
    // Entries added to (MANEUVEROPE_ADD) or removed from (MANEUVEROPE_DELETE) a list.
    virtual void onNotifyData(const std::vector<ManeuverInfo>& list) { (void)list; }

protected:
    ~IBLManeuverDataObserver() = default;
};

typedef IBLObserverPublisher<IBLManeuverDataObserver> IBLManeuverDataPublisher;

// Keeps a list of road-book points (centimetres to the end of the route) and, as the vehicle
// advances by more than a metre, asks the road book for the travel time to each point still
// ahead. The list stays until the next one; positions of another route are ignored.
class BLManeuverUpdateHandler
    : public IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::roadbook::Roadbook>,
      public BLObservers<IBLManeuverDataObserver> {
public:
    typedef ::qz::sdk::com::quellor::pellium::Ticket Ticket;

    BLManeuverUpdateHandler(const qz::core::ResourcesBinder& binder,
                            main::IInterfaceFactory* factory);
    ~BLManeuverUpdateHandler();

    void start();
    void start(::qz::sdk::com::quellor::pellium::roadbook::Roadbook* roadBook);
    void stop();

    void requestDistanceTraveTimeList(std::uint8_t route, std::uint32_t uid,
                                      std::uint32_t watermark, std::vector<std::uint32_t> distances);
    void clearDistanceList();
    // The owner passes on the engine's vehicle positions (not a listener override: the owner
    // decides which notifications count).
    void setVehiclePositionInformation(
        const std::vector<::qz::sdk::com::quellor::pellium::roadbook::VehiclePosition>& positions);

    void onGetRemainingTravelTime(
        Ticket ticket, std::uint8_t route, RoadBookRouteUid uid,
        const std::vector<::qz::sdk::com::quellor::pellium::roadbook::TravelTime>& times) override;
    void onGetRemainingTravelTimeError(Ticket ticket) override;
    void onGetRemainingTravelTimeNotProcessed(Ticket ticket) override;

private:
    void updateDistanceTraveTime(std::uint32_t car);

    common::BLLogContext m_logContext;
    main::IInterfaceFactory* const m_interfaceFactory;
    ::qz::sdk::com::quellor::pellium::roadbook::Roadbook* m_roadBook = nullptr;
    std::uint32_t m_carPosition = 0;
    // 0: no update since the list was set.
    std::uint32_t m_lastUpdatePosition = 0;
    std::vector<std::uint32_t> m_distancelist;
    std::uint8_t m_RouteHandle = 0;
    RoadBookRouteUid m_routeUid;
    BLPendingTickets<std::vector<ManeuverTraveTime>> m_pending;
};

class BLManeuverListHandler : public IBLRoadbookObserver,
                              public BLObservers<IBLManeuverListHandlerObserver>,
                              public IBLManeuverListHandlerObserver,
                              public IBLManeuverDataObserver {
public:
    BLManeuverListHandler(BLManeuverTraveTime& travelTime, BLManeuverUpdateHandler& update);


    void setListRange(std::uint32_t startDistance, std::uint32_t count);
    void setVehiclePosition(std::uint8_t route, std::uint32_t position);
    void refreshList();

    // IBLRoadbookObserver.
    void onRoadBookElementsAdded(const std::vector<std::uint32_t>& distances) override;
    void onRouteUidChanged(const RoadBookRouteUid& uid) override { m_routeUid = uid; }
    void onRoadBookSubscribed() override { m_shown.clear(); }
    void onRoadBookCleared() override;
    // IBLManeuverListHandlerObserver (the travel-time handler's completed entries).
    void onManeuverList(std::int32_t kind, std::uint32_t count,
                        const std::vector<ManeuverInfo>& list) override;
    void onDistanceTraveTimeList(const std::vector<ManeuverTraveTime>& list) override;
    // IBLManeuverDataObserver (the update handler's travel times to the HMI's points).
    void onNotifyTraveTime(const std::vector<ManeuverTraveTime>& list) override;

    // Points in centimetres to the end of the route, on the route the list follows.
    void requestDistanceTraveTimeList(const std::vector<std::uint32_t>& distances);

    const std::vector<std::uint32_t>& shown() const { return m_shown; }

private:
    common::BLLogContext m_logContext;
    std::uint32_t m_startDistance = 0;
    std::uint32_t m_count = 0;
    std::uint32_t m_vehiclePosition = 0;
    std::uint8_t m_routeHandle = 0;
    RoadBookRouteUid m_routeUid;
    std::vector<std::uint32_t> m_shown;
    BLManeuverTraveTime& m_travelTime;
    BLManeuverUpdateHandler& m_update;
};

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
