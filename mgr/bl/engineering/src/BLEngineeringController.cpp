/*
 * Keeps the state of a small text menu and turns each selection into an engine command, a file
 * request or a call of a hook. The operations change the page or a switch and then publish the
 * whole menu again, built fresh from the members. Engine answers arrive later through the nested
 * listeners, which pass on those carrying this controller as ticket; they fill the texts that the
 * pages show. setEngine and setNavMiddleware have to come before start, which connects the engine
 * or, lacking one of its services, reports the controller up at once. Losing the connection while
 * the system is not stopping ends in stop.
 */
#include "engineering/BLEngineeringController.h"

#include "comm/Interface.h"
#include "common/LifecycleNumbers.h"
#include "config/Configuration.h"
#include "core/ResourcesBinder.h"
#include "mainmanager/IInterfaceFactory.h"
#include "mainmanager/IListenerAdaptor.h"
#include "pellium/common/Configuration.h"
#include "pellium/mpd/MpdConsumer.h"
#include "strings/JsonText.h"

#include <json/json.h>

#include <memory>
#include <sstream>
#include <utility>

namespace bl {
namespace mgr {
namespace engineering {

namespace {

// Answers a call with success. Without a second argument the caller gets a default-constructed
// result, which is how the operations with nothing to return finish.
template <class Record>
void succeed(qz::comm::InterfaceBase::Call<Record>& call,
             typename Record::result_type result = typename Record::result_type()) {
    qz::comm::succeedCall(call, std::move(result));
}

// The bytes end with the text; no terminating zero is added.
std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The sensor installation presets of the sensor page: label and angles.
struct Preset {
    // The label and the angles text are what the menu shows, while the three numbers go to the
    // position provider. The two are not derived from each other, so a changed angle has to be
    // changed in both.
    const char* label;
    double yaw;
    double pitch;
    double roll;
    const char* angles;
};
// The order here is the order of the menu entries, and selectOnSensors uses it as index.
const Preset PRESETS[] = {{"dashboard", 0.0, 30.0, 0.0, " (0,30,0)"},
                          {"console left", 90.0, 0.0, 25.0, " (90,0,25)"},
                          {"console right", 90.0, 0.0, 25.0, " (90,0,25)"}};
// The four information lines (HMI, gyro angles, acceleration angles and position) take entries 0
// to 3 of the sensor page, so the presets start at 4. A line added before them in currentMenu
// moves this number.
const std::uint32_t FIRST_PRESET_ENTRY = 4;
// Sent with the request and handed back with the answer; onRead refuses other types.
const std::int32_t REQUEST_TYPE_INFORMATION = 1;

// The byte vector has no terminating zero, so the end is passed explicitly. Valid JSON may also be
// an array or a number, which is why the callers check isObject before they look up members.
bool parse(const std::vector<std::uint8_t>& bytes, Json::Value& root) {
    const char* begin = reinterpret_cast<const char*>(bytes.data());
    return qz::base::strings::readJson(Json::CharReaderBuilder(), begin, begin + bytes.size(), root);
}

// Gives a text for any kind of value, since asString throws on arrays and objects. Null becomes an
// empty text.
std::string textOf(const Json::Value& value) {
    if (value.isString() || value.isNumeric() || value.isBool()) return value.asString();
    if (value.isNull()) return std::string();
    Json::StreamWriterBuilder writer;
    // An empty indentation writes nested values on one line, so that a value keeps to its single
    // line on the database page.
    writer["indentation"] = "";
    return Json::writeString(writer, value);
}

// Three members of a sensor answer as integers joined by ",", "N/A" for each one missing or
// not readable as a 32-bit integer (asInt would throw out of the engine's callback).
std::string joined(const Json::Value& result, const char* const (&keys)[3]) {
    std::string text;
    for (const char* key : keys) {
        // Each round adds at least one character, so a non-empty text means that this is not the
        // first member.
        if (!text.empty()) text += ",";
        // The order matters: isMember must not be asked of a non-object, and isNumeric keeps out
        // null and booleans, which would count as convertible. With yaw 0, pitch 30 and no roll
        // the text is "0,30,N/A"; 4000000000 does not fit into an int and becomes "N/A" too.
        const bool readable = result.isObject() && result.isMember(key) && result[key].isNumeric() &&
                              result[key].isConvertibleTo(Json::intValue);
        text += readable ? std::to_string(result[key].asInt()) : "N/A";
    }
    return text;
}

}  // namespace

BLEngineeringController::BLEngineeringController(ILifecycleProvider* lifecycleProvider,
                                                 EngineeringSources sources)
    : m_lifecycleProvider(lifecycleProvider),
      m_sources(std::move(sources)),
      m_log("bl::mgr::engineering::BLEngineeringController") {
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->registerLifecycleClient(this);
    report(lcm::OPERATION_STATE_INITIAL);
    // The three attributes get empty values, so they are set before the menu is first entered or a
    // file is read.
    setAttributeEngineeringInformation({EngineeringInfos::EngineeringInfos()});
    setAttributeTrafficDebugInformation({EngineeringInfos::EngineeringDebugInfos()});
    setAttributeNavigationDataVersionInfo({EngineeringInfos::NavDataVersionInfo()});
}

// The controller's listeners on the two engine services (files and commands, databases). Only the answers to its own requests
// reach it: the lifecycle controller uses the same services.
class BLEngineeringController::EngineListeners {
public:
    using MpdConsumer = qz::sdk::com::quellor::pellium::mpd::MpdConsumer;
    using Configuration = qz::sdk::com::quellor::pellium::common::Configuration;
    using Ticket = qz::sdk::com::quellor::pellium::Ticket;
    using Bytes = qz::sdk::com::quellor::pellium::Bytes;

    // Both listeners are built on the same binder and keep a reference to the owner, which holds
    // them in a unique_ptr and so outlives them.
    EngineListeners(BLEngineeringController& owner, const qz::core::ResourcesBinder& binder)
        : commands(owner, binder), configuration(owner, binder) {}

    // Answers that only get logged, at the level of each.
    enum class Level { Debug, Warn, Error };
    // Shared by both listeners for answers that change nothing in the controller.
    static void note(BLEngineeringController& owner, Ticket t, const char* what,
                     Level level = Level::Debug) {
        // The ticket is the pointer the request was made with. A different one belongs to another
        // user of the service and is not even logged.
        if (t != &owner) return;
        switch (level) {
            case Level::Error: owner.m_log.error("%s", what); break;
            case Level::Warn: owner.m_log.warn("%s", what); break;
            case Level::Debug: owner.m_log.debug("%s", what); break;
        }
    }

    // Answers of the file and command channel. Results and file contents go on to the controller;
    // the rest is logged.
    struct Commands : IListenerAdaptor::IListenerAdaptor<MpdConsumer> {
        Commands(BLEngineeringController& o, const qz::core::ResourcesBinder& binder)
            : IListenerAdaptor(binder), owner(o) {}
        void onDelegate(Ticket t, const Bytes& result) override {
            if (t == &owner) owner.onDelegate(result);
        }
        void onDelegateError(Ticket t) override {
            note(owner, t, "MPD called onDelegateError() !", Level::Error);
        }
        void onDelegateNotProcessed(Ticket t) override {
            note(owner, t, "MPD called onDelegateNotProcessed()", Level::Warn);
        }
        void onRead(Ticket t, std::int32_t requestType, const Bytes& content) override {
            if (t == &owner) owner.onRead(requestType, content);
        }
        void onReadError(Ticket t) override { note(owner, t, "onReadError", Level::Error); }
        void onReadNotProcessed(Ticket t) override {
            note(owner, t, "onReadNotProcessed", Level::Warn);
        }
        // The channel answers only writes that succeeded; failures come as onWriteError.
        void onWrite(Ticket t) override { note(owner, t, "onWrite(): true"); }
        void onWriteError(Ticket t) override { note(owner, t, "onWriteError", Level::Error); }
        void onWriteNotProcessed(Ticket t) override {
            note(owner, t, "onWriteNotProcessed", Level::Warn);
        }
        // The command channel is there.
        void onAvailable(MpdConsumer*) override { owner.m_log.debug("MPD called onConnect()"); }
        BLEngineeringController& owner;
    } commands;

    // Turns the engine's database records into DatabaseRecord, so that onDatabaseInfo works
    // without the engine's own types.
    struct Databases : IListenerAdaptor::IListenerAdaptor<Configuration> {
        Databases(BLEngineeringController& o, const qz::core::ResourcesBinder& binder)
            : IListenerAdaptor(binder), owner(o) {}
        void onGetNDSDBInfo(Ticket t,
                            const std::vector<qz::sdk::com::quellor::pellium::common::NDSDBInfo>& infos) override {
            if (t != &owner) return;
            std::vector<DatabaseRecord> records;
            // Bit 0 of the flags marks the active database: flags 3 count as active, flags 2 do
            // not.
            for (const auto& info : infos) records.push_back({(info.m_Flags & 1u) != 0, info.m_Text});
            owner.onDatabaseInfo(records);
        }
        // A failed query leaves the last known database version in place.
        void onGetNDSDBInfoError(Ticket t) override { note(owner, t, "onGetNDSDBInfoError"); }
        void onGetNDSDBInfoNotProcessed(Ticket t) override { note(owner, t, "onGetNDSDBInfoNotProcessed"); }
        BLEngineeringController& owner;
    } configuration;
};

BLEngineeringController::~BLEngineeringController() {
    // Disconnects while the listeners still exist. The same order holds for the members:
    // m_connector is declared after m_engineListeners and is therefore destroyed before it.
    if (m_connector) m_connector->disconnect();
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->deregisterLifecycleClient(this);
}

void BLEngineeringController::setEngine(const qz::core::ResourcesBinder& binder,
                                        main::IInterfaceFactory* interfaceFactory) {
    // The factory is borrowed and asked for the services in start, so it has to live until then.
    // Nothing is connected here.
    m_interfaceFactory = interfaceFactory;
    m_engineListeners = std::make_unique<EngineListeners>(*this, binder);
    // The connector reports to onConnectionChanged on the binder's agent.
    m_connector = std::make_unique<IProxyConnector::Connector>(
        static_cast<IProxyConnector::IConnectorConsumer*>(this), binder.getAgent());
}

void BLEngineeringController::report(std::int32_t state) {
    if (m_lifecycleProvider != nullptr)
        m_lifecycleProvider->setClientOperationState(getClientName(), state);
}

// Has two ways to reach the up state: at once when there is no complete engine, or later through
// onConnectionChanged when both services have connected.
void BLEngineeringController::start() {
    if (m_interfaceFactory != nullptr && m_connector) {
        m_mpdConsumer = m_interfaceFactory->getMpdConsumer();
        m_configuration = m_interfaceFactory->getConfiguration();
    }
    // One service alone counts as no engine. Both pointers are cleared because sendCommand,
    // readInformationFile and the logging switch test m_mpdConsumer to choose between the engine
    // and the hooks.
    if (m_mpdConsumer == nullptr || m_configuration == nullptr) {
        // Nothing to wait for: the menu runs on its hooks.
        m_mpdConsumer = nullptr;
        m_configuration = nullptr;
        report(lcm::OPERATION_STATE_UP);
    } else {
        // Both listeners are added before connect, so the connector knows everything it has to
        // wait for. The up state is not reported on this path.
        m_connector->addListener(m_mpdConsumer, &m_engineListeners->commands);
        m_connector->addListener(m_configuration, &m_engineListeners->configuration);
        m_log.debug("start: connect Listeners");
        m_connector->connect();
    }
    // A system configured to start in demo mode.
    const ::qz::base::config::Section& main = ::qz::base::config::Configuration::getSection("main");
    // Either key is enough, and a missing one counts as false.
    if (main.getValue("fake_init").asBool(0, false) || main.getValue("demo_init").asBool(0, false)) {
        m_log.debug("start: demo mode configured");
        if (m_sources.setDemoMode) m_sources.setDemoMode(true);
    }
    if (m_navMiddleware != nullptr) m_navMiddleware->registerNavMiddlewareListener(this);
}

// Runs on a regular shutdown and also when onConnectionChanged sees the engine go; the emergency
// level makes no difference.
void BLEngineeringController::stop(int emergency) {
    (void)emergency;
    report(lcm::OPERATION_STATE_STOPPING);
    if (m_connector) m_connector->disconnect();
    // With the pointers cleared, a menu operation that still arrives falls back to the hooks
    // instead of calling a disconnected service.
    m_mpdConsumer = nullptr;
    m_configuration = nullptr;
    report(lcm::OPERATION_STATE_DOWN);
    if (m_navMiddleware != nullptr) m_navMiddleware->unregisterNavMiddlewareListener(this);
}

void BLEngineeringController::onConnectionChanged(bool allConnected) {
    m_log.debug("onConnectionChanged: %s", allConnected ? "true" : "false");
    if (allConnected) {
        // This is where a start with an engine completes. The database query that follows carries
        // this as ticket, and its answer comes through the Databases listener to onDatabaseInfo.
        report(lcm::OPERATION_STATE_UP);
        if (m_configuration != nullptr) m_configuration->GetNDSDBInfo(this);
        return;
    }
    // Without a lifecycle provider the system counts as up, so a lost connection stops the
    // controller in that case too.
    const std::int32_t state =
        m_lifecycleProvider != nullptr ? m_lifecycleProvider->getSystemState() : lcm::OPERATION_STATE_UP;
    // While the whole system is stopping, losing the engine is expected and the regular stop call
    // does the rest.
    if (state == lcm::OPERATION_STATE_STOPPING) return;
    m_log.error("Pellium was disconnected during state: %d stopping controller now!", static_cast<int>(state));
    stop(0);
}

void BLEngineeringController::logNotServed(const char* line) { m_log.debug("%s", line); }

// An empty hook counts as demo mode off.
bool BLEngineeringController::demoModeActive() const {
    return m_sources.demoModeActive && m_sources.demoModeActive();
}

// ---- the menu

EngineeringInfos::EngineeringInfos BLEngineeringController::currentMenu() const {
    EngineeringInfos::EngineeringInfos menu;
    // The menu is built from the members and hooks on each call; nothing of it is cached.
    menu.selectedMenuLevel = m_menuLevel;
    switch (m_page) {
        case PAGE_SOFTWARE:
            menu.title = "NAVIGATION SOFTWARE";
            menu.value = std::string("Navigation: ") + BUILD_TAG + "\nPellium: " +
                         (m_sources.engineVersion ? m_sources.engineVersion() : std::string());
            break;
        case PAGE_DATABASE:
            menu.title = "NAVIGATION DATABASE";
            menu.value = m_dbInfoText;
            break;
        // The order of the push_back calls fixes the indices that selectOnSensors receives: index
        // 5, for example, is the second preset.
        case PAGE_SENSORS: {
            menu.title = "SENSOR INFO";
            menu.isMenu = true;
            menu.menuItems.push_back(
                "HMI: " + (m_sources.hmiInstallation ? m_sources.hmiInstallation() : std::string()));
            menu.menuItems.push_back("Gyro angles:  " + m_gyroAngles);
            menu.menuItems.push_back("Acc3D angles: " + m_accAngles);
            menu.menuItems.push_back("Acc3D pos (x,y,z): " + m_accPosition);
            for (const Preset& preset : PRESETS)
                menu.menuItems.push_back(std::string("Set installation position ") + preset.label +
                                         preset.angles);
            break;
        }
        // Covers the main page and any other page number. The position of each text is the index
        // that selectOnMain switches on, so both have to change together. The switching entries
        // name what a selection will do, not the present state: with statistical traffic on, the
        // text reads "Disable". A user profile above 5, like the initial 11, is shown as "Current
        // user".
        default: {
            menu.title = "NAVIGATION";
            menu.isMenu = true;
            menu.menuItems = {
                "Software version",
                "Database version",
                demoModeActive() ? "Set demo mode off" : "Set demo mode on",
                "Reset pos calibration",
                "Switch to user: " +
                    (m_userProfile > 5 ? std::string("Current user") : std::to_string(m_userProfile)),
                m_statisticalTraffic ? "Disable statistical traffic information"
                                     : "Enable statistical traffic information",
                m_geoFenceCircular ? "Test circular GeoFence (STAY IN)"
                                   : "Test rectangular GeoFence (KEEP OUT)",
                "Sensor information",
                m_dltLogging ? "Deactivate NAV DLT logging" : "Activate NAV DLT logging"};
            break;
        }
    }
    return menu;
}

// Sends the complete menu, so callers first finish all changes to the page and the switches.
void BLEngineeringController::publishMenu() {
    setAttributeEngineeringInformation({currentMenu()});
}

// Changes state without publishing. All pages below the main one have level 1, which is what
// DeselectEngineeringMenuEntry goes by.
void BLEngineeringController::showPage(std::int32_t page) {
    m_page = page;
    m_menuLevel = page == PAGE_MAIN ? 0 : 1;
}

// Prefers the connected engine, then the hook, and otherwise logs a warning. It returns before the
// result is known; an engine answer comes back to onDelegate because this is passed as ticket.
void BLEngineeringController::sendCommand(const char* file, const char* command, const char* what) {
    m_log.debug("Delegate %s, name: %s, content: %s", what, file, command);
    if (m_mpdConsumer != nullptr)
        m_mpdConsumer->delegate(file, bytesOf(command), this);
    else if (m_sources.delegate)
        m_sources.delegate(file, bytesOf(command));
    else
        m_log.warn("Delegate %s: no engine command channel", what);
}

// The case numbers are positions in the main page's list, and an index beyond it does nothing.
// Publishing is left to the caller.
void BLEngineeringController::selectOnMain(std::uint32_t index) {
    switch (index) {
        case 0:
            showPage(PAGE_SOFTWARE);
            break;
        case 1:
            showPage(PAGE_DATABASE);
            break;
        case 7:
            showPage(PAGE_SENSORS);
            break;
        case 2:
            // Demo mode is asked for at each use and not kept here, so the entry stays right when
            // something else switches it.
            if (m_sources.setDemoMode)
                m_sources.setDemoMode(!demoModeActive());
            else
                m_log.warn("no demo mode to switch");
            break;
        case 3:
            sendCommand(SENSOR_COMMAND_FILE, CALIBRATION_RESET_COMMAND, "calibration reset");
            break;
        case 4:
            // The initial 11 gives (11 + 1) % 6 = 0, after which the profile runs through 1 to 5
            // and back to 0. "Current user" therefore does not come back once this entry has been
            // used.
            m_userProfile = (m_userProfile + 1) % 6;
            if (m_lifecycleProvider != nullptr) m_lifecycleProvider->setUserProfile(m_userProfile);
            break;
        case 5:
            // The switch turns even without a hook to carry it out; entering the menu again reads
            // the real state if there is a hook for it.
            m_statisticalTraffic = !m_statisticalTraffic;
            if (m_sources.setStatisticalTraffic) m_sources.setStatisticalTraffic(m_statisticalTraffic);
            break;
        case 6:
            // Tests the shape the entry announced and then flips it, so that repeated selections
            // alternate between circular and rectangular.
            if (m_sources.testGeoFence)
                m_sources.testGeoFence(m_geoFenceCircular);
            else
                m_log.warn("no map to test the geofence on");
            m_geoFenceCircular = !m_geoFenceCircular;
            break;
        case 8:
            // Flipped before the content is chosen, so the flag already holds the wanted state. It
            // starts as true, which makes the first selection write LOGGING_OFF.
            m_dltLogging = !m_dltLogging;
            if (m_mpdConsumer != nullptr)
                m_mpdConsumer->write(LOG_ENABLE_FILE, bytesOf(m_dltLogging ? LOGGING_ON : LOGGING_OFF), this);
            else if (m_sources.write)
                m_sources.write(LOG_ENABLE_FILE, bytesOf(m_dltLogging ? LOGGING_ON : LOGGING_OFF));
            else
                m_log.warn("logging switch: no engine file channel");
            break;
        default:
            break;
    }
}

void BLEngineeringController::selectOnSensors(std::uint32_t index) {
    // Entries 0 to 3 only inform. The lower bound also keeps the unsigned subtraction below from
    // wrapping, and the 3 is the number of presets, to be raised when PRESETS grows.
    if (index < FIRST_PRESET_ENTRY || index >= FIRST_PRESET_ENTRY + 3) return;
    // Index 5 gives PRESETS[1], so yaw 90, pitch 0 and roll 25 are sent.
    const Preset& preset = PRESETS[index - FIRST_PRESET_ENTRY];
    if (m_sources.setSensorMountingAngles)
        m_sources.setSensorMountingAngles(preset.yaw, preset.pitch, preset.roll);
    else
        m_log.warn("no position provider for the sensor installation");
}

// Only asks for the file. The content arrives in onRead, which updates the database page and the
// version attribute.
void BLEngineeringController::readInformationFile() {
    if (m_mpdConsumer != nullptr)
        m_mpdConsumer->read(INFORMATION_FILE, REQUEST_TYPE_INFORMATION, this);
    else if (m_sources.read)
        m_sources.read(INFORMATION_FILE, REQUEST_TYPE_INFORMATION);
    else
        m_log.warn("database information: no engine file channel");
}

// ---- engine answers

void BLEngineeringController::onRead(std::int32_t requestType,
                                     const std::vector<std::uint8_t>& bytes) {
    m_log.debug("onRead(%d)", requestType);
    if (requestType != REQUEST_TYPE_INFORMATION) {
        m_log.error("request type not handled");
        return;
    }
    Json::Value root;
    // A failed parse returns before anything is cleared, so the database page keeps its last good
    // text.
    if (!parse(bytes, root) || !root.isObject()) {
        const std::string text(bytes.begin(), bytes.end());
        m_log.error("onRead(%d): unable to parse json string: <%s>", REQUEST_TYPE_INFORMATION,
                    text.c_str());
        return;
    }
    // One line is written per key and database, in this order.
    static const char* const KEYS[] = {"uri", "versionName", "versionId", "ndsDbSupplierName",
                                       "creationDateTime", "copyright"};
    m_dbInfoText.clear();
    // A missing "dbinfo" yields a null value here, not an error; the page then shows the
    // fingerprint line alone.
    const Json::Value& databases = root["dbinfo"];
    if (databases.isArray()) {
        for (const Json::Value& database : databases) {
            for (const char* key : KEYS) {
                const bool present = database.isObject() && database.isMember(key);
                // A missing key shows "not available", while a key that is present with null gives
                // an empty line.
                m_dbInfoText += (present ? textOf(database[key]) : std::string("not available")) + "\n";
            }
            // The attribute holds a single version, so with several databases the last one that
            // has a versionName remains.
            if (database.isObject() && database.isMember("versionName")) {
                const std::string version = textOf(database["versionName"]);
                setAttributeNavigationDataVersionInfo(
                    {EngineeringInfos::NavDataVersionInfo{version}});
                m_log.debug("database version string: %s", version.c_str());
            }
        }
    }
    m_dbInfoText += "Fingerprint: " + textOf(root["fingerprint"]) + "\n";
    // On other pages the text is just kept; it appears when the database page is next opened.
    if (m_page == PAGE_DATABASE)
        publishMenu();
    else
        m_log.debug("database version information received, but currently not displayed");
}

void BLEngineeringController::onDelegate(const std::vector<std::uint8_t>& bytes) {
    const std::string text(bytes.begin(), bytes.end());
    m_log.verbose("onDelegate() result: %s", text.c_str());
    Json::Value root;
    if (!parse(bytes, root) || !root.isObject()) {
        m_log.warn("onDelegate(): cannot parse result string!");
        return;
    }
    // A missing "Command" gives null, which the isObject check below catches before "Name" is
    // looked up; the name then stays empty.
    const Json::Value& command = root["Command"];
    const std::string name = command.isObject() && command["Name"].isString()
                                 ? command["Name"].asString()
                                 : std::string();
    // The name decides only which line is logged.
    if (name == "GetSensorsInstPos")
        m_log.debug("onDelegate(GetSensorsInstPos) returned with result length: %zu", bytes.size());
    else if (name == "ResetCalibration")
        m_log.debug("onDelegate(ResetCalibration) returned with result length: %zu", bytes.size());
    else
        m_log.warn("onDelegate() returned for unreferenced command: %s", name.c_str());
    static const char* const GYRO[3] = {"GyroYaw", "GyroPitch", "GyroRoll"};
    static const char* const ACC[3] = {"Acc3dYaw", "Acc3dPitch", "Acc3dRoll"};
    static const char* const POSITION[3] = {"Acc3dPosX", "Acc3dPosY", "Acc3dPosZ"};
    // An answer without a "Result" object sets all three texts to "N/A,N/A,N/A". They are not
    // published here and show with the next publication of the sensor page.
    const Json::Value& result = root["Result"];
    m_gyroAngles = joined(result, GYRO);
    m_accAngles = joined(result, ACC);
    m_accPosition = joined(result, POSITION);
    m_log.verbose("GyroAngles: %s", m_gyroAngles.c_str());
    m_log.verbose("Acc3DAngles: %s", m_accAngles.c_str());
    m_log.verbose("Acc3DPos: %s", m_accPosition.c_str());
}

void BLEngineeringController::onDatabaseInfo(const std::vector<DatabaseRecord>& records) {
    // The default record covers an empty list and leads to an empty version.
    DatabaseRecord chosen;
    if (!records.empty()) chosen = records.front();
    // Starts from the first record and lets an active one replace it. With several active records
    // the last wins; with none the first stays.
    for (const DatabaseRecord& record : records)
        if (record.isActive) chosen = record;
    const std::string& text = chosen.versionText;
    // Cuts the last three characters: "ABCDEF" becomes "ABC" and a text of exactly three becomes
    // empty. Shorter texts are kept whole, because the unsigned subtraction would wrap.
    m_dbVersion = text.size() < 3 ? text : text.substr(0, text.size() - 3);
    // Sent only after m_dbVersion is set, since sendVersions passes that member on.
    sendVersions();
    m_log.debug("DBVersion = %s", m_dbVersion.c_str());
}

// The database version may still be empty if the engine has not answered yet; onDatabaseInfo sends
// both versions again when it does.
void BLEngineeringController::onConnectOutside() {
    readNaviVersion();
    m_log.debug("DBVersion = %s; NaviVersion = %s", m_dbVersion.c_str(), m_naviVersion.c_str());
    if (m_navMiddleware != nullptr) m_navMiddleware->setVersion(m_dbVersion, m_naviVersion);
}

// Read from the configuration each time before sending, with an empty text when the key is
// missing.
void BLEngineeringController::readNaviVersion() {
    m_naviVersion = ::qz::base::config::Configuration::getSection("IVI").getString("navi_software_version", "");
}

void BLEngineeringController::sendVersions() {
    readNaviVersion();
    if (m_navMiddleware != nullptr) m_navMiddleware->setVersion(m_dbVersion, m_naviVersion);
}

// ---- operations

void BLEngineeringController::GetVersion(Call<GetVersionRecord> call) {
    m_log.debug("ERROR: GetVersion not implemented");
    succeed(call);
}

void BLEngineeringController::SelectEngineeringMenuEntry(Call<SelectEngineeringMenuEntryRecord> call) {
    const std::uint32_t index = call->m_Argument.index;
    m_log.debug("SelectEngineeringMenuEntry %u", index);
    // The software and database pages have nothing to select, so there a selection just succeeds.
    // On the other two the menu is published even if the index did nothing.
    if (m_page == PAGE_MAIN) {
        selectOnMain(index);
        publishMenu();
    } else if (m_page == PAGE_SENSORS) {
        selectOnSensors(index);
        publishMenu();
    }
    succeed(call);
}

void BLEngineeringController::DeselectEngineeringMenuEntry(
    Call<DeselectEngineeringMenuEntryRecord> call) {
    m_log.debug("DeselectEngineeringMenuEntry");
    // Works as the way back to the main page. On the main page itself nothing changes and nothing
    // is published.
    if (m_menuLevel != 0) {
        showPage(PAGE_MAIN);
        publishMenu();
    }
    succeed(call);
}

void BLEngineeringController::ResetEngineeringMenu(Call<ResetEngineeringMenuRecord> call) {
    m_log.debug("ResetEngineeringMenu");
    // Resets the page alone; the user profile, the geofence shape and the logging switch keep
    // their values.
    showPage(PAGE_MAIN);
    publishMenu();
    succeed(call);
}

void BLEngineeringController::EnterEngineeringMenu(Call<EnterEngineeringMenuRecord> call) {
    m_log.debug("EnterEngineeringMenu");
    // The page is set before the requests go out, so an information file that arrives right away
    // finds the main page and is stored without a publication of its own.
    showPage(PAGE_MAIN);
    readInformationFile();
    sendCommand(SENSOR_COMMAND_FILE, SENSOR_QUERY_COMMAND, "acquiration of sensor installation position");
    // Takes over the real state, because the flag otherwise knows only the selections made in this
    // menu.
    if (m_sources.statisticalTraffic) m_statisticalTraffic = m_sources.statisticalTraffic();
    publishMenu();
    succeed(call);
}

// Leaves the page as it is; the next entry starts on the main page anyway.
void BLEngineeringController::ExitEngineeringMenu(Call<ExitEngineeringMenuRecord> call) {
    m_log.debug("ExitEngineeringMenu");
    succeed(call);
}

void BLEngineeringController::UpdateUserInputByValue(Call<UpdateUserInputByValueRecord> call) {
    m_log.debug("UpdateUserInputByValue");
    succeed(call);
}

void BLEngineeringController::RequestTrafficDebugInformation(
    Call<RequestTrafficDebugInformationRecord> call) {
    m_log.debug("ERROR: RequestTrafficDebugInformation not implemented");
    succeed(call);
}

void BLEngineeringController::ReleaseTrafficDebugInformation(
    Call<ReleaseTrafficDebugInformationRecord> call) {
    m_log.debug("ERROR: ReleaseTrafficDebugInformation not implemented");
    succeed(call);
}

// The reply to the call carries no version. That comes later through the navigation data version
// attribute, once onRead has parsed the file.
void BLEngineeringController::RequestNavigationDataVersionInfo(
    Call<RequestNavigationDataVersionInfoRecord> call) {
    m_log.debug("RequestNavigationDataVersionInfo");
    readInformationFile();
    succeed(call);
}

// The id is logged and no command is run.
void BLEngineeringController::ExecuteDebugCommand(Call<ExecuteDebugCommandRecord> call) {
    m_log.debug("ExecuteDebugCommand Command: %u", call->m_Argument.id);
    succeed(call);
}

void BLEngineeringController::GetSoftwareInfo(Call<GetSoftwareInfoRecord> call) {
    m_log.debug("GetSoftwareInfo");
    GetSoftwareInfoRecord::result_type result;
    // Read straight from the configuration and not from m_naviVersion, which stays empty until
    // versions are first sent to the middleware.
    result.SoftwareInfoResult = ::qz::base::config::Configuration::getSection("IVI")
                                    .getValue("navi_software_version")
                                    .asString(0, "");
    succeed(call, std::move(result));
}

void BLEngineeringController::GetDBInfo(Call<GetDBInfoRecord> call) {
    m_log.debug("GetDBInfo");
    GetDBInfoRecord::result_type result;
    // This is the shortened version from onDatabaseInfo, empty until the engine has reported its
    // databases.
    result.DBInfoResult = m_dbVersion;
    succeed(call, std::move(result));
}

}  // namespace engineering
}  // namespace mgr
}  // namespace bl
