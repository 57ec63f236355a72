#pragma once

// The user's avoid areas: squares around a centre that routes keep out of. They live in the
// route settings (persisted with them); each one is a rectangular blockage of the engine's
// blocking service, and the HMI names it by a 64-bit id. The handler keeps the settings' list
// and the engine's blockages in step, publishes the list (the Routing attribute AvoidAreaInfos)
// and asks the route clients to show or hide the areas in the map.
//
// Ids come from one counter of the process, from 1, never handed out twice; the stored areas
// get new ones at every start. An area has its id from the moment it is added: a request for
// the engine carries that id rather than the area's place in the list, so that a list changed
// meanwhile never receives another area's blockage.
//
// Main manager's agent only, like the route controller that owns it.

#include "common/BLLogContext.h"
#include "core/ResourcesBinder.h"
#include "mainmanager/IListenerAdaptor.h"
#include "pellium/blocking/Blocking.h"
#include "proto/LocalRouteSettings.h"
#include "route/BLRouteSettings.h"
#include "route/IRouteCtrlClient.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace route {

// Why the blockings changed, as the observer hears it.
enum EReasonForBlockage : std::int32_t {
    EREASONFORBLOCKAGE_INVALID = 0,
    EREASONFORBLOCKAGE_JAMAHEADDETOUR = 1,
    EREASONFORBLOCKAGE_CANCELJAMAHEADDETOUR = 2,
    EREASONFORBLOCKAGE_AVOIDROUTELISTELEMENTS = 3,
    EREASONFORBLOCKAGE_CANCELAVOIDROUTELISTELEMENTS = 4,
    EREASONFORBLOCKAGE_ADDAVOIDAREA = 5,
    EREASONFORBLOCKAGE_UPDATEAVOIDAREA = 6,
    EREASONFORBLOCKAGE_DELETEAVOIDAREA = 7,
};

// What becomes of the blockings: the route controller recalculates or writes its settings;
// the route list hears how avoiding a route-list element goes (status 0 taken, 2 failed,
// 3 cancel taken, 4 cancel done, 5 cancel failed; recalculated 0).
class IBlockingHandlerObserver {
public:
    virtual void onNewBlockage(std::int32_t reason) { (void)reason; }
    virtual void onBlockageRemoved(std::int32_t reason) { (void)reason; }
    virtual void onAvoidElementsStatus(std::uint32_t status) { (void)status; }
    virtual void onRecalculateForAvoidElementsStatus(std::uint32_t status) { (void)status; }

protected:
    ~IBlockingHandlerObserver() = default;
};

class BLRouteAvoidAreas
    : public IListenerAdaptor::IListenerAdaptor<::qz::sdk::com::quellor::pellium::blocking::Blocking> {
public:
    using Blocking = ::qz::sdk::com::quellor::pellium::blocking::Blocking;
    using BlockingInfo = ::qz::sdk::com::quellor::pellium::blocking::BlockingInfo;
    using RectangularArea = ::qz::sdk::com::quellor::pellium::blocking::RectangularArea;
    using Ticket = ::qz::sdk::com::quellor::pellium::Ticket;
    using AreaList = std::vector<ConfigurationInfos::AvoidAreaInfo>;
    using Publish = std::function<void(const AreaList&)>;

    // What AddAvoidAreaA carries.
    struct NewArea {
        std::string name;
        double latitude = 0;
        double longitude = 0;
        std::int32_t size = 0;
        std::uint32_t mapScale = 0;
        std::uint32_t edgeLengthMetres = 0;
        std::int32_t options = 0;
    };

    // Borrowed: the settings holder, the route clients and the observer belong to the route
    // controller, which also publishes.
    BLRouteAvoidAreas(const qz::core::ResourcesBinder& binder, LocalRouteSettings& settings,
                      const std::set<IRouteCtrlClient*>& clients, IBlockingHandlerObserver& observer,
                      Publish publish);
    ~BLRouteAvoidAreas();

    // At the controller's start: listens to the service (may be null), gives stored areas
    // without an id theirs and publishes the list. No blocking is requested for stored areas.
    void start(Blocking* blocking);
    void stop();

    // False, with nothing changed, for a centre that is not a coordinate, an edge of 0 m or a
    // size or option no enumeration has. A name already stored changes nothing either (true).
    bool addAvoidArea(const NewArea& area);
    // False for values that fail the check above; an id that names no area changes nothing
    // (true).
    bool modifyAvoidArea(const LocalRouteSettings::AvoidAreaInfo& area);
    // Whether an area had that id; an unknown one only shows the areas again.
    bool deleteAvoidArea(std::uint64_t id);
    void deleteAllAvoidAreas();
    void showAllAvoidAreaInMap();
    void hideAllAvoidAvreaInMap();
    // The blockage ids of the avoid areas the map keeps itself.
    void onSetAvoidAreaInfoFromMap(const std::vector<std::uint32_t>& blockageIds);
    // The route option optionAvoidArea changed: every avoid-area blockage, the map's and the
    // settings' own, takes the new blocking information.
    void setAvoidAreaOption(std::int32_t optionAvoidArea);
    std::string getBlockageName(std::uint32_t blockageId) const;

    // The blocking of an area and its rectangle, as the engine takes them.
    static BlockingInfo blockingInfo(std::int32_t optionAvoidArea, std::int32_t areaOptions);
    static RectangularArea rectangle(double latitude, double longitude, std::uint32_t edgeMetres);

    std::size_t pendingRequests() const { return m_pending.size(); }

    // Engine replies.
    void onAddRectangularArea(Ticket ticket, std::uint32_t blockage) override;
    void onAddRectangularAreaError(Ticket ticket) override;
    void onAddRectangularAreaNotProcessed(Ticket ticket) override;

private:
    LocalRouteSettings::AvoidAreaEntry* find(std::uint64_t id);
    std::uint64_t generateId();
    void requestBlockage(const LocalRouteSettings::AvoidAreaEntry& entry);
    void removeBlockages(const std::vector<std::uint32_t>& blockageIds);
    void publishAvoidAreas();
    // The id of the area a reply is for; false for a ticket that is not this handler's.
    bool takeTicket(Ticket ticket, std::uint64_t& id);

    common::BLLogContext m_log;
    LocalRouteSettings& m_settings;
    const std::set<IRouteCtrlClient*>& m_clients;
    IBlockingHandlerObserver& m_observer;
    Publish m_publish;
    Blocking* m_blocking = nullptr;
    std::vector<std::uint32_t> m_mapBlockages;
    // Requests in flight: the ticket's number and the id of the area it is for.
    std::map<std::uintptr_t, std::uint64_t> m_pending;
    std::uintptr_t m_lastTicket = 0;
};

}  // namespace route
}  // namespace mgr
}  // namespace bl
