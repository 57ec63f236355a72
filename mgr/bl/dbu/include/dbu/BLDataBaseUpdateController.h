#pragma once

// The map-update controller: serves NavDataUpdate for the main manager (behind its proxy). It
// keeps the registry of update sources (USB media and, with updates enabled, two pseudo
// devices), feeds the update state machine, creates the executor each request needs and
// reports the map database's status to the lifecycle (Idle: usable; Recovery: a full update is
// needed). Media come from the host's HALL properties (or a path the HMI names); a medium is
// named by its mount path, only its update folder "NaviUpdate" is read, and the package
// metadata in it is size-checked and never logged. The host remounts the map data around an
// installation and reports the outcome. Everything runs on the main manager's agent.

#include "comm/Callback.h"
#include "comm/DynamicProxy.h"
#include "common/BLLogContext.h"
#include "core/Post.h"
#include "core/ResourcesBinder.h"
#include "dbu/DBUStateMachine.h"
#include "dbu/DBUpdateExecutors.h"
#include "dbu/IBLDataBaseUpdateController.h"
#include "idl/controller/navigation/NavDataUpdateControllerBase.h"
#include "idl/mgr/navigation/ExtHall.h"
#include "idl/mgr/navigation/ExtHallProperties.h"
#include "lifecycle/ILifecycleClient.h"
#include "lifecycle/ILifecycleProvider.h"
#include "mainmanager/IProxyConnector.h"
#include "timer/TimerMgr.h"

namespace qz::sdk {
class DBULibrary;
}  // namespace qz::sdk
namespace qz::sdk::com::quellor::pellium::dbupdate {
class DBUpdate;
struct AvailableUpdates;
struct Progress;
}  // namespace qz::sdk::com::quellor::pellium::dbupdate
namespace qz::sdk::com::quellor::pellium::common {
class Configuration;
class Persistence;
struct NDSDBInfo;
}  // namespace qz::sdk::com::quellor::pellium::common
namespace bl::mgr::main {
class IInterfaceFactory;
}  // namespace bl::mgr::main

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace bl {
namespace mgr {
namespace dbu {

class BLDataBaseUpdateController
    : public ::qz::iface::mgr::com::quellor::navigation::NavDataUpdateControllerBase,
      public ILifecycleClient,
      public qz::comm::Callback<BLDataBaseUpdateController, qz::core::ResourcesBinder>,
      public IBLDataBaseUpdateController,
      private IDBUpdatePublisher {
public:
    using ExtHall = ::qz::iface::mgr::com::quellor::navigation::ExtHall;
    using ExtHallProperties = ::qz::iface::mgr::com::quellor::navigation::ExtHallProperties;
    using TimerMgr = ::qz::iface::mgr::system::timer::TimerMgr;
    using NavDataUpdate = ::qz::iface::mgr::com::quellor::navigation::NavDataUpdate;

    static constexpr const char* CLIENT_NAME = "bl.mgr.route.BLDataBaseUpdateController";
    // The folder of a medium that holds the update, and its metadata file.
    static constexpr const char* UPDATE_FOLDER = "NaviUpdate";
    static constexpr const char* METADATA_FILE = "METADATA.JSON";
    // Where the host announces media.
    static constexpr const char* MEDIA_SERVICE = "cm.navigation.NavigationExtService";
    static constexpr const char* MEDIA_PROPERTY = "NaviPropertyDevMediaInfo";
    enum MediaStatus { MEDIA_REMOVED = 0, MEDIA_INSERTED = 1 };

    struct Settings {
        bool updateEnabled = false;
        std::vector<std::string> arguments;
        std::string dbuTargetDir;
        std::string fullUpdateSubDir;
        std::string partialUpdateSubDir;
        std::string lockFile;
        bool autoReboot = false;
        // The installed database ("IVI" "database_path"), for the car maker's update.
        std::string databasePath;
        std::string softwareVersion;
        // Most media registered at once ("IVI" "dbupdate_max_media").
        std::size_t maxMedia = 16;
    };

    // The interface factory and the lifecycle provider are borrowed (may be null in tests).
    // Reads the settings.
    BLDataBaseUpdateController(const qz::core::ResourcesBinder& binder,
                               main::IInterfaceFactory* interfaceFactory,
                               ILifecycleProvider* lifecycleProvider);
    ~BLDataBaseUpdateController();
    BLDataBaseUpdateController(const BLDataBaseUpdateController&) = delete;
    BLDataBaseUpdateController& operator=(const BLDataBaseUpdateController&) = delete;

    // Checks the installed database (the lifecycle hears its status) once.
    void init();
    // Where the update library is started (with updates enabled); before init.
    void setDBUStarterAgent(const qz::core::Agent& agent) { m_starterAgent = agent; }
    // The map-data update's own client of the persistency manager, handed over while the
    // deployment connects; not owned (the main manager keeps it), null takes it back.
    void setPersistenceManager(qz::sdk::com::quellor::pellium::common::Persistence* persistence);
    qz::sdk::com::quellor::pellium::common::Persistence* persistenceManager() const {
        return m_persistence;
    }
    // The update service once the library runs; null with updates disabled or before.
    qz::sdk::com::quellor::pellium::dbupdate::DBUpdate* updateService() const { return m_dbUpdate; }
    void setTimerMgr(const qz::comm::DynamicProxy<TimerMgr>& timerMgr);
    void connectExtHall(const qz::comm::DynamicProxy<ExtHall>& extHall);
    void connectExtHallProperties(const qz::comm::DynamicProxy<ExtHallProperties>& properties);
    // Ends both host subscriptions while the host's agents still run (the system has stopped);
    // connecting again subscribes anew. Without it a subscription and this controller would keep
    // each other alive past the shutdown.
    void disconnectHost();

    // NavDataUpdate.
    void GetVersion(Call<GetVersionRecord> call) override;
    void RequestStopAvailableUpdates(Call<RequestStopAvailableUpdatesRecord> call) override;
    void RequestAvailableUpdatesA(Call<RequestAvailableUpdatesARecord> call) override;
    // As RequestAvailableUpdatesA: the path is not used, media are the devices the host announced.
    void RequestAvailableUpdatesB(Call<RequestAvailableUpdatesBRecord> call) override;
    void RequestAvailableUpdatesList(Call<RequestAvailableUpdatesListRecord> call) override;
    void RequestUpdateBySelection(Call<RequestUpdateBySelectionRecord> call) override;
    void RequestStopUpdate(Call<RequestStopUpdateRecord> call) override;
    void SetUpdateSelection(Call<SetUpdateSelectionRecord> call) override;
    void SetSelectionOfAllUpdates(Call<SetSelectionOfAllUpdatesRecord> call) override;
    void RequestPrepareUSBDevice(Call<RequestPrepareUSBDeviceRecord> call) override;
    void CheckNavDataCompatibility(Call<CheckNavDataCompatibilityRecord> call) override;
    void ZTDBUpdateGetInfo(Call<ZTDBUpdateGetInfoRecord> call) override;
    void ZTDBUpdateStart(Call<ZTDBUpdateStartRecord> call) override;
    void ZTDBUpdateRetry(Call<ZTDBUpdateRetryRecord> call) override;
    void ZTDBUpdateCancle(Call<ZTDBUpdateCancleRecord> call) override;

    // Lifecycle client.
    const char* getClientName() override { return CLIENT_NAME; }
    void start() override;
    void stop(int emergency) override;
    void onSystemStateChanged(const int32_t& systemState) override;

    // IBLDataBaseUpdateController.
    void remountNavData(const std::string& path, int remountType) override;
    bool isDatabaseClean() override;
    void setDatabaseStatus(bool clean) override;
    void exportMetaInfo() override;
    void restartAfterGrace() override;

    // A medium inserted (MEDIA_INSERTED) or removed at the mount path; the device list is
    // published. Only an existing directory is registered, by its canonical path.
    void devMediaInfoChanged(int mediaStatus, const std::string& mountPath);

    // Answers and values of ExtHall and ExtHallProperties.
    using RemountRequest = Request<ExtHall::NaviMethRemountPathOperation>;
    void onResult(RemountRequest& request, const ExtHall::NaviMethRemountPathRes& result);
    void onError(RemountRequest& request);
    void onNotProcessed(RemountRequest& request);
    using RemountSubscription = Subscription<ExtHall::NaviSignalRemountStatusAttribute>;
    void onStatus(RemountSubscription& subscription, const ExtHall::NaviSignalRemountStatusStatus& value);
    void onCancel(RemountSubscription& subscription);
    using MediaRequest = Request<ExtHallProperties::GetOperation>;
    void onResult(MediaRequest& request, const ExtHallProperties::GetRes& result);
    void onError(MediaRequest& request);
    void onNotProcessed(MediaRequest& request);
    using PropertiesSubscription = Subscription<ExtHallProperties::PropertiesChangedAttribute>;
    void onStatus(PropertiesSubscription& subscription,
                  const ExtHallProperties::PropertiesChangedStatus& value);
    void onCancel(PropertiesSubscription& subscription);

    // How the agent waits before the restart after an installation (tests keep it short).
    void setGraceWait(std::function<void(std::chrono::milliseconds)> wait) { m_graceWait = std::move(wait); }

    const Settings& settings() const { return m_settings; }
    DBUStateMachine::State machineState() const { return m_machine.state(); }

protected:
    void logNotServed(const char* line) override { m_log.debug("%s", line); }

private:
    class Consumer;
    class EngineListener;
    class ConfigurationListener;
    enum class Answer { RESULT, ERROR, NOT_PROCESSED };
    using AvailableUpdatesValue = ::qz::sdk::com::quellor::pellium::dbupdate::AvailableUpdates;
    using ProgressValue = ::qz::sdk::com::quellor::pellium::dbupdate::Progress;
    using DatabaseInfos = std::vector<::qz::sdk::com::quellor::pellium::common::NDSDBInfo>;

    // The car maker's own update from a medium: the package check, then the installation. The
    // engine's answers to the controller's own requests (its ticket, request number 0) only.
    void carMakerMediumAnnounced(const UpdateSourceDevice& device);
    void carMakerMediumRemoved(const std::string& mountPath);
    void requestCurrentDBVersion();
    void onUpdateSourceAnswer(Answer answer);
    void onPackageMetaDataAnswer(Answer answer);
    void onInstallAnswer(Answer answer);
    void onPackageOffer(const AvailableUpdatesValue& value);
    void onPackageOfferEnded();
    void onInstallProgress(const ProgressValue& value);
    void onCurrentDBVersion(Answer answer, const DatabaseInfos& databases);
    void publishVersionCheck();
    void installPackage();
    void publishZTInfo(infos::ZTDBUpdateInfo info);
    void publishZTProgress(infos::ZTDBUpdateStatus status, std::uint8_t percent);
    bool databasePathExists() const;
    void* ticket() { return this; }
    void ztLog(const char* text);

    // IDBUpdatePublisher.
    void publishUpdateStatus(const infos::NavDataUpdateStatus& status) override;
    void publishAvailableUpdateInfo(const infos::NavDataUpdateOverviewInfo& overview) override;
    void publishAvailableUpdatesList(const infos::NavDataUpdateInfos& page) override;
    void publishUpdateSelectionStatus(const infos::NavDataUpdateSelection& selection) override;
    void publishPreparedUSBUpdateDeviceResult(infos::NavDataUpdateUSBDeviceStatus result) override;

    void readSettings();
    void startDBU();
    void onStartDBU(const std::shared_ptr<qz::sdk::DBULibrary>& library);
    bool selectDevice(std::uint32_t deviceId);
    bool processRequestAvailableUpdates(infos::NavDataUpdateRequestType requestType,
                                        std::uint32_t deviceId);
    bool selectAndProcess(infos::NavDataUpdateRequestType requestType, std::uint32_t deviceId);
    bool createExecutor(std::uint32_t updateType);
    void checkDataSource(UpdateSourceDevice& device);
    // Whether the medium's update folder and its metadata may be handed to the update library.
    bool checkUpdatePackage(const UpdateSourceDevice& device);
    void updateDevices();
    void onExtHallAvailability(bool available);
    void onExtHallPropertiesAvailability(bool available);
    void mediaPropertyChanged(const ::qz::iface::mgr::com::quellor::navigation::ExtHallTypes::PropertyValue& value);
    void post(DBUStateMachine::EventKind kind);
    template <class Record>
    void postArgument(Call<Record>& call, const char* name, const DBUStateMachine::Event& event);

    main::IInterfaceFactory* const m_interfaceFactory;
    ILifecycleProvider* const m_lifecycleProvider;
    qz::sdk::com::quellor::pellium::common::Persistence* m_persistence = nullptr;
    const qz::core::ResourcesBinder m_binder;
    common::BLLogContext m_log;
    Settings m_settings;
    qz::comm::DynamicProxy<ExtHall> m_extHall;
    qz::comm::DynamicProxy<ExtHallProperties> m_extHallProperties;
    RemountSubscription* m_remountStatus = nullptr;
    PropertiesSubscription* m_propertiesChanged = nullptr;
    qz::comm::DynamicProxy<TimerMgr> m_timerMgr;
    std::function<void(std::chrono::milliseconds)> m_graceWait = [](std::chrono::milliseconds d) {
        std::this_thread::sleep_for(d);
    };
    std::vector<UpdateSourceDevice> m_deviceRegistry;
    UpdateSourceDevice m_currentDevice;
    std::uint32_t m_nextDeviceId = 1;
    bool m_initialised = false;
    qz::core::Agent m_starterAgent;
    std::shared_ptr<qz::sdk::DBULibrary> m_dbuLibrary;
    qz::sdk::com::quellor::pellium::dbupdate::DBUpdate* m_dbUpdate = nullptr;
    // Holds the service's two attribute subscriptions for the executors' listeners.
    std::unique_ptr<EngineListener> m_engineListener;
    DBUStateMachine::Data m_data;
    DBUStateMachine m_machine;
    std::shared_ptr<IDBUpdateConsumer> m_consumer;
    ExecutorEnvironment m_environment;
    // The engine's configuration service while the system runs, for the installed version.
    qz::sdk::com::quellor::pellium::common::Configuration* m_commonConfiguration = nullptr;
    std::unique_ptr<ConfigurationListener> m_configurationListener;
    IProxyConnector::Connector m_connector;
    // The car maker's update: the medium checked last, the two versions compared.
    bool m_mediaPresent = false;
    std::string m_mediaPath;
    std::string m_packageMetaDataPath;
    std::string m_currentDBVersion;
    std::string m_packageDBVersion;
    bool m_currentVersionReceived = false;
    bool m_packageVersionReceived = false;
    std::uint32_t m_retryCount = 0;
    std::int32_t m_lastProgressStatus = 0;
    bool m_installAfterStop = false;
    qz::core::LifetimeToken m_lifetime;
};

}  // namespace dbu
}  // namespace mgr
}  // namespace bl
