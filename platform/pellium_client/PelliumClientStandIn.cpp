#include "PelliumClientStandIn.h"

#include <exception>

namespace qz::platform {
namespace {

using control::Operation;
namespace hooks = control::hooks;
namespace pellium = sdk::com::quellor::pellium;

const char* const kObject = "PelliumClient";

}  // namespace

PelliumClientStandIn::PelliumClientStandIn()
    : m_session(std::make_unique<SessionStandIn>(m_core)),
      m_configuration(std::make_unique<ConfigurationStandIn>(m_core)),
      m_posInput(std::make_unique<PosInputStandIn>(m_core)),
      m_mpdConsumer(std::make_unique<MpdConsumerStandIn>(m_core)) {}

PelliumClientStandIn::~PelliumClientStandIn() {
    // No test may reach a service whose thread is gone, and no job may outlive its service.
    m_session->detach();
    m_configuration->detach();
    m_posInput->detach();
    m_mpdConsumer->detach();
    m_core.thread().stop();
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
    m_session->engineStateChanged(started);
    m_configuration->engineStateChanged(started);
    m_posInput->engineStateChanged(started);
    m_mpdConsumer->engineStateChanged(started);
}

pellium::mapviewer::Session* PelliumClientStandIn::getMapViewerSession() { return nullptr; }
pellium::mapviewer::MapViewerControl* PelliumClientStandIn::getMapViewerControl() {
    return nullptr;
}
pellium::addr::LocationInput* PelliumClientStandIn::getLocationInput() { return nullptr; }
pellium::location::Location* PelliumClientStandIn::getLocation() { return nullptr; }
pellium::route::Routing* PelliumClientStandIn::getRouting() { return nullptr; }
pellium::mpd::MpdConsumer* PelliumClientStandIn::getMpdConsumer() { return m_mpdConsumer.get(); }
pellium::guidance::Guidance* PelliumClientStandIn::getGuidance() { return nullptr; }
pellium::guidance::GuidanceExported* PelliumClientStandIn::getGuidanceExported() { return nullptr; }
pellium::roadbook::Roadbook* PelliumClientStandIn::getRoadbook() { return nullptr; }
pellium::guidanceviewer::GuidanceViewer* PelliumClientStandIn::getGuidanceViewer() {
    return nullptr;
}
pellium::toll::Toll* PelliumClientStandIn::getToll() { return nullptr; }
pellium::traffic::TIControl* PelliumClientStandIn::getTIControl() { return nullptr; }
pellium::streetview::StreetView* PelliumClientStandIn::getStreetView() { return nullptr; }
pellium::location::DynamicParkingDescription* PelliumClientStandIn::getDynamicParkingDescription() {
    return nullptr;
}
pellium::traffic::TrafficMessages* PelliumClientStandIn::getTrafficMessages() { return nullptr; }
pellium::vics::VicsControl* PelliumClientStandIn::getVicsControl() { return nullptr; }
pellium::vics::VicsL1L2* PelliumClientStandIn::getVicsL1L2() { return nullptr; }
pellium::vics::DSSSService* PelliumClientStandIn::getDSSSService() { return nullptr; }
pellium::poi::POISearch* PelliumClientStandIn::getPOISearch() { return nullptr; }
pellium::pos::Positioning* PelliumClientStandIn::getPositioning() { return nullptr; }
pellium::pos::PositionDemoControl* PelliumClientStandIn::getPositionDemoControl() {
    return nullptr;
}
pellium::pos::PosInput* PelliumClientStandIn::getPosInput() { return m_posInput.get(); }
pellium::fts::FreeTextSearch* PelliumClientStandIn::getFreeTextSearch() { return nullptr; }
pellium::common::Configuration* PelliumClientStandIn::getConfiguration() {
    return m_configuration.get();
}
pellium::common::Session* PelliumClientStandIn::getSession() { return m_session.get(); }
pellium::blocking::Blocking* PelliumClientStandIn::getBlocking() { return nullptr; }
pellium::adas::AdasBranch* PelliumClientStandIn::getAdasBranch() { return nullptr; }
pellium::adas::AdasTraffic* PelliumClientStandIn::getAdasTraffic() { return nullptr; }
pellium::deststorage::Deststorage* PelliumClientStandIn::getDeststorage() { return nullptr; }
pellium::warning::Warning* PelliumClientStandIn::getWarning() { return nullptr; }
pellium::learning::Learning* PelliumClientStandIn::getLearning() { return nullptr; }
pellium::poi::PersonalPoi* PelliumClientStandIn::getPersonalPoi() { return nullptr; }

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
