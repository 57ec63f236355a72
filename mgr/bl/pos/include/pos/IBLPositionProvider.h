#pragma once

// Read access to the position state for other controllers. Observers register for property ids
// and read the new value through the getter when it is announced.

#include "common/BLObservable.h"
#include "geo/GeoPos.h"

#include <cstdint>
#include <string>

namespace bl {
namespace mgr {
namespace pos {

enum TPositionPropertyIds : int32_t {
    POSITION_PROPERTY_CURRENT_POSITION = 0,
    POSITION_PROPERTY_CURRENT_HEADING = 1,
    POSITION_PROPERTY_GNSS_MODE = 2,
    POSITION_PROPERTY_GNSS_DATE_TIME = 3,
    POSITION_PROPERTY_SUBCOUNTRY = 4,
    POSITION_PROPERTY_TIME_ZONE = 5,
    POSITION_PROPERTY_POSITION_MODE = 6,
    POSITION_PROPERTY_ROAD_ATTRIBUTES = 7,
    POSITION_PROPERTY_UPDATE_REGION = 8,
};

typedef common::BLObserver<TPositionPropertyIds> IBLPositionObserver;

// The time zone of the current position; offsets in minutes east of UTC.
struct TimeZoneInfo {
    int32_t offset = 0;
    bool daylightSavingActive = false;
    int32_t daylightSavingOffset = 0;
    bool valid = false;
};

// The road the vehicle is on, as the engine's map matching reports it: the road class (1 to 7,
// 0 when none) and the link kind, then words the engine reserves.
struct RoadAttributes {
    uint32_t words[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
};

// The GNSS receiver's date and time; not valid before the first snapshot.
struct GnssDateTime {
    uint16_t year = 0;
    uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool valid = false;
};

class IBLPositionProvider : public common::BLObservable<TPositionPropertyIds> {
public:
    ~IBLPositionProvider() override = default;

    virtual const TimeZoneInfo& getTimeZoneInfo() const = 0;
    // The state (subcountry) of the current position and its ISO code; empty when unknown.
    virtual void getCurrentSubcountry(std::string& name, std::string& code) const = 0;
    // Announced as POSITION_PROPERTY_ROAD_ATTRIBUTES, POSITION_PROPERTY_GNSS_MODE and
    // POSITION_PROPERTY_POSITION_MODE; a provider that does not know them yet answers "none":
    // no road, no fix (GNSS mode 2 and 3 are the 2D and 3D fixes), not map-matched (position
    // mode 2 is the matched one).
    virtual RoadAttributes getRoadAttributes() const { return RoadAttributes(); }
    virtual int32_t getCurrentGnssMode() const { return 0; }
    virtual int32_t getCurrentPosMode() const { return 0; }
    virtual GnssDateTime getGnssDateTime() const { return GnssDateTime(); }
    // Announced as POSITION_PROPERTY_CURRENT_POSITION, POSITION_PROPERTY_CURRENT_HEADING
    // (degrees clockwise from north) and POSITION_PROPERTY_UPDATE_REGION; 0/0, north and
    // region 0 while unknown.
    virtual void getCurrentPosition(qz::nav::geo::GeoPos& position) const { position = qz::nav::geo::GeoPos(); }
    virtual double getCurrentHeading() const { return 0.0; }
    virtual int32_t getCurrentUpdateRegion() const { return 0; }
    // Degrees; sent to the engine's positioning.
    virtual void setSensorMountingAngles(float yaw, float pitch, float roll) = 0;
    virtual std::string getMountingAnglesText() const = 0;
};

}  // namespace pos
}  // namespace mgr
}  // namespace bl
