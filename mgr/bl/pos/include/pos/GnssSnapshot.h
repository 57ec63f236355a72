#pragma once

// The GNSS snapshot that the engine's positioning writes as JSON (gps.json), turned into the
// GnssDataInfo value, the date and time shifted by the time zone, and the GPS date and time
// for the middleware. Every text is checked for its length before parts are taken from it.

#include "idl/mgr/navigation/PositionInfos.h"

#include <cstdint>
#include <string>

namespace bl {
namespace mgr {
namespace pos {

struct GpsDateTime {
    std::int16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The six fields in that order.
    void toFields(std::int16_t (&fields)[6]) const {
        const std::int16_t values[6] = {year, month, day, hour, minute, second};
        for (int i = 0; i < 6; ++i) fields[i] = values[i];
    }
};

struct GnssSnapshot {
    qz::iface::mgr::com::quellor::navigation::PositionInfos::GnssDataInfo info;
    GpsDateTime dateTime;
};

// False with a reason in error when the bytes are no JSON object or its "Base" date and time
// are too short; absent or mistyped members otherwise count as their defaults.
bool parseGnssSnapshot(const std::string& bytes, int timezoneHours, GnssSnapshot& out,
                       std::string& error);

}  // namespace pos
}  // namespace mgr
}  // namespace bl
