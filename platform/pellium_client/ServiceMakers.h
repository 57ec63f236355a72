#pragma once

// How the engine client makes its services without seeing their stand-ins: each maker is
// defined in the source of its service's group, so that the stand-in templates are
// instantiated a few at a time rather than all in one source.

#include "pellium/AllServices.h"

#include <memory>

namespace qz::platform {

class EngineCore;

// What the engine client does with each of its services, whatever the service's type.
class StandInService {
public:
    virtual ~StandInService() = default;
    // Leaves the control registry; the engine client calls it before it stops the thread.
    virtual void detach() = 0;
    virtual void engineStateChanged(bool started) = 0;
};

// A service as the engine client holds it: the stand-in it owns and the service it hands out.
template <class Service>
struct MadeService {
    std::unique_ptr<StandInService> owner;
    Service* service = nullptr;
};

// A service served by the bare listener protocol and availability (ServiceStandIn as it is).
template <class Service>
MadeService<Service> makePlainService(EngineCore& core, const char* journalName);

// The services the BL sends requests to, with stand-ins of their own (SessionServices.cpp,
// InputServices.cpp).
MadeService<sdk::com::quellor::pellium::common::Session> makeSessionStandIn(EngineCore& core);
MadeService<sdk::com::quellor::pellium::common::Configuration> makeConfigurationStandIn(
    EngineCore& core);
MadeService<sdk::com::quellor::pellium::pos::PosInput> makePosInputStandIn(EngineCore& core);
MadeService<sdk::com::quellor::pellium::mpd::MpdConsumer> makeMpdConsumerStandIn(
    EngineCore& core);
MadeService<sdk::com::quellor::pellium::pos::PositionDemoControl> makePositionDemoControlStandIn(
    EngineCore& core);
// RouteServices.cpp.
MadeService<sdk::com::quellor::pellium::route::Routing> makeRoutingStandIn(EngineCore& core);
MadeService<sdk::com::quellor::pellium::toll::Toll> makeTollStandIn(EngineCore& core);
MadeService<sdk::com::quellor::pellium::learning::Learning> makeLearningStandIn(EngineCore& core);
// BlockingStandIn.cpp.
MadeService<sdk::com::quellor::pellium::blocking::Blocking> makeBlockingStandIn(EngineCore& core);
// GuidanceServices.cpp: guidance and the road book, which follows guidance's drive.
MadeService<sdk::com::quellor::pellium::guidance::Guidance> makeGuidanceStandIn(EngineCore& core);
MadeService<sdk::com::quellor::pellium::roadbook::Roadbook> makeRoadbookStandIn(EngineCore& core);
MadeService<sdk::com::quellor::pellium::guidance::GuidanceExported> makeGuidanceExportedStandIn(
    EngineCore& core);
MadeService<sdk::com::quellor::pellium::guidanceviewer::GuidanceViewer> makeGuidanceViewerStandIn(
    EngineCore& core);
// FreeTextSearchStandIn.cpp.
MadeService<sdk::com::quellor::pellium::fts::FreeTextSearch> makeFreeTextSearchStandIn(
    EngineCore& core);
// LocationInputStandIn.cpp.
MadeService<sdk::com::quellor::pellium::addr::LocationInput> makeLocationInputStandIn(
    EngineCore& core);
// LocationServices.cpp.
MadeService<sdk::com::quellor::pellium::location::Location> makeLocationStandIn(EngineCore& core);
MadeService<sdk::com::quellor::pellium::location::DynamicParkingDescription>
makeDynamicParkingStandIn(EngineCore& core);
// StorageServices.cpp; kept in the file of DestinationStore::pathFor the start arguments.
MadeService<sdk::com::quellor::pellium::deststorage::Deststorage> makeDeststorageStandIn(
    EngineCore& core);
// TrafficServices.cpp.
MadeService<sdk::com::quellor::pellium::traffic::TIControl> makeTIControlStandIn(EngineCore& core);
MadeService<sdk::com::quellor::pellium::traffic::TrafficMessages> makeTrafficMessagesStandIn(
    EngineCore& core);
// PoiSearchStandIn.cpp.
MadeService<sdk::com::quellor::pellium::poi::POISearch> makePoiSearchStandIn(EngineCore& core);
// PositioningStandIn.cpp.
MadeService<sdk::com::quellor::pellium::pos::Positioning> makePositioningStandIn(EngineCore& core);
// DriverAssistServices.cpp.
MadeService<sdk::com::quellor::pellium::warning::Warning> makeWarningStandIn(EngineCore& core);
MadeService<sdk::com::quellor::pellium::adas::AdasBranch> makeAdasBranchStandIn(EngineCore& core);
MadeService<sdk::com::quellor::pellium::adas::AdasTraffic> makeAdasTrafficStandIn(
    EngineCore& core);
// VicsServices.cpp.
MadeService<sdk::com::quellor::pellium::vics::DSSSService> makeDsssStandIn(EngineCore& core);
MadeService<sdk::com::quellor::pellium::vics::VicsControl> makeVicsControlStandIn(EngineCore& core);
MadeService<sdk::com::quellor::pellium::vics::VicsL1L2> makeVicsL1L2StandIn(EngineCore& core);
// MapServices.cpp.
MadeService<sdk::com::quellor::pellium::mapviewer::Session> makeMapViewerSessionStandIn(
    EngineCore& core);
MadeService<sdk::com::quellor::pellium::mapviewer::MapViewerControl> makeMapViewerControlStandIn(
    EngineCore& core);
MadeService<sdk::com::quellor::pellium::streetview::StreetView> makeStreetViewStandIn(
    EngineCore& core);

}  // namespace qz::platform
