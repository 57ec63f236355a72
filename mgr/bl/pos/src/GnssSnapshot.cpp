/*
 * Turns a JSON snapshot of satellite reception into a GnssSnapshot, with date and time shifted to
 * the given zone. The small helpers read single values and replace missing or wrongly typed ones
 * by defaults, so only unreadable JSON, a root that is no object, or a too short date or time
 * makes parsing fail. The output is first touched after the last of these checks, so a failed call
 * leaves it as it was.
 */
#include "pos/GnssSnapshot.h"
#include "strings/JsonText.h"

#include <json/reader.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace bl {
namespace mgr {
namespace pos {

namespace infos = qz::iface::mgr::com::quellor::navigation::PositionInfos;

namespace {

// Each section is an array whose first element holds the values. Anything else gives the shared
// null value, which is static so that the returned reference stays valid.
const Json::Value& first(const Json::Value& root, const char* key) {
    static const Json::Value none;
    const Json::Value& array = root.isObject() ? root[key] : none;
    return array.isArray() && !array.empty() && array[0].isObject() ? array[0] : none;
}
std::string text(const Json::Value& object, const char* key, const char* fallback) {
    const Json::Value& v = object.isObject() ? object[key] : object;
    return object.isObject() && v.isString() ? v.asString() : fallback;
}
// A missing key, a string or a number with a fraction gives 0.
int integer(const Json::Value& object, const char* key) {
    if (!object.isObject()) return 0;
    const Json::Value& v = object[key];
    return v.isInt() ? v.asInt() : 0;
}
double number(const Json::Value& object, const char* key) {
    if (!object.isObject()) return 0.0;
    const Json::Value& v = object[key];
    return v.isNumeric() ? v.asDouble() : 0.0;
}
// Unlike integer and number, this does not check for an object; the satellite loop does so before
// calling. Negative numbers give 0.
std::uint32_t unsignedOf(const Json::Value& object, const char* key) {
    const Json::Value& v = object[key];
    return v.isUInt() ? v.asUInt() : 0;
}
// atoi stops at the first character that is no digit and gives 0 if there is none. substr throws
// if from lies beyond the end, so the caller checks the length first.
int digits(const std::string& s, std::size_t from, std::size_t count) {
    return std::atoi(s.substr(from, count).c_str());
}
bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
int monthLength(int year, int month) {
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Keeps the table index in range, for instance for month 0 from the default date "00.00.00".
    if (month < 1 || month > 12) return 31;
    return month == 2 && leap(year) ? 29 : lengths[month - 1];
}
std::string format(const char* pattern, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

}  // namespace

bool parseGnssSnapshot(const std::string& bytes, int timezoneHours, GnssSnapshot& out,
                       std::string& error) {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    Json::Value root;
    if (!qz::base::strings::readJson(builder, bytes, root, &error)) return false;
    if (!root.isObject()) {
        error = "not a JSON object";
        return false;
    }
    const Json::Value& base = first(root, "Base");
    const std::string date = text(base, "date", "00.00.00");
    const std::string time = text(base, "time", "00:00:00.0000");
    // dd.mm.yyyy and hh:mm:ss at least: the parts below are taken at fixed places.
    if (date.size() < 8 || time.size() < 8) {
        error = "date or time too short";
        return false;
    }
    int year = digits(date, 6, 4);
    int month = digits(date, 3, 2);
    int day = digits(date, 0, 2);
    // Only whole hours are shifted; minutes and seconds stay as read. The branches below correct
    // by a single day, so timezoneHours must lie within -24 to 24.
    int hour = digits(time, 0, 2) + timezoneHours;
    if (hour > 23) {
        hour -= 24;
        // 23 o'clock on 31.12.2023 with +1 gives hour 0, then day 32, which rolls over to
        // 01.01.2024.
        if (++day > monthLength(year, month)) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    } else if (hour < 0) {
        hour += 24;
        if (--day < 1) {
            if (--month < 1) {
                month = 12;
                --year;
            }
            // The month is stepped back first, as the day becomes the last one of the previous
            // month: 1 o'clock on 01.03.2024 with -2 gives 23 o'clock on 29.02.2024.
            day = monthLength(year, month);
        }
    }
    infos::GnssDataInfo& g = out.info;
    // Resets a reused output. Otherwise satellites and system names would be appended to those of
    // the previous snapshot.
    g = infos::GnssDataInfo();
    char dateText[48];
    std::snprintf(dateText, sizeof dateText, "%02d.%02d.%d", day, month, year);
    g.gnssDataInfo = dateText;
    char hourText[16];
    std::snprintf(hourText, sizeof hourText, "%02d", hour);
    // Replaces just the hour. The 11 characters from place 2 on are minutes, seconds and four
    // decimals, such as ":30:15.0000"; a shorter time yields what it has.
    g.time = std::string(hourText) + time.substr(2, 11);
    out.dateTime.year = static_cast<std::int16_t>(year);
    out.dateTime.month = static_cast<std::int16_t>(month);
    out.dateTime.day = static_cast<std::int16_t>(day);
    out.dateTime.hour = static_cast<std::int16_t>(hour);
    out.dateTime.minute = static_cast<std::int16_t>(digits(time, 3, 2));
    out.dateTime.second = static_cast<std::int16_t>(digits(time, 6, 2));

    const double latitude = number(base, "latitude");
    out.latitude = latitude;
    const double longitude = number(base, "longitude");
    out.longitude = longitude;
    // The text carries no sign; the hemisphere does. -48.5 becomes "48.500000" with SOUTHERN,
    // while 0, also the value for a missing latitude, gives NONE.
    g.latitude = format("%f", std::fabs(latitude));
    g.longitude = format("%f", std::fabs(longitude));
    g.hemisphereLatitude = latitude == 0 ? infos::HemisphereLatitude::NONE
                           : latitude > 0 ? infos::HemisphereLatitude::NORTHERN
                                          : infos::HemisphereLatitude::SOUTHERN;
    g.hemisphereLongitude = longitude == 0 ? infos::HemisphereLongitude::NONE
                            : longitude > 0 ? infos::HemisphereLongitude::EASTERN
                                            : infos::HemisphereLongitude::WESTERN;
    g.altitudeAsString = std::to_string(integer(base, "altitude"));
    g.heading = std::to_string(integer(base, "heading"));
    g.speedAsString = std::to_string(integer(base, "speed"));
    g.speed = integer(base, "speed");
    // A missing fixtype reads as 0 and so counts as NO_FIX, not as UNKNOWN.
    switch (integer(base, "fixtype")) {
        case 0:
        case 1: g.gnssMode = infos::GnssMode::NO_FIX; break;
        case 2: g.gnssMode = infos::GnssMode::Mode_2D_FIX; break;
        case 3: g.gnssMode = infos::GnssMode::Mode_3D_FIX; break;
        default: g.gnssMode = infos::GnssMode::UNKNOWN; break;
    }
    const Json::Value& quality = first(root, "Quality");
    g.hdopValue = std::to_string(integer(quality, "hdop"));
    g.pdopValue = std::to_string(integer(quality, "pdop"));
    const Json::Value& satinfo = first(root, "Satinfo");
    // The systems come as a decimal bit mask inside a string. "5" has bits 0 and 2 set and gives
    // "GPS, Galileo"; a bare JSON number falls back to "0", so no system is listed.
    const unsigned long systems = std::strtoul(text(satinfo, "systems", "0").c_str(), nullptr, 10);
    static const char* const names[] = {"GPS", "SBAS", "Galileo", "BeiDou", "IMES", "QZSS", "GLONASS"};
    for (unsigned bit = 0; bit < 7; ++bit) {
        if ((systems & (1ul << bit)) == 0) continue;
        if (!g.satelliteTypeUsed.empty()) g.satelliteTypeUsed += ", ";
        g.satelliteTypeUsed += names[bit];
    }
    g.numberOfVisibleSatellites = integer(satinfo, "inview");
    // The input has one count for both fields.
    g.numberOfReceivedSatellites = g.numberOfVisibleSatellites;
    g.numberOfUsedSatellites = integer(satinfo, "inuse");
    g.altitude = integer(satinfo, "altitude");
    g.almanacValid = true;
    // Mixing a member with a temporary makes this expression a copy, which the reference keeps
    // alive to the end of the function.
    const Json::Value& satellites = satinfo.isObject() ? satinfo["Satellites"] : Json::Value();
    // The satellite list is nested one array deeper than the sections; only its first inner array
    // is read.
    if (satellites.isArray() && !satellites.empty() && satellites[0].isArray()) {
        for (const Json::Value& s : satellites[0]) {
            if (!s.isObject()) continue;
            infos::GnssSatInfo sat;
            sat.Id = unsignedOf(s, "id");
            sat.Elevation = unsignedOf(s, "elevation");
            sat.Azimuth = unsignedOf(s, "azimuth");
            sat.SNR = unsignedOf(s, "snr");
            // Without a numeric frequency the field keeps the default of GnssSatInfo.
            if (s["frequency"].isNumeric()) sat.Frequency = s["frequency"].asFloat();
            sat.Residual = s["residual"].isInt() ? s["residual"].asInt() : 0;
            // Flags are hexadecimal text: "1a" gives 26.
            if (s["flags"].isString())
                sat.Flags = static_cast<std::uint32_t>(std::strtoul(s["flags"].asCString(), nullptr, 16));
            g.gbsssatinfos.push_back(sat);
        }
    }
    return true;
}

}  // namespace pos
}  // namespace mgr
}  // namespace bl
