// The main view's tracking dots: the tracker's life, its settings and the Map operations.

#include "map/BLMapCommandBroker.h"
#include "map/BLMapTracking.h"

#include "idl/mgr/navigation/MapSettings.h"

namespace bl {
namespace mgr {
namespace map {

namespace {
namespace MapSettings = ::qz::iface::mgr::com::quellor::navigation::MapSettings;
}  // namespace

// Replaces the main view's tracker and fills it from the stored dots. Where a tracker already
// exists, destroyTracker first writes its points to the settings, so the copy taken below hands
// them to the new one.
void BLMapCommandBroker::createTracker() {
    if (mapViewId() != MapInfos::MapViewId::PRIMARY) return;
    destroyTracker();
    m_mapTracker.reset(new BLMapTracking(
        static_cast<const ::qz::core::ResourcesBinder&>(*this), m_mapSessionHandle, m_mapViewInstanceHandle, m_mapViewerControl,
        m_interfaceFactory != nullptr ? m_interfaceFactory->getPositioning() : nullptr,
        m_mapTrackingMaxPoints, m_mapTrackingExternalIconType, m_mapTrackPositions));
    std::vector<LocalMapSettings::TrackDot> stored;
    {
        // The block must end before applyMapTrackSettings, which locks the same non-recursive
        // mutex. The import then works on the copy, with no lock held.
        std::lock_guard<std::mutex> lock(m_localMapSettings->trackingMutex());
        stored = m_localMapSettings->trackList;
    }
    importTrackList(stored);
    // Has to be set before the next call, since applyMapTrackSettings returns at once while this
    // flag is false.
    m_mapTrackerCreated = true;
    applyMapTrackSettings();
    m_logContext.debug("MTRC Map Tracking created %p", static_cast<void*>(m_mapTracker.get()));
}

// The points stay in the settings: a tracker of the next session takes them over.
void BLMapCommandBroker::destroyTracker() {
    if (!m_mapTracker) return;
    // Must come before the reset: without a tracker, exportTrackList only returns the list already
    // stored, and the newer points would be lost.
    exportTrackList();
    m_mapTracker.reset();
}

// Reads both values under one lock so that they belong together, then uses the copies for the
// tracker and for the published status.
void BLMapCommandBroker::applyMapTrackSettings() {
    if (mapViewId() != MapInfos::MapViewId::PRIMARY || !m_mapTracker || !m_mapTrackerCreated) return;
    bool enabled = false;
    std::int32_t distance = 0;
    {
        std::lock_guard<std::mutex> lock(m_localMapSettings->trackingMutex());
        enabled = m_localMapSettings->isTrackingDotDisplayOnMapEnabled;
        distance = m_localMapSettings->mapTrackingDotsDistance;
    }
    setTrackingDotsDistance(distance);
    enableTrackingDots(enabled);
    Map::MapTrackingDotsSettingsStatus status;
    status.mapTrackingDotsSettings.isTrackingDotDisplayOnMapEnabled = enabled;
    status.mapTrackingDotsSettings.mapTrackingDotsDistance =
        static_cast<MapSettings::MapTrackingDotsDistance>(distance);
    m_attributes.get<Map::MapTrackingDotsSettingsAttribute>().setValue(status);
    m_logContext.debug(
        "applyMapTrackSettings-Primary : send broadCast mapTrackSettings to HMI, enable = %d, "
        "distance = %d",
        enabled ? 1 : 0, distance);
}

// Changes the tracker alone and leaves the stored distance untouched. The result is true even when
// there is no tracker.
bool BLMapCommandBroker::setTrackingDotsDistance(std::int32_t metres) {
    if (m_mapTracker) m_mapTracker->setMinDistance(metres);
    return true;
}

bool BLMapCommandBroker::enableTrackingDots(bool enable) {
    if (m_mapTracker) {
        if (enable) m_mapTracker->enableTrack();
        else m_mapTracker->disableTrack();
    }
    return true;
}

std::int32_t BLMapCommandBroker::getTrackingDotsDistance() {
    std::lock_guard<std::mutex> lock(m_localMapSettings->trackingMutex());
    return m_localMapSettings->mapTrackingDotsDistance;
}

bool BLMapCommandBroker::isTrackingDotsEnabled() {
    std::lock_guard<std::mutex> lock(m_localMapSettings->trackingMutex());
    return m_localMapSettings->isTrackingDotDisplayOnMapEnabled;
}

// Refreshes the stored list and returns it. With a tracker, its points replace the whole list,
// weight going into dotValue; without one, the stored list comes back unchanged. The return value
// is built while the lock is still held.
BLMapCommandBroker::TrackList BLMapCommandBroker::exportTrackList() {
    std::lock_guard<std::mutex> lock(m_localMapSettings->trackingMutex());
    if (m_mapTracker) {
        std::vector<LocalMapSettings::TrackDot> list;
        for (const BLMapTracking::TrackPoint& point : m_mapTracker->exportTrack())
            list.push_back({point.latitude, point.longitude, point.weight});
        m_localMapSettings->trackList = std::move(list);
    }
    return m_localMapSettings->trackList;
}

// The reverse of exportTrackList: dotValue becomes the weight again. An empty list is passed on
// too.
void BLMapCommandBroker::importTrackList(const TrackList& list) {
    if (!m_mapTracker) return;
    std::vector<BLMapTracking::TrackPoint> points;
    for (const LocalMapSettings::TrackDot& dot : list) {
        BLMapTracking::TrackPoint point;
        point.latitude = dot.latitude;
        point.longitude = dot.longitude;
        point.weight = dot.dotValue;
        points.push_back(point);
    }
    m_mapTracker->importTrack(points);
}

void BLMapCommandBroker::resetTrackingDots() {
    m_logContext.debug("resetTrackingDots");
    if (!m_mapTracker) return;
    m_logContext.debug("resetTrackingDots-DeleteAllPoints");
    m_mapTracker->deleteAllTrackPoints();
    // Overwrites the stored list with what the tracker holds after the deletion. Without this, the
    // next createTracker would import the deleted dots again.
    exportTrackList();
}

// Brings the dots in m_localMapSettings up to date; the argument itself is not read.
void BLMapCommandBroker::updateSettings(LocalMapSettings&) {
    m_logContext.debug("updateSettings ");
    // Only the main view records tracking dots.
    if (mapViewId() == MapInfos::MapViewId::PRIMARY) exportTrackList();
}

// Answers with success whether or not this view has a tracker.
void BLMapCommandBroker::DeleteAllTrackingDots(Call<Map::DeleteAllTrackingDotsRecord> call) {
    m_logContext.debug("DeleteAllTrackingDots");
    if (m_mapTracker) {
        m_logContext.debug("DeleteAllTrackingDots-DeleteAllPoints");
        m_mapTracker->deleteAllTrackPoints();
        exportTrackList();
    }
    ::qz::comm::succeedCallNoResult(call);
}

// Stores the new values without telling the tracker; they reach it and the published attribute the
// next time applyMapTrackSettings runs.
void BLMapCommandBroker::UpdateMapTrackingDotsSettings(
    Call<Map::UpdateMapTrackingDotsSettingsRecord> call) {
    m_logContext.debug("UpdateMapTrackingDotsSettings");
    const MapSettings::MapTrackingDotsSettings& value = call->m_Argument.mapTrackingDotsSettings;
    {
        std::lock_guard<std::mutex> lock(m_localMapSettings->trackingMutex());
        m_localMapSettings->mapTrackingDotsDistance =
            static_cast<std::int32_t>(value.mapTrackingDotsDistance);
        m_localMapSettings->isTrackingDotDisplayOnMapEnabled = value.isTrackingDotDisplayOnMapEnabled;
    }
    // Lifts the flag check in applyMapTrackSettings, which still needs an existing tracker.
    m_mapTrackerCreated = true;
    m_logContext.debug("map tracking changed. enabled = %d distance = %d",
                       value.isTrackingDotDisplayOnMapEnabled ? 1 : 0,
                       static_cast<int>(value.mapTrackingDotsDistance));
    ::qz::comm::succeedCallNoResult(call);
}

}  // namespace map
}  // namespace mgr
}  // namespace bl
