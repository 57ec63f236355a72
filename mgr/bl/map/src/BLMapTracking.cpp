/*
 * Records driven positions in a ring of fixed size and draws them on the map as icons, the dots of
 * a track. A position that passes the distance filter takes the next slot, pushing out the oldest
 * point and its dots once the ring is full. Dot ids are computed from the counters stored in a
 * point, so they can be rebuilt for removal as long as the point is unchanged. Hiding the track
 * removes only the icons and keeps the points, which lets it be shown again or exported.
 */
#include "map/BLMapTracking.h"

#include <cmath>

namespace bl {
namespace mgr {
namespace map {

namespace {
// Fills the upper half of the high id word; m_highCounter and the dot index are OR-ed in below it.
constexpr std::uint32_t ID_HIGH_TAG = 0xABAB0000u;
// Steps up with the run of one-bits at the low end of the index: 3 (0011) gives 2, 7 (0111) gives
// 3, 15 gives 4, and even indices give 0.
constexpr int LEVELS[16] = {0, 1, 0, 2, 0, 1, 0, 3, 0, 1, 0, 2, 0, 1, 0, 4};
constexpr double EARTH_RADIUS_M = 6371000.0;
// The track measures its distances with pi taken as 3.142 (about 0.013 % longer).
constexpr double TRACK_PI = 3.142;
}  // namespace

// The listeners are registered in the body, when the members are already built. With a null
// positioning or viewer that side is simply left out.
BLMapTracking::BLMapTracking(const ::qz::core::ResourcesBinder& binder, std::uint8_t session,
                             std::uint8_t instance, MapViewerControl* viewer,
                             Positioning* positioning, std::uint32_t maxPoints,
                             std::uint32_t iconBase, bool requestPositions)
    : m_logContext("BLMapTracking"),
      m_viewer(viewer),
      m_positioning(positioning),
      m_session(session),
      m_instance(instance),
      m_iconBase(iconBase),
      // An empty ring has no slot to write: the default size instead.
      m_points(maxPoints == 0 ? DEFAULT_MAX_POINTS : maxPoints),
      m_posListener(binder, *this),
      m_mvcListener(binder, *this) {
    if (maxPoints == 0) m_logContext.warn("map_tracking_max_points 0 refused, %u used", DEFAULT_MAX_POINTS);
    if (m_positioning != nullptr) {
        m_positioning->addListener(&m_posListener);
        if (requestPositions) {
            m_positioning->subscribePosStatus();
            m_positionsRequested = true;
        }
    }
    if (m_viewer != nullptr) m_viewer->addListener(&m_mvcListener);
}

// The dots are removed first, while the viewer can still be called. Viewer and positioning must
// therefore outlive the tracker.
BLMapTracking::~BLMapTracking() {
    hideAllTrackDots();
    if (m_positioning != nullptr) {
        // Subscriptions are counted: only this tracker's own is given back.
        if (m_positionsRequested) m_positioning->unsubscribePosStatus();
        m_positioning->removeListener(&m_posListener);
    }
    if (m_viewer != nullptr) m_viewer->removeListener(&m_mvcListener);
}

// Great-circle distance in metres between two points in degrees. A step of 0.001 degrees of
// latitude gives about 111.2 m.
double BLMapTracking::haversineDistance(double lat1, double lon1, double lat2, double lon2) {
    const double toRadians = TRACK_PI / 180.0;
    const double dLat = std::sin((lat2 - lat1) * toRadians * 0.5);
    const double dLon = std::sin((lon2 - lon1) * toRadians * 0.5);
    const double a =
        dLat * dLat + std::cos(lat1 * toRadians) * std::cos(lat2 * toRadians) * dLon * dLon;
    return 2.0 * std::atan2(std::sqrt(a), std::sqrt(1.0 - a)) * EARTH_RADIUS_M;
}

int BLMapTracking::level(std::uint32_t counter) { return LEVELS[counter % 16]; }

// A point has one dot more than its level: counter 3 has level 2 and so three dots. Each id is
// eight bytes, low byte first: the counter, then the high word with the dot index in its second
// byte. For counter 3 and idHigh 0xABAB0000 the second id is 03 00 00 00 00 01 AB AB.
std::vector<BLMapTracking::ElementId> BLMapTracking::dotIds(const TrackPoint& point) {
    std::vector<ElementId> ids;
    const int dots = level(point.counter) + 1;
    for (int j = 0; j < dots; ++j) {
        const std::uint32_t high = point.idHigh | (static_cast<std::uint32_t>(j) << 8);
        ElementId id(8);
        for (int b = 0; b < 4; ++b) {
            id[b] = static_cast<std::uint8_t>(point.counter >> (8 * b));
            id[4 + b] = static_cast<std::uint8_t>(high >> (8 * b));
        }
        ids.push_back(id);
    }
    return ids;
}

// Index 0 is the point added last, m_validCount - 1 the oldest; beyond that the result is null.
const BLMapTracking::TrackPoint* BLMapTracking::newest(std::size_t i) const {
    if (i >= m_validCount) return nullptr;
    const std::size_t q = m_points.size();
    // The ring size is added before subtracting so that the unsigned value cannot wrap: with 5
    // slots and write position 0, the newest point is (0 + 5 - 1 - 0) % 5 = 4.
    const TrackPoint& point = m_points[(m_writePosition + q - 1 - i) % q];
    return point.valid ? &point : nullptr;
}

void BLMapTracking::onTrackPosition(double latitude, double longitude) {
    // A coordinate of exactly 0 in either part is not recorded.
    if (latitude == 0.0 || longitude == 0.0) return;
    // With an empty ring there is no last point, so the first position is taken without a distance
    // check.
    if (const TrackPoint* last = newest(0)) {
        if (haversineDistance(last->latitude, last->longitude, latitude, longitude) < m_minDistance)
            return;
    }
    addTrackPoint(latitude, longitude, POSITION_WEIGHT);
}

void BLMapTracking::addTrackPoint(double latitude, double longitude, double weight) {
    // The mutex has to be recursive: importTrack already holds it when it calls this.
    std::lock_guard<std::recursive_mutex> lock(m_ringMutex);
    TrackPoint& slot = m_points[m_writePosition];
    // Before the slot is overwritten, since the ids of the old dots come from its old counter.
    if (slot.valid) queueDotRemoval(slot, true);
    slot = TrackPoint{latitude, longitude, weight, m_nextCounter,
                      ID_HIGH_TAG | m_highCounter, true};
    if (m_validCount < m_points.size()) ++m_validCount;
    m_writePosition = (m_writePosition + 1) % m_points.size();
    // When the 32-bit counter wraps to 0 the high part moves on, so new ids differ from those of
    // the previous round.
    if (++m_nextCounter == 0) ++m_highCounter;
    if (dotsShown()) drawDots({&slot});
}

void BLMapTracking::queueDotRemoval(const TrackPoint& point, bool flush) {
    for (ElementId& id : dotIds(point)) m_pendingRemovals.push_back(std::move(id));
    if (flush) flushDotRemovals();
}

// Sends the collected ids in one call. The list is emptied even without a viewer, so nothing old
// is sent later.
void BLMapTracking::flushDotRemovals() {
    if (!m_pendingRemovals.empty() && m_viewer != nullptr)
        m_viewer->destroyElements(m_session, m_instance, m_pendingRemovals, nullptr);
    m_pendingRemovals.clear();
}

void BLMapTracking::drawDots(const std::vector<const TrackPoint*>& points) {
    if (m_viewer == nullptr || points.empty()) return;
    std::vector<::qz::sdk::com::quellor::pellium::mapviewer::Icon> icons;
    for (const TrackPoint* point : points) {
        std::int32_t j = 0;
        for (ElementId& id : dotIds(*point)) {
            ::qz::sdk::com::quellor::pellium::mapviewer::Icon icon;
            icon.id = std::move(id);
            icon.latitude = point->latitude;
            icon.longitude = point->longitude;
            icon.group = DOT_ICON_GROUP;
            // Each further dot of a point uses the next icon type: m_iconBase, m_iconBase + 1 and
            // so on.
            icon.type = static_cast<std::int32_t>(m_iconBase) + j++;
            icons.push_back(std::move(icon));
        }
    }
    m_viewer->createIcons(m_session, m_instance, icons, nullptr);
}

void BLMapTracking::hideAllTrackDots() {
    m_logContext.debug("Hiding %zu icons.", m_validCount);
    for (std::size_t i = 0; i < m_validCount; ++i)
        if (const TrackPoint* point = newest(i)) queueDotRemoval(*point, false);
    flushDotRemovals();
}

void BLMapTracking::showAllTrackDots() {
    std::lock_guard<std::recursive_mutex> lock(m_ringMutex);
    m_logContext.debug("Showing %zu icons.", m_validCount);
    // Also called when the viewer has gone: nothing is drawn then, the viewer that comes back
    // is given every dot.
    if (!dotsShown()) return;
    std::vector<const TrackPoint*> points;
    // Counts down from the oldest point to the newest; the test before the decrement keeps the
    // unsigned index from wrapping at 0.
    for (std::size_t i = m_validCount; i-- > 0;)
        if (const TrackPoint* point = newest(i)) points.push_back(point);
    drawDots(points);
}

// Empties the ring but leaves the write position and counters where they are, so points added
// later do not reuse the ids just removed.
void BLMapTracking::deleteAllTrackPoints() {
    for (TrackPoint& point : m_points) {
        if (!point.valid) continue;
        point.valid = false;
        queueDotRemoval(point, false);
    }
    flushDotRemovals();
    m_validCount = 0;
}

void BLMapTracking::enableTrack() {
    if (!m_disabled) return;
    m_logContext.debug("Enabling track. ");
    m_disabled = false;
    if (m_mvcListener.m_viewerAvailable) showAllTrackDots();
}

void BLMapTracking::disableTrack() {
    if (m_disabled) return;
    m_logContext.debug("Disabling track. ");
    m_disabled = true;
    // The points stay in the ring, so enableTrack can draw them again.
    if (m_mvcListener.m_viewerAvailable) hideAllTrackDots();
}

void BLMapTracking::onViewerAvailabilityChanged(bool available) {
    m_mvcListener.m_viewerAvailable = available;
    m_logContext.debug("map viewer is connected ( this=%p )", static_cast<void*>(this));
    if (!m_disabled) showAllTrackDots();
}

// Returns copies, oldest first, which is the order importTrack expects.
std::vector<BLMapTracking::TrackPoint> BLMapTracking::exportTrack() {
    std::lock_guard<std::recursive_mutex> lock(m_ringMutex);
    std::vector<TrackPoint> list;
    for (std::size_t i = m_validCount; i-- > 0;)
        if (const TrackPoint* point = newest(i)) list.push_back(*point);
    m_logContext.debug("Exporting track list; %zu entries", list.size());
    return list;
}

// Replaces the present track. Only position and weight are taken over; the points get new
// counters, and the distance filter is not applied.
void BLMapTracking::importTrack(const std::vector<TrackPoint>& points) {
    m_logContext.debug("Importing track list; %zu entries", points.size());
    std::lock_guard<std::recursive_mutex> lock(m_ringMutex);
    deleteAllTrackPoints();
    // Of a list longer than the ring only the newest points stay. The older ones are not written
    // (each would be drawn and removed again by the next one in its slot), but they move the
    // ring on as adding them would, so that the points kept get the slots and counters, and so
    // the dots, of a point-by-point import.
    const std::size_t passed = points.size() > m_points.size() ? points.size() - m_points.size() : 0;
    // With 100 slots and 130 points, the first 30 only advance the ring and the counters, and the
    // last 100 are added.
    for (std::size_t i = 0; i < passed; ++i) {
        m_writePosition = (m_writePosition + 1) % m_points.size();
        if (++m_nextCounter == 0) ++m_highCounter;
    }
    for (std::size_t i = passed; i < points.size(); ++i)
        addTrackPoint(points[i].latitude, points[i].longitude, points[i].weight);
}

}  // namespace map
}  // namespace mgr
}  // namespace bl
