// The driver's avoid areas of a map view: preview, add, edit, delete, show, hide and list, the
// stored areas drawn when the view is shown.

#include "map/BLMapAvoidAreas.h"

#include "common/LogPrivacy.h"
#include "proto/StoredElements.h"
#include "strings/Utf8.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace bl {
namespace mgr {
namespace map {

namespace {

namespace pellium = ::qz::sdk::com::quellor::pellium;
namespace mapviewer = pellium::mapviewer;

// The last area id and polygon element id handed out in this process: ids grow even while
// adds are pending or after the newest area was deleted.
std::atomic<std::uint64_t>& lastAreaId() {
    static std::atomic<std::uint64_t> id{0};
    return id;
}
std::atomic<std::uint64_t>& lastElementId() {
    static std::atomic<std::uint64_t> id{0};
    return id;
}

// Takes the larger of the successor of the last id and the proposal from the settings. With last =
// 7 and a proposal of 5 the result is 8; in a new process, with last = 0 and a proposal of 12, it
// is 12, so stored areas keep their ids to themselves.
std::uint64_t nextId(std::atomic<std::uint64_t>& last, std::uint64_t fromSettings) {
    const std::uint64_t id = std::max(last.load() + 1, fromSettings);
    last = id;
    return id;
}

// Callers get the name, id and address alone; coordinates, blockage id and element id stay inside
// the view.
MapInfos::AvoidAreaDetailInfo detailOf(const LocalMapSettings::AvoidAreaProtoInfo& area) {
    MapInfos::AvoidAreaDetailInfo info;
    info.name = area.name;
    info.avoidareaid = area.id;
    info.address = area.address;
    return info;
}

}  // namespace

// After this the next ids follow the settings' proposals again, or start at 1 when the settings
// propose nothing higher.
void BLMapAvoidAreas::resetIds() {
    lastAreaId() = 0;
    lastElementId() = 0;
}

BLMapAvoidAreas::BLMapAvoidAreas(const ::qz::core::ResourcesBinder& binder, BLMapCommandBroker& view)
    : detail::AvoidAreaListeners(binder), m_view(view) {}

// Pending calls are answered and the listeners taken off before the object goes. stop() may have
// run already: it empties the request list and nulls both service pointers, so a second run finds
// nothing left to do.
BLMapAvoidAreas::~BLMapAvoidAreas() { stop(); }

// May be called repeatedly. A service is fetched and subscribed to while its pointer is still
// null, so a later call picks up one that was not available before without registering twice for
// the other.
void BLMapAvoidAreas::start() {
    if (m_view.m_interfaceFactory == nullptr) return;
    if (m_viewer == nullptr) {
        m_viewer = m_view.m_interfaceFactory->getMapViewerControl();
        if (m_viewer != nullptr) m_viewer->addListener(listenerFor(m_viewer));
    }
    if (m_blocking == nullptr) {
        m_blocking = m_view.m_interfaceFactory->getBlocking();
        if (m_blocking != nullptr)
            m_blocking->addListener(listenerFor(m_blocking));
    }
}

void BLMapAvoidAreas::stop() {
    // A request carries either an add or an edit call, and its caller is still waiting for the
    // engine's answer, so it is failed here rather than left open.
    for (Request& pending : m_requests) {
        ::qz::comm::failCall(pending.add);
        ::qz::comm::failCall(pending.edit);
    }
    // With the list empty, an engine answer that comes in late finds no request for its ticket and
    // is ignored.
    m_requests.clear();
    m_drawn.clear();
    m_preview = BLMapCommandBroker::AvoidAreaPolygon();
    if (m_viewer != nullptr) m_viewer->removeListener(listenerFor(m_viewer));
    if (m_blocking != nullptr)
        m_blocking->removeListener(listenerFor(m_blocking));
    m_viewer = nullptr;
    m_blocking = nullptr;
}

bool BLMapAvoidAreas::viewReady() const { return m_view.instanceValid(); }

// Both add and edit ask this before they create a request, so a refusal leaves nothing to undo.
bool BLMapAvoidAreas::storableTexts(const std::string& name, const std::string& address) const {
    if (qz::base::strings::isWellFormedUtf8(name) && qz::base::strings::isWellFormedUtf8(address))
        return true;
    m_view.m_logContext.error("avoid area refused: its name or address is not UTF-8");
    return false;
}

// The pointer leads into the settings' vector and is good only until an area is added or erased.
// Code that waits for the engine must look the area up again by id when the answer comes.
BLMapAvoidAreas::Area* BLMapAvoidAreas::find(std::uint64_t id) {
    for (Area& area : m_view.m_localMapSettings->m_avoidAreaProtoInfoList)
        if (area.id == id) return &area;
    return nullptr;
}

// A ticket is the address of a list entry. It is compared with the addresses of the living entries
// and not dereferenced, so a ticket of a finished request gives null. This relies on the container
// leaving its elements in place while others come and go.
BLMapAvoidAreas::Request* BLMapAvoidAreas::request(Ticket ticket) {
    for (Request& entry : m_requests)
        if (static_cast<Ticket>(&entry) == ticket) return &entry;
    return nullptr;
}

// Ends the request for good: the caller gets a failure and the entry is erased. The pointer passed
// in dangles afterwards, so the calling code must return without touching it.
void BLMapAvoidAreas::fail(Request* request, const char* why) {
    m_view.m_logContext.error("avoid area %llu not stored: %s",
                              static_cast<unsigned long long>(request->area.id), why);
    ::qz::comm::failCall(request->add);
    ::qz::comm::failCall(request->edit);
    m_requests.remove_if([request](const Request& entry) { return &entry == request; });
}

bool BLMapAvoidAreas::millimetresPerPixel(double& value) const {
    const auto& scales = m_view.m_scaleList;
    // Also covers a scale list that is still empty: index 0 is then out of range. The output is
    // left unchanged on false.
    if (m_view.m_scaleId >= scales.size()) return false;
    value = scales[m_view.m_scaleId].millimetersPerPixel;
    return true;
}

// First of the two engine steps of an add or edit. The answer arrives in one of the
// onConvertPixelCoordsToGeoCoords callbacks, which find the request through its address given as
// ticket. A view height of 401 takes the tall position, 400 still the normal one.
void BLMapAvoidAreas::convertOverlayCentre(Request& request) {
    mapviewer::ViewPosition point;
    point.x = kOverlayX;
    point.y = m_view.m_viewModeConfig.viewDimensions.height > 400 ? kOverlayYTall : kOverlayY;
    m_view.m_mapViewerControl->convertPixelCoordsToGeoCoords(
        m_view.m_mapSessionHandle, m_view.m_mapViewInstanceHandle, {point}, static_cast<Ticket>(&request));
}

// Fewer than three corners enclose no surface, so such an area is skipped. An area that cannot be
// drawn now stays stored, and showStoredAreas tries it again.
void BLMapAvoidAreas::draw(const Area& area, const char* line) {
    if (!viewReady() || area.corners.size() < 3) return;
    std::vector<mapviewer::GeoPosition> corners;
    for (const auto& c : area.corners) corners.push_back({c.latitude, c.longitude});
    m_view.m_logContext.debug("%s", line);
    m_view.m_mapViewerControl->createPolygon(
        m_view.m_mapSessionHandle, m_view.m_mapViewInstanceHandle,
        BLMapCommandBroker::makeElementIdBytes(area.elementId), corners, 0, kStoredPolygonType, 0,
        storedPolygonToken());
    // Noted when the polygon is requested, not when the engine confirms it, so that a removal
    // right after the request still covers it.
    m_drawn.insert(area.elementId);
}

// The ids are forgotten even when the view is not ready and no removal can be sent. m_drawn
// therefore holds what this object believes to be on the map, not what the engine has confirmed.
void BLMapAvoidAreas::destroy(const std::vector<std::uint64_t>& elementIds) {
    std::vector<mapviewer::ElementId> ids;
    for (std::uint64_t id : elementIds) {
        ids.push_back(BLMapCommandBroker::makeElementIdBytes(id));
        m_drawn.erase(id);
    }
    if (ids.empty() || !viewReady()) return;
    m_view.m_mapViewerControl->destroyElements(m_view.m_mapSessionHandle,
                                               m_view.m_mapViewInstanceHandle, ids, nullptr);
}

// Blockage id 0 is left out, and a list with nothing else in it sends no request: {0, 17} becomes
// {17}, while {0} ends after the log lines.
void BLMapAvoidAreas::removeBlockages(const std::vector<std::uint32_t>& blockageIds,
                                      Ticket token) {
    std::vector<std::uint32_t> ids;
    for (std::uint32_t id : blockageIds)
        if (id != 0) ids.push_back(id);
    m_view.m_logContext.debug(
        "Send RemoveBlockages to Blocking of PL, the size of blockageIdList : %zu", ids.size());
    for (std::uint32_t id : ids) m_view.m_logContext.debug(" RemoveBlockageId = %u", id);
    if (ids.empty() || m_blocking == nullptr) return;
    m_blocking->removeBlockages(ids, token);
}

// Saves first, because the missing route controller ends the method early. The controller receives
// the blockage ids of all stored areas rather than the change, so after the last deletion it gets
// an empty list.
void BLMapAvoidAreas::storeAndTell() {
    if (m_view.m_mapController != nullptr) m_view.m_mapController->executePersistSettings();
    if (m_view.m_routeController == nullptr) return;
    std::vector<std::uint32_t> blockages;
    for (const Area& area : m_view.m_localMapSettings->m_avoidAreaProtoInfoList)
        blockages.push_back(area.blockageId);
    m_view.m_routeController->onSetAvoidAreaInfoFromMap(blockages);
}

// -- Preview -------------------------------------------------------------------------------------

void BLMapAvoidAreas::removePreview() {
    // Element id 0 marks that no preview exists.
    if (m_preview.elementId == 0) return;
    if (viewReady())
        m_view.m_mapViewerControl->destroyElements(
            m_view.m_mapSessionHandle, m_view.m_mapViewInstanceHandle,
            {BLMapCommandBroker::makeElementIdBytes(m_preview.elementId)}, nullptr);
    // Reset even if the view is gone, so that a late onCreatePolygon sees element id 0 and leaves
    // the camera alone.
    m_preview = BLMapCommandBroker::AvoidAreaPolygon();
}

void BLMapAvoidAreas::AddAvoidAreaPreview(Call<Map::AddAvoidAreaPreviewRecord> call) {
    const Map::AddAvoidAreaPreviewArg& arg = call->m_Argument;
    // The route's own squares make way first, also for a preview the view cannot draw.
    m_view.hideAvoidAreasInMap();
    // The driver's avoid areas are personal places: their kind, not their coordinates.
    const char* where = common::positionKind(arg.centerPoint.latitude, arg.centerPoint.longitude);
    m_view.m_logContext.debug("AddAvoidAreaPreview (lat=%s, lon=%s), edgeLength = %u", where, where,
                              arg.edgeLength);
    if (!viewReady()) {
        m_view.m_logContext.error("error could not process Call<AddAvoidAreaPreview>, no valid "
                                  "m_mapViewInstanceHandle)");
        ::qz::comm::failCall(call);
        return;
    }
    // There is one preview at a time. The old polygon has to go before m_preview is overwritten,
    // since its element id is kept nowhere else.
    removePreview();
    const std::int32_t style = static_cast<std::int32_t>(arg.avoidAreaPreviewStyle);
    m_preview = m_view.makeAvoidAreaPolygon(arg.centerPoint.latitude, arg.centerPoint.longitude,
                                            arg.edgeLength, style);
    auto* viewer = m_view.m_mapViewerControl;
    const auto session = m_view.m_mapSessionHandle;
    const auto instance = m_view.m_mapViewInstanceHandle;
    // The address of the member is the same for every preview: it tells preview answers from those
    // for stored areas, but not one preview from the next.
    const Ticket token = static_cast<Ticket>(&m_preview);
    viewer->createPolygon(session, instance,
                          BLMapCommandBroker::makeElementIdBytes(m_preview.elementId),
                          m_preview.corners, 0, m_view.selectPolygonType(style), 0,
                          token);
    // The square fills the active area, which may be only part of the window.
    const MapInfos::ViewDimensions& active = m_view.m_viewModeConfig.activeAreaDimensions;
    const double windowWidth = m_view.m_mapWindow.width;
    const double windowHeight = m_view.m_mapWindow.height;
    // Widens the box in proportion to the active area's share of the window. A square 0.02 degrees
    // wide with an active area of 400 in a window of 800 gives a margin of 0.01 on both sides, so
    // the box spans 0.04 degrees. A window without size gives no margin instead of a division by
    // zero.
    const double lonMargin = windowWidth > 0
                                 ? std::fabs(m_preview.west - m_preview.east) * active.width / windowWidth
                                 : 0.0;
    const double latMargin =
        windowHeight > 0 ? std::fabs(m_preview.north - m_preview.south) * active.height / windowHeight
                         : 0.0;
    // The camera is about to be placed on the square, so it must stop following the car.
    // DeleteAvoidAreaPreview switches following on again.
    m_view.setFollowCar(false);
    viewer->setCameraHeadingMode(session, instance, 1, nullptr);
    mapviewer::GeoBoundingBox box;
    box.north = m_preview.north + latMargin;
    box.west = m_preview.west - lonMargin;
    box.south = m_preview.south - latMargin;
    box.east = m_preview.east + lonMargin;
    viewer->setMapViewBoundingBox(session, instance, box, token);
    // Places the camera one longitude margin west of the square's centre: with centre 11.50 and
    // margin 0.01 it goes to 11.49. onCreatePolygon later moves it to the centre itself, once the
    // polygon is confirmed.
    viewer->setCameraPosition(session, instance,
                              {m_preview.centre.latitude, m_preview.centre.longitude - lonMargin},
                              nullptr);
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapAvoidAreas::DeleteAvoidAreaPreview(Call<Map::DeleteAvoidAreaPreviewRecord> call) {
    m_view.m_logContext.debug("DeleteAvoidAreaPreview");
    // Does nothing when there is no preview; the camera returns to the car and the call succeeds
    // all the same.
    removePreview();
    m_view.setFollowCar(true);
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapAvoidAreas::onCreatePolygon(Ticket ticket) {
    if (ticket == storedPolygonToken()) m_view.m_logContext.debug("AvoidArea CreatePolygon successful ");
    // The preview may have been deleted or the view closed between the request and this answer;
    // the camera is then not moved.
    if (ticket != static_cast<Ticket>(&m_preview) || m_preview.elementId == 0 || !viewReady()) return;
    m_view.m_mapViewerControl->setCameraPosition(m_view.m_mapSessionHandle,
                                                 m_view.m_mapViewInstanceHandle,
                                                 m_preview.centre, nullptr);
}

void BLMapAvoidAreas::onSetMapViewBoundingBox(Ticket ticket) {
    if (ticket == static_cast<Ticket>(&m_preview)) m_view.m_logContext.debug("onSetMapViewBoundingBox");
}
void BLMapAvoidAreas::onSetMapViewBoundingBoxError(Ticket ticket) {
    if (ticket == static_cast<Ticket>(&m_preview))
        m_view.m_logContext.debug("onSetMapViewBoundingBoxError");
}
void BLMapAvoidAreas::onSetMapViewBoundingBoxNotProcessed(Ticket ticket) {
    if (ticket == static_cast<Ticket>(&m_preview))
        m_view.m_logContext.debug("SetMapViewBoundingBox notProcessed");
}

// -- Add and edit --------------------------------------------------------------------------------

void BLMapAvoidAreas::AddAvoidArea(Call<Map::AddAvoidAreaRecord> call) {
    m_view.m_logContext.debug("Call<Map::AddAvoidArea> processed");
    if (!storableTexts(call->m_Argument.Name, call->m_Argument.Address)) {
        ::qz::comm::failCall(call);
        return;
    }
    // The adds still waiting for the engine count: each may yet be stored.
    const std::size_t bound = proto::storedListBound();
    // Pending edits are not counted, because they replace an area that is already in the list.
    // With a bound of 100, 98 stored areas and 2 pending adds refuse the next one, although 2
    // places still look free.
    const std::size_t pending = static_cast<std::size_t>(
        std::count_if(m_requests.begin(), m_requests.end(), [](const Request& r) { return !r.add.isEmpty(); }));
    if (m_view.m_localMapSettings->m_avoidAreaProtoInfoList.size() + pending >= bound) {
        // One more would be left out when the settings are read at the next start.
        m_view.m_logContext.warn(
            "AddAvoidArea: refused, %zu avoid areas are stored or being added, as many as [bounds] list_entries keeps",
            bound);
        ::qz::comm::failCall(call);
        return;
    }
    double millimetres = 0;
    // Tested before the request is created, so that a failure here needs only the call answered
    // and no entry removed.
    if (!viewReady() || m_blocking == nullptr || !millimetresPerPixel(millimetres)) {
        m_view.m_logContext.error("AddAvoidArea: no map view, blocking service or scale yet");
        ::qz::comm::failCall(call);
        return;
    }
    const Map::AddAvoidAreaArg& arg = call->m_Argument;
    LocalMapSettings& settings = *m_view.m_localMapSettings;
    // The entry must be in the list before its address can serve as the ticket, so it is created
    // there and filled in place.
    m_requests.emplace_back();
    Request& entry = m_requests.back();
    entry.add = call;
    entry.area.name = arg.Name;
    entry.area.address = arg.Address;
    // Both ids are drawn now and not when the area is stored, so two adds waiting at once cannot
    // get the same one. An add that fails later leaves a gap in the numbering.
    entry.area.id = nextId(lastAreaId(), settings.nextAvoidAreaId());
    entry.area.elementId = nextId(lastElementId(), settings.nextAvoidAreaPolygonId());
    entry.area.scaleId = m_view.m_scaleId;
    // Horizontal pixels times millimetres per pixel, divided by 1000, gives metres: from x = 100
    // to x = 220 at 5000 mm per pixel is 120 * 5000 / 1000 = 600 m. The vertical extent is not
    // used, as the area is a square, and the absolute value allows the two corners in either
    // order.
    entry.edgeLength = std::abs(arg.To.xPos - arg.From.xPos) * millimetres / 1000.0;
    m_view.m_logContext.debug("generate sHMIAvoidAreaUID = %llu",
                              static_cast<unsigned long long>(entry.area.id));
    convertOverlayCentre(entry);
}

void BLMapAvoidAreas::EditAvoidArea(Call<Map::EditAvoidAreaRecord> call) {
    m_view.m_logContext.debug("Call<Map::EditAvoidArea> processed");
    const Map::EditAvoidAreaArg& arg = call->m_Argument;
    if (!storableTexts(arg.Name, arg.Address)) {
        ::qz::comm::failCall(call);
        return;
    }
    const Area* stored = find(arg.AvoidAreaId);
    double millimetres = 0;
    if (stored == nullptr) {
        m_view.m_logContext.debug(" Can't find id = %llu ",
                                  static_cast<unsigned long long>(arg.AvoidAreaId));
        ::qz::comm::failCall(call);
        return;
    }
    if (!viewReady() || m_blocking == nullptr || !millimetresPerPixel(millimetres)) {
        m_view.m_logContext.error("EditAvoidArea: no map view, blocking service or scale yet");
        ::qz::comm::failCall(call);
        return;
    }
    m_requests.emplace_back();
    Request& entry = m_requests.back();
    entry.edit = call;
    // Works on a copy that keeps the id, element id, blockage id and old shape. The stored area
    // stays as it is until the engine has accepted the new blockage, so a failed edit changes
    // nothing.
    entry.area = *stored;
    entry.area.name = arg.Name;
    entry.area.address = arg.Address;
    entry.area.scaleId = m_view.m_scaleId;
    entry.edgeLength = std::abs(arg.To.xPos - arg.From.xPos) * millimetres / 1000.0;
    convertOverlayCentre(entry);
}

void BLMapAvoidAreas::onConvertPixelCoordsToGeoCoords(
    Ticket ticket, const std::vector<mapviewer::GeoPosition>& positions) {
    Request* entry = request(ticket);
    // An unknown ticket belongs to another user of the viewer or to a request already ended. The
    // flag turns away a second conversion answer, which would otherwise add a second blockage for
    // the same request.
    if (entry == nullptr || entry->converted) return;
    if (positions.empty()) {
        fail(entry, "the engine converted no centre");
        return;
    }
    if (m_blocking == nullptr) {
        fail(entry, "no blocking service");
        return;
    }
    const mapviewer::GeoPosition& centre = positions.front();
    if (!entry->edit.isEmpty()) {
        m_view.m_logContext.debug("m_avoidAreaCenterGeoPos in onConvertPixelCoordsToGeoCoords");
        // Only a centre the engine placed moves an edited area; its name, address and scale
        // are taken all the same.
        if (centre.latitude == 0.0 || centre.longitude == 0.0) {
            keepEditedArea(entry);
            return;
        }
    }
    // Must be set before the blockage is requested: the addRectangularArea callbacks ignore
    // requests without it, and with it they can tell a ticket that has reached the second step.
    entry->converted = true;
    entry->area.center.latitude = centre.latitude;
    entry->area.center.longitude = centre.longitude;
    const BLMapCommandBroker::AvoidAreaPolygon square =
        BLMapCommandBroker::avoidAreaSquare(centre.latitude, centre.longitude, entry->edgeLength);
    // The corners are as personal as the centre.
    const char* where = common::positionKind(centre.latitude, centre.longitude);
    // Remembered before the blocking call, since an answer delivered from within that call would
    // erase the entry. From there on the entry is not touched any more.
    const bool adding = entry->edit.isEmpty();
    entry->area.corners.clear();
    for (const auto& c : square.corners) entry->area.corners.push_back({c.latitude, c.longitude});
    m_view.m_logContext.debug(
        "addAvoidAreaToBlocking:m_avoidAreaCenterGeoPos.m_latitude %s m_avoidAreaCenterGeoPos.m_longitude %s",
        where, where);
    pellium::blocking::BlockingInfo info;
    info.m_BlockingFlags = kBlockingFlags;
    info.m_RoutingMode = kRoutingMode;
    pellium::blocking::RectangularArea area;
    // The rectangle is described by two opposite corners, built from the square's four edges:
    // south with west, and north with east.
    area.m_southwest = {square.south, square.west};
    area.m_northeast = {square.north, square.east};
    m_view.m_logContext.debug("Send AddRectangularArea to Blocking of PL");
    m_view.m_logContext.debug(
        "  info.m_BlockingFlags = %u, info.m_RoutingMode = %u, "
        "rectangularArea.m_northeast.m_latitude = %s, rectangularArea.m_northeast.m_longitude = %s, "
        "rectangularArea.m_southwest.m_latitude = %s, rectangularArea.m_southwest.m_longitude = %s",
        info.m_BlockingFlags, info.m_RoutingMode, where, where, where, where);
    // Second engine step, under the same ticket as the conversion, so the request is found again
    // when the blockage id or an error comes back.
    m_blocking->addRectangularArea(info, area, ticket);
    if (adding) {
        m_view.m_logContext.debug("calculateAndShowAvoidAreaGeoPos called");
        m_view.m_logContext.debug("calculateAvoidAreaGeoPos(%s, %s)", where, where);
        m_view.m_logContext.debug(
            "topLeft2D.m_latitude %s topLeft2D.m_longitude %s topRight2D.m_Latitude %s topRight2D.m_longitude %s "
            "bottomRight2D.m_latitude %s bottomRight2D.m_longitude %s bottomLeft2D.m_latitude %s "
            "bottomLeft2D.m_longitude %s",
            where, where, where, where, where, where, where, where);
    } else {
        m_view.m_logContext.debug("convertScreenCordinateToGeoPos calculateAvoidAreaGeoPos(%s, %s)", where,
                                  where);
    }
}

// Finishes an edit without the second engine step. Centre, corners and blockage stay as stored, so
// nothing is redrawn.
void BLMapAvoidAreas::keepEditedArea(Request* entry) {
    // The area is looked up anew, because it may have been deleted while the conversion was under
    // way.
    Area* stored = find(entry->area.id);
    if (stored == nullptr) {
        fail(entry, "deleted meanwhile");
        return;
    }
    stored->name = entry->area.name;
    stored->address = entry->area.address;
    stored->scaleId = entry->area.scaleId;
    Map::EditAvoidAreaRes result;
    result.AvoidAreaDetailInfo = detailOf(*stored);
    ::qz::comm::succeedCall(entry->edit, result);
    // The entry is erased last: the call answered above lives in it.
    m_requests.remove_if([entry](const Request& r) { return &r == entry; });
    // Saving is enough here. The blockage ids have not changed, so the route controller need not
    // hear of it as it does in storeAndTell.
    if (m_view.m_mapController != nullptr) m_view.m_mapController->executePersistSettings();
}

void BLMapAvoidAreas::onConvertPixelCoordsToGeoCoordsError(Ticket ticket) {
    if (Request* entry = request(ticket)) fail(entry, "the engine could not convert the centre");
}

void BLMapAvoidAreas::onConvertPixelCoordsToGeoCoordsNotProcessed(Ticket ticket) {
    if (Request* entry = request(ticket)) fail(entry, "the centre conversion was not processed");
}

// Last step of an add or edit: the engine has made the blockage, and now the area enters or
// changes the stored list, is drawn, and the waiting caller gets its answer.
void BLMapAvoidAreas::onAddRectangularArea(Ticket ticket, std::uint32_t blockage) {
    Request* entry = request(ticket);
    if (entry == nullptr || !entry->converted) return;
    // Set before the area is copied into the list, as later deletions and edits find the blockage
    // to remove through the stored id.
    entry->area.blockageId = blockage;
    std::vector<Area>& areas = m_view.m_localMapSettings->m_avoidAreaProtoInfoList;
    if (!entry->add.isEmpty()) {
        // The vector may move its elements here, which invalidates pointers from find(); the lines
        // below therefore use the request's own copy.
        areas.push_back(entry->area);
        draw(entry->area, "showAvoidAreaInMap called");
        Map::AddAvoidAreaRes result;
        result.AvoidAreaDetailInfo = detailOf(entry->area);
        ::qz::comm::succeedCall(entry->add, result);
    } else {
        Area* stored = find(entry->area.id);
        if (stored == nullptr) {
            // Deleted while the edit waited: its new blockage goes too.
            removeBlockages({blockage}, editRemovalToken());
            fail(entry, "deleted meanwhile");
            return;
        }
        // The old blockage goes only now that the new one exists, so the area is not left
        // unblocked in between. It also has to happen before the assignment below, which
        // overwrites the old blockage id.
        removeBlockages({stored->blockageId}, editRemovalToken());
        *stored = entry->area;
        // An edit keeps the element id, so the old polygon must be removed before the new shape is
        // created under the same id. An area hidden before the edit is not in m_drawn and skips
        // the removal, but it is drawn again by the next line.
        if (m_drawn.count(stored->elementId) != 0) destroy({stored->elementId});
        draw(*stored, "showAvoidAreaInMap called");
        Map::EditAvoidAreaRes result;
        result.AvoidAreaDetailInfo = detailOf(*stored);
        ::qz::comm::succeedCall(entry->edit, result);
    }
    m_view.m_logContext.debug("m_avoidAreaProtoInfoList size %zu", areas.size());
    // The entry is gone after this line; storeAndTell works from the settings alone.
    m_requests.remove_if([entry](const Request& r) { return &r == entry; });
    storeAndTell();
}

void BLMapAvoidAreas::onAddRectangularAreaError(Ticket ticket) {
    Request* entry = request(ticket);
    // Nothing has been copied to the settings at this point: a failed add leaves no area behind,
    // and a failed edit leaves the stored one with its former shape and blockage.
    if (entry != nullptr && entry->converted) fail(entry, "the engine refused the blockage");
}

void BLMapAvoidAreas::onAddRectangularAreaNotProcessed(Ticket ticket) {
    Request* entry = request(ticket);
    if (entry != nullptr && entry->converted) fail(entry, "the blockage was not processed");
}

void BLMapAvoidAreas::onRemoveBlockages(Ticket) { m_view.m_logContext.debug("onRemoveBlockages callback"); }

// -- Stored areas --------------------------------------------------------------------------------

void BLMapAvoidAreas::MapDeleteAvoidArea(Call<Map::MapDeleteAvoidAreaRecord> call) {
    m_view.m_logContext.debug("Call<Map::MapDeleteAvoidArea> processed");
    std::vector<Area>& areas = m_view.m_localMapSettings->m_avoidAreaProtoInfoList;
    std::vector<std::uint32_t> blockages;
    for (std::uint64_t id : call->m_Argument.AvoidAreaIdListIn) {
        const auto it = std::find_if(areas.begin(), areas.end(),
                                     [id](const Area& area) { return area.id == id; });
        // Unknown ids are skipped and do not fail the call. An id given twice is found once, and
        // its second occurrence ends up here as well.
        if (it == areas.end()) {
            m_view.m_logContext.debug(" Can't find to deleted id = %llu ",
                                      static_cast<unsigned long long>(id));
            continue;
        }
        // The blockage id must be taken before the erase, which invalidates the iterator.
        blockages.push_back(it->blockageId);
        areas.erase(it);
    }
    // Finds the polygons to remove by comparing m_drawn with the stored list, so it has to run
    // after the erasures above.
    dropRemovedAreas();
    removeBlockages(blockages, deleteRemovalToken());
    // Runs once after the whole batch, so three deleted areas cause one save and one message to
    // the route controller.
    storeAndTell();
    ::qz::comm::succeedCall(call, Map::MapDeleteAvoidAreaRes());
}

void BLMapAvoidAreas::ShowAvoidArea(Call<Map::ShowAvoidAreaRecord> call) {
    m_view.m_logContext.debug("Call<Map::ShowAvoidArea> processed");
    const Area* area = find(call->m_Argument.AvoidAreaId);
    if (area == nullptr) {
        m_view.m_logContext.debug(" Can't find id = %llu ",
                                  static_cast<unsigned long long>(call->m_Argument.AvoidAreaId));
        ::qz::comm::failCall(call);
        return;
    }
    if (!viewReady()) {
        m_view.m_logContext.error(
            "error could not process Call<ShowAvoidArea>, no valid m_mapViewInstanceHandle)");
        ::qz::comm::failCall(call);
        return;
    }
    // Otherwise following the car would compete with the camera position set below.
    m_view.setFollowCar(false);
    // A stored scale the view's list does not hold (settings of another map) is not asked for.
    if (area->scaleId < m_view.m_scaleList.size())
        m_view.m_mapViewerControl->setMapViewScale(
            m_view.m_mapSessionHandle, m_view.m_mapViewInstanceHandle, area->scaleId, nullptr);
    m_view.m_mapViewerControl->setCameraPosition(m_view.m_mapSessionHandle,
                                                 m_view.m_mapViewInstanceHandle,
                                                 {area->center.latitude, area->center.longitude},
                                                 nullptr);
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapAvoidAreas::HideAvoidArea(Call<Map::HideAvoidAreaRecord> call) {
    m_view.m_logContext.debug("Call<Map::HideAvoidArea> processed");
    const Area* area = find(call->m_Argument.AvoidAreaId);
    if (area == nullptr) {
        m_view.m_logContext.debug(" Can't find id = %llu ",
                                  static_cast<unsigned long long>(call->m_Argument.AvoidAreaId));
        ::qz::comm::failCall(call);
        return;
    }
    // Removes the polygon alone: the area stays stored and its blockage stays in force. The next
    // showStoredAreas draws it again, as being hidden is not remembered.
    destroy({area->elementId});
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapAvoidAreas::GetAvoidArea(Call<Map::GetAvoidAreaRecord> call) {
    const std::vector<Area>& areas = m_view.m_localMapSettings->m_avoidAreaProtoInfoList;
    m_view.m_logContext.debug("Call<Map::GetAvoidArea> processed");
    m_view.m_logContext.debug("m_localMapSettings.m_avoidAreaProtoInfoList.size() %zu",
                              areas.size());
    Map::GetAvoidAreaRes result;
    // With no stored areas the list stays empty and the call still succeeds.
    for (const Area& area : areas) result.AvoidAreaDetailInfoList.push_back(detailOf(area));
    m_view.m_logContext.debug("hmiAvoidAreaDetailInfoList.size() %zu", result.AvoidAreaDetailInfoList.size());
    ::qz::comm::succeedCall(call, result);
}

// Brings the map in line with the settings: what was drawn is removed, then the whole stored list
// is drawn, including areas hidden in the meantime. A view that is not ready is left untouched, so
// a later call can do the work.
void BLMapAvoidAreas::showStoredAreas() {
    const std::vector<Area>& areas = m_view.m_localMapSettings->m_avoidAreaProtoInfoList;
    m_view.m_logContext.debug("m_avoidAreaProtoInfoList size: %zu", areas.size());
    if (!viewReady()) return;
    // What the view drew before is replaced: edited areas change shape under the same id.
    destroy(std::vector<std::uint64_t>(m_drawn.begin(), m_drawn.end()));
    for (const Area& area : areas) draw(area, "showAvoidAreaProtoInMap called");
}

// Removes polygons whose area has left the settings. If elements 3, 4 and 5 are drawn and the
// settings hold 3 and 5, element 4 is destroyed. The ids are gathered first because destroy()
// erases from m_drawn, which must not happen while the loop walks it.
void BLMapAvoidAreas::dropRemovedAreas() {
    std::vector<std::uint64_t> gone;
    for (std::uint64_t id : m_drawn) {
        const auto& areas = m_view.m_localMapSettings->m_avoidAreaProtoInfoList;
        if (std::none_of(areas.begin(), areas.end(),
                         [id](const Area& area) { return area.elementId == id; }))
            gone.push_back(id);
    }
    destroy(gone);
}

// -- The view's operations -----------------------------------------------------------------------

#define QZ_MAP_AVOID_AREA_FORWARD(Op) \
    void BLMapCommandBroker::Op(Call<Map::Op##Record> call) { m_avoidAreas->Op(call); }
// Expands to one forwarding method of the broker per operation in the list. An operation added
// there needs a method of the same name in BLMapAvoidAreas that takes the matching record's call,
// or this line does not compile.
QZ_MAP_BROKER_AVOID_AREA_OPERATIONS(QZ_MAP_AVOID_AREA_FORWARD)
#undef QZ_MAP_AVOID_AREA_FORWARD

void BLMapCommandBroker::dropRemovedAvoidAreas() { m_avoidAreas->dropRemovedAreas(); }

}  // namespace map
}  // namespace mgr
}  // namespace bl
