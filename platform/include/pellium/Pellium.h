#pragma once

// The engine client: the object through which the BL starts the navigation engine, reaches its
// services and hands it the BL's persistence and text-to-speech objects. The engine client
// library creates it (qz_sdk_createPelliumClient) and destroys it in release; nobody deletes it.
//
// Threads: start, notifyStarted and release come from the host's start and stop; the four
// blocking qz_pellium_* calls from one starter thread; the getters from any thread. Service
// events reach listeners as described in the service headers.

#include "pellium/Services.h"

#include <boost/shared_ptr.hpp>

namespace qz::base::log {
class IContextLogging;
}  // namespace qz::base::log

namespace qz::sdk {

class Pellium {
public:
    virtual void release() = 0;
    // The client logs through it and keeps its own copy.
    virtual void setContextLogging(
        const boost::shared_ptr<qz::base::log::IContextLogging>& contextLogging) = 0;
    // 0 when started; any other value means refused. The arguments are copied.
    virtual int start(int argc, const char** argv) = 0;
    // Called once, right after start returned 0.
    virtual int notifyStarted() = 0;

    // Blocking, for seconds on a real engine; 0 on success.
    virtual int qz_pellium_start() = 0;
    virtual int qz_pellium_stop() = 0;

    // The engine's services, owned by the client and valid until release; null for a service
    // the engine does not offer.
    virtual com::quellor::pellium::mapviewer::Session* getMapViewerSession() = 0;
    virtual com::quellor::pellium::mapviewer::MapViewerControl* getMapViewerControl() = 0;
    virtual com::quellor::pellium::addr::LocationInput* getLocationInput() = 0;
    virtual com::quellor::pellium::location::Location* getLocation() = 0;
    virtual com::quellor::pellium::route::Routing* getRouting() = 0;
    virtual com::quellor::pellium::mpd::MpdConsumer* getMpdConsumer() = 0;
    virtual com::quellor::pellium::guidance::Guidance* getGuidance() = 0;
    virtual com::quellor::pellium::guidance::GuidanceExported* getGuidanceExported() = 0;
    virtual com::quellor::pellium::roadbook::Roadbook* getRoadbook() = 0;
    virtual com::quellor::pellium::guidanceviewer::GuidanceViewer* getGuidanceViewer() = 0;
    virtual com::quellor::pellium::toll::Toll* getToll() = 0;
    virtual com::quellor::pellium::traffic::TIControl* getTIControl() = 0;
    virtual com::quellor::pellium::streetview::StreetView* getStreetView() = 0;
    virtual com::quellor::pellium::location::DynamicParkingDescription*
    getDynamicParkingDescription() = 0;
    virtual com::quellor::pellium::traffic::TrafficMessages* getTrafficMessages() = 0;
    virtual com::quellor::pellium::vics::VicsControl* getVicsControl() = 0;
    virtual com::quellor::pellium::vics::VicsL1L2* getVicsL1L2() = 0;
    virtual com::quellor::pellium::vics::DSSSService* getDSSSService() = 0;
    virtual com::quellor::pellium::poi::POISearch* getPOISearch() = 0;
    virtual com::quellor::pellium::pos::Positioning* getPositioning() = 0;
    virtual com::quellor::pellium::pos::PositionDemoControl* getPositionDemoControl() = 0;
    virtual com::quellor::pellium::pos::PosInput* getPosInput() = 0;
    virtual com::quellor::pellium::fts::FreeTextSearch* getFreeTextSearch() = 0;
    virtual com::quellor::pellium::common::Configuration* getConfiguration() = 0;
    virtual com::quellor::pellium::common::Session* getSession() = 0;
    virtual com::quellor::pellium::blocking::Blocking* getBlocking() = 0;
    virtual com::quellor::pellium::adas::AdasBranch* getAdasBranch() = 0;
    virtual com::quellor::pellium::adas::AdasTraffic* getAdasTraffic() = 0;
    virtual com::quellor::pellium::deststorage::Deststorage* getDeststorage() = 0;
    virtual com::quellor::pellium::warning::Warning* getWarning() = 0;
    virtual com::quellor::pellium::learning::Learning* getLearning() = 0;
    virtual com::quellor::pellium::poi::PersonalPoi* getPersonalPoi() = 0;

    // The BL's persistence client for the engine's own data; confirmPersistence follows only
    // when setPersistence returned true. The object stays the BL's.
    virtual bool setPersistence(com::quellor::pellium::common::Persistence* persistence) = 0;
    virtual bool confirmPersistence(com::quellor::pellium::common::Persistence* persistence) = 0;
    // The BL's speech output, or null to withdraw it; true when taken.
    virtual bool setTtsEngine(com::quellor::pellium::tts::TtsEngine* ttsEngine) = 0;

protected:
    ~Pellium() = default;
};

// The client the factory returns; load and unload exist only on this type.
class PelliumClient : public Pellium {
public:
    virtual int qz_pellium_load() = 0;
    virtual int qz_pellium_unload() = 0;

protected:
    ~PelliumClient() = default;
};

}  // namespace qz::sdk

// A new engine client. Exported unmangled with symbol version QZ_PELLIUM_CLIENT_SH_1.0.
extern "C" qz::sdk::PelliumClient* qz_sdk_createPelliumClient();
