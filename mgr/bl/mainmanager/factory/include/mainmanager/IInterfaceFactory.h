#pragma once

// The one door through which BL code reaches the engine: the engine client, the window manager
// and each engine service, the hand-over of the BL's persistence client and speech output to the
// engine, and the placing of the map windows. Service pointers stay owned by the engine; every
// getter returns null while no engine client is set.

#include "core/AutoPtr.h"
#include "pellium/Services.h"

#include <string>
#include <utility>

namespace qz {
namespace sdk {
class PelliumClient;
class WindowManager;
}  // namespace sdk
}  // namespace qz

namespace bl {
namespace mgr {
namespace main {

namespace pellium = qz::sdk::com::quellor::pellium;

class IInterfaceFactory {
public:
    template <class T>
    using Handle = qz::core::AutoPtr<T>;

    virtual Handle<qz::sdk::PelliumClient> getPelliumClient() = 0;
    virtual Handle<qz::sdk::WindowManager> getWindowManager() = 0;

    virtual pellium::mapviewer::Session* getMapViewerSession() = 0;
    virtual pellium::mapviewer::MapViewerControl* getMapViewerControl() = 0;
    virtual pellium::addr::LocationInput* getLocationInput() = 0;
    virtual pellium::location::Location* getLocation() = 0;
    virtual pellium::route::Routing* getRouting() = 0;
    virtual pellium::mpd::MpdConsumer* getMpdConsumer() = 0;
    virtual pellium::guidance::Guidance* getGuidance() = 0;
    virtual pellium::guidance::GuidanceExported* getGuidanceExported() = 0;
    virtual pellium::roadbook::Roadbook* getRoadbook() = 0;
    virtual pellium::guidanceviewer::GuidanceViewer* getGuidanceViewer() = 0;
    virtual pellium::toll::Toll* getToll() = 0;
    virtual pellium::traffic::TIControl* getTIControl() = 0;
    virtual pellium::streetview::StreetView* getStreetView() = 0;
    virtual pellium::location::DynamicParkingDescription* getDynamicParkingDescription() = 0;
    virtual pellium::traffic::TrafficMessages* getTrafficMessages() = 0;
    virtual pellium::vics::VicsControl* getVicsControl() = 0;
    virtual pellium::vics::VicsL1L2* getVicsL1L2() = 0;
    virtual pellium::vics::DSSSService* getDSSSService() = 0;
    virtual pellium::poi::POISearch* getPOISearch() = 0;
    virtual pellium::pos::Positioning* getPositioning() = 0;
    virtual pellium::pos::PositionDemoControl* getPositionDemoControl() = 0;
    virtual pellium::pos::PosInput* getPosInput() = 0;
    virtual pellium::fts::FreeTextSearch* getFreeTextSearch() = 0;
    virtual pellium::common::Configuration* getConfiguration() = 0;
    virtual pellium::common::Session* getSession() = 0;
    virtual pellium::blocking::Blocking* getBlocking() = 0;
    virtual pellium::adas::AdasBranch* getAdasBranch() = 0;
    virtual pellium::adas::AdasTraffic* getAdasTraffic() = 0;
    virtual pellium::deststorage::Deststorage* getDeststorage() = 0;
    virtual pellium::warning::Warning* getWarning() = 0;
    virtual pellium::learning::Learning* getLearning() = 0;
    virtual pellium::poi::PersonalPoi* getPersonalPoi() = 0;

    // setPersistence, then confirmPersistence only when the first took it. False without an
    // engine client.
    virtual bool setPersistenceProvider(pellium::common::Persistence* persistence) = 0;
    // Null withdraws the speech output. False without an engine client.
    virtual bool setTtsEngine(pellium::tts::TtsEngine* ttsEngine) = 0;
    // Places the named window; -98 without a window manager, else the window manager's result.
    virtual int resizeWindow(const std::string& name, const std::pair<int, int>& position) = 0;

    static constexpr int NO_WINDOW_MANAGER = -98;

protected:
    // Nobody deletes the factory through this interface.
    ~IInterfaceFactory() = default;
};

}  // namespace main
}  // namespace mgr
}  // namespace bl
