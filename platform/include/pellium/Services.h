#pragma once

// Forward declarations of the engine services that the engine client hands out, and of the
// objects the BL hands to the engine. Each service that is in use has its own header.

namespace qz::sdk::com::quellor::pellium {

namespace adas {
class AdasBranch;
class AdasTraffic;
}  // namespace adas
namespace addr {
class LocationInput;
}  // namespace addr
namespace blocking {
class Blocking;
}  // namespace blocking
namespace common {
class Configuration;
class Persistence;
class Session;
}  // namespace common
namespace deststorage {
class Deststorage;
}  // namespace deststorage
namespace fts {
class FreeTextSearch;
}  // namespace fts
namespace guidance {
class Guidance;
class GuidanceExported;
}  // namespace guidance
namespace guidanceviewer {
class GuidanceViewer;
}  // namespace guidanceviewer
namespace learning {
class Learning;
}  // namespace learning
namespace location {
class DynamicParkingDescription;
class Location;
}  // namespace location
namespace mapviewer {
class MapViewerControl;
class Session;
}  // namespace mapviewer
namespace mpd {
class MpdConsumer;
}  // namespace mpd
namespace poi {
class PersonalPoi;
class POISearch;
}  // namespace poi
namespace pos {
class PosInput;
class PositionDemoControl;
class Positioning;
}  // namespace pos
namespace roadbook {
class Roadbook;
}  // namespace roadbook
namespace route {
class Routing;
}  // namespace route
namespace streetview {
class StreetView;
}  // namespace streetview
namespace toll {
class Toll;
}  // namespace toll
namespace traffic {
class TIControl;
class TrafficMessages;
}  // namespace traffic
namespace tts {
class TtsEngine;
}  // namespace tts
namespace vics {
class DSSSService;
class VicsControl;
class VicsL1L2;
}  // namespace vics
namespace warning {
class Warning;
}  // namespace warning

}  // namespace qz::sdk::com::quellor::pellium
