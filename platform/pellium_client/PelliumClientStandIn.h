#pragma once

// The stand-in engine client: records every call in the control journal, answers the blocking
// calls with scripted results, and serves the engine services that the BL uses so far. Other
// service getters return null.

#include "ConfigurationStandIn.h"
#include "EngineCore.h"
#include "MpdConsumerStandIn.h"
#include "PosInputStandIn.h"
#include "SessionStandIn.h"
#include "pellium/Pellium.h"

#include <memory>
#include <string>
#include <vector>

namespace qz::platform {

class PelliumClientStandIn final : public sdk::PelliumClient {
public:
    PelliumClientStandIn();

    void release() override;
    void setContextLogging(
        const boost::shared_ptr<qz::base::log::IContextLogging>& contextLogging) override;
    int start(int argc, const char** argv) override;
    int notifyStarted() override;
    int qz_pellium_start() override;
    int qz_pellium_stop() override;
    int qz_pellium_load() override;
    int qz_pellium_unload() override;

    sdk::com::quellor::pellium::mapviewer::Session* getMapViewerSession() override;
    sdk::com::quellor::pellium::mapviewer::MapViewerControl* getMapViewerControl() override;
    sdk::com::quellor::pellium::addr::LocationInput* getLocationInput() override;
    sdk::com::quellor::pellium::location::Location* getLocation() override;
    sdk::com::quellor::pellium::route::Routing* getRouting() override;
    sdk::com::quellor::pellium::mpd::MpdConsumer* getMpdConsumer() override;
    sdk::com::quellor::pellium::guidance::Guidance* getGuidance() override;
    sdk::com::quellor::pellium::guidance::GuidanceExported* getGuidanceExported() override;
    sdk::com::quellor::pellium::roadbook::Roadbook* getRoadbook() override;
    sdk::com::quellor::pellium::guidanceviewer::GuidanceViewer* getGuidanceViewer() override;
    sdk::com::quellor::pellium::toll::Toll* getToll() override;
    sdk::com::quellor::pellium::traffic::TIControl* getTIControl() override;
    sdk::com::quellor::pellium::streetview::StreetView* getStreetView() override;
    sdk::com::quellor::pellium::location::DynamicParkingDescription* getDynamicParkingDescription()
        override;
    sdk::com::quellor::pellium::traffic::TrafficMessages* getTrafficMessages() override;
    sdk::com::quellor::pellium::vics::VicsControl* getVicsControl() override;
    sdk::com::quellor::pellium::vics::VicsL1L2* getVicsL1L2() override;
    sdk::com::quellor::pellium::vics::DSSSService* getDSSSService() override;
    sdk::com::quellor::pellium::poi::POISearch* getPOISearch() override;
    sdk::com::quellor::pellium::pos::Positioning* getPositioning() override;
    sdk::com::quellor::pellium::pos::PositionDemoControl* getPositionDemoControl() override;
    sdk::com::quellor::pellium::pos::PosInput* getPosInput() override;
    sdk::com::quellor::pellium::fts::FreeTextSearch* getFreeTextSearch() override;
    sdk::com::quellor::pellium::common::Configuration* getConfiguration() override;
    sdk::com::quellor::pellium::common::Session* getSession() override;
    sdk::com::quellor::pellium::blocking::Blocking* getBlocking() override;
    sdk::com::quellor::pellium::adas::AdasBranch* getAdasBranch() override;
    sdk::com::quellor::pellium::adas::AdasTraffic* getAdasTraffic() override;
    sdk::com::quellor::pellium::deststorage::Deststorage* getDeststorage() override;
    sdk::com::quellor::pellium::warning::Warning* getWarning() override;
    sdk::com::quellor::pellium::learning::Learning* getLearning() override;
    sdk::com::quellor::pellium::poi::PersonalPoi* getPersonalPoi() override;

    bool setPersistence(sdk::com::quellor::pellium::common::Persistence* persistence) override;
    bool confirmPersistence(sdk::com::quellor::pellium::common::Persistence* persistence) override;
    bool setTtsEngine(sdk::com::quellor::pellium::tts::TtsEngine* ttsEngine) override;

private:
    ~PelliumClientStandIn();

    void engineStateChanged(bool started);

    boost::shared_ptr<qz::base::log::IContextLogging> m_contextLogging;
    std::vector<std::string> m_arguments;
    // Held for the engine's later use; they stay the BL's objects.
    sdk::com::quellor::pellium::common::Persistence* m_persistence = nullptr;
    sdk::com::quellor::pellium::tts::TtsEngine* m_ttsEngine = nullptr;
    EngineCore m_core;
    std::unique_ptr<SessionStandIn> m_session;
    std::unique_ptr<ConfigurationStandIn> m_configuration;
    std::unique_ptr<PosInputStandIn> m_posInput;
    std::unique_ptr<MpdConsumerStandIn> m_mpdConsumer;
};

}  // namespace qz::platform
