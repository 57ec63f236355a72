#pragma once

// The where-am-I address of the engine, element by element, read into one summary: the texts of
// the address, the position and the time zone of the place.

#include "common/BLLogContext.h"
#include "pellium/location/Location.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace pos {

struct WhereAmISummary {
    double longitude = 0.0;
    double latitude = 0.0;
    std::string country;
    std::string isoCountryCode;
    std::string state;
    std::string isoSubCountryCode;
    std::string city;
    std::string district;
    std::string street;
    std::string houseNumber;
    std::string crossing;
    std::string zipCode;
    // Every district text, run together.
    std::string districtList;
    std::int32_t updateRegion = 0;
    // Minutes east of UTC.
    std::int32_t timeZoneOffset = 0;
    bool daylightSavingActive = false;
    std::int32_t daylightSavingOffset = 0;
    bool timeZoneValid = false;
};

// A text element read under its key's name: logged at VERBOSE (the value by its size), or, of
// another kind, at ERROR as unexpected and null.
const std::string* readWhereAmIText(const qz::sdk::com::quellor::pellium::location::WhereAmIElement& element,
                                    const char* name, const common::BLLogContext& log);

// Later elements overwrite earlier ones. An element whose value is not of its key's kind is
// logged and left out; unknown keys are only logged. The time zone of a summary read from an
// address is always valid (offsets 0 when the address has none).
WhereAmISummary summarizeWhereAmI(
    const std::vector<qz::sdk::com::quellor::pellium::location::WhereAmIElement>& elements,
    const common::BLLogContext& log);

// The address as a current location: the coordinates and the texts of the keys a location
// carries (the city block too), each checked for its kind as above; every other key is logged
// as "except data".
struct WhereAmILocation {
    double latitude = 0.0;
    double longitude = 0.0;
    std::string country;
    std::string isoCountryCode;
    std::string state;
    std::string isoSubCountryCode;
    std::string city;
    std::string district;
    std::string street;
    std::string houseNumber;
    std::string cityBlock;
};
WhereAmILocation locationOfWhereAmI(
    const std::vector<qz::sdk::com::quellor::pellium::location::WhereAmIElement>& elements,
    const common::BLLogContext& log);

}  // namespace pos
}  // namespace mgr
}  // namespace bl
