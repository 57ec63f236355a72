#include "qz_bl/PelliumBLImpl.h"

#include "BLKPI.h"
#include "PelliumManagers.h"
#include "SharedPointers.h"

#include "config/Configuration.h"
#include "deploy/Deploy.h"
#include "log/Context.h"
#include "log/LoggingInitialization.h"
#include "os/File.h"
#include "version/Tag.h"

#include <exception>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#ifndef QZ_BL_REVISION
#define QZ_BL_REVISION ""
#endif
#ifndef QZ_BL_VERSION_TEXT
#define QZ_BL_VERSION_TEXT "qz_bl"
#endif

namespace qz {
namespace sdk {

namespace {

using base::log::ContextStandard;

// The instance pointer; the lock only makes concurrent first calls and release safe.
std::mutex g_InstanceMutex;
PelliumBLImpl* g_Instance = nullptr;

// The running deployment, emptied by the shutdown sequence.
std::shared_ptr<app::deploy::Deploy>& deployment() {
    static std::shared_ptr<app::deploy::Deploy> holder;
    return holder;
}

const base::version::Tag g_VersionTag(base::version::Tag::Record(
    base::version::Tag::APPLICATION, "qz_bl", QZ_BL_REVISION, QZ_BL_VERSION_TEXT));

// The host's implementations of the external services, kept for the facades that attach them
// when the deployment creates them.
template <class Service>
Service*& pendingImplementation() {
    static Service* implementation = nullptr;
    return implementation;
}

template <class Service>
bool setPending(Service* service) {
    pendingImplementation<Service>() = service;
    return true;
}

std::string joined(const std::vector<std::string>& entries) {
    std::string text;
    for (const std::string& e : entries) {
        if (!text.empty()) text += ' ';
        text += e;
    }
    return text;
}

bool readScript(const std::string& path, std::string& text) {
    if (!base::os::File::exists(path)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) return false;
    text = content.str();
    return true;
}

}  // namespace

PelliumBLImpl::PelliumBLImpl() {
    blArguments.push_back("qz_pellium_bl");
    clientArguments.push_back("qz_pellium_client");
    posArguments.push_back("qz_pos");
}

PelliumBLImpl::~PelliumBLImpl() = default;

PelliumBLImpl* PelliumBLImpl::instance() {
    std::lock_guard<std::mutex> lock(g_InstanceMutex);
    if (g_Instance == nullptr) g_Instance = new PelliumBLImpl;
    return g_Instance;
}

int PelliumBLImpl::release() {
    PelliumBLImpl* doomed = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_InstanceMutex);
        doomed = g_Instance;
        g_Instance = nullptr;
    }
    delete doomed;
    return 0;
}

int PelliumBLImpl::setArguments(int argc, char** argv) {
    if (argv == nullptr) return 0;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] != nullptr) blArguments.emplace_back(argv[i]);
    }
    return 0;
}

int PelliumBLImpl::setArguments(const std::vector<std::string>& args) {
    blArguments.insert(blArguments.end(), args.begin(), args.end());
    return 0;
}

int PelliumBLImpl::addConfig(const std::string& text) {
    blArguments.push_back("--config+=" + text);
    return 0;
}

int PelliumBLImpl::start() {
    bl::mgr::common::BLKPI kpi("BL");
    kpi.start("StartBL");

    {
        std::vector<char*> argv;
        argv.reserve(blArguments.size() + 1);
        for (std::string& a : blArguments) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        base::log::initializeLoggingWithArguments(static_cast<int>(blArguments.size()), argv.data(), "");
    }

    ContextStandard log("qz::bl::main", base::log::DEFAULT_MASK);

    // Replacing a running deployment would destroy its managers without shutting them down.
    if (deployment()) {
        log.error("start ignored: the BL is already running");
        kpi.stop("StartBL done");
        return 0;
    }

    clientArguments.insert(clientArguments.end(), blArguments.begin(), blArguments.end());

    log.debug("CreatePellium()");
    if (!PelliumManagers::startPelliumClient(clientArguments)) log.error("Pellium creation failed.");

    const base::config::Value posValue =
        base::config::Configuration::getSection("IVI").getValue("pos_arguments");
    posArguments.reserve(posArguments.size() + posValue.size());
    for (std::size_t i = 0; i < posValue.size(); ++i) posArguments.push_back(posValue.asString(i, ""));

    if (!PelliumManagers::startPositioning(posArguments)) log.error("Pellium POS start failed.");

    log.debug("command line args: '%s'", joined(blArguments).c_str());

    const std::string path =
        base::config::Configuration::getSection("bl").getValue("deploy").asString(0, "");
    std::string script;
    if (!readScript(path, script)) {
        log.error("deploy script '%s' not loaded", path.c_str());
        return START_FAILED;
    }

    int result = 0;
    try {
        deployment() = app::deploy::Deploy::create();
        if (!deployment()->start(path, script)) {
            log.error("unable to start deployment");
            result = START_FAILED;
        }
    } catch (const std::exception& e) {
        log.error("unable to start deployment: %s", e.what());
        result = START_FAILED;
    }
    if (result == START_FAILED) stopBL();

    kpi.stop("StartBL done");
    return result;
}

void PelliumBLImpl::stopBL() {
    std::shared_ptr<app::deploy::Deploy>& holder = deployment();
    if (holder) {
        holder->scheduleSavePersistency(false);
        holder->stop();
        holder.reset();
    }
    PelliumManagers::stopPelliumClient();
    PelliumManagers::stopPositioning();
}

int PelliumBLImpl::stop() {
    bl::mgr::common::BLKPI kpi("BL");
    kpi.start("StopBL");
    stopBL();
    kpi.stop("StopBL done");
    return 0;
}

// No in-process provider managers are deployed yet: every getter answers null, as it does
// before start.
com::quellor::navigation::DestinationMemory* PelliumBLImpl::getDestinationMemory() { return nullptr; }
com::quellor::navigation::Engineering* PelliumBLImpl::getEngineering() { return nullptr; }
com::quellor::navigation::FreeTextSearch* PelliumBLImpl::getFreeTextSearch() { return nullptr; }
com::quellor::navigation::Guidance* PelliumBLImpl::getGuidance() { return nullptr; }
com::quellor::navigation::Lifecycle* PelliumBLImpl::getLifecycle() { return nullptr; }
com::quellor::navigation::LocationInput* PelliumBLImpl::getLocationInput() { return nullptr; }
com::quellor::navigation::Map* PelliumBLImpl::getMap() { return nullptr; }
com::quellor::navigation::NavDataUpdate* PelliumBLImpl::getNavDataUpdate() { return nullptr; }
com::quellor::navigation::POI* PelliumBLImpl::getPOI() { return nullptr; }
com::quellor::navigation::Position* PelliumBLImpl::getPosition() { return nullptr; }
com::quellor::navigation::Routing* PelliumBLImpl::getRouting() { return nullptr; }
com::quellor::navigation::RouteInfosExtension* PelliumBLImpl::getRouteInfosExtension() { return nullptr; }
com::quellor::navigation::SafetyExtension* PelliumBLImpl::getSafetyExtension() { return nullptr; }
com::quellor::navigation::Speech* PelliumBLImpl::getSpeech() { return nullptr; }
com::quellor::navigation::Traffic* PelliumBLImpl::getTraffic() { return nullptr; }
com::quellor::navigation::TrafficInfoExtension* PelliumBLImpl::getTrafficInfoExtension() { return nullptr; }
com::quellor::navigation::NaviCloud* PelliumBLImpl::getNaviCloud() { return nullptr; }
com::quellor::navigation::EtcExtension* PelliumBLImpl::getEtcExtension() { return nullptr; }
com::quellor::navigation::EvCsPPoi* PelliumBLImpl::getEvCsPPoi() { return nullptr; }
com::quellor::navigation::NavMiddleware* PelliumBLImpl::getNavMiddleware() { return nullptr; }
com::quellor::framework::WrapperControl* PelliumBLImpl::getWrapperControl() { return nullptr; }
com::quellor::framework::WrapperKeyboardControl* PelliumBLImpl::getWrapperKeyboardControl() { return nullptr; }
com::quellor::framework::WrapperPopupControl* PelliumBLImpl::getWrapperPopupControl() { return nullptr; }
com::quellor::framework::WrapperBluetoothControl* PelliumBLImpl::getWrapperBluetoothControl() { return nullptr; }
com::quellor::framework::WrapperCanControl* PelliumBLImpl::getWrapperCanControl() { return nullptr; }
com::quellor::framework::WrapperCcfControl* PelliumBLImpl::getWrapperCcfControl() { return nullptr; }
com::quellor::framework::Adas* PelliumBLImpl::getAdas() { return nullptr; }
com::quellor::framework::HomeTile* PelliumBLImpl::getHomeTile() { return nullptr; }
com::quellor::framework::WrapperVicsFM* PelliumBLImpl::getWrapperVicsFM() { return nullptr; }
com::quellor::framework::Cluster* PelliumBLImpl::getCluster() { return nullptr; }

bool PelliumBLImpl::setVicsOnHorizon(com::quellor::navigation::VicsOnHorizon* s) { return setPending(s); }
bool PelliumBLImpl::setExtCanMsgService(com::quellor::navigation::ExtCanMsgService* s) { return setPending(s); }
bool PelliumBLImpl::setExtHall(com::quellor::navigation::ExtHall* s) { return setPending(s); }
bool PelliumBLImpl::setExtHallProperties(com::quellor::navigation::ExtHallProperties* s) { return setPending(s); }
bool PelliumBLImpl::setNavigationExtAgent(com::quellor::navigation::NavigationExtAgent* s) { return setPending(s); }
bool PelliumBLImpl::setLocation(com::quellor::navigation::Location* s) { return setPending(s); }
bool PelliumBLImpl::setSpeechService(com::quellor::navigation::SpeechService* s) { return setPending(s); }

void PelliumBLImpl::setContextLogging(const boost::shared_ptr<base::log::IContextLogging>& logging) {
    base::log::Context::setContextLogging(detail::toStd(logging));
}

std::string PelliumBLImpl::getVersion() { return QZ_BL_VERSION_TEXT; }

}  // namespace sdk
}  // namespace qz
