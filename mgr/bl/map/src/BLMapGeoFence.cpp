// The geo fence of a view: a circle or a rectangle the HMI shows while the user defines where
// the vehicle may go, drawn as one engine element and framed on the screen; and a fixed test
// fence around the vehicle.

#include "map/BLMapCommandBroker.h"

#include <atomic>
#include <cmath>
#include <limits>

namespace bl {
namespace mgr {
namespace map {

namespace {

namespace pellium = ::qz::sdk::com::quellor::pellium;

// Units of 180/2^31 degree per metre (90 degrees per 10^7 metres).
constexpr double kUnitsPerMetre = 107.3741824;
// 2^31 units make 180 degrees, so one unit is about 8.4e-8 degrees, or a little under one
// centimetre along a meridian.
constexpr double kDegreesPerUnit = 180.0 / 2147483648.0;
// The upper 32 bits of an element id tell the kind of fence and the lower 32 hold a running
// number. The first rectangle gets 0x1003000000000001 and the first circle 0x1004000000000001, so
// the two counters can't produce the same id.
constexpr std::uint64_t kRectangleBase = 0x10030000ULL << 32;
constexpr std::uint64_t kCircleBase = 0x10040000ULL << 32;
// A fixed id, so that testGeoFence can destroy its earlier fence without having stored anything.
constexpr std::uint64_t kTestFenceId = (0x10050000ULL << 32) | 123;
constexpr std::int32_t kFencePolygonType = 4;

// One counter for the whole process, shared by all views, so fences of two views get different
// numbers. It is atomic, so parallel increments don't return the same value.
std::atomic<std::uint64_t>& rectangleCounter() {
    static std::atomic<std::uint64_t> counter{0};
    return counter;
}
std::atomic<std::uint64_t>& circleCounter() {
    static std::atomic<std::uint64_t> counter{0};
    return counter;
}

// Toward zero, saturated to 32 bits.
std::int32_t saturated(double value) {
    // NaN has to be caught first: both comparisons below are false for it, and converting NaN or
    // an out-of-range double to an integer is undefined.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// Goes through whole units and so loses a fraction: 1000 m are 107374.18 units, cut to 107374,
// which is just under 0.009 degrees. A negative distance gives the same positive span.
double latitudeSpanDegrees(double metres) {
    return std::fabs(saturated(metres * kUnitsPerMetre) * kDegreesPerUnit);
}

// metersToLongitudeUnits wants the latitude in units, so the degrees are converted first. The
// result is again a positive span in degrees.
double longitudeSpanDegrees(double metres, double latitude) {
    const std::int32_t units = BLMapCommandBroker::metersToLongitudeUnits(
        metres, saturated(latitude / kDegreesPerUnit));
    return std::fabs(units * kDegreesPerUnit);
}

pellium::mapviewer::GeoPosition position(double latitude, double longitude) {
    pellium::mapviewer::GeoPosition p;
    p.latitude = latitude;
    p.longitude = longitude;
    return p;
}

}  // namespace

// After this the next rectangle and the next circle are number 1 again, so ids handed out earlier
// are repeated.
void resetGeoFenceIds() {
    rectangleCounter() = 0;
    circleCounter() = 0;
}

// Circles of latitude shrink with the cosine of the latitude, so the same distance covers more
// longitude away from the equator. At 60 degrees the cosine is 0.5, and 1000 m become about 214748
// units, or 0.018 degrees, twice the value at the equator. Very close to a pole the quotient is
// held at the 32-bit bounds.
std::int32_t BLMapCommandBroker::metersToLongitudeUnits(double metres, std::int32_t latitudeUnits) {
    const double k = std::cos(latitudeUnits * M_PI / 2147483648.0);
    if (k == 0) return std::numeric_limits<std::int32_t>::max();
    return saturated(metres * kUnitsPerMetre / k);
}

void BLMapCommandBroker::removeGeoFenceElements() {
    // An empty list sends nothing to the engine.
    if (m_geoFenceElementIds.empty()) return;
    if (m_mapViewerControl != nullptr) {
        std::vector<pellium::mapviewer::ElementId> ids;
        for (std::uint64_t id : m_geoFenceElementIds) ids.push_back(makeElementIdBytes(id));
        m_mapViewerControl->destroyElements(m_mapSessionHandle, m_mapViewInstanceHandle, ids,
                                            nullptr);
    }
    // The ids are forgotten even when there was no engine control to send the destruction to.
    m_geoFenceElementIds.clear();
}

void BLMapCommandBroker::ShowGeoFenceInMap(Call<Map::ShowGeoFenceInMapRecord> call) {
    if (!instanceValid()) {
        m_logContext.debug("ERR could not process Call<ShowGeoFenceInMap>, no valid m_mapViewInstanceHandle");
        refuse(call);
        return;
    }
    if (m_viewModeConfig.mapCameraMode != MapInfos::MapCameraMode::GEO_FENCE) {
        m_logContext.debug("ERR could not process Call<ShowGeoFenceInMap>, Cameramode is not GEO_FENCE");
        refuse(call);
        return;
    }
    m_logContext.debug("Call<ShowGeoFenceInMap> processed");
    // The old fence goes before the new one is looked at. A request with neither a second corner
    // nor a radius therefore clears the view and still succeeds.
    removeGeoFenceElements();
    const MapInfos::GeoFence& fence = call->m_Argument.geoFence;
    const double lat1 = fence.geoCoordinate1.latitude;
    const double lon1 = fence.geoCoordinate1.longitude;
    Coordinates corners;
    auto corner = [&corners](double latitude, double longitude) {
        InfoTypes::GeoCoordinateDegree c;
        c.latitude = latitude;
        c.longitude = longitude;
        corners.push_back(c);
    };
    // A valid second coordinate wins over a radius. The two given points are opposite corners, and
    // the order walks round the outline, changing one coordinate at a time, so that the polygon's
    // sides don't cross.
    if (fence.geoCoordinate2Valid) {
        const double lat2 = fence.geoCoordinate2.latitude;
        const double lon2 = fence.geoCoordinate2.longitude;
        corner(lat1, lon1);
        corner(lat1, lon2);
        corner(lat2, lon2);
        corner(lat2, lon1);
    } else if (fence.radiusValid) {
        // For a circle the corners are those of the box around it, used for framing and not for
        // drawing. With a radius of 1000 m at latitude 60, v is about 0.009 and w about 0.018
        // degrees.
        const double v = latitudeSpanDegrees(fence.radius);
        const double w = longitudeSpanDegrees(fence.radius, lat1);
        corner(lat1 + v, lon1 - w);
        corner(lat1 + v, lon1 + w);
        corner(lat1 - v, lon1 + w);
        corner(lat1 - v, lon1 - w);
    } else {
        m_logContext.debug("Call<ShowGeoFenceInMap> radius is invalid");
    }
    if (corners.empty()) {
        m_logContext.debug(
            "Call<ShowGeoFenceInMap> coordinateList is empty, can not set suitable scale and show geo fence");
        ::qz::comm::succeedCallNoResult(call);
        return;
    }
    fitToLocations(corners);
    const std::int32_t style = fence.geoFenceType == MapInfos::GeoFenceType::INCLUSION ? 1 : 0;
    std::uint64_t id = 0;
    if (fence.geoCoordinate2Valid) {
        id = kRectangleBase | ++rectangleCounter();
        std::vector<pellium::mapviewer::GeoPosition> points;
        for (const auto& c : corners) points.push_back(position(c.latitude, c.longitude));
        m_mapViewerControl->createPolygon(m_mapSessionHandle, m_mapViewInstanceHandle,
                                          makeElementIdBytes(id), points, 0, kFencePolygonType,
                                          style, nullptr);
    } else {
        // The circle is handed over as centre and radius. The counter is raised before use, so
        // numbering starts at 1.
        id = kCircleBase | ++circleCounter();
        m_mapViewerControl->createCircle(m_mapSessionHandle, m_mapViewInstanceHandle,
                                         makeElementIdBytes(id), position(lat1, lon1), fence.radius,
                                         0, kFencePolygonType, style, nullptr);
    }
    // Remembered so that removeGeoFenceElements can destroy this fence when the next one is shown.
    m_geoFenceElementIds.push_back(id);
    ::qz::comm::succeedCallNoResult(call);
}

// Works without the GEO_FENCE camera mode and leaves m_geoFenceElementIds alone, so the fence
// shown by the HMI stays. It needs a vehicle position and draws nothing without one.
void BLMapCommandBroker::testGeoFence(bool circular) {
    m_logContext.debug("testGeoFence(%s)", circular ? "true" : "false");
    double lat = 0;
    double lon = 0;
    double heading = 0;
    if (!m_vehicleSource || !m_vehicleSource(lat, lon, heading)) {
        m_logContext.warn("testGeoFence: no vehicle position");
        return;
    }
    if (m_mapViewerControl == nullptr) return;
    const pellium::mapviewer::ElementId id = makeElementIdBytes(kTestFenceId);
    // The id is the same for both shapes, so the earlier test fence has to go before a new element
    // is created under it.
    m_mapViewerControl->destroyElements(m_mapSessionHandle, m_mapViewInstanceHandle, {id}, nullptr);
    if (circular) {
        m_mapViewerControl->createCircle(m_mapSessionHandle, m_mapViewInstanceHandle, id,
                                         position(lat, lon), 800, 0, kFencePolygonType, 1, nullptr);
        return;
    }
    // The vehicle stands at the north-west corner: the rectangle reaches 1500 m to the east and
    // 1000 m to the south of it.
    const double w = longitudeSpanDegrees(1500.0, lat);
    const double h = latitudeSpanDegrees(1000.0);
    m_mapViewerControl->createPolygon(
        m_mapSessionHandle, m_mapViewInstanceHandle, id,
        {position(lat, lon), position(lat, lon + w), position(lat - h, lon + w), position(lat - h, lon)},
        0, kFencePolygonType, 0, nullptr);
}

}  // namespace map
}  // namespace mgr
}  // namespace bl
