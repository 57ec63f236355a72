/*
 * Creates, starts and releases the engine client, the positioning client and the window manager,
 * whose pointers and flags live in one static State. startPelliumClient creates all three but
 * leaves the positioning client unstarted, which startPositioning does afterwards. The objects are
 * published through the interface factory, and their handles are emptied before the release. No
 * lock guards the state, so the calls must not overlap.
 */
#include "PelliumManagers.h"

#include "SharedPointers.h"
#include "mainmanager/CInterfaceFactory.h"

#include "config/Configuration.h"
#include "core/Memory.h"
#include "log/Context.h"
#include "pellium/Pellium.h"
#include "positioning/Positioning.h"
#include "window/WindowManager.h"

namespace qz {
namespace sdk {

namespace {

using bl::mgr::main::CInterfaceFactory;

// A pointer may be set while its flag is false: the object exists, but it has not started or its
// start was refused.
struct State {
    PelliumClient* client = nullptr;
    bool clientStarted = false;
    Positioning* positioning = nullptr;
    bool positioningStarted = false;
    WindowManager* windowManager = nullptr;
};

State& state() {
    static State s;
    return s;
}

// Handles for the interface factory: the non-counting control, so the factory neither keeps
// the objects alive nor frees them; null objects go over as null handles.
template <class T>
CInterfaceFactory::Handle<T> handle(T* object) {
    if (object == nullptr) return CInterfaceFactory::Handle<T>();
    return CInterfaceFactory::Handle<T>(object, &core::memory::control::none::shared());
}

boost::shared_ptr<base::log::IContextLogging> contextLogging() {
    return detail::toBoost(base::log::Context::getContextLogging());
}

// The pointers refer to the strings of the given vector, so the result is usable only while that
// vector stays unchanged. Two arguments give three entries, the last one null.
std::vector<const char*> argumentVector(const std::vector<std::string>& arguments) {
    std::vector<const char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    return argv;
}

void releaseWindowManager(State& s) {
    if (s.windowManager == nullptr) return;
    CInterfaceFactory::setWindowManager(CInterfaceFactory::Handle<WindowManager>());
    s.windowManager->stop();
    s.windowManager->release();
    s.windowManager = nullptr;
}

void releasePositioning(State& s) {
    if (s.positioning != nullptr) {
        CInterfaceFactory::setPositioning(CInterfaceFactory::Handle<Positioning>());
        if (s.positioningStarted) s.positioning->stop();
        s.positioning->release();
        s.positioning = nullptr;
    }
    s.positioningStarted = false;
}

}  // namespace

bool PelliumManagers::startPelliumClient(std::vector<std::string>& clientArguments) {
    State& s = state();
    // Leaves before anything is appended or replaced, so a repeated call does not disturb running
    // objects.
    if (s.clientStarted) return true;

    // A client left by a refused attempt is used again; the positioning client and the window
    // manager are made anew.
    if (s.client == nullptr) {
        s.client = qz_sdk_createPelliumClient();
        CInterfaceFactory::setPelliumClient(handle(s.client));
        if (s.client != nullptr) s.client->setContextLogging(contextLogging());
    }

    // An earlier attempt whose engine start was refused left these behind.
    releasePositioning(s);
    s.positioning = qz_sdk_createPositioning();
    CInterfaceFactory::setPositioning(handle(s.positioning));
    if (s.positioning != nullptr) s.positioning->setContextLogging(contextLogging());

    clientArguments.push_back("--EGLWidgetManager.external_windows=true");
    clientArguments.push_back("--EGLWidgetManager.auto_configure_windows=false");
    // Built only after both options are appended, because a later push_back could move the strings
    // and leave these pointers dangling.
    std::vector<const char*> argv = argumentVector(clientArguments);

    releaseWindowManager(s);
    // Without an engine client there is nothing to place windows for and nothing to start.
    if (s.client == nullptr) return false;

    s.windowManager = qz_sdk_createWindowManager(s.client);
    if (s.windowManager != nullptr) {
        s.windowManager->setContextLogging(contextLogging());
        s.windowManager->setConfiguration(base::config::Configuration::createMerged());
        s.windowManager->initialize();
    }
    CInterfaceFactory::setWindowManager(handle(s.windowManager));

    // On a refusal the objects stay published; the next attempt or the stop functions deal with
    // them.
    if (s.client->start(static_cast<int>(clientArguments.size()), argv.data()) != 0) return false;
    s.clientStarted = true;
    s.client->notifyStarted();
    return true;
}

bool PelliumManagers::startPositioning(const std::vector<std::string>& posArguments) {
    State& s = state();
    if (s.positioningStarted) return true;
    std::vector<const char*> argv = argumentVector(posArguments);
    if (posArguments.empty()) return false;
    // The chain ends at the first failure: activate is called only after start returned 0, and the
    // flag needs both.
    if (s.positioning != nullptr &&
        s.positioning->start(static_cast<int>(posArguments.size()), argv.data()) == 0 &&
        s.positioning->activate() == 0) {
        s.positioningStarted = true;
    }
    return s.positioningStarted;
}

void PelliumManagers::stopPelliumClient() {
    State& s = state();
    // The window manager goes first because it was created on this client.
    releaseWindowManager(s);
    if (s.client != nullptr) {
        CInterfaceFactory::setPelliumClient(CInterfaceFactory::Handle<PelliumClient>());
        s.client->release();
        s.client = nullptr;
    }
    s.clientStarted = false;
}

void PelliumManagers::stopPositioning() { releasePositioning(state()); }

}  // namespace sdk
}  // namespace qz
