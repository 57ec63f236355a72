#pragma once

// The interface factory over three process-wide holders (engine client, positioning client,
// window manager) that start-up fills right after creating each object, before any manager is
// deployed. The handles use the framework's non-counting control: holding or replacing one
// neither keeps the object alive nor frees it; start-up alone releases the objects, and empties
// the holders first. The factory object itself has no state: every instance sees the holders.

#include "mainmanager/IInterfaceFactory.h"

namespace qz {
namespace sdk {
class Positioning;
}  // namespace sdk
}  // namespace qz

namespace bl {
namespace mgr {
namespace main {

class CInterfaceFactory : public IInterfaceFactory {
public:
    // Start-up's side.
    static void setPelliumClient(const Handle<qz::sdk::PelliumClient>& client);
    static void setPositioning(const Handle<qz::sdk::Positioning>& positioning);
    static void setWindowManager(const Handle<qz::sdk::WindowManager>& windowManager);
    // What the positioning holder has; for start-up and its tests (the BL reaches the
    // positioning client only through setPositioningPersistence).
    static Handle<qz::sdk::Positioning> getPositioningClient();

    Handle<qz::sdk::PelliumClient> getPelliumClient() override;
    Handle<qz::sdk::WindowManager> getWindowManager() override;

    pellium::mapviewer::Session* getMapViewerSession() override;
    pellium::mapviewer::MapViewerControl* getMapViewerControl() override;
    pellium::addr::LocationInput* getLocationInput() override;
    pellium::location::Location* getLocation() override;
    pellium::route::Routing* getRouting() override;
    pellium::mpd::MpdConsumer* getMpdConsumer() override;
    pellium::guidance::Guidance* getGuidance() override;
    pellium::guidance::GuidanceExported* getGuidanceExported() override;
    pellium::roadbook::Roadbook* getRoadbook() override;
    pellium::guidanceviewer::GuidanceViewer* getGuidanceViewer() override;
    pellium::toll::Toll* getToll() override;
    pellium::traffic::TIControl* getTIControl() override;
    pellium::streetview::StreetView* getStreetView() override;
    pellium::location::DynamicParkingDescription* getDynamicParkingDescription() override;
    pellium::traffic::TrafficMessages* getTrafficMessages() override;
    pellium::vics::VicsControl* getVicsControl() override;
    pellium::vics::VicsL1L2* getVicsL1L2() override;
    pellium::vics::DSSSService* getDSSSService() override;
    pellium::poi::POISearch* getPOISearch() override;
    pellium::pos::Positioning* getPositioning() override;
    pellium::pos::PositionDemoControl* getPositionDemoControl() override;
    pellium::pos::PosInput* getPosInput() override;
    pellium::fts::FreeTextSearch* getFreeTextSearch() override;
    pellium::common::Configuration* getConfiguration() override;
    pellium::common::Session* getSession() override;
    pellium::blocking::Blocking* getBlocking() override;
    pellium::adas::AdasBranch* getAdasBranch() override;
    pellium::adas::AdasTraffic* getAdasTraffic() override;
    pellium::deststorage::Deststorage* getDeststorage() override;
    pellium::warning::Warning* getWarning() override;
    pellium::learning::Learning* getLearning() override;
    pellium::poi::PersonalPoi* getPersonalPoi() override;

    bool setPersistenceProvider(pellium::common::Persistence* persistence) override;
    bool setTtsEngine(pellium::tts::TtsEngine* ttsEngine) override;
    int resizeWindow(const std::string& name, const std::pair<int, int>& position) override;

    // Hands the persistence client to the positioning client, when one is set.
    void setPositioningPersistence(pellium::common::Persistence* persistence);
};

}  // namespace main
}  // namespace mgr
}  // namespace bl
