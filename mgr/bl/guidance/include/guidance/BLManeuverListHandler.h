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

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace main {
class IInterfaceFactory;
}
namespace guidance {

typedef ::qz::iface::mgr::com::quellor::navigation::GuidanceInfos::ManeuverInfo ManeuverInfo;
typedef ::qz::iface::mgr::com::quellor::navigation::GuidanceInfos::ManeuverTraveTime ManeuverTraveTime;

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
    virtual void onWaypointTravelTimes() {}
    virtual void onSubscribeUpdate() {}
    virtual void onNextManeuverTravelTime() {}
    virtual void onNextManeuver() {}
    virtual void onGeneralNoRoute(const GeneralNoRouteData& data) { (void)data; }
    virtual void onClearTurnList() {}

protected:
    ~IBLManeuverListHandlerObserver() = default;
};

class IBLManeuverListHandlerPublisher {
public:
    virtual void registerObserver(IBLManeuverListHandlerObserver* observer) = 0;
    virtual void deregisterObserver(IBLManeuverListHandlerObserver* observer) = 0;

protected:
    ~IBLManeuverListHandlerPublisher() = default;
};

// Asks the road book for the travel time from the vehicle to each entry of a list.
class BLManeuverTraveTime
    : public IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::roadbook::Roadbook>,
      public IBLManeuverListHandlerPublisher {
public:
    typedef ::qz::sdk::com::quellor::pellium::Ticket Ticket;

    BLManeuverTraveTime(const qz::core::ResourcesBinder& binder, main::IInterfaceFactory* factory);
    ~BLManeuverTraveTime();

    void start();
    void start(::qz::sdk::com::quellor::pellium::roadbook::Roadbook* roadBook);
    void stop();
    void registerObserver(IBLManeuverListHandlerObserver* observer) override;
    void deregisterObserver(IBLManeuverListHandlerObserver* observer) override;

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
    struct Pending;
    bool take(Ticket ticket);

    std::set<IBLManeuverListHandlerObserver*> m_observers;
    common::BLLogContext m_logContext;
    main::IInterfaceFactory* const m_interfaceFactory;
    ::qz::sdk::com::quellor::pellium::roadbook::Roadbook* m_roadBook = nullptr;
    std::uint8_t m_routeHandle = 0;
    RoadBookRouteUid m_routeUid;
    // The lists on their way, owned here until their answer.
    std::set<Ticket> m_pending;
    std::uint64_t m_window = 0;
};

class BLManeuverListHandler : public IBLRoadbookObserver,
                              public IBLManeuverListHandlerPublisher,
                              public IBLManeuverListHandlerObserver {
public:
    explicit BLManeuverListHandler(BLManeuverTraveTime& travelTime);

    void registerObserver(IBLManeuverListHandlerObserver* observer) override;
    void deregisterObserver(IBLManeuverListHandlerObserver* observer) override;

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

    const std::vector<std::uint32_t>& shown() const { return m_shown; }

private:
    std::set<IBLManeuverListHandlerObserver*> m_observers;
    common::BLLogContext m_logContext;
    std::uint32_t m_startDistance = 0;
    std::uint32_t m_count = 0;
    std::uint32_t m_vehiclePosition = 0;
    std::uint8_t m_routeHandle = 0;
    RoadBookRouteUid m_routeUid;
    std::vector<std::uint32_t> m_shown;
    BLManeuverTraveTime& m_travelTime;
};

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
