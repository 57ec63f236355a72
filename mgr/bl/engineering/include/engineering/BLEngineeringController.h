#pragma once

// The engineering controller: serves the Engineering menu for the main manager (behind its
// proxy), a small text menu for service staff shown page by page. Its entries read no file a
// caller names and invent no traffic message or state, so none waits for the configuration's
// engineering switch (that is for the VICS and safety debug commands). The other
// controllers are reached through the hooks of EngineeringSources, so that the menu works with
// whatever of them is wired; the engine's command channel and configuration service, once
// handed in (setEngine), are taken while the system runs. Everything runs on the main
// manager's agent.

#include "mw/IBLNavMiddleware.h"
#include "mw/INavMiddlewareListener.h"
#include "common/BLLogContext.h"
#include "idl/controller/navigation/EngineeringControllerBase.h"
#include "lifecycle/ILifecycleClient.h"
#include "lifecycle/ILifecycleProvider.h"
#include "mainmanager/IProxyConnector.h"

#include <typeinfo>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qz::core {
class ResourcesBinder;
}  // namespace qz::core
namespace qz::sdk::com::quellor::pellium::mpd {
class MpdConsumer;
}  // namespace qz::sdk::com::quellor::pellium::mpd
namespace qz::sdk::com::quellor::pellium::common {
class Configuration;
}  // namespace qz::sdk::com::quellor::pellium::common
namespace bl::mgr::main {
class IInterfaceFactory;
}  // namespace bl::mgr::main

namespace bl {
namespace mgr {
namespace engineering {

namespace EngineeringInfos = ::qz::iface::mgr::com::quellor::navigation::EngineeringInfos;

// What the menu reads from and changes in the rest of the system; an empty hook leaves its
// entry without effect (logged).
struct EngineeringSources {
    std::function<bool()> demoModeActive;
    std::function<void(bool active)> setDemoMode;
    std::function<bool()> statisticalTraffic;
    std::function<void(bool on)> setStatisticalTraffic;
    std::function<void(bool circular)> testGeoFence;
    std::function<void(double yaw, double pitch, double roll)> setSensorMountingAngles;
    // The installation the HMI configured, as text.
    std::function<std::string()> hmiInstallation;
    std::function<std::string()> engineVersion;
    // The engine's file and command channel: a command handed to an engine component, and a
    // content written to an engine file.
    std::function<void(const std::string& file, const std::vector<std::uint8_t>& bytes)> delegate;
    std::function<void(const std::string& file, const std::vector<std::uint8_t>& bytes)> write;
    // Asks for an engine file (request type 1); the answer comes to onRead.
    std::function<void(const std::string& file, std::int32_t requestType)> read;
};

// One installed database as the engine's configuration service reports it.
struct DatabaseRecord {
    bool isActive = false;
    std::string versionText;
};

class BLEngineeringController
    : public ::qz::iface::mgr::com::quellor::navigation::EngineeringControllerBase,
      public ILifecycleClient,
      public mw::INavMiddlewareListener,
      private IProxyConnector::IConnectorConsumer {
public:
    using Engineering = ::qz::iface::mgr::com::quellor::navigation::Engineering;

    // Shown on the software page.
    static constexpr const char* BUILD_TAG = "qz_bl 1.0";
    static constexpr const char* INFORMATION_FILE = "\\qz_pellium\\mgr\\nds\\information.json";
    static constexpr const char* SENSOR_COMMAND_FILE = "\\qz_pellium\\mgr\\posphysical\\command.json";
    static constexpr const char* LOG_ENABLE_FILE = "\\qz_pellium\\logging\\setContextEnableValues.txt";
    static constexpr const char* SENSOR_QUERY_COMMAND = "{ \"Command\": { \"Name\": \"GetSensorsInstPos\" } }";
    static constexpr const char* CALIBRATION_RESET_COMMAND =
        "{ \"Command\": { \"Name\": \"ResetCalibration\" } }";
    static constexpr const char* LOGGING_ON = ".* = 0x40f\n.*debug = 0x000\n.*trace = 0x000";
    static constexpr const char* LOGGING_OFF = ".* = 0x000";

    enum Page : std::int32_t { PAGE_MAIN = 0, PAGE_SOFTWARE = 1, PAGE_DATABASE = 2, PAGE_SENSORS = 3 };

    // The lifecycle provider is borrowed (may be null in tests).
    BLEngineeringController(ILifecycleProvider* lifecycleProvider, EngineeringSources sources);
    ~BLEngineeringController();
    BLEngineeringController(const BLEngineeringController&) = delete;
    BLEngineeringController& operator=(const BLEngineeringController&) = delete;

    // Engineering.
    void GetVersion(Call<GetVersionRecord> call) override;
    void SelectEngineeringMenuEntry(Call<SelectEngineeringMenuEntryRecord> call) override;
    void DeselectEngineeringMenuEntry(Call<DeselectEngineeringMenuEntryRecord> call) override;
    void ResetEngineeringMenu(Call<ResetEngineeringMenuRecord> call) override;
    void EnterEngineeringMenu(Call<EnterEngineeringMenuRecord> call) override;
    void ExitEngineeringMenu(Call<ExitEngineeringMenuRecord> call) override;
    void UpdateUserInputByValue(Call<UpdateUserInputByValueRecord> call) override;
    void RequestTrafficDebugInformation(Call<RequestTrafficDebugInformationRecord> call) override;
    void ReleaseTrafficDebugInformation(Call<ReleaseTrafficDebugInformationRecord> call) override;
    void RequestNavigationDataVersionInfo(Call<RequestNavigationDataVersionInfoRecord> call) override;
    void ExecuteDebugCommand(Call<ExecuteDebugCommandRecord> call) override;
    void GetSoftwareInfo(Call<GetSoftwareInfoRecord> call) override;
    void GetDBInfo(Call<GetDBInfoRecord> call) override;

    // The engine, reached through the interface factory from start to stop; the engine's answers
    // are pulled on the binder's agent. Without it (or without the services) the controller
    // is up at once and the hooks stand in.
    void setEngine(const qz::core::ResourcesBinder& binder, main::IInterfaceFactory* interfaceFactory);
    // The middleware link, which shows the database and software versions (before the start;
    // may stay null). The controller listens to it while started.
    void setNavMiddleware(mw::IBLNavMiddleware* navMiddleware) { m_navMiddleware = navMiddleware; }
    // Middleware listener: the head unit has come up and gets the versions.
    void onConnectOutside() override;

    // Lifecycle.
    // The run-time type name (without the mark some platforms put before a local type's name).
    const char* getClientName() override {
        const char* name = typeid(*this).name();
        return name[0] == '*' ? name + 1 : name;
    }
    void start() override;
    void stop(int emergency) override;

    // The engine's answers: a file read (the database information file), a sensor command's
    // result, and the installed databases. Unparseable answers are logged and change nothing.
    void onRead(std::int32_t requestType, const std::vector<std::uint8_t>& bytes);
    void onDelegate(const std::vector<std::uint8_t>& bytes);
    void onDatabaseInfo(const std::vector<DatabaseRecord>& records);
    // The versions to the middleware link: the database's and [IVI] navi_software_version.
    void readNaviVersion();
    void sendVersions();

    // The menu of the current page, as the next publication would send it.
    EngineeringInfos::EngineeringInfos currentMenu() const;

protected:
    void logNotServed(const char* line) override;

private:
    class EngineListeners;

    // Both engine services there (true), or one of them lost.
    void onConnectionChanged(bool allConnected) override;
    void report(std::int32_t state);
    void showPage(std::int32_t page);
    void publishMenu();
    void selectOnMain(std::uint32_t index);
    void selectOnSensors(std::uint32_t index);
    void sendCommand(const char* file, const char* command, const char* what);
    bool demoModeActive() const;
    void readInformationFile();

    ILifecycleProvider* const m_lifecycleProvider;
    const EngineeringSources m_sources;
    common::BLLogContext m_log;
    std::int32_t m_page = PAGE_MAIN;
    std::uint16_t m_menuLevel = 0;
    std::string m_dbInfoText;
    std::string m_gyroAngles;
    std::string m_accAngles;
    std::string m_accPosition;
    std::int32_t m_userProfile = 11;
    bool m_statisticalTraffic = false;
    bool m_geoFenceCircular = true;
    bool m_dltLogging = true;
    std::string m_dbVersion;
    std::string m_naviVersion;
    mw::IBLNavMiddleware* m_navMiddleware = nullptr;
    main::IInterfaceFactory* m_interfaceFactory = nullptr;
    qz::sdk::com::quellor::pellium::mpd::MpdConsumer* m_mpdConsumer = nullptr;
    qz::sdk::com::quellor::pellium::common::Configuration* m_configuration = nullptr;
    std::unique_ptr<EngineListeners> m_engineListeners;
    std::unique_ptr<IProxyConnector::Connector> m_connector;
};

}  // namespace engineering
}  // namespace mgr
}  // namespace bl
