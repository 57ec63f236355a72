#include "proto/LocalMapSettings.h"

#include "proto/StoredElements.h"

#include <algorithm>
#include <limits>

namespace bl::mgr::map {

namespace pb = proto::settings::map;

namespace {

bool fitsScaleId(int64_t value)
{
    return value >= 0 && value <= std::numeric_limits<uint16_t>::max();
}

void writeMapSettings(const LocalMapSettings::MapSettings& s, pb::MapSettings& m)
{
    m.set_maporientation(static_cast<pb::MapOrientation>(s.mapOrientation));
    m.set_maplongrange(s.mapLongRange);
    m.set_mapcolorstyle(static_cast<pb::MapColorStyle>(s.mapColorStyle));
    m.set_maptextsize(static_cast<pb::MapTextSize>(s.mapTextSize));
    m.set_northupzoomout(s.northUpZoomOut);
    m.set_isautozoomenabled(s.isAutoZoomEnabled);
    m.set_isautoshowturnlistonfreewayenabled(s.isAutoShowTurnListOnFreewayEnabled);
    m.set_isaudiodisplayonmapenabled(s.isAudioDisplayOnMapEnabled);
    m.set_isshowallfreewayexitsonmapenabled(s.isShowAllFreewayExitsOnMapEnabled);
    m.set_mapleftvieworientation(static_cast<pb::MapOrientation>(s.mapLeftViewOrientation));
    m.set_mapleftviewlongrange(s.mapLeftViewLongRange);
    m.set_mapleftviewmapscale(static_cast<int32_t>(s.mapLeftViewMapScale));
    m.set_issmallstepzoomingonmapenabled(s.isSmallStepZoomingOnMapEnabled);
    m.set_isweatherdisplayenabled(s.isWeatherDisplayEnabled);
    m.set_istrafficdisplayenabled(s.isTrafficDisplayEnabled);
    m.set_isjunctionviewenabled(s.isJunctionViewEnabled);
    m.set_isthreedbuildingenabled(s.isThreeDBuildingEnabled);
    m.set_isthreedlandmarkenabled(s.isThreeDLandmarkEnabled);
    m.set_isshowmapsatelliteviewenabled(s.isShowMapSatelliteViewEnabled);
    m.set_maplightmode(static_cast<pb::MapLightMode>(s.mapLightMode));
    m.set_mappitch(static_cast<pb::MapPitch>(s.mapPitch));
    m.set_isdirectionlineenabled(s.isDirectionLineEnabled);
}

void readMapSettings(const pb::MapSettings& m, LocalMapSettings::MapSettings& s)
{
    s.mapOrientation = m.maporientation();
    s.mapLongRange = m.maplongrange();
    s.mapColorStyle = m.mapcolorstyle();
    s.mapTextSize = m.maptextsize();
    s.northUpZoomOut = m.northupzoomout();
    s.isAutoZoomEnabled = m.isautozoomenabled();
    s.isAutoShowTurnListOnFreewayEnabled = m.isautoshowturnlistonfreewayenabled();
    s.isAudioDisplayOnMapEnabled = m.isaudiodisplayonmapenabled();
    s.isShowAllFreewayExitsOnMapEnabled = m.isshowallfreewayexitsonmapenabled();
    s.mapLeftViewOrientation = m.mapleftvieworientation();
    s.mapLeftViewLongRange = m.mapleftviewlongrange();
    s.mapLeftViewMapScale = static_cast<uint32_t>(m.mapleftviewmapscale());
    s.isSmallStepZoomingOnMapEnabled = m.issmallstepzoomingonmapenabled();
    s.isWeatherDisplayEnabled = m.isweatherdisplayenabled();
    s.isTrafficDisplayEnabled = m.istrafficdisplayenabled();
    s.isJunctionViewEnabled = m.isjunctionviewenabled();
    s.isThreeDBuildingEnabled = m.isthreedbuildingenabled();
    s.isThreeDLandmarkEnabled = m.isthreedlandmarkenabled();
    s.isShowMapSatelliteViewEnabled = m.isshowmapsatelliteviewenabled();
    s.mapLightMode = m.maplightmode();
    s.mapPitch = m.mappitch();
    s.isDirectionLineEnabled = m.isdirectionlineenabled();
}

}  // namespace

LocalMapSettings::LocalMapSettings()
{
    resetToDefaults();
}

bool LocalMapSettings::toProto(Message& message)
{
    // A listener may copy state into this holder; the copy for its loop stays valid if it
    // removes itself meanwhile.
    const auto listeners = m_listeners;
    for (proto::ISettingsListener<LocalMapSettings>* listener : listeners) {
        listener->updateSettings(*this);
    }

    writeMapSettings(mapSettings, *message.mutable_mapsettings());

    pb::MapTextFilterSettings& filters = *message.mutable_maptextfiltersettings();
    filters.set_roadnamefilter(mapTextFilterSettings.roadNameFilter);
    filters.set_facilitynamefilter(mapTextFilterSettings.facilityNameFilter);
    filters.set_placenamefilter(mapTextFilterSettings.placeNameFilter);
    filters.set_intersectionnamefilter(mapTextFilterSettings.intersectionNameFilter);

    if (!poiCategoryIds.empty()) {
        pb::MapIconSettings& icons = *message.mutable_mapiconsettings();
        for (int32_t category : poiCategoryIds) {
            icons.add_enabledmappoicategories(static_cast<pb::MapIconCategory>(category));
        }
    }

    pb::MapDetailTriggerSettings& triggers = *message.mutable_mapdetailtriggersettings();
    triggers.set_addressbookicons(mapDetailTriggerSettings.addressBookIcons);
    triggers.set_tmctrafficicons(mapDetailTriggerSettings.tmcTrafficIcons);
    triggers.set_destinationwaypointicons(mapDetailTriggerSettings.destinationWaypointIcons);
    triggers.set_showpopupforpois(mapDetailTriggerSettings.showPopUpForPOIs);
    triggers.set_latlonginfo(mapDetailTriggerSettings.latLongInfo);
    triggers.set_streets(mapDetailTriggerSettings.streets);

    // Each part keeps the Map interface record of its name: ChangeMapViewSettings carries the map
    // view and MapViewSettings the split mode, whatever their single field is called. Stored
    // files hold the numbers this way round.
    message.mutable_changemapviewsettings()->set_maphmisplitmode(static_cast<pb::MapHmiSplitMode>(mapView));
    message.mutable_mapviewsettings()->set_mapview(static_cast<pb::MapView>(mapHMISplitMode));

    {
        std::lock_guard<std::mutex> lock(m_trackingMutex);
        pb::MapTrackingDotsSettings& tracking = *message.mutable_maptrackingdotssettings();
        tracking.set_istrackingdotdisplayonmapenabled(isTrackingDotDisplayOnMapEnabled);
        tracking.set_maptrackingdotsdistance(
            static_cast<pb::MapTrackingDotsDistance>(mapTrackingDotsDistance));
        for (const TrackDot& dot : trackList) {
            pb::MapTrackDotType& stored = *tracking.add_trackingdots();
            stored.set_latitude(dot.latitude);
            stored.set_longitude(dot.longitude);
            stored.set_dotvalue(dot.dotValue);
        }
    }

    message.mutable_mapscale()->set_scaleid(mapScaleId);

    if (!m_avoidAreaProtoInfoList.empty()) {
        pb::AvoidAreaProtoInfoList& areas = *message.mutable_avoidareaprotoinfolist();
        for (const AvoidAreaProtoInfo& area : m_avoidAreaProtoInfoList) {
            pb::AvoidAreaProtoInfo& stored = *areas.add_avoidareaprotoinfos();
            stored.set_name(area.name);
            stored.set_avoidareaid(area.id);
            stored.set_address(area.address);
            stored.set_blockageid(area.blockageId);
            stored.set_polygonid(area.elementId);
            stored.set_centerlatitude(area.center.latitude);
            stored.set_centerlongitude(area.center.longitude);
            stored.set_mapscaleid(area.scaleId);
            for (const GeoPos2D& corner : area.corners) {
                pb::GeoPos2D& pos = *stored.add_cornerpositions();
                pos.set_latitude(corner.latitude);
                pos.set_longitude(corner.longitude);
            }
        }
    }
    return true;
}

namespace {

// The stored lists as the holder keeps them, an entry at a time, from a message or from the
// stored bytes: the newest kMaxTrackDots tracking dots (the largest ring the tracker may be given
// holds no more), and the first POI categories and avoid areas up to [bounds] list_entries each
// (neither list has a bound of its own; both go out whole, to the HMI and to the engine, as no
// list a caller hands in may be longer), each area with no more than the four corners of its square.
struct StoredLists {
    const std::size_t bound = proto::storedListBound();
    // The newest dots, as a ring once it is full: the oldest at `oldest`.
    std::vector<LocalMapSettings::TrackDot> dots;
    std::size_t oldest = 0;
    std::size_t dotsLeftOut = 0;
    std::vector<int32_t> categories;
    std::size_t categoriesLeftOut = 0;
    std::vector<LocalMapSettings::AvoidAreaProtoInfo> areas;
    std::size_t areasLeftOut = 0;
    std::size_t cornersLeftOut = 0;

    void takeDot(const pb::MapTrackDotType& dot)
    {
        const LocalMapSettings::TrackDot kept{dot.latitude(), dot.longitude(), dot.dotvalue()};
        if (dots.size() < LocalMapSettings::kMaxTrackDots) {
            dots.push_back(kept);
            return;
        }
        dots[oldest] = kept;
        oldest = (oldest + 1) % dots.size();
        ++dotsLeftOut;
    }

    // Oldest first again.
    std::vector<LocalMapSettings::TrackDot> takeDots()
    {
        std::rotate(dots.begin(), dots.begin() + static_cast<std::ptrdiff_t>(oldest), dots.end());
        return std::move(dots);
    }

    void takeCategory(int32_t category)
    {
        if (categories.size() >= bound) {
            ++categoriesLeftOut;
            return;
        }
        categories.push_back(category);
    }

    // Whether one more area is kept; the corners of one that is are taken with takeCorner.
    bool roomForArea()
    {
        if (areas.size() < bound) {
            return true;
        }
        ++areasLeftOut;
        return false;
    }

    void takeArea(const pb::AvoidAreaProtoInfo& stored, std::vector<LocalMapSettings::GeoPos2D> corners)
    {
        LocalMapSettings::AvoidAreaProtoInfo area;
        area.name = stored.name();
        area.id = stored.avoidareaid();
        area.address = stored.address();
        area.blockageId = stored.blockageid();
        area.elementId = stored.polygonid();
        if (fitsScaleId(stored.mapscaleid())) {
            area.scaleId = static_cast<uint16_t>(stored.mapscaleid());
        }
        area.center = {stored.centerlatitude(), stored.centerlongitude()};
        area.corners = std::move(corners);
        areas.push_back(std::move(area));
    }

    void takeCorner(const pb::GeoPos2D& corner, std::vector<LocalMapSettings::GeoPos2D>& corners)
    {
        if (corners.size() >= LocalMapSettings::kAvoidAreaCorners) {
            ++cornersLeftOut;
            return;
        }
        corners.push_back({corner.latitude(), corner.longitude()});
    }
};

}  // namespace

bool LocalMapSettings::fromProto(const Message& message)
{
    StoredLists lists;
    for (const pb::MapTrackDotType& dot : message.maptrackingdotssettings().trackingdots()) {
        lists.takeDot(dot);
    }
    for (int category : message.mapiconsettings().enabledmappoicategories()) {
        lists.takeCategory(category);
    }
    for (const pb::AvoidAreaProtoInfo& stored : message.avoidareaprotoinfolist().avoidareaprotoinfos()) {
        if (!lists.roomForArea()) {
            continue;
        }
        std::vector<GeoPos2D> corners;
        for (const pb::GeoPos2D& corner : stored.cornerpositions()) {
            lists.takeCorner(corner, corners);
        }
        lists.takeArea(stored, std::move(corners));
    }
    takeOver(message, lists.takeDots(), lists.categories, lists.areas);
    return true;
}

bool LocalMapSettings::fromBytes(const void* data, std::size_t size, std::string& leftOut)
{
    StoredLists lists;
    pb::MapTrackDotType dot;
    pb::AvoidAreaProtoInfo area;
    pb::GeoPos2D corner;
    std::string areaRest;
    // An area at a time, and its corners a corner at a time: a forged area of millions of
    // corners holds four, and one beyond the bound none.
    const proto::ElementTake takeArea = [&](const void* element, std::size_t length) {
        const bool kept = lists.roomForArea();
        std::vector<GeoPos2D> corners;
        if (!proto::forEachStoredElement(element, length, {pb::AvoidAreaProtoInfo::kCornerPositionsFieldNumber},
                                         proto::decodedElements(corner,
                                                                [&](const pb::GeoPos2D& c) {
                                                                    if (kept) lists.takeCorner(c, corners);
                                                                }),
                                         &areaRest) ||
            !area.ParseFromString(areaRest)) {
            return false;
        }
        if (kept) {
            lists.takeArea(area, std::move(corners));
        }
        return true;
    };
    std::string withoutDots;
    std::string withoutCategories;
    std::string rest;
    Message message;
    if (!proto::forEachStoredElement(
            data, size,
            {Message::kMapTrackingDotsSettingsFieldNumber, pb::MapTrackingDotsSettings::kTrackingDotsFieldNumber},
            proto::decodedElements(dot, [&](const pb::MapTrackDotType& d) { lists.takeDot(d); }), &withoutDots) ||
        !proto::forEachStoredNumber(
            withoutDots.data(), withoutDots.size(),
            {Message::kMapIconSettingsFieldNumber, pb::MapIconSettings::kEnabledMapPOICategoriesFieldNumber},
            [&](uint64_t category) {
                lists.takeCategory(static_cast<int32_t>(category));
                return true;
            },
            &withoutCategories) ||
        !proto::forEachStoredElement(
            withoutCategories.data(), withoutCategories.size(),
            {Message::kAvoidAreaProtoInfoListFieldNumber, pb::AvoidAreaProtoInfoList::kAvoidAreaProtoInfosFieldNumber},
            takeArea, &rest) ||
        !message.ParseFromString(rest)) {
        return false;
    }
    proto::noteLeftOut(leftOut, "tracking dots", lists.dots.size(), lists.dotsLeftOut, "newest");
    proto::noteLeftOut(leftOut, "POI categories", lists.categories.size(), lists.categoriesLeftOut);
    proto::noteLeftOut(leftOut, "avoid areas", lists.areas.size(), lists.areasLeftOut);
    proto::noteLeftOut(leftOut, "corners of an avoid area", kAvoidAreaCorners, lists.cornersLeftOut);
    takeOver(message, lists.takeDots(), lists.categories, lists.areas);
    return true;
}

void LocalMapSettings::takeOver(const Message& message, std::vector<TrackDot> dots,
                                std::vector<int32_t>& categories, std::vector<AvoidAreaProtoInfo>& areas)
{
    if (message.has_mapsettings()) {
        readMapSettings(message.mapsettings(), mapSettings);
    }
    if (message.has_maptextfiltersettings()) {
        const pb::MapTextFilterSettings& filters = message.maptextfiltersettings();
        mapTextFilterSettings.roadNameFilter = filters.roadnamefilter();
        mapTextFilterSettings.facilityNameFilter = filters.facilitynamefilter();
        mapTextFilterSettings.placeNameFilter = filters.placenamefilter();
        mapTextFilterSettings.intersectionNameFilter = filters.intersectionnamefilter();
    }

    poiCategoryIds = std::move(categories);

    if (message.has_mapdetailtriggersettings()) {
        const pb::MapDetailTriggerSettings& triggers = message.mapdetailtriggersettings();
        mapDetailTriggerSettings.addressBookIcons = triggers.addressbookicons();
        mapDetailTriggerSettings.tmcTrafficIcons = triggers.tmctrafficicons();
        mapDetailTriggerSettings.destinationWaypointIcons = triggers.destinationwaypointicons();
        mapDetailTriggerSettings.showPopUpForPOIs = triggers.showpopupforpois();
        mapDetailTriggerSettings.latLongInfo = triggers.latlonginfo();
        mapDetailTriggerSettings.streets = triggers.streets();
    }

    mapView = message.changemapviewsettings().maphmisplitmode();
    mapHMISplitMode = message.mapviewsettings().mapview();

    {
        std::lock_guard<std::mutex> lock(m_trackingMutex);
        const pb::MapTrackingDotsSettings& tracking = message.maptrackingdotssettings();
        isTrackingDotDisplayOnMapEnabled = tracking.istrackingdotdisplayonmapenabled();
        mapTrackingDotsDistance = tracking.maptrackingdotsdistance();
        trackList = std::move(dots);
    }

    if (message.has_mapscale() && fitsScaleId(message.mapscale().scaleid())) {
        mapScaleId = static_cast<uint16_t>(message.mapscale().scaleid());
    }

    m_avoidAreaProtoInfoList = std::move(areas);
}

void LocalMapSettings::resetToDefaults()
{
    MapSettings& s = mapSettings;
    s.mapOrientation = pb::MAP_ORIENTATION_NORTH_UP;
    s.mapPitch = pb::MAP_PITCH_2D;
    s.mapLongRange = true;
    s.mapColorStyle = pb::MAP_COLOR_STYLE_TYPE_1;
    s.mapLightMode = pb::MAP_LIGHT_MODE_AUTO;
    s.mapTextSize = pb::MAP_TEXT_SIZE_MEDIUM;
    s.northUpZoomOut = false;
    s.isAutoZoomEnabled = false;
    s.isAutoShowTurnListOnFreewayEnabled = false;
    s.isAudioDisplayOnMapEnabled = true;
    s.isShowAllFreewayExitsOnMapEnabled = false;
    s.mapLeftViewOrientation = pb::MAP_ORIENTATION_NORTH_UP;
    s.mapLeftViewLongRange = true;
    s.mapLeftViewMapScale = 2;
    s.isSmallStepZoomingOnMapEnabled = false;
    // Weather, traffic and junction view display are not part of the reset.
    s.isThreeDBuildingEnabled = true;
    s.isThreeDLandmarkEnabled = true;
    s.isShowMapSatelliteViewEnabled = false;
    s.isDirectionLineEnabled = true;

    mapHMISplitMode = pb::MAP_HMI_SPLIT_MODE_FULL_MAP;
    {
        std::lock_guard<std::mutex> lock(m_trackingMutex);
        isTrackingDotDisplayOnMapEnabled = true;
        mapTrackingDotsDistance = pb::MAP_TRACKING_DOTS_DISTANCE_TWO_HUNDRED_METER;
        trackList.clear();
    }
    mapView = pb::MAPVIEW_2D;
    mapScaleId = 3;
    poiCategoryIds = {1179, 101, 201, 202};
    mapDetailTriggerSettings = {true, true, true, true, true, true};
    mapTextFilterSettings = {true, true, true, true};
    m_avoidAreaProtoInfoList.clear();
}

const char* LocalMapSettings::getSettingsName() const
{
    return kSettingsName;
}

void LocalMapSettings::addSettingsListener(proto::ISettingsListener<LocalMapSettings>* listener)
{
    if (listener != nullptr && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end()) {
        m_listeners.push_back(listener);
    }
}

void LocalMapSettings::removeSettingsListener(proto::ISettingsListener<LocalMapSettings>* listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

uint64_t LocalMapSettings::nextAvoidAreaId() const
{
    return m_avoidAreaProtoInfoList.empty() ? 1 : m_avoidAreaProtoInfoList.back().id + 1;
}

uint64_t LocalMapSettings::nextAvoidAreaPolygonId() const
{
    return m_avoidAreaProtoInfoList.empty() ? kFirstAvoidAreaPolygonId
                                            : m_avoidAreaProtoInfoList.back().elementId + 1;
}

}  // namespace bl::mgr::map
