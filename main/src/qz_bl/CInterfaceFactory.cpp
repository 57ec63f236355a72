/*
 * Keeps process-wide handles to the engine client, the positioning client and the window manager,
 * so that one thread can publish them and others fetch them. The setters and getters go through
 * store and load, which pick the slot by a pointer to member and share one mutex. A getter called
 * before its setter yields an empty handle.
 */
#include "qz_bl/CInterfaceFactory.h"

#include <mutex>

namespace bl {
namespace mgr {
namespace main {

namespace {

// Written by start-up on the host's thread, read by controllers on their agents.
struct Holders {
    std::mutex mutex;
    CInterfaceFactory::Handle<qz::sdk::PelliumClient> client;
    CInterfaceFactory::Handle<qz::sdk::Positioning> positioning;
    CInterfaceFactory::Handle<qz::sdk::WindowManager> windowManager;
};

Holders& holders() {
    static Holders* h = new Holders;  // outlives every static destructor that might read it
    return *h;
}

template <class T>
void store(CInterfaceFactory::Handle<T> Holders::*member, const CInterfaceFactory::Handle<T>& value) {
    Holders& h = holders();
    std::lock_guard<std::mutex> lock(h.mutex);
    // Assigned under the lock, so a concurrent load copies either the old handle or the new one,
    // not a mix.
    h.*member = value;
}

template <class T>
CInterfaceFactory::Handle<T> load(CInterfaceFactory::Handle<T> Holders::*member) {
    Holders& h = holders();
    std::lock_guard<std::mutex> lock(h.mutex);
    // The copy is made before the lock is given up; the caller then uses the object outside the
    // mutex.
    return h.*member;
}

}  // namespace

void CInterfaceFactory::setPelliumClient(const Handle<qz::sdk::PelliumClient>& client) {
    store(&Holders::client, client);
}
void CInterfaceFactory::setPositioning(const Handle<qz::sdk::Positioning>& positioning) {
    store(&Holders::positioning, positioning);
}
void CInterfaceFactory::setWindowManager(const Handle<qz::sdk::WindowManager>& windowManager) {
    store(&Holders::windowManager, windowManager);
}
CInterfaceFactory::Handle<qz::sdk::PelliumClient> CInterfaceFactory::getPelliumClient() {
    return load(&Holders::client);
}
CInterfaceFactory::Handle<qz::sdk::Positioning> CInterfaceFactory::getPositioning() {
    return load(&Holders::positioning);
}
CInterfaceFactory::Handle<qz::sdk::WindowManager> CInterfaceFactory::getWindowManager() {
    return load(&Holders::windowManager);
}

}  // namespace main
}  // namespace mgr
}  // namespace bl
