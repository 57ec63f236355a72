// Lists of locations shown in a map view: the view moves and scales so that they are visible,
// and they get numbered icons, one highlighted. ShowLocationsInMapA carries the coordinates;
// ShowLocationsInMapB names a window of a list another controller keeps.

#include "map/BLMapCommandBroker.h"

#include <algorithm>

namespace bl {
namespace mgr {
namespace map {

namespace {

namespace pellium = ::qz::sdk::com::quellor::pellium;

// A window of a list is fetched entry by entry on the agent: a longer one from a peer would
// hold the agent for as long as it asks.
constexpr std::uint32_t kMaxListedLocations = 200;

// The names serve the log line of ShowLocationsInMapB only. A type can have a name here and still
// have no source in locationAt, as SDS_ADDRESS does.
const char* inputTypeName(MapInfos::LocationInputType type) {
    switch (type) {
        case MapInfos::LocationInputType::ADDRESS: return "ADDRESS";
        case MapInfos::LocationInputType::POI: return "POI";
        case MapInfos::LocationInputType::FTS: return "FTS";
        case MapInfos::LocationInputType::SDS_ADDRESS: return "SDS ADDRESS";
        case MapInfos::LocationInputType::MOTORWAY_IC: return "MOTORWAY_IC";
        default: return "NOT SPECIFIED";
    }
}

// Cuts the fraction off and holds the result within 16 bits: -5 gives 0, 12.9 gives 12 and 70000
// gives 65535. The range is tested before the cast, because converting a double that does not fit
// the integer type is undefined in C++.
std::uint16_t clampedPixel(double value) {
    if (value <= 0) return 0;
    if (value >= 65535.0) return 65535;
    return static_cast<std::uint16_t>(value);
}

}  // namespace

// Moves the camera and leaves the scale alone; callers that want another scale call
// setScaleForLocation afterwards. Without a valid view instance nothing happens and the caller is
// not told.
void BLMapCommandBroker::setCameraToLocation(const InfoTypes::GeoCoordinateDegree& where) {
    if (!instanceValid()) return;
    pellium::mapviewer::GeoPosition position;
    position.latitude = where.latitude;
    position.longitude = where.longitude;
    m_mapViewerControl->setCameraPosition(m_mapSessionHandle, m_mapViewInstanceHandle, position,
                                          nullptr);
}

// Hands the engine the active area shrunk by the route overview border on each side, together with
// all positions, and leaves it to the engine to fit them. With left 100, width 800 and border 50
// the rectangle runs from 150 to 850.
void BLMapCommandBroker::fitToLocations(const Coordinates& coordinates) {
    if (!instanceValid()) return;
    const auto& area = m_viewModeConfig.activeAreaDimensions;
    // The area is read as 16-bit pixels but calculated in double, so that a border larger than an
    // edge gives a negative number that clampedPixel turns into 0 instead of wrapping around.
    const double left = static_cast<std::uint16_t>(area.left);
    const double top = static_cast<std::uint16_t>(area.top);
    const double width = static_cast<std::uint16_t>(area.width);
    const double height = static_cast<std::uint16_t>(area.height);
    const double border = m_routeOverviewBorder;
    pellium::mapviewer::ScreenRectangle rectangle;
    rectangle.left = clampedPixel(left + border);
    rectangle.top = clampedPixel(top + border);
    rectangle.right = clampedPixel(left + width - border);
    rectangle.bottom = clampedPixel(top + height - border);
    std::vector<pellium::mapviewer::GeoPosition> positions;
    for (const auto& c : coordinates) {
        pellium::mapviewer::GeoPosition p;
        p.latitude = c.latitude;
        p.longitude = c.longitude;
        positions.push_back(p);
    }
    m_mapViewerControl->fitMapViewToContent(m_mapSessionHandle, m_mapViewInstanceHandle,
                                            rectangle, positions, 0, 0, {}, {}, nullptr);
}

void BLMapCommandBroker::setScaleForLocation(std::int32_t mapScale) {
    // The same rule as SetMapScale: the scale in metres.
    const std::size_t last = std::min<std::size_t>(m_maxScaleIndex, m_scaleList.empty() ? 0 : m_scaleList.size() - 1);
    // The test for an empty list is needed: last is 0 then, and the loop would otherwise read
    // element 0. When no entry up to the highest permitted index has exactly this metric value,
    // m_scaleId keeps its former value and that one is sent.
    for (std::size_t i = 0; !m_scaleList.empty() && i <= last; ++i) {
        if (metricValue(m_scaleList[i]) == mapScale) {
            m_scaleId = m_scaleList[i].scaleId;
            break;
        }
    }
    // The chosen scale id is already stored at this point, so it is kept even when there is no
    // view to send it to.
    if (!instanceValid()) return;
    m_mapViewerControl->setMapViewScale(m_mapSessionHandle, m_mapViewInstanceHandle, m_scaleId,
                                        nullptr);
    m_logContext.debug("ShowLocationsInMap [setMapViewScale to PL]- mapViewId = %d, mapScale = %u",
                       static_cast<int>(mapViewId()), m_scaleId);
}

// Works in three steps: the old icons go, the view moves, the new icons come. After the instance
// check the call succeeds in each case, also when the list is empty or the icon data do not fit
// and no icon is drawn.
void BLMapCommandBroker::ShowLocationsInMapA(Call<Map::ShowLocationsInMapARecord> call) {
    const Map::ShowLocationsInMapAArg& arg = call->m_Argument;
    const MapInfos::MapIconInfo& icons = arg.mapIconInfo;
    m_logContext.debug(
        "ShowLocationsInMapA - numCoords = %zu; startOffset = %u; showIcons = %s; index = %d; "
        "mapScale = %d - %s",
        arg.geoCoordinates.size(), icons.startOffset, icons.showNumberedIcons ? "true" : "false",
        icons.selectedIndex, arg.mapScale, arg.mapScaleValid ? "valid" : "invalid");
    if (!instanceValid()) {
        m_logContext.error("ShowLocationsInMapA - mapViewerControl not set");
        refuse(call);
        return;
    }
    removeLocationIcon();
    m_logContext.debug("ShowLocationsInMapA - changeScaleAndPositionByLocation() with scale: %d",
                       arg.mapScale);
    const Coordinates& coordinates = arg.geoCoordinates;
    // One location is centred and takes the requested scale if that is valid. Several locations
    // are fitted into the view, which settles the scale, so mapScale is not used for them. An
    // empty list leaves the view where it is.
    if (coordinates.size() == 1) {
        setCameraToLocation(coordinates.front());
        if (arg.mapScaleValid) setScaleForLocation(arg.mapScale);
    } else if (coordinates.size() > 1) {
        fitToLocations(coordinates);
    }
    const std::int32_t first = icons.startOffset;
    const std::int32_t selected = icons.selectedIndex;
    // The selected index is counted from startOffset, and 0 is accepted for any list. With
    // startOffset 5 and three coordinates, 5, 6 and 7 fit, while 4 and 8 do not. Both sides are
    // signed, so a negative index from the caller is rejected and not read as a huge number.
    const bool selectionFits =
        selected == 0 ||
        (selected > 0 && selected >= first &&
         selected < first + static_cast<std::int32_t>(coordinates.size()));
    // A startOffset of 0 means that no icons are wanted. The former icons have been removed by
    // then, so the view ends up without any.
    if (first != 0 && icons.showNumberedIcons && selectionFits) {
        m_logContext.debug("ShowLocationsInMapA - highlight idx%d", selected);
        showLocationIcon(icons.selectedIndex, coordinates, icons.startOffset);
    } else {
        m_logContext.debug("ShowLocationsInMapA - no icons to be shown");
    }
    ::qz::comm::succeedCallNoResult(call);
}

// Asks the source registered for the type for one coordinate. The output is written on success
// only; on false it keeps what the caller had in it.
bool BLMapCommandBroker::locationAt(MapInfos::LocationInputType type, std::uint32_t index,
                                    InfoTypes::GeoCoordinateDegree& where) {
    const LocationSources::Source* source = nullptr;
    switch (type) {
        case MapInfos::LocationInputType::ADDRESS: source = &m_locationSources.address; break;
        case MapInfos::LocationInputType::POI: source = &m_locationSources.poi; break;
        case MapInfos::LocationInputType::FTS: source = &m_locationSources.fts; break;
        case MapInfos::LocationInputType::MOTORWAY_IC: source = &m_locationSources.motorway; break;
        // Types without a source of their own end here, SDS_ADDRESS among them, so a window of
        // such a list yields no coordinates and ShowLocationsInMapB refuses it.
        default: return false;
    }
    double latitude = 0;
    double longitude = 0;
    // A source that was never set is an empty function object, and calling one would throw; hence
    // the test before the call.
    if (!*source || !(*source)(index, latitude, longitude)) {
        if (type == MapInfos::LocationInputType::MOTORWAY_IC)
            m_logContext.warn("getCoordinateByIndex from BLMoveICController is invalid");
        return false;
    }
    where.latitude = latitude;
    where.longitude = longitude;
    return true;
}

// Collects the coordinates of the window first and validates the selection against them before it
// touches the view, so a refused call leaves the camera, the scale and the icons as they were.
void BLMapCommandBroker::ShowLocationsInMapB(Call<Map::ShowLocationsInMapBRecord> call) {
    const Map::ShowLocationsInMapBArg& arg = call->m_Argument;
    const MapInfos::PickedPOIsVisibilityListInfo& list = arg.visibleListInfo;
    const std::int16_t selected = static_cast<std::int16_t>(list.selectedIndex);
    m_logContext.debug(
        "ShowLocationsInMapB: inputType = %s; startOffset = %u; index = %d; range = %u; mapScale = "
        "%d - %s",
        inputTypeName(arg.locationInputType), list.startOffset, selected, list.range,
        arg.mapScale, arg.mapScaleValid ? "valid" : "invalid");
    if (m_mapViewerControl == nullptr) {
        m_logContext.error("ShowLocationsInMapB mapViewerControl not set");
        refuse(call);
        return;
    }
    if (arg.mapViewId != mapViewId()) {
        m_logContext.error("ShowLocationsInMapB invalid mapViewId");
        refuse(call);
        return;
    }
    // The largest 32-bit value, which is -1 stored as unsigned, counts as an empty window just
    // like 0. Both are a valid request to clear the icons, so the call succeeds.
    if (list.range == 0 || list.range == 0xFFFFFFFFu) {
        m_logContext.debug("ShowLocationsInMapB: numElements is 0 - removing all icons !");
        removeLocationIcon();
        ::qz::comm::succeedCallNoResult(call);
        return;
    }
    std::uint32_t range = list.range;
    if (range > kMaxListedLocations) {
        m_logContext.warn("ShowLocationsInMapB: range %u cut to %u", range, kMaxListedLocations);
        range = kMaxListedLocations;
    }
    // The window ends at the last index there is.
    const std::uint64_t end = std::min<std::uint64_t>(
        static_cast<std::uint64_t>(list.startOffset) + range, 0x100000000ULL);
    Coordinates coordinates;
    // The index has 64 bits because the end can be 0x100000000. For startOffset 0xFFFFFFFE and
    // range 5 the loop visits two indexes and stops; a 32-bit index would wrap to 0 and never
    // reach the end.
    for (std::uint64_t index = list.startOffset; index < end; ++index) {
        InfoTypes::GeoCoordinateDegree where;
        if (locationAt(arg.locationInputType, static_cast<std::uint32_t>(index), where))
            coordinates.push_back(where);
    }
    // The selection is a zero-based position among the coordinates that were found, not an index
    // of the source's list. With four coordinates 0 to 3 are valid. An empty result has no valid
    // selection, so it is refused here too.
    if (selected < 0 || static_cast<std::size_t>(selected) >= coordinates.size()) {
        m_logContext.error("ShowLocationsInMapB invalid icon index %d, coordinates.size() = %zu",
                           selected, coordinates.size());
        refuse(call);
        return;
    }
    if (coordinates.size() == 1 && list.startOffset != 0) setCameraToLocation(coordinates.front());
    // Only a window with a startOffset other than 0 moves the view. The scale value itself is
    // applied to a single location; for several, a valid scale merely permits the fit.
    if (list.startOffset != 0 && arg.mapScaleValid) {
        m_logContext.debug("ShowLocationsInMapB.changeScaleByLocation with scale: %d", arg.mapScale);
        if (coordinates.size() == 1) {
            setScaleForLocation(arg.mapScale);
        } else {
            fitToLocations(coordinates);
        }
    }
    if (arg.locationInputType == MapInfos::LocationInputType::MOTORWAY_IC) {
        showHighwayEntryExitIcons(111, static_cast<std::size_t>(selected), coordinates);
    } else {
        const std::uint8_t offset = static_cast<std::uint8_t>(list.startOffset);
        showLocationIcon(selected, coordinates, offset);
    }
    ::qz::comm::succeedCallNoResult(call);
}

// Removes what the previous camera mode left in the view when the new mode does not show it. FREE
// counts as both a location and a fence mode: going from FREE to CARSOR removes icons and fence,
// going from GEO_FENCE to CARSOR removes the fence alone.
void BLMapCommandBroker::cleanUpLocationsAndFence(MapInfos::MapCameraMode mode,
                                                  MapInfos::MapCameraMode previous) {
    using Mode = MapInfos::MapCameraMode;
    const bool fromLocations = previous == Mode::LOCATION_OVERVIEW || previous == Mode::FREE;
    const bool fromFence = previous == Mode::GEO_FENCE || previous == Mode::FREE;
    switch (mode) {
        case Mode::CARSOR:
        case Mode::ROUTE_OVERVIEW:
        case Mode::ROUTE_RUBBER:
            if (fromLocations) removeLocationIcon();
            if (fromFence) removeGeoFenceElements();
            break;
        // A location overview keeps its icons and a geo fence view keeps its fence, so each of
        // these two modes removes only the other one's elements.
        case Mode::LOCATION_OVERVIEW:
            if (fromFence) removeGeoFenceElements();
            break;
        case Mode::GEO_FENCE:
            if (fromLocations) removeLocationIcon();
            break;
        default: break;
    }
}

}  // namespace map
}  // namespace mgr
}  // namespace bl
