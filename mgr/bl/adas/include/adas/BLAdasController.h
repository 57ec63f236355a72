#pragma once

// The ADAS controller: the engine's electronic horizon meets the vehicle's CAN messages. It
// follows the horizon (the vehicle's position and the road branches ahead) and sends the
// self-positioning correction of the next branch to the CAN message service; it passes the
// vehicle's branch flag on to the engine's positioning input; it serves VicsOnHorizon (ADAS
// traffic clients, their scopes, the traffic of links and of one traffic message, tile
// updates) from the engine's ADAS traffic and traffic message services; and it owns the
// intelligent speed assistance, which it feeds with the horizon.
//
// Everything runs on the main manager's agent: calls through its proxy, lifecycle hooks, the
// engine's events (pulled there by the listener adaptors) and the CAN service's answers.

#include "adas/IntelligentSpeedAssist.h"
#include "comm/AttributeState.h"
#include "comm/Callback.h"
#include "comm/DynamicProxy.h"
#include "common/BLLogContext.h"
#include "core/Post.h"
#include "core/ResourcesBinder.h"
#include "idl/mgr/navigation/ExtCanMsgService.h"
#include "idl/mgr/navigation/VicsOnHorizon.h"
#include "lifecycle/ILifecycleClient.h"
#include "lifecycle/ILifecycleProvider.h"
#include "mainmanager/IInterfaceFactory.h"
#include "mainmanager/IListenerAdaptor.h"
#include "mainmanager/IProxyConnector.h"
#include "pellium/adas/AdasBranch.h"
#include "pellium/adas/AdasTraffic.h"
#include "pellium/pos/PosInput.h"
#include "pellium/traffic/TrafficMessages.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace bl {
namespace mgr {
namespace adas {

namespace detail {
namespace pellium = ::qz::sdk::com::quellor::pellium;
typedef IListenerAdaptor::EngineListeners<pellium::adas::AdasBranch,
                                          pellium::pos::PosInput,
                                          pellium::traffic::TrafficMessages,
                                          pellium::adas::AdasTraffic>
    EngineListeners;
}  // namespace detail

class BLAdasController : public qz::comm::Callback<BLAdasController, qz::core::ResourcesBinder>,
                         public detail::EngineListeners,
                         public ::qz::iface::mgr::com::quellor::navigation::VicsOnHorizon,
                         public ILifecycleClient,
                         public IProxyConnector::IConnectorConsumer {
public:
    using ExtCanMsgService = ::qz::iface::mgr::com::quellor::navigation::ExtCanMsgService;
    using VicsOnHorizon = ::qz::iface::mgr::com::quellor::navigation::VicsOnHorizon;
    using Branch = detail::pellium::adas::Branch;
    using Ticket = detail::pellium::Ticket;
    using CopData6Subscription = Subscription<ExtCanMsgService::NaviSignalCopData6Attribute>;

    // The self-positioning correction: the coded distance of the next road branch (255 none),
    // the side it leaves to (0 none or both) and whether more branches follow.
    struct SelfPositioning {
        std::uint8_t distance = 0;
        std::uint8_t direction = 0;
        std::uint8_t flag = 0;
        bool operator==(const SelfPositioning& o) const {
            return distance == o.distance && direction == o.direction && flag == o.flag;
        }
    };
    // The traffic-message field types GetTrafficInformation reads.
    static constexpr std::int32_t FIELD_TRAFFIC_LENGTH = 53;
    static constexpr std::int32_t FIELD_EVENT_KINDS = 62;
    static constexpr std::int32_t FIELD_EVENT_VALUES = 63;

    // The borrowed collaborators outlive the controller (the main manager owns them); any may
    // be null.
    BLAdasController(const qz::core::ResourcesBinder& binder,
                     main::IInterfaceFactory* interfaceFactory,
                     ILifecycleProvider* lifecycleProvider,
                     guidance::IBLGuidanceController* guidanceController,
                     pos::IBLPositionProvider* positionProvider);
    ~BLAdasController() override;
    BLAdasController(const BLAdasController&) = delete;
    BLAdasController& operator=(const BLAdasController&) = delete;

    // The host's CAN message service, from the main manager's resource connection.
    void setProxy(const qz::comm::DynamicProxy<ExtCanMsgService>& proxy);
    // Ends the CAN subscription while the host's agents still run (the system has stopped);
    // setProxy subscribes anew. Without it the subscription and this controller would keep each
    // other alive past the shutdown.
    void disconnectHost();

    // Lifecycle.
    const char* getClientName() override;
    void start() override;
    void stop(int emergency) override;

    // IConnectorConsumer.
    void onConnectionChanged(bool allConnected) override;

    // The horizon.
    void onCurrentPositionReference(std::int32_t reference, double position) override;
    void onCurrentPositionReferenceError() override;
    void onCurrentBranches(std::int32_t reference, const std::vector<Branch>& branches) override;
    void onCurrentBranchesError() override;

    // VicsOnHorizon.
    void ClientRegister(Call<ClientRegisterRecord> call) override;
    void ClientUnregister(Call<ClientUnregisterRecord> call) override;
    void SetUpdateScope(Call<SetUpdateScopeRecord> call) override;
    void GetLinkTraffic(Call<GetLinkTrafficRecord> call) override;
    void GetTrafficInformation(Call<GetTrafficInformationRecord> call) override;
    void signInTrafficUpdate(Registration<TrafficUpdateRecord> registration) override;
    void signOutTrafficUpdate(TrafficUpdateRecord* record) override;
    void signInErrorInformation(Registration<ErrorInformationRecord> registration) override;
    void signOutErrorInformation(ErrorInformationRecord* record) override;

    // The engine's positioning input.
    void onLaneChange(Ticket ticket) override;
    void onLaneChangeError(Ticket ticket) override;
    void onLaneChangeNotProcessed(Ticket ticket) override;

    // The engine's ADAS traffic.
    void onClientRegister(Ticket ticket, std::uint32_t clientId) override;
    void onClientRegisterError(Ticket ticket, std::int32_t code) override;
    void onClientRegisterNotProcessed(Ticket ticket) override;
    void onClientUnregister(Ticket ticket) override;
    void onClientUnregisterError(Ticket ticket) override;
    void onClientUnregisterNotProcessed(Ticket ticket) override;
    void onSetUpdateScope(Ticket ticket) override;
    void onSetUpdateScopeError(Ticket ticket, std::int32_t code) override;
    void onSetUpdateScopeNotProcessed(Ticket ticket) override;
    void onGetLinkTraffic(Ticket ticket,
                          const std::vector<detail::pellium::adas::LinkTraffic>& links) override;
    void onGetLinkTrafficError(Ticket ticket) override;
    void onGetLinkTrafficNotProcessed(Ticket ticket) override;
    void onTrafficUpdate(std::uint32_t clientId,
                         const std::vector<detail::pellium::adas::TileTrafficUpdate>& tiles) override;
    void onTrafficUpdateError() override;

    // The engine's traffic messages (shared with the traffic controllers: answers to their
    // requests are left alone).
    void onGetMessages(Ticket ticket,
                       const std::vector<detail::pellium::traffic::Message>& messages) override;
    void onGetMessagesError(Ticket ticket) override;
    void onGetMessagesNotProcessed(Ticket ticket) override;
    void onGetSupportedMessageFieldTypes(Ticket ticket,
                                         const std::vector<std::int32_t>& types) override;
    void onGetSupportedMessageFieldTypesError(Ticket ticket) override;
    void onGetSupportedMessageFieldTypesNotProcessed(Ticket ticket) override;

    // The CAN service's answers and the branch flag.
    template <class Tag, class Res>
    void onResult(Request<Tag>&, const Res&) {
        m_log.debug("NaviMethSelfPositioningCorrectionRequest onResult is called");
    }
    template <class Tag>
    void onError(Request<Tag>&) {
        m_log.warn("NaviMethSelfPositioningCorrectionRequest error");
    }
    template <class Tag>
    void onNotProcessed(Request<Tag>&) {
        m_log.warn("NaviMethSelfPositioningCorrectionRequest not processed");
    }
    void onStatus(CopData6Subscription& subscription,
                  const ExtCanMsgService::NaviSignalCopData6Status& status);
    void onCancel(CopData6Subscription& subscription);

    // What the tests look at.
    IntelligentSpeedAssist& intelligentSpeedAssist() { return m_intelligentSpeedAssist; }
    const SelfPositioning& lastSelfPositioning() const { return m_lastSelfPositioning; }
    bool tiFieldsSupported() const { return m_tiFieldsSupported; }
    std::int32_t operationState() const { return m_operationState; }

    // The correction for a branch list and the vehicle position.
    static SelfPositioning selfPositioningOf(const std::vector<Branch>& branches, double position);

private:
    // A VicsOnHorizon call waiting for the engine's answer; its address is the engine ticket.
    struct PendingCall {
        qz::comm::AnyCall call;
        std::uint32_t id = 0;  // the client or message id it is about
    };

    void report(std::int32_t state);
    void onExtCanMsgServiceAvailability(bool available);
    void sendSelfPositioning(const std::vector<Branch>& branches, double position);
    template <class Record>
    Ticket hold(const Call<Record>& call, std::uint32_t id);
    // The pending call of one of this controller's tickets (empty for another's), taken out.
    template <class Record>
    Call<Record> take(Ticket ticket, std::uint32_t* id = nullptr);
    template <class Record>
    void failWithError(Call<Record> call, std::int32_t value);

    ILifecycleProvider* const m_lifecycleProvider;
    main::IInterfaceFactory* const m_interfaceFactory;
    qz::comm::DynamicProxy<ExtCanMsgService> m_extCanMsgServiceProxy;
    detail::pellium::pos::PosInput* m_posInput = nullptr;
    detail::pellium::adas::AdasBranch* m_adasBranch = nullptr;
    detail::pellium::adas::AdasTraffic* m_adasTraffic = nullptr;
    detail::pellium::traffic::TrafficMessages* m_trafficMessages = nullptr;
    common::BLLogContext m_log;
    IProxyConnector::Connector m_connector;
    std::int32_t m_positionReference = 0;
    double m_position = 0.0;
    CopData6Subscription* m_copData6Registration = nullptr;
    std::int32_t m_branchReference = -1;
    std::vector<Branch> m_branches;
    SelfPositioning m_lastSelfPositioning;
    qz::comm::AttributeState<ErrorInformationRecord> m_errorInformation;
    qz::comm::AttributeState<TrafficUpdateRecord> m_trafficUpdate;
    bool m_tiFieldsSupported = false;
    const std::vector<std::int32_t> m_neededTiFields{FIELD_EVENT_KINDS, FIELD_EVENT_VALUES,
                                                     FIELD_TRAFFIC_LENGTH};
    std::vector<std::unique_ptr<PendingCall>> m_pending;
    std::int32_t m_operationState = 0;
    IntelligentSpeedAssist m_intelligentSpeedAssist;
    qz::core::LifetimeToken m_lifetime;
};

}  // namespace adas
}  // namespace mgr
}  // namespace bl
