/*
 * Runs the life cycle of the application object and hands out clients of the served interfaces.
 * Arguments collected beforehand feed start, which brings up logging, the call bounds, the folder
 * lock, the engine and positioning clients and then the deployment. stopBL takes down the
 * deployment, the clients and the lock in that order, and start uses it too when the deployment
 * fails. The deployment and the lock are process-wide rather than members, and release does not
 * stop them.
 */
#include "qz_bl/PelliumBLImpl.h"

#include "InProcessInterfaces.h"
#include "PelliumManagers.h"
#include "SharedPointers.h"

#include "blpersistency/FolderLock.h"
#include "blpersistency/UnsavedSettings.h"

#include "common/BLKPI.h"
#include "common/CallBounds.h"
#include "config/Configuration.h"
#include "config/SecretSettings.h"
#include "deploy/Deploy.h"
#include "log/Context.h"
#include "log/LoggingInitialization.h"
#include "log/SocketLogOutputs.h"
#include "os/File.h"
#include "version/Tag.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>

#ifndef QZ_BL_REVISION
#define QZ_BL_REVISION ""
#endif
#ifndef QZ_BL_VERSION_TEXT
// Used when the build supplies no version text; getVersion and the version tag then both carry
// this one.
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
    // A non-empty holder is what start takes as the sign that the system is already running.
    static std::shared_ptr<app::deploy::Deploy> holder;
    return holder;
}

// The persistency folder's lock, held from the start to the end of the stop.
bl::mgr::persistency::FolderLock& folderLock() {
    static bl::mgr::persistency::FolderLock lock;
    return lock;
}

// The configured persistency folder without trailing slashes; empty when none is configured.
std::string persistencyFolder() {
    // A missing setting falls back to an empty string. Stripping stops at one character, so
    // "/data//" becomes "/data" while "/" stays as it is.
    std::string folder = base::config::Configuration::getSection("main")
                             .getValue("PersistencyPath")
                             .asString(0, std::string());
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// False when another host holds the folder: this one must not start.
bool holdPersistencyFolder(const ContextStandard& log) {
    using bl::mgr::persistency::FolderLock;
    const std::string folder = persistencyFolder();
    // With no folder configured there is nothing to guard, and the start goes on without a lock.
    if (folder.empty()) return true;
    long holder = 0;
    int error = 0;
    const FolderLock::Result result = folderLock().acquire(folder, holder, error);
    const std::string lockFile = folder + "/" + FolderLock::FILE_NAME;
    // Wording for the messages below, which need some text even when the lock reports no oddness.
    const char* odd = folderLock().oddness().empty() ? "is not a file" : folderLock().oddness().c_str();
    // Reported before the result is looked at, so that an entry moved aside is named even when the
    // folder then turns out to be in use.
    if (!folderLock().setAside().empty()) {
        log.error("'%s' %s; kept as '%s'", lockFile.c_str(), odd, folderLock().setAside().c_str());
    }
    switch (result) {
    case FolderLock::Result::HELD:
        return true;
    case FolderLock::Result::NOT_A_FILE:
        // Without the lock a second host would run on the folder too.
        log.error("'%s' %s and cannot be moved aside (%s): not started", lockFile.c_str(), odd,
                  std::strerror(error));
        // The refusal goes to stderr as well, so it can be seen whatever the log configuration
        // lets through.
        std::fprintf(stderr, "qz_bl: '%s' %s and cannot be moved aside (%s): not started\n",
                     lockFile.c_str(), odd, std::strerror(error));
        return false;
    // A holder of 4711 gives "the host of process 4711"; the initial 0 gives the wording for an
    // unknown process.
    case FolderLock::Result::IN_USE: {
        // Named only when the kernel's lock table (or a live process's id in the file) says who.
        const std::string who = holder > 0 ? "the host of process " + std::to_string(holder)
                                           : std::string("another host, whose process is not known");
        log.error("persistency folder '%s' is in use by %s: not started", folder.c_str(),
                  who.c_str());
        std::fprintf(stderr, "qz_bl: persistency folder '%s' is in use by %s: not started\n",
                     folder.c_str(), who.c_str());
        return false;
    }
    // Being unable to lock does not prove that a second host exists, so this case only warns and
    // lets the start go on.
    case FolderLock::Result::NO_LOCK:
        log.warn("persistency folder '%s' cannot hold its lock file (%s): a second host on it "
                 "would not be refused",
                 folder.c_str(), std::strerror(error));
        return true;
    }
    // Each case above returns by itself; this line serves a value that none of them names.
    return true;
}

// Built when the module is loaded, so it exists before the first call of start.
const base::version::Tag g_VersionTag(base::version::Tag::Record(
    base::version::Tag::APPLICATION, "qz_bl", QZ_BL_REVISION, QZ_BL_VERSION_TEXT));

// The service type picks the specialization at compile time: with a facade row the pointer goes to
// that facade's manager, without one it is only kept in a static pointer. The latter still returns
// true, so true does not prove that anything will call the service.
template <class Service>
bool setPending(Service* service) {
    return ExternalServiceFacade<Service>::setImplementation(service);
}

// Nothing is cached here: each call asks the interface's manager again. An interface without a
// provider row falls back to the primary template and yields null.
template <class Client>
Client* newClient() {
    return InProcessProvider<Client>::createClient();
}

// Puts one blank between entries: {"a", "b"} gives "a b". The blank is added only once the text
// has content, so leading empty entries leave no trace.
std::string joined(const std::vector<std::string>& entries) {
    std::string text;
    for (const std::string& e : entries) {
        if (!text.empty()) text += ' ';
        text += e;
    }
    return text;
}

// The command line's log line shows the names of secret settings, never their values.
std::string loggable(const std::vector<std::string>& entries) {
    return joined(base::config::maskedArguments(entries));
}

// No deploy script of this system comes near it (the shipped one takes a few KB).
const std::size_t MAX_SCRIPT_BYTES = 1024 * 1024;

// Only a regular file, read through a descriptor opened without waiting: a FIFO in the script's
// place would otherwise hold the start until a writer came. What else stands there is named.
bool readScript(const ContextStandard& log, const std::string& path, std::string& text) {
    const base::os::File::ReadResult read = base::os::File::readRegular(path, MAX_SCRIPT_BYTES, text);
    if (read.read()) return true;
    // Adds the cause where there is one to tell. A missing file or an empty path is left to the
    // caller, which logs "not loaded" for every failure.
    if (read.outcome != base::os::File::ReadOutcome::MISSING && !path.empty())
        log.error("deploy script '%s' %s", path.c_str(), read.problem().c_str());
    return false;
}

}  // namespace

// The first entry of each list stands in the place of argv[0], so the real options begin at index
// 1.
PelliumBLImpl::PelliumBLImpl() {
    blArguments.push_back("qz_pellium_bl");
    clientArguments.push_back("qz_pellium_client");
    posArguments.push_back("qz_pos");
}

PelliumBLImpl::~PelliumBLImpl() = default;

// Creates the object on first use and again after a release. A pointer fetched before the release
// must not be used afterwards.
PelliumBLImpl* PelliumBLImpl::instance() {
    std::lock_guard<std::mutex> lock(g_InstanceMutex);
    if (g_Instance == nullptr) g_Instance = new PelliumBLImpl;
    return g_Instance;
}

int PelliumBLImpl::release() {
    // The pointer is taken out under the lock but deleted after it, so the destructor runs without
    // the mutex and a concurrent instance() already gets a new object. Without an instance this
    // deletes null, which does nothing.
    PelliumBLImpl* doomed = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_InstanceMutex);
        doomed = g_Instance;
        g_Instance = nullptr;
    }
    delete doomed;
    return 0;
}

// Skips argv[0], because the constructor has already supplied a name, and skips null entries: argc
// 3 with {"host", "-a", "-b"} adds two arguments. Repeated calls accumulate.
int PelliumBLImpl::setArguments(int argc, char** argv) {
    if (argv == nullptr) return 0;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] != nullptr) blArguments.emplace_back(argv[i]);
    }
    return 0;
}

// Unlike the argc form, this one takes the entries from index 0, so the vector must not begin with
// a program name.
int PelliumBLImpl::setArguments(const std::vector<std::string>& args) {
    blArguments.insert(blArguments.end(), args.begin(), args.end());
    return 0;
}

// Stored as one more command line option for start to hand over. The text is not parsed here, so
// the 0 says nothing about whether it is valid.
int PelliumBLImpl::addConfig(const std::string& text) {
    blArguments.push_back("--config+=" + text);
    return 0;
}

// Returns 0 for a started or already running system. A missing logger, a refused folder, an
// unreadable script or a failed deployment gives START_FAILED, whereas a failure of the engine or
// positioning client is only logged.
int PelliumBLImpl::start() {
    bl::mgr::common::BLKPI kpi("BL");
    kpi.start("StartBL");

    {
        // The socket and IPC kinds of "DLT" "Logger" sit above the logging library.
        base::log::installSocketLogOutputs();
        // The entries point into the strings of blArguments, so that list must not change while
        // argv is in use. The closing null is not counted in the size passed on: three arguments
        // make four entries.
        std::vector<char*> argv;
        argv.reserve(blArguments.size() + 1);
        for (std::string& a : blArguments) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        const int logging = base::log::initializeLoggingWithArguments(
            static_cast<int>(blArguments.size()), argv.data(), "");
        if (logging != base::log::INITIALIZE_OK) {
            // Without a logger nothing of the BL could be seen: no start without one.
            std::fputs("qz_bl: start failed: no logger could be created from section \"DLT\"\n",
                       stderr);
            return START_FAILED;
        }
    }

    ContextStandard log("qz::bl::main", base::log::DEFAULT_MASK);
    // Before anything can be called: the bounds every call's arguments are checked against.
    bl::mgr::common::applyCallBounds();

    // Replacing a running deployment would destroy its managers without shutting them down.
    if (deployment()) {
        log.error("start ignored: the BL is already running");
        kpi.stop("StartBL done");
        // Success rather than failure, because the caller has a running deployment, which this
        // call has left in place.
        return 0;
    }

    // Two hosts on one folder would write over each other's settings at their stops.
    if (!holdPersistencyFolder(log)) {
        kpi.stop("StartBL done");
        return START_FAILED;
    }

    // The engine client sees the application's arguments after its own name; startPelliumClient
    // then appends its window options to this same list.
    clientArguments.insert(clientArguments.end(), blArguments.begin(), blArguments.end());

    log.debug("CreatePellium()");
    // The start goes on after a failure, so code that fetches the client from the interface
    // factory has to expect a missing or unstarted one.
    if (!PelliumManagers::startPelliumClient(clientArguments)) log.error("Pellium creation failed.");

    const base::config::Value posValue =
        base::config::Configuration::getSection("IVI").getValue("pos_arguments");
    posArguments.reserve(posArguments.size() + posValue.size());
    // Each value of the setting becomes one argument: on a first start, two values give three
    // entries with the name in front.
    for (std::size_t i = 0; i < posValue.size(); ++i) posArguments.push_back(posValue.asString(i, ""));

    // Has to follow startPelliumClient, which creates the positioning object that is started here.
    if (!PelliumManagers::startPositioning(posArguments)) log.error("Pellium POS start failed.");

    log.debug("command line args: '%s'", loggable(blArguments).c_str());

    const std::string path =
        base::config::Configuration::getSection("bl").getValue("deploy").asString(0, "");
    std::string script;
    if (!readScript(log, path, script)) {
        log.error("deploy script '%s' not loaded", path.c_str());
        return START_FAILED;
    }

    int result = 0;
    // A false return and a standard exception lead to the same result, so both reach the clean-up
    // below.
    try {
        // Stored in the holder before it is started, so that stopBL finds it and stops it even
        // when its start returns false or throws.
        deployment() = app::deploy::Deploy::create();
        if (!deployment()->start(path, script)) {
            log.error("unable to start deployment");
            result = START_FAILED;
        }
    } catch (const std::exception& e) {
        log.error("unable to start deployment: %s", e.what());
        result = START_FAILED;
    }
    // Also takes down the clients started above and gives the folder back. If create threw, the
    // holder is still empty and only those parts are left to undo.
    if (result == START_FAILED) stopBL();

    kpi.stop("StartBL done");
    return result;
}

// Shared by stop and by a failed start, so it has to cope with parts that never came up: an empty
// holder is passed over, and the managers' stop functions skip null objects.
void PelliumBLImpl::stopBL() {
    std::shared_ptr<app::deploy::Deploy>& holder = deployment();
    if (holder) {
        // Asked for before stop(), while the deployment is still up to do the saving.
        holder->scheduleSavePersistency(false);
        holder->stop();
        // Emptying the holder lets a later start pass its check for a running deployment.
        holder.reset();
    }
    // The clients go after the deployment, so that controllers using them through the interface
    // factory have been stopped by then.
    PelliumManagers::stopPelliumClient();
    PelliumManagers::stopPositioning();
    // Every file is written: another host may have the folder now.
    folderLock().release();
}

// Unsaved settings are asked for only after stopBL, since settings are written during it; a result
// other than 0 becomes STOP_UNSAVED_SETTINGS. The system is down in either case.
int PelliumBLImpl::stop() {
    bl::mgr::common::BLKPI kpi("BL");
    kpi.start("StopBL");
    stopBL();
    kpi.stop("StopBL done");
    // The persistency manager has logged which; the caller must not take the stop for clean.
    return bl::mgr::persistency::takeUnsavedSettings() == 0 ? 0 : STOP_UNSAVED_SETTINGS;
}

// The getters differ only in the interface type, which selects the manager at compile time. A new
// interface needs a getter here and a row in the provider table; without the row it still
// compiles, but the getter returns null.
com::quellor::navigation::DestinationMemory* PelliumBLImpl::getDestinationMemory() { return newClient<com::quellor::navigation::DestinationMemory>(); }
com::quellor::navigation::Engineering* PelliumBLImpl::getEngineering() { return newClient<com::quellor::navigation::Engineering>(); }
com::quellor::navigation::FreeTextSearch* PelliumBLImpl::getFreeTextSearch() { return newClient<com::quellor::navigation::FreeTextSearch>(); }
com::quellor::navigation::Guidance* PelliumBLImpl::getGuidance() { return newClient<com::quellor::navigation::Guidance>(); }
com::quellor::navigation::Lifecycle* PelliumBLImpl::getLifecycle() { return newClient<com::quellor::navigation::Lifecycle>(); }
com::quellor::navigation::LocationInput* PelliumBLImpl::getLocationInput() { return newClient<com::quellor::navigation::LocationInput>(); }
com::quellor::navigation::Map* PelliumBLImpl::getMap() { return newClient<com::quellor::navigation::Map>(); }
com::quellor::navigation::NavDataUpdate* PelliumBLImpl::getNavDataUpdate() { return newClient<com::quellor::navigation::NavDataUpdate>(); }
com::quellor::navigation::POI* PelliumBLImpl::getPOI() { return newClient<com::quellor::navigation::POI>(); }
com::quellor::navigation::Position* PelliumBLImpl::getPosition() { return newClient<com::quellor::navigation::Position>(); }
com::quellor::navigation::Routing* PelliumBLImpl::getRouting() { return newClient<com::quellor::navigation::Routing>(); }
com::quellor::navigation::RouteInfosExtension* PelliumBLImpl::getRouteInfosExtension() { return newClient<com::quellor::navigation::RouteInfosExtension>(); }
com::quellor::navigation::SafetyExtension* PelliumBLImpl::getSafetyExtension() { return newClient<com::quellor::navigation::SafetyExtension>(); }
com::quellor::navigation::Speech* PelliumBLImpl::getSpeech() { return newClient<com::quellor::navigation::Speech>(); }
com::quellor::navigation::Traffic* PelliumBLImpl::getTraffic() { return newClient<com::quellor::navigation::Traffic>(); }
com::quellor::navigation::TrafficInfoExtension* PelliumBLImpl::getTrafficInfoExtension() { return newClient<com::quellor::navigation::TrafficInfoExtension>(); }
com::quellor::navigation::NaviCloud* PelliumBLImpl::getNaviCloud() { return newClient<com::quellor::navigation::NaviCloud>(); }
com::quellor::navigation::EtcExtension* PelliumBLImpl::getEtcExtension() { return newClient<com::quellor::navigation::EtcExtension>(); }
com::quellor::navigation::EvCsPPoi* PelliumBLImpl::getEvCsPPoi() { return newClient<com::quellor::navigation::EvCsPPoi>(); }
com::quellor::navigation::NavMiddleware* PelliumBLImpl::getNavMiddleware() { return newClient<com::quellor::navigation::NavMiddleware>(); }
com::quellor::framework::WrapperControl* PelliumBLImpl::getWrapperControl() { return newClient<com::quellor::framework::WrapperControl>(); }
com::quellor::framework::WrapperKeyboardControl* PelliumBLImpl::getWrapperKeyboardControl() { return newClient<com::quellor::framework::WrapperKeyboardControl>(); }
com::quellor::framework::WrapperPopupControl* PelliumBLImpl::getWrapperPopupControl() { return newClient<com::quellor::framework::WrapperPopupControl>(); }
com::quellor::framework::WrapperBluetoothControl* PelliumBLImpl::getWrapperBluetoothControl() { return newClient<com::quellor::framework::WrapperBluetoothControl>(); }
com::quellor::framework::WrapperCanControl* PelliumBLImpl::getWrapperCanControl() { return newClient<com::quellor::framework::WrapperCanControl>(); }
com::quellor::framework::WrapperCcfControl* PelliumBLImpl::getWrapperCcfControl() { return newClient<com::quellor::framework::WrapperCcfControl>(); }
com::quellor::framework::Adas* PelliumBLImpl::getAdas() { return newClient<com::quellor::framework::Adas>(); }
com::quellor::framework::HomeTile* PelliumBLImpl::getHomeTile() { return newClient<com::quellor::framework::HomeTile>(); }
com::quellor::framework::WrapperVicsFM* PelliumBLImpl::getWrapperVicsFM() { return newClient<com::quellor::framework::WrapperVicsFM>(); }
com::quellor::framework::Cluster* PelliumBLImpl::getCluster() { return newClient<com::quellor::framework::Cluster>(); }

// The template argument is deduced from the parameter, so the parameter's type alone decides which
// facade receives the pointer.
bool PelliumBLImpl::setVicsOnHorizon(com::quellor::navigation::VicsOnHorizon* s) { return setPending(s); }
bool PelliumBLImpl::setExtCanMsgService(com::quellor::navigation::ExtCanMsgService* s) { return setPending(s); }
bool PelliumBLImpl::setExtHall(com::quellor::navigation::ExtHall* s) { return setPending(s); }
bool PelliumBLImpl::setExtHallProperties(com::quellor::navigation::ExtHallProperties* s) { return setPending(s); }
bool PelliumBLImpl::setNavigationExtAgent(com::quellor::navigation::NavigationExtAgent* s) { return setPending(s); }
bool PelliumBLImpl::setLocation(com::quellor::navigation::Location* s) { return setPending(s); }
bool PelliumBLImpl::setSpeechService(com::quellor::navigation::SpeechService* s) { return setPending(s); }

// Converts the boost pointer of the public interface into the std pointer the logging library
// takes. The engine-side objects are given the logging in force when start creates them, so set it
// before start for them to use it.
void PelliumBLImpl::setContextLogging(const boost::shared_ptr<base::log::IContextLogging>& logging) {
    base::log::Context::setContextLogging(detail::toStd(logging));
}

std::string PelliumBLImpl::getVersion() { return QZ_BL_VERSION_TEXT; }

}  // namespace sdk
}  // namespace qz
