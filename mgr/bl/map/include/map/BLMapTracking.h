#pragma once

// The main view's tracking dots: the positions the vehicle passed, kept in a ring of a fixed
// size. Each point is drawn as one to five dots (more for every second, fourth, eighth and
// sixteenth point, so a zoomed-out map can thin them by dot level) whose element ids derive
// from the point's sequence number, so that the dots of an overwritten or deleted point can be
// removed without keeping a list of what was drawn. Recording goes on while the dots are
// hidden. Everything runs on the main manager's agent (engine events through the listener
// adaptors); the ring's mutex only guards against a settings write from elsewhere.

#include "common/BLLogContext.h"
#include "core/ResourcesBinder.h"
#include "mainmanager/IListenerAdaptor.h"
#include "pellium/mapviewer/MapViewerControl.h"
#include "pellium/pos/Positioning.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace bl {
namespace mgr {
namespace map {

class BLMapTracking {
public:
    using MapViewerControl = ::qz::sdk::com::quellor::pellium::mapviewer::MapViewerControl;
    using Positioning = ::qz::sdk::com::quellor::pellium::pos::Positioning;
    using ElementId = ::qz::sdk::com::quellor::pellium::mapviewer::ElementId;

    struct TrackPoint {
        double latitude = 0.0;
        double longitude = 0.0;
        double weight = 0.0;
        std::uint32_t counter = 0;
        std::uint32_t idHigh = 0;
        bool valid = false;
    };

    static constexpr std::uint32_t DEFAULT_MAX_POINTS = 3000;
    static constexpr double POSITION_WEIGHT = 10.0;
    static constexpr double DEFAULT_MIN_DISTANCE = 50.0;
    static constexpr std::int32_t DOT_ICON_GROUP = 0;

    // maxPoints 0 falls back to DEFAULT_MAX_POINTS. With requestPositions the engine is asked
    // for position statuses (and told when the tracker goes).
    BLMapTracking(const ::qz::core::ResourcesBinder& binder, std::uint8_t session,
                  std::uint8_t instance, MapViewerControl* viewer, Positioning* positioning,
                  std::uint32_t maxPoints, std::uint32_t iconBase, bool requestPositions);
    ~BLMapTracking();
    BLMapTracking(const BLMapTracking&) = delete;
    BLMapTracking& operator=(const BLMapTracking&) = delete;

    void setMinDistance(double metres) { m_minDistance = metres; }
    double minDistance() const { return m_minDistance; }
    void enableTrack();
    void disableTrack();
    bool enabled() const { return !m_disabled; }

    // A position of the vehicle: kept when it lies at least the minimum distance from the
    // newest point; 0 latitude or longitude means no position.
    void onTrackPosition(double latitude, double longitude);
    void addTrackPoint(double latitude, double longitude, double weight);
    void deleteAllTrackPoints();
    // The valid points, oldest first.
    std::vector<TrackPoint> exportTrack();
    // Replaces every point by the list's, in list order, without the distance filter.
    void importTrack(const std::vector<TrackPoint>& points);

    void onViewerAvailabilityChanged(bool available);
    bool viewerAvailable() const { return m_mvcListener.m_viewerAvailable; }
    std::size_t size() const { return m_validCount; }
    std::size_t capacity() const { return m_points.size(); }

    // Great-circle distance in metres between two positions in degrees.
    static double haversineDistance(double lat1, double lon1, double lat2, double lon2);
    // The dot level of a point: its counter's trailing one bits, modulo 16 (0..4).
    static int level(std::uint32_t counter);
    // The element ids of a point's level + 1 dots.
    static std::vector<ElementId> dotIds(const TrackPoint& point);

private:
    class PosListener : public IListenerAdaptor::IListenerAdaptor<Positioning> {
    public:
        PosListener(const ::qz::core::ResourcesBinder& binder, BLMapTracking& owner)
            : IListenerAdaptor(binder), m_owner(owner) {}
        void onPosStatus(const ::qz::sdk::com::quellor::pellium::pos::PosStatus& status) override {
            m_owner.onTrackPosition(status.m_Latitude, status.m_Longitude);
        }

    private:
        BLMapTracking& m_owner;
    };

    class MVCListener : public IListenerAdaptor::IListenerAdaptor<MapViewerControl> {
    public:
        MVCListener(const ::qz::core::ResourcesBinder& binder, BLMapTracking& owner)
            : IListenerAdaptor(binder), m_owner(owner) {}
        void onAvailable(MapViewerControl*) override { m_owner.onViewerAvailabilityChanged(true); }
        void onUnavailable(MapViewerControl*) override { m_owner.onViewerAvailabilityChanged(false); }
        bool m_viewerAvailable = false;

    private:
        BLMapTracking& m_owner;
    };

    const TrackPoint* newest(std::size_t i) const;
    void queueDotRemoval(const TrackPoint& point, bool flush);
    void flushDotRemovals();
    void drawDots(const std::vector<const TrackPoint*>& points);
    void showAllTrackDots();
    void hideAllTrackDots();
    bool dotsShown() const { return !m_disabled && m_mvcListener.m_viewerAvailable; }

    common::BLLogContext m_logContext;
    MapViewerControl* const m_viewer;
    Positioning* const m_positioning;
    const std::uint8_t m_session;
    const std::uint8_t m_instance;
    const std::uint32_t m_iconBase;
    bool m_positionsRequested = false;
    std::vector<ElementId> m_pendingRemovals;
    std::vector<TrackPoint> m_points;
    std::size_t m_writePosition = 0;
    std::size_t m_validCount = 0;
    std::uint32_t m_nextCounter = 0;
    std::uint8_t m_highCounter = 0;
    std::recursive_mutex m_ringMutex;
    double m_minDistance = DEFAULT_MIN_DISTANCE;
    bool m_disabled = true;
    PosListener m_posListener;
    MVCListener m_mvcListener;
};

}  // namespace map
}  // namespace mgr
}  // namespace bl
