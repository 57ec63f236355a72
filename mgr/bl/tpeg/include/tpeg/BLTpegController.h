#pragma once

// The online traffic controller: downloads TPEG traffic from the online traffic service in timed
// cycles, hands each decoded file to the engine's traffic decoding and publishes the engine's
// on-route message list (Traffic TrafficMessageListInfos) and a lost connection to the service
// (TrafficServiceReceptionStatusInfo). Its one setting, the traffic master switch, is persisted
// as "bl_mgr_tpeg_settings" and served through TrafficInfoExtension.
//
// Everything runs on the main manager's agent except the HTTPS exchanges of a cycle: they run on
// a worker thread of their own (one at a time) that works on copies only and posts its outcome
// back to the agent, where the timer, the reception status and the file hand-over are changed.

#include "blpersistency/ILifecycleClientPersistence.h"
#include "comm/Callback.h"
#include "comm/DynamicProxy.h"
#include "common/BLLogContext.h"
#include "core/Post.h"
#include "core/ResourcesBinder.h"
#include "idl/controller/navigation/TrafficControllerBase.h"
#include "idl/controller/navigation/TrafficInfoExtensionControllerBase.h"
#include "idl/fcallcpp/pellium/common/PersistenceProvider.h"
#include "lifecycle/ILifecycleProvider.h"
#include "mainmanager/IInterfaceFactory.h"
#include "mainmanager/IListenerAdaptor.h"
#include "mainmanager/IProxyConnector.h"
#include "pellium/traffic/TIControl.h"
#include "pellium/traffic/TrafficMessages.h"
#include "proto/LocalTpegSettings.h"
#include "timer/TimerMgr.h"
#include "tpeg/IBLTpegController.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace bl {
namespace mgr {
namespace tpeg {

class BLTpegController;

namespace detail {
namespace pellium = ::qz::sdk::com::quellor::pellium;
typedef ILifecycleClientPersistence<
    BLTpegController,
    ::qz::iface::adaptor::fcallcpp::com::quellor::pellium::common::PersistenceProvider,
    pellium::common::Persistence, proto::settings::tpeg::TpegControllerSettings>
    TpegSettingsClient;
typedef IListenerAdaptor::IListenerAdaptor<pellium::traffic::TrafficMessages>
    TpegTrafficMessagesListener;
}  // namespace detail

// What one download cycle works with, copied on the agent before the worker starts.
struct TpegCycleInput {
    std::uint32_t cycle = 0;
    bool checkNetwork = false;
    bool online = false;
    double latitude = 0.0;
    double longitude = 0.0;
};

// What a cycle brings back to the agent.
struct TpegCycleOutcome {
    std::uint32_t cycle = 0;
    std::int32_t result = 0;
    // An exchange failed in a way the HMI hears of as a lost connection.
    bool connectionLost = false;
};

class BLTpegController
    : public qz::comm::Callback<BLTpegController, qz::core::ResourcesBinder>,
      public ::qz::iface::mgr::com::quellor::navigation::TrafficInfoExtensionControllerBase,
      public ::qz::iface::mgr::com::quellor::navigation::TrafficControllerBase,
      public detail::TpegTrafficMessagesListener,
      public IBLTpegController,
      public IProxyConnector::IConnectorConsumer,
      public detail::TpegSettingsClient {
public:
    using TrafficInfoExtension = ::qz::iface::mgr::com::quellor::navigation::TrafficInfoExtension;
    using Traffic = ::qz::iface::mgr::com::quellor::navigation::Traffic;
    using TimerMgr = ::qz::iface::mgr::system::timer::TimerMgr;
    typedef Subscription<TimerMgr::TimerAttribute> DownloadTimer;
    using EngineMessage = ::qz::sdk::com::quellor::pellium::traffic::Message;
    using ListHandle = ::qz::sdk::com::quellor::pellium::traffic::ListHandle;
    using Ticket = ::qz::sdk::com::quellor::pellium::Ticket;
    template <class Record>
    using Call = ::qz::comm::InterfaceBase::Call<Record>;
    // The vehicle position in degrees; false while there is none.
    using PositionSource = std::function<bool(double& latitude, double& longitude)>;
    // One cycle's exchanges, on the worker thread (the tests put their own in its place).
    using CycleRunner = std::function<TpegCycleOutcome(const TpegCycleInput&)>;

    static constexpr const char* CLIENT_NAME = "bl.mgr.tpeg.BLTpegController";
    static constexpr std::int32_t NETWORK_UNKNOWN = 1;
    static constexpr std::int32_t NETWORK_ONLINE = 2;
    static constexpr std::int32_t NETWORK_OFFLINE = 3;

    struct MapLayer {
        std::uint32_t id;
        bool on;
    };

    // Factory and lifecycle provider are borrowed and outlive the controller.
    BLTpegController(const qz::core::ResourcesBinder& binder, main::IInterfaceFactory* factory,
                     ILifecycleProvider* lifecycleProvider);
    ~BLTpegController() override;
    BLTpegController(const BLTpegController&) = delete;
    BLTpegController& operator=(const BLTpegController&) = delete;

    void setTimerMgr(const qz::comm::DynamicProxy<TimerMgr>& timerMgr);
    void setPositionSource(PositionSource source) { m_positionSource = std::move(source); }
    void setCycleRunner(CycleRunner runner) { m_cycleRunner = std::move(runner); }
    // Whether online traffic is the system's traffic source (set before the start). An inactive
    // controller neither creates the engine's message list nor downloads.
    void setActive(bool active) { m_active = active; }

    // TrafficInfoExtension.
    void UpdateMasterSwitchTrafficSettings(Call<UpdateMasterSwitchTrafficSettingsRecord> call) override;
    void GetTrafficMasterSettingStatus(Call<GetTrafficMasterSettingStatusRecord> call) override;

    // Attributes this controller keeps no value for: their sign-ins are held, never answered.
#define QZ_TPEG_QUIET(Interface, Name)                                                  \
    void signIn##Name(Interface::Registration<Interface::Name##Record> registration) override { \
        attribute##Name().signIn(registration, false);                                 \
    }
    QZ_TPEG_QUIET(Traffic, TrafficMessageDetailsInfo)
    QZ_TPEG_QUIET(TrafficInfoExtension, VicsSourceConnection)
    QZ_TPEG_QUIET(TrafficInfoExtension, UpdateHistory)
    QZ_TPEG_QUIET(TrafficInfoExtension, UpdateAvailablePageList)
    QZ_TPEG_QUIET(TrafficInfoExtension, UpdatePage)
    QZ_TPEG_QUIET(TrafficInfoExtension, EmergencyMessageHistoryList)
    QZ_TPEG_QUIET(TrafficInfoExtension, EmergencyMessageLatestList)
    QZ_TPEG_QUIET(TrafficInfoExtension, VicsSettings)
    QZ_TPEG_QUIET(TrafficInfoExtension, UpdateVicsFmInfoAreaList)
    QZ_TPEG_QUIET(TrafficInfoExtension, DetourRouteData)
#undef QZ_TPEG_QUIET

    // IBLTpegController.
    std::int32_t requestTpegData() override;
    void setNetworkStatus(std::int32_t& status) override;

    // Lifecycle.
    const char* getClientName() override { return CLIENT_NAME; }
    void onStart() override;
    void onStop(int emergency) override;
    void applySettings(std::int32_t force) override;
    void resetOperation(std::int32_t resetType) override;
    void executePersistSettings() override;

    // IConnectorConsumer.
    void onConnectionChanged(bool allConnected) override;

    // TrafficMessages listener.
    void onCreateList(Ticket ticket, ListHandle handle) override;
    void onCreateListError(Ticket ticket) override;
    void onCreateListNotProcessed(Ticket ticket) override;
    void onListUpdate(ListHandle handle, std::uint32_t count) override;
    void onListUpdateError(ListHandle handle) override;
    void onGetMessageIds(Ticket requestData, const std::vector<std::uint32_t>& ids) override;
    void onGetMessageIdsError(Ticket requestData) override;
    void onGetMessageIdsNotProcessed(Ticket requestData) override;
    void onGetMessages(Ticket requestData, const std::vector<EngineMessage>& messages) override;
    void onGetMessagesError(Ticket requestData) override;

    // Timer.
    void onStatus(DownloadTimer& timer, const ::qz::iface::mgr::system::timer::TimerStatus& status);
    void onCancel(DownloadTimer& timer);

    // The list record of the engine's messages (fields 52, 51, 22 and 53; icons through the
    // table, below the folder). With a log context each field read is logged there.
    static ::qz::iface::mgr::com::quellor::navigation::TrafficMessageInfos::TrafficMessageListInfos
    messageList(const std::vector<EngineMessage>& messages,
                const std::map<std::uint32_t, std::string>& iconTable, const std::string& iconFolder,
                const common::BLLogContext* log = nullptr);
    // The traffic layers: all nine follow the master switch.
    static std::vector<MapLayer> mapLayers(bool masterSwitch);
    // The exchanges of one cycle with the online service (init session, get messages).
    static TpegCycleOutcome runCycle(const TpegCycleInput& input);

    // What the tests look at.
    std::int32_t getOperationState() const { return m_operationState; }
    bool masterSwitch() const { return m_localSettings.masterSwitchTraffic; }
    std::uint32_t cycle() const { return m_tpegCycle; }
    std::int32_t networkStatus() const { return m_networkStatus; }
    ListHandle listHandle() const { return m_MessageListHandle; }
    bool timerRunning() const { return m_updateCheckTimerSubscription != nullptr; }
    const std::string& timerName() const { return m_timerName; }
    std::uint32_t timerPeriod() const { return m_timerPeriod; }
    bool cycleRunning() const;
    std::uint32_t cyclesStarted() const { return m_cyclesStarted; }
    std::uint32_t cyclesFinished() const { return m_cyclesFinished; }
    const std::vector<MapLayer>& lastMapLayers() const { return m_lastMapLayers; }
    // The map views get the traffic layers each time they are set.
    void setMapLayerSink(std::function<void(const std::vector<MapLayer>&)> sink) {
        m_mapLayerSink = std::move(sink);
    }
    const std::map<std::uint32_t, std::string>& iconTable() const { return m_trafficIconTable; }
    void setIconTable(std::map<std::uint32_t, std::string> table, std::string folder) {
        m_trafficIconTable = std::move(table);
        m_trafficIconBasePath = std::move(folder);
    }

protected:
    void logNotServed(const char* line) override { m_logContext.debug("%s", line); }

private:
    void startTpegThread();
    void finishCycle(const TpegCycleOutcome& outcome);
    void updateVicsReceptionStatus();
    void startTimer(const char* name, std::uint32_t seconds);
    void stopTimer(const char* name);
    void setMapViewSettingList();
    void persistSettings();
    void fillIconTable();
    void joinFinishedThread();

    main::IInterfaceFactory* const m_interfaceFactory;
    common::BLLogContext m_logContext;
    LocalTpegSettings m_localSettings;

    ::qz::sdk::com::quellor::pellium::traffic::TIControl* m_tiControl = nullptr;
    ::qz::sdk::com::quellor::pellium::traffic::TrafficMessages* m_trafficMessages = nullptr;
    IProxyConnector::Connector m_connector;
    ListHandle m_MessageListHandle = 0;
    ::qz::sdk::com::quellor::pellium::traffic::MessageIdsTicket m_messageIdsTicket;
    // Id requests not yet answered: each answer is one list of messages.
    std::uint32_t m_messageIdsPending = 0;

    qz::comm::DynamicProxy<TimerMgr> m_timerMgr;
    DownloadTimer* m_updateCheckTimerSubscription = nullptr;
    std::string m_timerName;
    std::uint32_t m_timerPeriod = 0;

    std::map<std::uint32_t, std::string> m_trafficIconTable;
    std::string m_trafficIconBasePath;

    bool m_active = true;
    PositionSource m_positionSource;
    CycleRunner m_cycleRunner;
    std::unique_ptr<std::thread> m_tpegThread;
    std::shared_ptr<std::atomic<bool>> m_threadDone;
    // From the start of a cycle until its outcome is taken on the agent.
    bool m_cycleInFlight = false;
    std::int32_t m_networkStatus = NETWORK_UNKNOWN;
    std::uint32_t m_tpegCycle = 0;
    bool m_reportConnectionLost = false;
    std::uint32_t m_cyclesStarted = 0;
    std::uint32_t m_cyclesFinished = 0;
    std::vector<MapLayer> m_lastMapLayers;
    std::function<void(const std::vector<MapLayer>&)> m_mapLayerSink;

    // Last: jobs the worker posts do nothing once the controller is gone.
    qz::core::LifetimeToken m_lifetime;
};

}  // namespace tpeg
}  // namespace mgr
}  // namespace bl
