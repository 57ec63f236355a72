#include "mainmanager/CInterfaceFactory.h"

#include "pellium/Pellium.h"
#include "positioning/Positioning.h"
#include "window/WindowManager.h"

#include <cstdint>
#include <mutex>

namespace bl {
namespace mgr {
namespace main {

namespace {

using qz::sdk::Pellium;

// Written by start-up on the host's thread, read by controllers on their agents. The lock costs
// nothing next to an engine call and keeps a late reader safe during stop.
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
void store(CInterfaceFactory::Handle<T> Holders::*member,
           const CInterfaceFactory::Handle<T>& value) {
    Holders& h = holders();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.*member = value;
}

template <class T>
CInterfaceFactory::Handle<T> load(CInterfaceFactory::Handle<T> Holders::*member) {
    Holders& h = holders();
    std::lock_guard<std::mutex> lock(h.mutex);
    return h.*member;
}

// The engine client's own getter, or null without a client.
template <class S>
S* fromClient(S* (Pellium::*getter)()) {
    const CInterfaceFactory::Handle<qz::sdk::PelliumClient> client = load(&Holders::client);
    if (!client) {
        return nullptr;
    }
    Pellium& engine = *client.get();
    return (engine.*getter)();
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
CInterfaceFactory::Handle<qz::sdk::Positioning> CInterfaceFactory::getPositioningClient() {
    return load(&Holders::positioning);
}

CInterfaceFactory::Handle<qz::sdk::PelliumClient> CInterfaceFactory::getPelliumClient() {
    return load(&Holders::client);
}
CInterfaceFactory::Handle<qz::sdk::WindowManager> CInterfaceFactory::getWindowManager() {
    return load(&Holders::windowManager);
}

pellium::mapviewer::Session* CInterfaceFactory::getMapViewerSession() {
    return fromClient(&Pellium::getMapViewerSession);
}
pellium::mapviewer::MapViewerControl* CInterfaceFactory::getMapViewerControl() {
    return fromClient(&Pellium::getMapViewerControl);
}
pellium::addr::LocationInput* CInterfaceFactory::getLocationInput() {
    return fromClient(&Pellium::getLocationInput);
}
pellium::location::Location* CInterfaceFactory::getLocation() {
    return fromClient(&Pellium::getLocation);
}
pellium::route::Routing* CInterfaceFactory::getRouting() {
    return fromClient(&Pellium::getRouting);
}
pellium::mpd::MpdConsumer* CInterfaceFactory::getMpdConsumer() {
    return fromClient(&Pellium::getMpdConsumer);
}
pellium::guidance::Guidance* CInterfaceFactory::getGuidance() {
    return fromClient(&Pellium::getGuidance);
}
pellium::guidance::GuidanceExported* CInterfaceFactory::getGuidanceExported() {
    return fromClient(&Pellium::getGuidanceExported);
}
pellium::roadbook::Roadbook* CInterfaceFactory::getRoadbook() {
    return fromClient(&Pellium::getRoadbook);
}
pellium::guidanceviewer::GuidanceViewer* CInterfaceFactory::getGuidanceViewer() {
    return fromClient(&Pellium::getGuidanceViewer);
}
pellium::toll::Toll* CInterfaceFactory::getToll() { return fromClient(&Pellium::getToll); }
pellium::traffic::TIControl* CInterfaceFactory::getTIControl() {
    return fromClient(&Pellium::getTIControl);
}
pellium::streetview::StreetView* CInterfaceFactory::getStreetView() {
    return fromClient(&Pellium::getStreetView);
}
pellium::location::DynamicParkingDescription* CInterfaceFactory::getDynamicParkingDescription() {
    return fromClient(&Pellium::getDynamicParkingDescription);
}
pellium::traffic::TrafficMessages* CInterfaceFactory::getTrafficMessages() {
    return fromClient(&Pellium::getTrafficMessages);
}
pellium::vics::VicsControl* CInterfaceFactory::getVicsControl() {
    return fromClient(&Pellium::getVicsControl);
}
pellium::vics::VicsL1L2* CInterfaceFactory::getVicsL1L2() {
    return fromClient(&Pellium::getVicsL1L2);
}
pellium::vics::DSSSService* CInterfaceFactory::getDSSSService() {
    return fromClient(&Pellium::getDSSSService);
}
pellium::poi::POISearch* CInterfaceFactory::getPOISearch() {
    return fromClient(&Pellium::getPOISearch);
}
pellium::pos::Positioning* CInterfaceFactory::getPositioning() {
    return fromClient(&Pellium::getPositioning);
}
pellium::pos::PositionDemoControl* CInterfaceFactory::getPositionDemoControl() {
    return fromClient(&Pellium::getPositionDemoControl);
}
pellium::pos::PosInput* CInterfaceFactory::getPosInput() {
    return fromClient(&Pellium::getPosInput);
}
pellium::fts::FreeTextSearch* CInterfaceFactory::getFreeTextSearch() {
    return fromClient(&Pellium::getFreeTextSearch);
}
pellium::common::Configuration* CInterfaceFactory::getConfiguration() {
    return fromClient(&Pellium::getConfiguration);
}
pellium::common::Session* CInterfaceFactory::getSession() {
    return fromClient(&Pellium::getSession);
}
pellium::blocking::Blocking* CInterfaceFactory::getBlocking() {
    return fromClient(&Pellium::getBlocking);
}
pellium::adas::AdasBranch* CInterfaceFactory::getAdasBranch() {
    return fromClient(&Pellium::getAdasBranch);
}
pellium::adas::AdasTraffic* CInterfaceFactory::getAdasTraffic() {
    return fromClient(&Pellium::getAdasTraffic);
}
pellium::deststorage::Deststorage* CInterfaceFactory::getDeststorage() {
    return fromClient(&Pellium::getDeststorage);
}
pellium::warning::Warning* CInterfaceFactory::getWarning() {
    return fromClient(&Pellium::getWarning);
}
pellium::learning::Learning* CInterfaceFactory::getLearning() {
    return fromClient(&Pellium::getLearning);
}
pellium::poi::PersonalPoi* CInterfaceFactory::getPersonalPoi() {
    return fromClient(&Pellium::getPersonalPoi);
}

bool CInterfaceFactory::setPersistenceProvider(pellium::common::Persistence* persistence) {
    const Handle<qz::sdk::PelliumClient> client = load(&Holders::client);
    if (!client) {
        return false;
    }
    if (!client->setPersistence(persistence)) {
        return false;
    }
    return client->confirmPersistence(persistence);
}

bool CInterfaceFactory::setTtsEngine(pellium::tts::TtsEngine* ttsEngine) {
    const Handle<qz::sdk::PelliumClient> client = load(&Holders::client);
    return client ? client->setTtsEngine(ttsEngine) : false;
}

int CInterfaceFactory::resizeWindow(const std::string& name, const std::pair<int, int>& position) {
    const Handle<qz::sdk::WindowManager> windowManager = getWindowManager();
    if (!windowManager) {
        return NO_WINDOW_MANAGER;
    }
    return windowManager->placeWindow(name, position, uint64_t{0});
}

void CInterfaceFactory::setPositioningPersistence(pellium::common::Persistence* persistence) {
    const Handle<qz::sdk::Positioning> positioning = load(&Holders::positioning);
    if (positioning) {
        positioning->setPersistence(persistence);
    }
}

}  // namespace main
}  // namespace mgr
}  // namespace bl
