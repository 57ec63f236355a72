#pragma once

// The engine's location service: location records and their details. A location id is the
// engine's opaque byte sequence (as picking in the map hands it out); resolving it answers the
// address details of a place or the POI item at it. While subscribed, it also reports the
// address of the vehicle position ("where am I"). Listener protocol of pellium/common/Session.h;
// answers carry the caller's request id.

#include "pellium/Types.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace qz::sdk::com::quellor::pellium::location {

typedef std::variant<std::string, std::vector<uint8_t>> AttributeValue;

// Address attribute codes: 166 country, 167 state, 168 city, 169 zip code, 170 street,
// 173 city district, 174 phone number, 177 location id, 327 road number, 1010-1013 the parts of a Japanese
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
    // What the attribute is called, for showing it.
    std::string name;
};
// A further picture of a POI (kind 0: none).
struct PoiIconEntry {
    int32_t kind = 0;
    std::string path;
};
struct PoiItemEx {
    std::string name;
    // Where it is (degrees); 0, 0 when the engine does not know.
    double latitude = 0;
    double longitude = 0;
    std::string iconName;
    std::string categoryName;
    std::string brandIcon;
    std::vector<PoiAttribute> attributes;
    std::vector<PoiIconEntry> iconEntries;
};

// One element of the where-am-I address. Keys and their values: 17 time zone offset, 18
// daylight-saving offset (both minutes east of UTC, integers), 19 daylight saving active
// (integer, non-zero = active), 160 latitude, 161 longitude (degrees, doubles), texts: 166
// country, 167 state, 168 city, 169 zip code, 170 street, 171 house number, 172 crossing, 173
// district, 1005 ISO country code, 1009 ISO sub-country code.
typedef std::variant<int32_t, std::string, double> WhereAmIValue;
struct WhereAmIElement {
    uint16_t key = 0;
    WhereAmIValue value;
};

// Answer kinds: 1 address details, 2 POI item.
typedef std::variant<AddressDetails, PoiItemEx> ResolvedLocation;

// The road the vehicle is on, ten words: the road class (1 to 7, 0 none), the link kind, 1 on a
// highway (else 0), six words the engine reserves, and last the road type (1 motorway, 3
// highway-like, else another road).
struct WhereAmIRoadAttributes {
    uint32_t m_Words[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
};
enum WhereAmIRoadAttributeWord : uint32_t {
    ROAD_ATTRIBUTE_ROAD_CLASS = 0,
    ROAD_ATTRIBUTE_LINK_KIND = 1,
    ROAD_ATTRIBUTE_ON_HIGHWAY = 2,
    ROAD_ATTRIBUTE_ROAD_TYPE = 9,
};

// The speed limit of the road the vehicle is on, in km/h (0 none).
struct WhereAmISpeedLimit {
    uint32_t m_Kind = 0;
    uint8_t m_Limit = 0;
};

class Location {
public:
    class IListener {
    public:
        virtual void onResolveLocationId(uint32_t requestId, int32_t kind,
                                         const ResolvedLocation& answer) {}
        virtual void onResolveLocationIdError(uint32_t requestId) {}
        virtual void onResolveLocationIdNotProcessed(uint32_t requestId) {}
        virtual void onWhereAmIAddress(const std::vector<WhereAmIElement>& address) {}
        virtual void onWhereAmIAddressError() {}
        virtual void onWhereAmIRoadAttributes(const WhereAmIRoadAttributes& attributes) {}
        virtual void onWhereAmIRoadAttributesError() {}
        virtual void onWhereAmISpeedLimit(const WhereAmISpeedLimit& limit) {}
        virtual void onWhereAmISpeedLimitError() {}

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
    // While subscribed, the where-am-I address arrives at once and again whenever it changes.
    virtual RequestId subscribeWhereAmIAddress() = 0;
    virtual RequestId unsubscribeWhereAmIAddress() = 0;
    // Likewise the road's attributes and its speed limit.
    virtual RequestId subscribeWhereAmIRoadAttributes() = 0;
    virtual RequestId unsubscribeWhereAmIRoadAttributes() = 0;
    virtual RequestId subscribeWhereAmISpeedLimit() = 0;
    virtual RequestId unsubscribeWhereAmISpeedLimit() = 0;

protected:
    ~Location() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::location
