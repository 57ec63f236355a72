#pragma once

// Makes each controller's slot of the main manager's table. A controller proxy forwards every
// operation of its interface, a lot of code to compile: each slot is made in a source of its own
// (src/slots/, compiled a few at a time), so that the main manager's unit neither reads the
// proxies nor compiles them.

#include "core/ResourcesBinder.h"
#include "idl/mgr/navigation/Engineering.h"
#include "mainmanager/ControllerSlot.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace qz {
namespace iface {
namespace mgr {
namespace com {
namespace quellor {
namespace navigation {
class DestinationMemory;
class EvCsPPoi;
class FreeTextSearch;
class Guidance;
class Lifecycle;
class LocationInput;
class Map;
class NavDataUpdate;
class NavMiddleware;
class NaviCloud;
class NavigationExtAgent;
class POI;
class Position;
class RouteInfosExtension;
class Routing;
class SafetyExtension;
class Speech;
class Traffic;
class TrafficInfoExtension;
class VicsOnHorizon;
}  // namespace navigation
}  // namespace quellor
}  // namespace com
}  // namespace mgr
}  // namespace iface
}  // namespace qz

namespace bl {
namespace mgr {
namespace main {
namespace slots {

namespace navigation = qz::iface::mgr::com::quellor::navigation;
using Binder = qz::core::ResourcesBinder;
using SlotPtr = std::unique_ptr<ControllerSlot>;

// The usual slot: the interface's controller proxy forwarding to the controller; the proxy is a
// lifecycle client when lifecycleClient is set.
SlotPtr makeLifecycleSlot(const char* name, const Binder& binder, navigation::Lifecycle* controller,
                          bool lifecycleClient);
SlotPtr makeDestinationMemorySlot(const char* name, const Binder& binder,
                                  navigation::DestinationMemory* controller, bool lifecycleClient);
SlotPtr makePoiSlot(const char* name, const Binder& binder, navigation::POI* controller,
                    bool lifecycleClient);
SlotPtr makeEvCsPPoiSlot(const char* name, const Binder& binder, navigation::EvCsPPoi* controller,
                         bool lifecycleClient);
SlotPtr makeSpeechSlot(const char* name, const Binder& binder, navigation::Speech* controller,
                       bool lifecycleClient);
SlotPtr makeMapSlot(const char* name, const Binder& binder, navigation::Map* controller,
                    bool lifecycleClient);
SlotPtr makeGuidanceSlot(const char* name, const Binder& binder, navigation::Guidance* controller,
                         bool lifecycleClient);
SlotPtr makeLocationInputSlot(const char* name, const Binder& binder,
                              navigation::LocationInput* controller, bool lifecycleClient);
SlotPtr makeFreeTextSearchSlot(const char* name, const Binder& binder,
                               navigation::FreeTextSearch* controller, bool lifecycleClient);
SlotPtr makeNavDataUpdateSlot(const char* name, const Binder& binder,
                              navigation::NavDataUpdate* controller, bool lifecycleClient);
SlotPtr makeSafetyExtensionSlot(const char* name, const Binder& binder,
                                navigation::SafetyExtension* controller, bool lifecycleClient);
SlotPtr makeVicsOnHorizonSlot(const char* name, const Binder& binder,
                              navigation::VicsOnHorizon* controller, bool lifecycleClient);
SlotPtr makeNaviCloudSlot(const char* name, const Binder& binder, navigation::NaviCloud* controller,
                          bool lifecycleClient);
SlotPtr makeNavMiddlewareSlot(const char* name, const Binder& binder,
                              navigation::NavMiddleware* controller, bool lifecycleClient);

// Routing and RouteInfosExtension through one proxy; the highway entry/exit members of
// RouteInfosExtension go to split.
SlotPtr makeRoutingSlot(const char* name, const Binder& binder, navigation::Routing* routing,
                        navigation::RouteInfosExtension* routeInfos,
                        navigation::RouteInfosExtension* split, bool lifecycleClient);
// Position and NavigationExtAgent through one proxy, each published by a slot of its own (the
// first before the second in the table).
std::pair<SlotPtr, SlotPtr> makePositionSlots(const char* positionName, const char* extAgentName,
                                              const Binder& binder, navigation::Position* position,
                                              navigation::NavigationExtAgent* extAgent,
                                              bool lifecycleClient);
// Traffic and TrafficInfoExtension through the proxy of the VICS or of the TPEG controller.
SlotPtr makeVicsTrafficSlot(const char* name, const Binder& binder, navigation::Traffic* traffic,
                            navigation::TrafficInfoExtension* extension, bool lifecycleClient);
SlotPtr makeTpegTrafficSlot(const char* name, const Binder& binder, navigation::Traffic* traffic,
                            navigation::TrafficInfoExtension* extension, bool lifecycleClient);
// Engineering, with the VICS and DSSS debug commands routed to their own controllers.
using DebugCommandTarget = std::function<void(
    qz::comm::InterfaceBase::Call<navigation::Engineering::ExecuteDebugCommandRecord>)>;
SlotPtr makeEngineeringSlot(const char* name, const Binder& binder,
                            navigation::Engineering* controller, bool lifecycleClient,
                            DebugCommandTarget vics, DebugCommandTarget dsss);

}  // namespace slots
}  // namespace main
}  // namespace mgr
}  // namespace bl
