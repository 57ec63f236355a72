#pragma once

// Keeps the vehicle's intelligent speed assistance unit informed about the navigation state
// through the host's CAN messages: whether a route is guided, the distances to the next road
// divergence and toll gate on the horizon, whether the position is map-matched, the type of
// the road and link, whether the GNSS position is valid, and two flags that stay 0. Once the
// CAN service is there every value is sent (a full refresh); afterwards each value when it
// changes.
//
// Owned by the ADAS controller, which starts and stops it, hands it the CAN proxy and feeds it
// the horizon. Everything runs on the main manager's agent.

#include "comm/Callback.h"
#include "comm/DynamicProxy.h"
#include "common/BLLogContext.h"
#include "core/ResourcesBinder.h"
#include "guidance/IBLGuidanceController.h"
#include "idl/mgr/navigation/ExtCanMsgService.h"
#include "pellium/adas/AdasBranch.h"
#include "pos/IBLPositionProvider.h"

#include <cstdint>
#include <typeinfo>
#include <vector>

namespace bl {
namespace mgr {
namespace adas {

class IntelligentSpeedAssist
    : public qz::comm::Callback<IntelligentSpeedAssist, qz::core::ResourcesBinder>,
      public guidance::IGuidanceCtrlClient,
      public pos::IBLPositionObserver {
public:
    using ExtCanMsgService = ::qz::iface::mgr::com::quellor::navigation::ExtCanMsgService;
    using Branch = ::qz::sdk::com::quellor::pellium::adas::Branch;

    enum State : std::uint8_t { STOPPED = 0, CONNECTING = 1, READY = 2 };
    // A distance code when nothing lies within the window.
    static constexpr std::uint8_t NO_DISTANCE = 63;
    static constexpr std::uint8_t NO_TYPE = 7;

    // Both collaborators may be null (nothing is observed); they outlive the object.
    IntelligentSpeedAssist(const qz::core::ResourcesBinder& binder,
                           guidance::IBLGuidanceController* guidanceController,
                           pos::IBLPositionProvider* positionProvider);
    ~IntelligentSpeedAssist() override;
    IntelligentSpeedAssist(const IntelligentSpeedAssist&) = delete;
    IntelligentSpeedAssist& operator=(const IntelligentSpeedAssist&) = delete;

    void start();
    // The values and the proxy are kept: a restart sends them again.
    void stop();
    void setProxy(const qz::comm::DynamicProxy<ExtCanMsgService>& proxy);
    // The branch list of the horizon and the vehicle's position along it.
    void updateHorizon(const std::vector<Branch>& branches, double position);

    // IGuidanceCtrlClient.
    // The run-time type's name, as the other clients name themselves.
    const char* getClientName() override {
        const char* name = typeid(IntelligentSpeedAssist).name();
        return *name == '*' ? name + 1 : name;
    }
    void guidanceStateChanged(bool active) override;

    // IBLPositionObserver.
    void onUpdate(const pos::TPositionPropertyIds& propertyId) override;

    // The answers of the CAN calls are only logged.
    template <class Tag, class Res>
    void onResult(Request<Tag>&, const Res&) {
        m_log.verbose("%sRequestonResult is called", Tag::NAME);
    }
    template <class Tag>
    void onError(Request<Tag>&) {
        m_log.warn("%sRequesterror", Tag::NAME);
    }
    template <class Tag>
    void onNotProcessed(Request<Tag>&) {
        m_log.warn("%sRequestonNotProcessed", Tag::NAME);
    }

    State state() const { return m_state; }

    // The road and link type codes of a road attribute record.
    static std::uint8_t roadTypeOf(const pos::RoadAttributes& attributes);
    static std::uint8_t linkTypeOf(const pos::RoadAttributes& attributes);

private:
    void updateState();
    void refresh();
    void sendRoadLinkType();
    void sendRoutingFlag();
    void sendDistDivergence();
    void sendDistTollgate();
    void sendMatchingStatus();
    void sendGpsPositionStatus();
    template <class Tag>
    void send(const typename Tag::Record::argument_type& argument);

    guidance::IBLGuidanceController* const m_guidanceController;
    pos::IBLPositionProvider* const m_positionProvider;
    std::uint8_t m_matchingPlanRoad = 0;
    std::uint8_t m_roadType = NO_TYPE;
    std::uint8_t m_linkType = NO_TYPE;
    std::uint8_t m_inGuidingRoute = 0;
    std::uint8_t m_routeGuidingFlag = 0;
    std::uint8_t m_distDivergence = NO_DISTANCE;
    std::uint8_t m_matchingStatus = 0;
    std::uint8_t m_distTollgate = NO_DISTANCE;
    std::uint8_t m_gpsPositionStatus = 1;
    std::uint8_t m_matchingResetFlag = 0;
    qz::comm::DynamicProxy<ExtCanMsgService> m_extCanMsgServiceProxy;
    State m_state = STOPPED;
    common::BLLogContext m_log;
};

}  // namespace adas
}  // namespace mgr
}  // namespace bl
