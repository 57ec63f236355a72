#pragma once

// The stand-in engine client: records every call in the control journal, answers the blocking
// calls with scripted results, and serves every engine service: those the BL sends requests to
// with their own stand-ins, the others with the bare listener protocol and availability.

#include "EngineCore.h"
#include "ServiceMakers.h"
#include "TtsSpeaker.h"
#include "pellium/AllServices.h"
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

    // The getters return plain pointers while ownership stays with the client through m_services.
    // A caller must not delete one, nor use it once the client has been destroyed.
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
    // This is common::Session, a different type from the mapviewer::Session returned by
    // getMapViewerSession, so the namespace has to be spelled out wherever both are in reach.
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
    // Being private, it rules out stack objects and a delete through this type from outside, so an
    // instance has to be created with new and destroyed from within the class.
    ~PelliumClientStandIn();

    void engineStateChanged(bool started);
    // Takes the stand-in into the detach and engine-state list and hands out its service.
    template <class Service>
    Service* own(MadeService<Service> made);
    // Service appears only in the return type, so it cannot be deduced and a call must name it, as
    // in plain<Toll>(name) with the full type. own() differs: passing it a MadeService<POISearch>
    // is enough to get a POISearch pointer back. Both are templates without a body here, so their
    // definitions must be visible where they are used.
    template <class Service>
    Service* plain(const char* journalName);

    // Shared ownership keeps the logging object alive for as long as it is held here, unlike the
    // two raw pointers below, whose objects the BL has to keep alive itself.
    boost::shared_ptr<qz::base::log::IContextLogging> m_contextLogging;
    // The strings own their text, so they do not depend on the lifetime of an argv array.
    std::vector<std::string> m_arguments;
    // Held for the engine's later use; they stay the BL's objects.
    sdk::com::quellor::pellium::common::Persistence* m_persistence = nullptr;
    // Null until an engine has been set, so code that reads it has to allow for that.
    sdk::com::quellor::pellium::tts::TtsEngine* m_ttsEngine = nullptr;
    EngineCore m_core;
    // The stand-in of every service below, in construction order.
    std::vector<std::unique_ptr<StandInService>> m_services;
    sdk::com::quellor::pellium::common::Session* m_session;
    sdk::com::quellor::pellium::common::Configuration* m_configuration;
    sdk::com::quellor::pellium::pos::PosInput* m_posInput;
    sdk::com::quellor::pellium::mpd::MpdConsumer* m_mpdConsumer;
    sdk::com::quellor::pellium::mapviewer::Session* m_mapViewerSession;
    sdk::com::quellor::pellium::mapviewer::MapViewerControl* m_mapViewerControl;
    sdk::com::quellor::pellium::addr::LocationInput* m_locationInput;
    sdk::com::quellor::pellium::location::Location* m_location;
    sdk::com::quellor::pellium::route::Routing* m_routing;
    sdk::com::quellor::pellium::guidance::Guidance* m_guidance;
    sdk::com::quellor::pellium::guidance::GuidanceExported* m_guidanceExported;
    sdk::com::quellor::pellium::roadbook::Roadbook* m_roadbook;
    sdk::com::quellor::pellium::guidanceviewer::GuidanceViewer* m_guidanceViewer;
    sdk::com::quellor::pellium::toll::Toll* m_toll;
    sdk::com::quellor::pellium::traffic::TIControl* m_tiControl;
    sdk::com::quellor::pellium::streetview::StreetView* m_streetView;
    sdk::com::quellor::pellium::location::DynamicParkingDescription* m_dynamicParkingDescription;
    sdk::com::quellor::pellium::traffic::TrafficMessages* m_trafficMessages;
    sdk::com::quellor::pellium::vics::VicsControl* m_vicsControl;
    sdk::com::quellor::pellium::vics::VicsL1L2* m_vicsL1L2;
    sdk::com::quellor::pellium::vics::DSSSService* m_dsssService;
    sdk::com::quellor::pellium::poi::POISearch* m_poiSearch;
    sdk::com::quellor::pellium::pos::Positioning* m_positioning;
    sdk::com::quellor::pellium::pos::PositionDemoControl* m_positionDemoControl;
    sdk::com::quellor::pellium::fts::FreeTextSearch* m_freeTextSearch;
    sdk::com::quellor::pellium::blocking::Blocking* m_blocking;
    sdk::com::quellor::pellium::adas::AdasBranch* m_adasBranch;
    sdk::com::quellor::pellium::adas::AdasTraffic* m_adasTraffic;
    sdk::com::quellor::pellium::deststorage::Deststorage* m_deststorage;
    sdk::com::quellor::pellium::warning::Warning* m_warning;
    sdk::com::quellor::pellium::learning::Learning* m_learning;
    sdk::com::quellor::pellium::poi::PersonalPoi* m_personalPoi;
    // Speaks through the speech output the BL lends; after the services, gone after the thread.
    TtsSpeaker m_speaker;
};

}  // namespace qz::platform
