#pragma once

// The BL controller of the vehicle position: serves Position for the main manager (behind its
// generated proxy) and passes on what the engine's positioning reports: its position status,
// taken up at every one-second step, and its GNSS snapshot, read at every step. The engine's
// where-am-I address gives the address texts, the subcountry and the time zone of the place,
// taken up every five seconds. Demo drives are the engine's simulation. It is a lifecycle
// client; everything runs on the main manager's agent.

#include "comm/Callback.h"
#include "comm/DynamicProxy.h"
#include "common/BLLogContext.h"
#include "guidance/IBLGuidanceController.h"
#include "core/Agent.h"
#include "core/Post.h"
#include "core/ResourcesBinder.h"
#include "comm/AttributeState.h"
#include "idl/controller/navigation/PositionControllerBase.h"
#include "idl/mgr/navigation/NavigationExtAgent.h"
#include "lifecycle/IBLConfigurationProvider.h"
#include "lifecycle/ILifecycleClient.h"
#include "lifecycle/ILifecycleProvider.h"
#include "mainmanager/IInterfaceFactory.h"
#include "mainmanager/IListenerAdaptor.h"
#include "mainmanager/IProxyConnector.h"
#include "mw/IBLNavMiddleware.h"
#include "pellium/mpd/MpdConsumer.h"
#include "pellium/pos/PosInput.h"
#include "pos/BLDemoHandler.h"
#include "pos/GnssSnapshot.h"
#include "pos/IBLPositionController.h"
#include "pos/IBLPositionProvider.h"
#include "pos/fthread.h"
#include "pos/socketex.h"
#include "pos/WhereAmI.h"
#include "timer/TimerMgr.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace pos {

// The vehicle as the engine's last position status gives it (all zero before the first).
struct PositionSample {
    double latitude = 0.0;   // degrees
    double longitude = 0.0;  // degrees
    double heading = 0.0;    // degrees clockwise from north
    double speedKmh = 0.0;
};

namespace detail {
typedef IListenerAdaptor::EngineListeners<qz::sdk::com::quellor::pellium::location::Location,
                                          qz::sdk::com::quellor::pellium::mpd::MpdConsumer,
                                          qz::sdk::com::quellor::pellium::pos::Positioning,
                                          qz::sdk::com::quellor::pellium::pos::PositionDemoControl,
                                          qz::sdk::com::quellor::pellium::pos::PosInput>
    EngineListeners;
}  // namespace detail

class BLPositionController
    : public qz::iface::mgr::com::quellor::navigation::PositionControllerBase,
      public qz::iface::mgr::com::quellor::navigation::NavigationExtAgent,
      public qz::comm::Callback<BLPositionController, qz::core::ResourcesBinder>,
      public ILifecycleClient,
      public IBLPositionProvider,
      public IBLPositionController,
      public IBLConfigurationObserver,
      public guidance::IGuidanceCtrlClient,
      public mw::INavMiddlewareListener,
      public detail::EngineListeners,
      public IProxyConnector::IConnectorConsumer {
public:
    typedef qz::sdk::com::quellor::pellium::location::Location EngineLocation;
    typedef qz::sdk::com::quellor::pellium::mpd::MpdConsumer EngineMpdConsumer;
    typedef qz::sdk::com::quellor::pellium::pos::Positioning EnginePositioning;
    // The positioning's GNSS snapshot in the engine's storage.
    static constexpr const char* GNSS_SNAPSHOT_PATH = "\\qz_pellium\\mgr\\positioning\\gps.json";
    // The request type of the snapshot reads; it comes back with the answer.
    static constexpr std::int32_t GNSS_SNAPSHOT_REQUEST = 2;
    typedef qz::iface::mgr::system::timer::TimerMgr TimerMgr;
    typedef Subscription<TimerMgr::TimerAttribute> ReadTimerSubscription;

    // The speed socket's port as configuration key [IVI] speed_socket_port gives it.
    static constexpr int CONFIGURED_SPEED_SOCKET_PORT = -2;
    static constexpr std::uint16_t DEFAULT_SPEED_SOCKET_PORT = 21003;

    // Registers with the lifecycle provider (which may be null in tests) and starts the speed
    // socket server on the given loopback port (0 a free one, -1 none). Without an interface
    // factory there is no engine; without a configuration provider no mounting angles of the
    // HMI's generic configuration.
    BLPositionController(const qz::core::ResourcesBinder& binder,
                         main::IInterfaceFactory* interfaceFactory,
                         ILifecycleProvider* lifecycleProvider,
                         IBLConfigurationProvider* configurationProvider,
                         int speedSocketPort = CONFIGURED_SPEED_SOCKET_PORT);
    ~BLPositionController() override;
    BLPositionController(const BLPositionController&) = delete;
    BLPositionController& operator=(const BLPositionController&) = delete;

    void setTimerMgr(const qz::comm::DynamicProxy<TimerMgr>& timerMgr);
    // The guided route of the demo drive on the engine, and its demo guidance; registered with
    // while the controller runs.
    void setGuidanceController(guidance::IBLGuidanceController* guidanceController);
    // The head unit's link: the heading sector, the local time zone, the GPS date and time and
    // the demo's guidance information go there while it is connected; listened to while the
    // controller runs.
    void setNavMiddleware(mw::IBLNavMiddleware* navMiddleware);

    // Lifecycle client. The controller is up once every engine service it was given is
    // available (the full connection); losing one stops it, unless the system is stopping.
    const char* getClientName() override;
    void start() override;
    void stop(int emergency) override;
    void onConnectionChanged(bool allConnected) override;

    // The periodic step (the read timer's expiry, one second of the given time each): asks for
    // the GNSS snapshot and takes up the engine's last position status (the zeroed record
    // before the first); every five seconds of steps also the slow values.
    void step(double seconds);

    // The vehicle velocity as the middleware reports it: passed on to the speed socket's
    // clients unchanged; any thread, never blocks. The moving state and the car information
    // follow on the agent at once.
    void setVelocity(std::int32_t velocity) override;
    // The text the speed socket's clients receive for a velocity.
    static std::string speedMessage(std::int32_t velocity);
    std::uint16_t speedSocketPort() const { return m_speedSocket.port(); }
    std::size_t speedSocketClientCount() const { return m_speedSocket.clientCount(); }

    // The engine's last position status, as it came (the periodic steps publish it).
    PositionSample currentSample() const {
        return {m_posStatus.m_Latitude, m_posStatus.m_Longitude, static_cast<double>(m_posStatus.m_Heading),
                static_cast<double>(m_posStatus.m_Speed)};
    }
    // True while the engine's demo drive runs (guidance then keeps guiding past the
    // destination); on the agent.
    bool getDemoStatus() const { return m_demoHandler.getDemoStatus(); }
    // A demo on the engine was stopped; cleared by guidance at its next status change.
    bool isDemoStopped() const override { return m_demoHandler.isDemoStopped(); }
    void setDemoStopped(bool stopped) override { m_demoHandler.setDemoStopped(stopped); }

    // Position controller clients (on the agent).
    void registerPositionCtrlClient(IPositionCtrlClient* client) override;
    void deregisterPositionCtrlClient(IPositionCtrlClient* client) override;
    // The engine's demo drive along the guided route runs.
    bool isDemoDriveActive() const override { return m_demoHandler.getDemoStatus(); }
    // The route the engine's simulation drives, 0 for none.
    std::uint8_t engineDemoRoute() const { return m_demoHandler.demoRoute(); }
    PosStatus getPosStatus() const override { return m_posStatus; }

    // Position provider.
    const TimeZoneInfo& getTimeZoneInfo() const override { return m_timeZoneInfo; }
    void getCurrentSubcountry(std::string& name, std::string& code) const override {
        name = m_subcountryName;
        code = m_subcountryCode;
    }

    // Tells the engine's positioning how the gyroscope and the acceleration sensor are mounted
    // (both alike; degrees).
    void setSensorMountingAngles(float yaw, float pitch, float roll) override;
    // The mounting angles of the generic configuration as last applied, "(n/a)" without any.
    std::string getMountingAnglesText() const override { return m_genericConfigurationText; }
    const qz::sdk::com::quellor::pellium::pos::SensorsInstPos& sensorsInstPos() const {
        return m_sensorsInstPos;
    }

    // Configuration observer: the generic configuration, with [IVI] use_hmi_mounting_angles.
    void onUpdate(const TConfigurationPropertyIds& propertyId) override;

    // Engine location listener (on the agent).
    void onAvailable(EngineLocation* service) override;
    void onUnavailable(EngineLocation* service) override;
    void onWhereAmIAddress(
        const std::vector<qz::sdk::com::quellor::pellium::location::WhereAmIElement>& address)
        override;
    void onWhereAmIAddressError() override;
    void onWhereAmIRoadAttributes(
        const qz::sdk::com::quellor::pellium::location::WhereAmIRoadAttributes& attributes) override;
    void onWhereAmIRoadAttributesError() override;
    void onWhereAmISpeedLimit(const qz::sdk::com::quellor::pellium::location::WhereAmISpeedLimit& limit) override;
    void onWhereAmISpeedLimitError() override;
    RoadAttributes getRoadAttributes() const override { return m_roadAttributes; }
    bool isOnHighway() const override;

    // Engine position status (on the agent), subscribed with [IVI_REG_ENABLE] pos at start and
    // at every full connection.
    void onPosStatus(const PosStatus& status) override;
    void onPosStatusError() override;

    // Guidance notifications (on the agent): the engine's demo gets its speed once guidance has
    // started and stops at the destination; in demo mode a started guidance's route becomes the
    // engine's demo route.
    void guidedRouteChanged(const RouteContainerPtr& route) override;
    void guidanceStarted() override;
    void demoDestinationReached(bool isDestination) override;
    // The decision point's intersection, the road name and number during guidance: the first
    // of them that is known is PositionInfo's currentIntersection. Forgotten when guidance ends.
    void currentIntersectionChanged(const std::string& name) override;
    void currentRoadNameChanged(const std::string& name) override;
    void currentRoadNumberChanged(const std::string& number) override;
    void guidanceStateChanged(bool active) override;

    // Middleware link (on the agent): the link came up; the car body of the head unit (true: an
    // SUV), whose angles of the HMI configuration file go to the engine when it has all six.
    void onConnectOutside() override;
    void onSetCarBody(bool suv) override;

    // Engine demo control answers (on the agent).
    void onEnable(qz::sdk::com::quellor::pellium::Ticket ticket) override;
    void onEnableError(qz::sdk::com::quellor::pellium::Ticket ticket) override;

    // Engine file reads (on the agent): the GNSS snapshot, read on every step.
    void onRead(qz::sdk::com::quellor::pellium::Ticket ticket, int32_t requestType,
                const qz::sdk::com::quellor::pellium::Bytes& content) override;
    void onReadError(qz::sdk::com::quellor::pellium::Ticket ticket) override;
    // The GPS date and time of the last snapshot, in the position's time zone.
    const GpsDateTime& getGpsDateTime() const override { return m_gpsDateTime; }
    // The date and time text of the last snapshot with a position, "DD.MM.YYYY HH:MM:SS.ssss"
    // (announced as POSITION_PROPERTY_GNSS_DATE_TIME).
    GnssDateTime getGnssDateTime() const override;
    // The GNSS mode of the last snapshot with a position (NO_FIX before the first).
    std::int32_t getCurrentGnssMode() const override { return m_gnssMode; }
    // The published position and heading (the steps announce each change), the engine's
    // position mode and the map's update region (the engine reports none: 0).
    void getCurrentPosition(qz::nav::geo::GeoPos& position) const override { position = m_currentPosition; }
    double getCurrentHeading() const override { return m_currentHeading; }
    std::int32_t getCurrentPosMode() const override { return m_currentPosMode; }
    std::int32_t getCurrentUpdateRegion() const override { return m_updateRegion; }

    // Position.
    void GetVersion(Call<GetVersionRecord> call) override;
    void SetPositionByCoordinates(Call<SetPositionByCoordinatesRecord> call) override;
    void EnableWhereAmIInfo(Call<EnableWhereAmIInfoRecord> call) override;
    void DisableWhereAmIInfo(Call<DisableWhereAmIInfoRecord> call) override;
    // Not served: a line and a default result.
    void StartTripReplay(Call<StartTripReplayRecord> call) override;
    void StopTripReplay(Call<StopTripReplayRecord> call) override;
    void SeekTripReplay(Call<SeekTripReplayRecord> call) override;
    void SetTripReplayMode(Call<SetTripReplayModeRecord> call) override;
    void WriteTripMarker(Call<WriteTripMarkerRecord> call) override;
    void SetPositionSimulationMode(Call<SetPositionSimulationModeRecord> call) override;
    void ActivateDemoMode(Call<ActivateDemoModeRecord> call) override;
    void DeactivateDemoMode(Call<DeactivateDemoModeRecord> call) override;
    void SetDemoModeSpeed(Call<SetDemoModeSpeedRecord> call) override;
    void SetDemoModePosition(Call<SetDemoModePositionRecord> call) override;
    void StartDemo(Call<StartDemoRecord> call) override;
    void StopDemo(Call<StopDemoRecord> call) override;
    void SuspendDemo(Call<SuspendDemoRecord> call) override;
    void RecoveryDemo(Call<RecoveryDemoRecord> call) override;
    void ReplayDemo(Call<ReplayDemoRecord> call) override;
    void SetDemoSpeed(Call<SetDemoSpeedRecord> call) override;
    void SetCarGyroConfig(Call<SetCarGyroConfigRecord> call) override;
    void CarInfoDisplayOption(Call<CarInfoDisplayOptionRecord> call) override;
    void GetCurrentLocation(Call<GetCurrentLocationRecord> call) override;
    void SetDemoMode(Call<SetDemoModeRecord> call) override;
    void GetDemoMode(Call<GetDemoModeRecord> call) override;

    // NavigationExtAgent: the position with its time zone every second; velocity and dead
    // reckoning stay at their initial values.
    void signInPosition(qz::comm::InterfaceBase::Registration<positionRecord> registration) override;
    void signOutPosition(positionRecord* record) override;
    void signInVelocity(qz::comm::InterfaceBase::Registration<velocityRecord> registration) override;
    void signOutVelocity(velocityRecord* record) override;
    void signInDeadreckoning_info(
        qz::comm::InterfaceBase::Registration<deadreckoning_infoRecord> registration) override;
    void signOutDeadreckoning_info(deadreckoning_infoRecord* record) override;

    // Read-timer subscription answers (Callback).
    void onStatus(ReadTimerSubscription& subscription,
                  const qz::iface::mgr::system::timer::TimerStatus& status);
    void onCancel(ReadTimerSubscription& subscription);

    // The demo mode as other controllers switch and read it (the engineering menu).
    void setDemoMode(bool active);
    bool isDemoModeActive() const { return m_demoModeActive; }

protected:
    void logNotServed(const char* line) override;

private:
    void startReadTimer();
    void stopReadTimer();
    // DemoModeActive, pushed also when unchanged.
    void setDemoModeActive(bool active);
    // The engine's simulation switched on or off with the demo mode.
    void activateDemo();
    void deactivateDemo();
    void clearDemoRoute();
    // In demo mode the guided route is the engine's demo route.
    void setCurrentDemoMode();
    // PositionStatusInfo of the engine's record and the address's codes, pushed when it tells
    // something new (the slow step).
    void updatePositionStatusInfo(const WhereAmISummary& summary);
    // The status, road class and road properties of PositionStatusInfo by the engine's record.
    static void applyPositionMode(const PosStatus& status,
                                  qz::iface::mgr::com::quellor::navigation::PositionInfos::PositionStatusInfo& info);
    void report(std::int32_t state);
    // The handle of the guided route, 0 without one.
    std::uint8_t guidedRouteHandle() const;
    // Tells the clients that the demo drive may have started or ended.
    void notifyDemoStateChanged();
    // The where-am-I subscription is made at the full connection, only with [IVI_REG_ENABLE]
    // pos_location, and ended by stop.
    void subscribeWhereAmI();
    void unsubscribeWhereAmI();
    void subscribePosStatus();
    void unsubscribePosStatus();
    // Every five seconds of steps: the address texts, PositionStatusInfo, the subcountry and the
    // time zone.
    void slowUpdate(const WhereAmISummary& summary);
    // The mounting angles of the generic configuration's gyro entries.
    void applyGenericConfiguration();
    // The HMI configuration file ([IVI] hmi_ini_path) and the angles of a car body in it; false
    // (angles untouched) without a readable file.
    static std::string hmiIniPath();
    // The bits (1 << i) of the angles found, -1 without a readable file; the lines read.
    // The lines each reader of the HMI file writes: a missing file, one that does not open, and
    // one per line read (SUV, sedan).
    struct HmiIniLines {
        const char* missing;
        const char* unopened;
        const char* suvLine;
        const char* sedanLine;
    };
    int readCarBodyAngles(bool suv, float angles[6], const HmiIniLines& lines,
                          int& linesRead) const;
    // The car body's angles (defaults where the file has none) to the engine's positioning.
    void sendCarBodyAngles(bool suv);
    // Each announced on a change only.
    void updateCurrentPosition();
    void updateCurrentHeading();
    void updateCurrentPosMode(std::int32_t mode);
    void updateCurrentUpdateRegion(const WhereAmISummary& summary);
    void updatePositionInfo(const WhereAmISummary& summary);
    void updateExtAgentPosition(const WhereAmISummary& summary);
    void updateCurrentSubcountry(const WhereAmISummary& summary);
    void updateTimeZoneInfo(const WhereAmISummary& summary);
    // Only while the HMI asked for it (EnableWhereAmIInfo).
    void updateWhereAmIInfo(const WhereAmISummary& summary);
    // On the agent: the moving state when it changed, the car information at most once a second.
    void applyVelocity(std::int32_t velocity);
    static int configuredSpeedSocketPort(const common::BLLogContext& log);
    bool middlewareConnected() const { return m_navMiddleware != nullptr && m_navMiddleware->isConnected(); }
    // The heading's eighth of the compass (0 north) to the middleware when it changed.
    void updateHeadingSector(float heading);
    // The local time zone's hours to the middleware: the first one, then each change.
    void updateLocalTimezone(std::int32_t hours);
    void sendGpsDateTime();
    // Sent at once while connected, else held (a later one replaces it) until the link is up.
    void sendGuidanceInfo(std::int32_t mode, std::int32_t action);

    main::IInterfaceFactory* const m_interfaceFactory;
    ILifecycleProvider* const m_lifecycleProvider;
    IBLConfigurationProvider* const m_configurationProvider;
    common::BLLogContext m_log;
    qz::comm::DynamicProxy<TimerMgr> m_timerMgr;
    ReadTimerSubscription* m_readTimer = nullptr;
    // NO_FIX until a snapshot with a position tells another.
    std::int32_t m_gnssMode = 1;
    std::int32_t m_demoMode = 0;
    bool m_demoModeActive = false;
    bool m_sendCarInfo = false;
    bool m_whereAmIEnabled = false;
    std::string m_carBody;
    // UNKNOWN until the first velocity.
    qz::iface::mgr::com::quellor::navigation::PositionInfos::VehicleMovingStatus m_movingState =
        qz::iface::mgr::com::quellor::navigation::PositionInfos::VehicleMovingStatus::UNKNOWN;
    std::chrono::steady_clock::time_point m_lastCarInfoTime{};
    bool m_carInfoSent = false;
    TimeZoneInfo m_timeZoneInfo;
    EngineLocation* m_location = nullptr;
    EngineMpdConsumer* m_mpdConsumer = nullptr;
    qz::sdk::com::quellor::pellium::pos::PosInput* m_posInput = nullptr;
    qz::sdk::com::quellor::pellium::pos::SensorsInstPos m_sensorsInstPos;
    std::string m_genericConfigurationText;
    GpsDateTime m_gpsDateTime;
    bool m_started = false;
    bool m_locationAvailable = false;
    bool m_whereAmISubscribed = false;
    std::vector<qz::sdk::com::quellor::pellium::location::WhereAmIElement> m_whereAmIElements;
    RoadAttributes m_roadAttributes;
    bool m_whereAmIAddressReceived = false;
    // Whole hours east of UTC of the address's time zone (without daylight saving).
    std::int32_t m_timezoneHours = 0;
    // Step time since the last slow update, or since construction before the first one.
    double m_sinceSlowUpdate = 0.0;
    std::string m_subcountryName;
    std::string m_subcountryCode;
    qz::nav::geo::GeoPos m_currentPosition;
    double m_currentHeading = 0.0;
    std::int32_t m_currentPosMode = 0;
    std::int32_t m_updateRegion = 0;
    std::string m_intersectionName;
    std::string m_roadName;
    std::string m_roadNumber;
    SocketEx m_speedSocket;
    // Serves m_speedSocket while it listens; declared after it, so that it ends first.
    FThread m_speedSocketThread;
    std::set<IPositionCtrlClient*> m_positionCtrlClients;
    PosStatus m_posStatus;
    EnginePositioning* m_positioning = nullptr;
    bool m_posStatusSubscribed = false;
    bool m_posStatusReceived = false;
    guidance::IBLGuidanceController* m_guidanceController = nullptr;
    mw::IBLNavMiddleware* m_navMiddleware = nullptr;
    std::int32_t m_direction = 0;
    bool m_directionChanged = true;
    bool m_localTimezoneSent = false;
    std::int32_t m_lastLocalTimezone = 0;
    bool m_timezoneChanged = false;
    bool m_gnssFixed = false;
    std::string m_gnssDateTime;
    std::optional<std::pair<std::int32_t, std::int32_t>> m_pendingGuidanceInfo;
    qz::sdk::com::quellor::pellium::pos::PositionDemoControl* m_positionDemoControl = nullptr;
    BLDemoHandler m_demoHandler;
    qz::comm::AttributeState<positionRecord> m_extAgentPosition;
    qz::comm::AttributeState<velocityRecord> m_extAgentVelocity;
    qz::comm::AttributeState<deadreckoning_infoRecord> m_extAgentDeadreckoningInfo;
    // The engine services' availability, from start to stop.
    IProxyConnector::Connector m_connector;
    qz::core::LifetimeToken m_lifetime;
};

}  // namespace pos
}  // namespace mgr
}  // namespace bl
