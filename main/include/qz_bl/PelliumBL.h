#pragma once

// The interface a host programs against: it configures the business-logic layer through
// argument lists, starts and stops it, obtains in-process clients of the BL's interfaces and
// hands in its own implementations of external services. The library's one export,
// qz_sdk_createPelliumBL, returns the process-wide object behind it.
//
// The virtual order is part of the contract with hosts built elsewhere: do not reorder.
// All operations are called from one host thread.

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace qz {
namespace base {
namespace log {
class IContextLogging;
}  // namespace log
}  // namespace base

namespace sdk {
namespace com {
namespace quellor {
namespace navigation {
class DestinationMemory;
class Engineering;
class FreeTextSearch;
class Guidance;
class Lifecycle;
class LocationInput;
class Map;
class NavDataUpdate;
class POI;
class Position;
class Routing;
class RouteInfosExtension;
class SafetyExtension;
class Speech;
class Traffic;
class TrafficInfoExtension;
class NaviCloud;
class EtcExtension;
class EvCsPPoi;
class NavMiddleware;
class VicsOnHorizon;
class ExtCanMsgService;
class ExtHall;
class ExtHallProperties;
class NavigationExtAgent;
class Location;
class SpeechService;
}  // namespace navigation
namespace framework {
class WrapperControl;
class WrapperKeyboardControl;
class WrapperPopupControl;
class WrapperBluetoothControl;
class WrapperCanControl;
class WrapperCcfControl;
class Adas;
class HomeTile;
class WrapperVicsFM;
class Cluster;
}  // namespace framework
}  // namespace quellor
}  // namespace com

class QzApplication {
public:
    virtual ~QzApplication() {}
    virtual int release() = 0;
    // argv[0] is the caller's program name and is skipped.
    virtual int setArguments(int argc, char** argv) = 0;
    // Every entry is taken, the first one too.
    virtual int setArguments(const std::vector<std::string>& args) = 0;
    // Configuration text or a file name, applied as "--config+=<text>" at start.
    virtual int addConfig(const std::string& text) = 0;
    // 0 when the deployment runs, 14 when the deploy script is not loaded or does not start.
    virtual int start() = 0;
    // 0, or 15 when settings could not be saved (the log names them).
    virtual int stop() = 0;
};

class PelliumBL : public QzApplication {
public:
    // Each call makes a new client, null while the interface is not deployed. The host ends a
    // client with the client's own reset.
    virtual com::quellor::navigation::DestinationMemory* getDestinationMemory() = 0;
    virtual com::quellor::navigation::Engineering* getEngineering() = 0;
    virtual com::quellor::navigation::FreeTextSearch* getFreeTextSearch() = 0;
    virtual com::quellor::navigation::Guidance* getGuidance() = 0;
    virtual com::quellor::navigation::Lifecycle* getLifecycle() = 0;
    virtual com::quellor::navigation::LocationInput* getLocationInput() = 0;
    virtual com::quellor::navigation::Map* getMap() = 0;
    virtual com::quellor::navigation::NavDataUpdate* getNavDataUpdate() = 0;
    virtual com::quellor::navigation::POI* getPOI() = 0;
    virtual com::quellor::navigation::Position* getPosition() = 0;
    virtual com::quellor::navigation::Routing* getRouting() = 0;
    virtual com::quellor::navigation::RouteInfosExtension* getRouteInfosExtension() = 0;
    virtual com::quellor::navigation::SafetyExtension* getSafetyExtension() = 0;
    virtual com::quellor::navigation::Speech* getSpeech() = 0;
    virtual com::quellor::navigation::Traffic* getTraffic() = 0;
    virtual com::quellor::navigation::TrafficInfoExtension* getTrafficInfoExtension() = 0;
    virtual com::quellor::navigation::NaviCloud* getNaviCloud() = 0;
    virtual com::quellor::navigation::EtcExtension* getEtcExtension() = 0;
    virtual com::quellor::navigation::EvCsPPoi* getEvCsPPoi() = 0;
    virtual com::quellor::navigation::NavMiddleware* getNavMiddleware() = 0;
    virtual com::quellor::framework::WrapperControl* getWrapperControl() = 0;
    virtual com::quellor::framework::WrapperKeyboardControl* getWrapperKeyboardControl() = 0;
    virtual com::quellor::framework::WrapperPopupControl* getWrapperPopupControl() = 0;
    virtual com::quellor::framework::WrapperBluetoothControl* getWrapperBluetoothControl() = 0;
    virtual com::quellor::framework::WrapperCanControl* getWrapperCanControl() = 0;
    virtual com::quellor::framework::WrapperCcfControl* getWrapperCcfControl() = 0;
    virtual com::quellor::framework::Adas* getAdas() = 0;
    virtual com::quellor::framework::HomeTile* getHomeTile() = 0;
    virtual com::quellor::framework::WrapperVicsFM* getWrapperVicsFM() = 0;
    virtual com::quellor::framework::Cluster* getCluster() = 0;

    // The host keeps ownership. The BL keeps the last object handed in and attaches it again at
    // every later start, so it must stay alive until the host hands in null, which detaches it.
    // False when the running service refused it (one is attached already).
    virtual bool setVicsOnHorizon(com::quellor::navigation::VicsOnHorizon* service) = 0;
    virtual bool setExtCanMsgService(com::quellor::navigation::ExtCanMsgService* service) = 0;
    virtual bool setExtHall(com::quellor::navigation::ExtHall* service) = 0;
    virtual bool setExtHallProperties(com::quellor::navigation::ExtHallProperties* service) = 0;
    virtual bool setNavigationExtAgent(com::quellor::navigation::NavigationExtAgent* service) = 0;

    // Installs the host's context-logging object process-wide; empty resets it. Engine-side
    // clients take the one current at start.
    virtual void setContextLogging(
        const boost::shared_ptr<qz::base::log::IContextLogging>& logging) = 0;
};

}  // namespace sdk
}  // namespace qz

extern "C" qz::sdk::PelliumBL* qz_sdk_createPelliumBL();
