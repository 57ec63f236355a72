#pragma once

// The engine's parking descriptions with their changing occupancy: parkings by id, each a map
// of typed fields. Requests return at once and are answered later on every listener, with the
// caller's request id first (listener protocol of pellium/common/Session.h).

#include "pellium/Types.h"

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace qz::sdk::com::quellor::pellium::location {

// Field types of a parking.
enum ParkingFieldType : int32_t {
    PARKING_FIELD_NAME = 0,         // text
    PARKING_FIELD_OCCUPANCY = 1,    // 32-bit percentage of the places taken
    PARKING_FIELD_CAPACITY = 2,     // 32-bit number of places
    PARKING_FIELD_DESCRIPTION = 4,  // text: opening hours, prices
};

typedef std::variant<std::string, uint32_t> ParkingFieldValue;

struct DynamicParking {
    uint32_t id = 0;
    std::map<int32_t, ParkingFieldValue> fields;
};

class DynamicParkingDescription {
public:
    class IListener {
    public:
        virtual void onGetDynamicParkings(uint32_t requestId,
                                          const std::vector<DynamicParking>& parkings) {}
        virtual void onGetDynamicParkingsError(uint32_t requestId) {}
        virtual void onGetDynamicParkingsNotProcessed(uint32_t requestId) {}

        virtual void onAvailable(DynamicParkingDescription* service) {}
        virtual void onUnavailable(DynamicParkingDescription* service) {}
        virtual void onEventsPending(DynamicParkingDescription* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

    // The parkings of these ids (unknown ids are left out) with the fields of these types only.
    virtual RequestId getDynamicParkings(const std::vector<uint32_t>& ids,
                                         const std::vector<int32_t>& fieldTypes,
                                         uint32_t requestId) = 0;

protected:
    ~DynamicParkingDescription() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::location
