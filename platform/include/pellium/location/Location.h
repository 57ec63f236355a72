#pragma once

// The engine's location service: location records and their details. A location id is the
// engine's opaque byte sequence (as picking in the map hands it out); resolving it answers the
// address details of a place or the POI item at it. Listener protocol of
// pellium/common/Session.h; answers carry the caller's request id.

#include "pellium/Types.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace qz::sdk::com::quellor::pellium::location {

typedef std::variant<std::string, std::vector<uint8_t>> AttributeValue;

// Address attribute codes: 166 country, 167 state, 168 city, 169 zip code, 170 street,
// 173 city district, 174 phone number, 177 location id, 1010-1013 the parts of a Japanese
// address (1011 also the house number).
struct AddressAttribute {
    uint32_t code = 0;
    AttributeValue value;
};
struct AddressDetails {
    bool valid = true;
    std::vector<AddressAttribute> attributes;
};

// POI attribute types: 1 name, 3 address, 4 phone, 6 e-mail, 7 web address, 8 brand,
// 9 description; 177 with value type 12 the location id.
struct PoiAttribute {
    uint32_t type = 0;
    uint32_t valueType = 0;
    AttributeValue value;
};
struct PoiItemEx {
    std::string name;
    std::string iconName;
    std::string categoryName;
    std::string brandIcon;
    std::vector<PoiAttribute> attributes;
};

// Answer kinds: 1 address details, 2 POI item.
typedef std::variant<AddressDetails, PoiItemEx> ResolvedLocation;

class Location {
public:
    class IListener {
    public:
        virtual void onResolveLocationId(uint32_t requestId, int32_t kind,
                                         const ResolvedLocation& answer) {}
        virtual void onResolveLocationIdError(uint32_t requestId) {}
        virtual void onResolveLocationIdNotProcessed(uint32_t requestId) {}

        virtual void onAvailable(Location* service) {}
        virtual void onUnavailable(Location* service) {}
        virtual void onEventsPending(Location* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

    virtual RequestId resolveLocationId(const std::vector<uint8_t>& locationId,
                                        uint32_t requestId) = 0;

protected:
    ~Location() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::location
