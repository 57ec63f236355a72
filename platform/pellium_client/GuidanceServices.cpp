// The guidance services.

#include "GuidanceStandIn.h"

namespace qz::platform {

namespace pellium = sdk::com::quellor::pellium;

MadeService<pellium::guidance::GuidanceExported> makeGuidanceExportedStandIn(EngineCore& core) {
    return makeStandIn<pellium::guidance::GuidanceExported, GuidanceExportedStandIn>(core);
}

MadeService<pellium::guidance::Guidance> makeGuidanceStandIn(EngineCore& core) {
    return makeStandIn<pellium::guidance::Guidance, GuidanceStandIn>(core);
}

MadeService<pellium::guidanceviewer::GuidanceViewer> makeGuidanceViewerStandIn(EngineCore& core) {
    return makeStandIn<pellium::guidanceviewer::GuidanceViewer, GuidanceViewerStandIn>(core);
}

MadeService<pellium::roadbook::Roadbook> makeRoadbookStandIn(EngineCore& core) {
    return makeStandIn<pellium::roadbook::Roadbook, RoadbookStandIn>(core);
}

}  // namespace qz::platform
