#pragma once
// The next maneuver of the guided route: the engine's maneuvers are mirrored by index as they
// are calculated, and for the current one the road book's travel times of the vehicle and of
// the maneuver give the time to it. Observers hear of it when it changed enough to be shown
// again. Main manager's agent only.

#include "guidance/BLManeuverConvert.h"
#include "guidance/BLManeuverDataHandler.h"
#include "guidance/BLManeuverListHandler.h"
#include "pellium/guidance/GuidanceExported.h"

#include <cstdint>
#include <map>
#include <vector>

namespace bl {
namespace mgr {
namespace guidance {

struct SimpleManeuverMetaInfo {
    std::int32_t m_ManeuverType = 0;
    std::uint32_t m_DistanceToEnd = 0;  // cm to the end of the route
    std::string m_IntersectionName;
    // Roundabout exit angles and lane sets, as the conversions read them.
    ManeuverMetaInfo m_Details;
};

struct SimpleTimeData {
    std::uint32_t m_distanceManeuver = 0;  // display metres
    std::uint32_t m_traveTimeToManeuver = 0;  // seconds
    std::uint32_t m_unused = 0;
};

struct ManeuverStorage {
    ::qz::sdk::com::quellor::pellium::guidance::Maneuver m_Maneuver;
    SimpleManeuverMetaInfo m_ManeuverMetaInfo;
    SimpleTimeData m_SimpleTimeData;
};

// The maneuvers fetched so far, by index.
class BLSimpleManeuverData {
public:
    void setManeuver(std::int32_t index, const ::qz::sdk::com::quellor::pellium::guidance::Maneuver& maneuver);
    void setMetaInfo(std::int32_t index, const SimpleManeuverMetaInfo& metaInfo);
    bool getEntry(std::int32_t index, ManeuverStorage& out) const;
    void clear() { m_entries.clear(); }

private:
    std::map<std::int32_t, ManeuverStorage> m_entries;
};

// What one engine request of the handler asked for.
struct BLSimpleManeuverStorage {
    // The route the maneuvers were asked for; their meta information is asked for the same.
    std::uint8_t routeHandle = 0;
    std::uint16_t offsetRequest = 0;
    std::uint16_t numberRequest = 0;
    std::int32_t maneuverIndex = -1;
    std::uint32_t maneuverDistanceToEnd = 0;
    std::uint32_t positionDistanceToEnd = 0;
    std::int32_t distanceToManeuver = 0;
};

class BLSimpleManeuverHandler
    : public IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::guidance::Guidance>,
      public IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::roadbook::Roadbook>,
      public IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::guidance::GuidanceExported>,
      public BLObservers<IBLManeuverListHandlerObserver> {
public:
    typedef ::qz::sdk::com::quellor::pellium::Ticket Ticket;
    typedef ::qz::sdk::com::quellor::pellium::guidance::Maneuver Maneuver;

    BLSimpleManeuverHandler(const qz::core::ResourcesBinder& binder, main::IInterfaceFactory* factory);
    ~BLSimpleManeuverHandler();

    void start();
    // Injected in tests; the factory's services otherwise.
    void start(::qz::sdk::com::quellor::pellium::guidance::Guidance* guidance,
               ::qz::sdk::com::quellor::pellium::roadbook::Roadbook* roadBook,
               ::qz::sdk::com::quellor::pellium::guidance::GuidanceExported* guidanceExported = nullptr);
    void stop();

    void subscribeManeuverInfo();
    void unsubscribeManeuverInfo();
    void resetManeuverInfo();
    // The engine's maneuver notification of the guided route, passed on by the owner.
    void guidanceManeuverInfo(std::uint8_t routeHandle, const RoadBookRouteUid& uid, std::int16_t currentManeuverHandle,
                              std::int32_t distanceCentimeter, std::int32_t maneuverPhase,
                              std::int32_t nextManeuverPhase, std::uint16_t calculatedManeuverNumber);
    void requestManeuverList();
    void setSystemLanguage(std::int32_t language);
    void setMoved(bool moved) { m_moved = moved; }
    bool isMoved() const { return m_moved; }

    void onGetManeuversList(Ticket ticket, std::uint16_t numberOfManeuvers,
                            const std::vector<Maneuver>& maneuvers) override;
    void onGetManeuversListError(Ticket ticket) override;
    void onGetManeuversListNotProcessed(Ticket ticket) override;
    void onGetManeuverMetaInfoListExported(
        Ticket ticket,
        const std::map<std::uint16_t, ::qz::sdk::com::quellor::pellium::guidance::ManeuverMetaInfo>& metaInfos) override;
    void onGetManeuverMetaInfoListExportedError(Ticket ticket) override;
    void onGetManeuverMetaInfoListExportedNotProcessed(Ticket ticket) override;
    void onGetRemainingTravelTime(
        Ticket ticket, std::uint8_t route, RoadBookRouteUid uid,
        const std::vector<::qz::sdk::com::quellor::pellium::roadbook::TravelTime>& times) override;
    void onGetRemainingTravelTimeError(Ticket ticket) override;
    void onGetRemainingTravelTimeNotProcessed(Ticket ticket) override;

    std::uint32_t maneuverRequestedNum() const { return m_maneuverRequestedNum; }
    // Requests handed to the engine and not answered yet.
    std::size_t pendingRequests() const { return m_pending.size(); }

private:
    void requestManeuverInfo(std::uint8_t routeHandle, std::uint16_t calculatedManeuverNumber);
    void requestTravelTime(std::int32_t index, std::int32_t distance, std::uint8_t routeHandle,
                           const RoadBookRouteUid& uid);
    bool notificationDue(const ManeuverStorage& next);
    void resetState();
    // The listeners go, without a line: destruction is no stop.
    void detach();

    common::BLLogContext m_logContext;
    main::IInterfaceFactory* const m_interfaceFactory;
    ::qz::sdk::com::quellor::pellium::guidance::Guidance* m_guidance = nullptr;
    ::qz::sdk::com::quellor::pellium::roadbook::Roadbook* m_roadBook = nullptr;
    ::qz::sdk::com::quellor::pellium::guidance::GuidanceExported* m_guidanceExported = nullptr;
    BLSimpleManeuverData m_data;
    std::int16_t m_currentManeuverHandle = -1;
    std::uint32_t m_maneuverRequestedNum = 0;
    std::uint8_t m_routeHandle = 0;
    RoadBookRouteUid m_routeUid;
    std::int32_t m_distanceToManeuver = 0;
    ManeuverStorage m_lastNotified;
    bool m_moved = false;
    std::int32_t m_systemLanguage = 15;
    bool m_force = false;
    BLPendingTickets<BLSimpleManeuverStorage> m_pending;
};

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
