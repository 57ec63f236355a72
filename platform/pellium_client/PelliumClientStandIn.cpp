#include "PelliumClientStandIn.h"

#include "platformcontrol/StandInHooks.h"

#include <cstdlib>
#include <exception>
#include <utility>

namespace qz::platform {
namespace {

using control::Operation;
namespace hooks = control::hooks;
namespace pellium = sdk::com::quellor::pellium;

const char* const kObject = "PelliumClient";

}  // namespace

template <class Service>
Service* PelliumClientStandIn::own(MadeService<Service> made) {
    m_services.push_back(std::move(made.owner));
    return made.service;
}

template <class Service>
Service* PelliumClientStandIn::plain(const char* journalName) {
    return own(makePlainService<Service>(m_core, journalName));
}

PelliumClientStandIn::PelliumClientStandIn()
    : m_session(own(makeSessionStandIn(m_core))),
      m_configuration(own(makeConfigurationStandIn(m_core))),
      m_posInput(own(makePosInputStandIn(m_core))),
      m_mpdConsumer(own(makeMpdConsumerStandIn(m_core))),
      m_mapViewerSession(own(makeMapViewerSessionStandIn(m_core))),
      m_mapViewerControl(own(makeMapViewerControlStandIn(m_core))),
      m_locationInput(own(makeLocationInputStandIn(m_core))),
      m_location(own(makeLocationStandIn(m_core))),
      m_routing(own(makeRoutingStandIn(m_core))),
      m_guidance(own(makeGuidanceStandIn(m_core))),
      m_guidanceExported(own(makeGuidanceExportedStandIn(m_core))),
      m_roadbook(own(makeRoadbookStandIn(m_core))),
      m_guidanceViewer(own(makeGuidanceViewerStandIn(m_core))),
      m_toll(own(makeTollStandIn(m_core))),
      m_tiControl(own(makeTIControlStandIn(m_core))),
      m_streetView(own(makeStreetViewStandIn(m_core))),
      m_dynamicParkingDescription(own(makeDynamicParkingStandIn(m_core))),
      m_trafficMessages(own(makeTrafficMessagesStandIn(m_core))),
      m_vicsControl(own(makeVicsControlStandIn(m_core))),
      m_vicsL1L2(own(makeVicsL1L2StandIn(m_core))),
      m_dsssService(own(makeDsssStandIn(m_core))),
      m_poiSearch(own(makePoiSearchStandIn(m_core))),
      m_positioning(own(makePositioningStandIn(m_core))),
      m_positionDemoControl(own(makePositionDemoControlStandIn(m_core))),
      m_freeTextSearch(own(makeFreeTextSearchStandIn(m_core))),
      m_blocking(own(makeBlockingStandIn(m_core))),
      m_adasBranch(own(makeAdasBranchStandIn(m_core))),
      m_adasTraffic(own(makeAdasTrafficStandIn(m_core))),
      m_deststorage(own(makeDeststorageStandIn(m_core))),
      m_warning(own(makeWarningStandIn(m_core))),
      m_learning(own(makeLearningStandIn(m_core))),
      m_personalPoi(plain<pellium::poi::PersonalPoi>("poi::PersonalPoi")),
      m_speaker(m_core) {
    // Guidance speaks its maneuver announcements the way the request file does.
    m_core.announcer() = [this](const std::string& text, bool immediately) {
        return m_speaker.announce(text, immediately);
    };
    m_core.repeatAnnouncement() = [this] { return m_speaker.repeatLast(); };
}

PelliumClientStandIn::~PelliumClientStandIn() {
    // No test may reach a service whose thread is gone, and no job may outlive its service.
    for (const auto& service : m_services) {
        service->detach();
    }
    m_core.thread().stop();
    // The last made goes first.
    while (!m_services.empty()) {
        m_services.pop_back();
    }
}

void PelliumClientStandIn::release() {
    if (m_core.thread().isCurrent()) {
        // Deleting the client would free the thread that runs this call.
        hooks::record(kObject, "release", {}, "refused on the engine thread");
        return;
    }
    hooks::record(kObject, "release", {});
    delete this;
}

void PelliumClientStandIn::setContextLogging(
    const boost::shared_ptr<qz::base::log::IContextLogging>& contextLogging) {
    hooks::record(kObject, "setContextLogging", {control::pointerText(contextLogging.get())});
    m_contextLogging = contextLogging;
}

int PelliumClientStandIn::start(int argc, const char** argv) {
    std::vector<std::string> arguments;
    if (!hooks::argumentList(argc, argv, arguments)) {
        hooks::record(kObject, "start", {"invalid argument vector"}, "-1");
        return -1;
    }
    m_arguments = arguments;
    m_core.thread().post([this, arguments] {
        if (m_core.startObserver()) m_core.startObserver()(arguments);
    });
    // The simulated vehicle's speed factor for guidance, as "--pellium.demo_speed=<factor>".
    const std::string demoSpeed = "--pellium.demo_speed=";
    for (const std::string& argument : arguments) {
        if (argument.compare(0, demoSpeed.size(), demoSpeed) != 0) continue;
        char* end = nullptr;
        const double factor = std::strtod(argument.c_str() + demoSpeed.size(), &end);
        if (end != nullptr && *end == '\0' && factor > 0 && factor <= 100000) {
            m_core.setDemoSpeed(factor);
        }
    }
    return hooks::enter(Operation::CLIENT_START, arguments, 0);
}

int PelliumClientStandIn::notifyStarted() {
    return hooks::enter(Operation::CLIENT_NOTIFY_STARTED, {}, 0);
}

int PelliumClientStandIn::qz_pellium_start() {
    const int result = hooks::enter(Operation::ENGINE_START, {}, 0);
    if (result == 0) {
        engineStateChanged(true);
    }
    return result;
}

int PelliumClientStandIn::qz_pellium_stop() {
    const int result = hooks::enter(Operation::ENGINE_STOP, {}, 0);
    if (result == 0) {
        engineStateChanged(false);
    }
    return result;
}

int PelliumClientStandIn::qz_pellium_load() { return hooks::enter(Operation::ENGINE_LOAD, {}, 0); }

int PelliumClientStandIn::qz_pellium_unload() {
    return hooks::enter(Operation::ENGINE_UNLOAD, {}, 0);
}

void PelliumClientStandIn::engineStateChanged(bool started) {
    m_core.setStarted(started);
    for (const auto& service : m_services) {
        service->engineStateChanged(started);
    }
}

pellium::mapviewer::Session* PelliumClientStandIn::getMapViewerSession() {
    return m_mapViewerSession;
}
pellium::mapviewer::MapViewerControl* PelliumClientStandIn::getMapViewerControl() {
    return m_mapViewerControl;
}
pellium::addr::LocationInput* PelliumClientStandIn::getLocationInput() {
    return m_locationInput;
}
pellium::location::Location* PelliumClientStandIn::getLocation() { return m_location; }
pellium::route::Routing* PelliumClientStandIn::getRouting() { return m_routing; }
pellium::mpd::MpdConsumer* PelliumClientStandIn::getMpdConsumer() { return m_mpdConsumer; }
pellium::guidance::Guidance* PelliumClientStandIn::getGuidance() { return m_guidance; }
pellium::guidance::GuidanceExported* PelliumClientStandIn::getGuidanceExported() {
    return m_guidanceExported;
}
pellium::roadbook::Roadbook* PelliumClientStandIn::getRoadbook() { return m_roadbook; }
pellium::guidanceviewer::GuidanceViewer* PelliumClientStandIn::getGuidanceViewer() {
    return m_guidanceViewer;
}
pellium::toll::Toll* PelliumClientStandIn::getToll() { return m_toll; }
pellium::traffic::TIControl* PelliumClientStandIn::getTIControl() { return m_tiControl; }
pellium::streetview::StreetView* PelliumClientStandIn::getStreetView() {
    return m_streetView;
}
pellium::location::DynamicParkingDescription* PelliumClientStandIn::getDynamicParkingDescription() {
    return m_dynamicParkingDescription;
}
pellium::traffic::TrafficMessages* PelliumClientStandIn::getTrafficMessages() {
    return m_trafficMessages;
}
pellium::vics::VicsControl* PelliumClientStandIn::getVicsControl() { return m_vicsControl; }
pellium::vics::VicsL1L2* PelliumClientStandIn::getVicsL1L2() { return m_vicsL1L2; }
pellium::vics::DSSSService* PelliumClientStandIn::getDSSSService() { return m_dsssService; }
pellium::poi::POISearch* PelliumClientStandIn::getPOISearch() { return m_poiSearch; }
pellium::pos::Positioning* PelliumClientStandIn::getPositioning() { return m_positioning; }
pellium::pos::PositionDemoControl* PelliumClientStandIn::getPositionDemoControl() {
    return m_positionDemoControl;
}
pellium::pos::PosInput* PelliumClientStandIn::getPosInput() { return m_posInput; }
pellium::fts::FreeTextSearch* PelliumClientStandIn::getFreeTextSearch() {
    return m_freeTextSearch;
}
pellium::common::Configuration* PelliumClientStandIn::getConfiguration() {
    return m_configuration;
}
pellium::common::Session* PelliumClientStandIn::getSession() { return m_session; }
pellium::blocking::Blocking* PelliumClientStandIn::getBlocking() { return m_blocking; }
pellium::adas::AdasBranch* PelliumClientStandIn::getAdasBranch() { return m_adasBranch; }
pellium::adas::AdasTraffic* PelliumClientStandIn::getAdasTraffic() { return m_adasTraffic; }
pellium::deststorage::Deststorage* PelliumClientStandIn::getDeststorage() {
    return m_deststorage;
}
pellium::warning::Warning* PelliumClientStandIn::getWarning() { return m_warning; }
pellium::learning::Learning* PelliumClientStandIn::getLearning() { return m_learning; }
pellium::poi::PersonalPoi* PelliumClientStandIn::getPersonalPoi() { return m_personalPoi; }

bool PelliumClientStandIn::setPersistence(pellium::common::Persistence* persistence) {
    const bool taken =
        hooks::enter(Operation::SET_PERSISTENCE, {control::pointerText(persistence)}, 1) != 0;
    if (taken) {
        m_persistence = persistence;
    }
    return taken;
}

bool PelliumClientStandIn::confirmPersistence(pellium::common::Persistence* persistence) {
    return hooks::enter(Operation::CONFIRM_PERSISTENCE, {control::pointerText(persistence)}, 1) !=
           0;
}

bool PelliumClientStandIn::setTtsEngine(pellium::tts::TtsEngine* ttsEngine) {
    const bool taken =
        hooks::enter(Operation::SET_TTS_ENGINE, {control::pointerText(ttsEngine)}, 1) != 0;
    if (taken) {
        m_ttsEngine = ttsEngine;
        m_speaker.lend(ttsEngine);
    }
    return taken;
}

}  // namespace qz::platform

extern "C" qz::sdk::PelliumClient* qz_sdk_createPelliumClient() {
    namespace hooks = qz::platform::control::hooks;
    try {
        qz::sdk::PelliumClient* client = new qz::platform::PelliumClientStandIn();
        hooks::record("PelliumClient", "qz_sdk_createPelliumClient", {},
                      qz::platform::control::pointerText(client));
        return client;
    } catch (const std::exception& error) {
        hooks::record("PelliumClient", "qz_sdk_createPelliumClient", {error.what()}, "null");
        return nullptr;
    }
}
