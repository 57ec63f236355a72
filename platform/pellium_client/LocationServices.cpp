// The location services; the address input has its stand-in in LocationInputStandIn.cpp.

#include "MapViewerStandIn.h"
#include "PoiSearchStandIn.h"
#include "ServiceStandIn.h"

#include <cstdio>
#include <ctime>

namespace qz::platform {

namespace pellium = sdk::com::quellor::pellium;
namespace location = pellium::location;

namespace {

// Central European time: daylight saving from 01:00 UTC on the last Sunday of March to 01:00
// UTC on the last Sunday of October.
bool centralEuropeanSummerTime(std::time_t utc) {
    std::tm now{};
    gmtime_r(&utc, &now);
    const auto lastSundayAtOne = [&now](int month) {
        std::tm day{};
        day.tm_year = now.tm_year;
        day.tm_mon = month;
        day.tm_mday = 31;
        day.tm_hour = 1;
        const std::time_t at = timegm(&day);
        std::tm weekday{};
        gmtime_r(&at, &weekday);
        return at - static_cast<std::time_t>(weekday.tm_wday) * 86400;
    };
    return utc >= lastSundayAtOne(2) && utc < lastSundayAtOne(9);
}

// Resolves the location ids the map viewer's picking hands out: a café at the centre of
// Munich, the street it stands on and the place itself, and the roads the road book names. Any
// other id answers an error. The
// where-am-I address is that of the BL's fixed position in Ulm, in Central European time.
class LocationStandIn final : public ServiceStandIn<location::Location> {
public:
    explicit LocationStandIn(EngineCore& core) : ServiceStandIn(core, "location::Location") {}

    RequestId subscribeWhereAmIAddress() override {
        return request(
            "SubscribeWhereAmIAddress", {}, nullptr,
            [] {
                const std::vector<location::WhereAmIElement> address = whereAmI(std::time(nullptr));
                return Reply([address](Listener& l, Ticket) { l.onWhereAmIAddress(address); });
            },
            Reply([](Listener& l, Ticket) { l.onWhereAmIAddressError(); }));
    }

    RequestId unsubscribeWhereAmIAddress() override {
        return request("UnsubscribeWhereAmIAddress", {}, nullptr, [] { return Reply(); }, Reply());
    }

    // The fixed place's road: an ordinary town road (class 5, link kind 1) with 50 km/h.
    RequestId subscribeWhereAmIRoadAttributes() override {
        return request(
            "SubscribeWhereAmIRoadAttributes", {}, nullptr,
            [] {
                location::WhereAmIRoadAttributes road;
                road.m_Words[location::ROAD_ATTRIBUTE_ROAD_CLASS] = 5;
                road.m_Words[location::ROAD_ATTRIBUTE_LINK_KIND] = 1;
                return Reply([road](Listener& l, Ticket) { l.onWhereAmIRoadAttributes(road); });
            },
            Reply([](Listener& l, Ticket) { l.onWhereAmIRoadAttributesError(); }));
    }
    RequestId unsubscribeWhereAmIRoadAttributes() override {
        return request("UnsubscribeWhereAmIRoadAttributes", {}, nullptr, [] { return Reply(); }, Reply());
    }
    RequestId subscribeWhereAmISpeedLimit() override {
        return request(
            "SubscribeWhereAmISpeedLimit", {}, nullptr,
            [] {
                location::WhereAmISpeedLimit limit;
                limit.m_Limit = 50;
                return Reply([limit](Listener& l, Ticket) { l.onWhereAmISpeedLimit(limit); });
            },
            Reply([](Listener& l, Ticket) { l.onWhereAmISpeedLimitError(); }));
    }
    RequestId unsubscribeWhereAmISpeedLimit() override {
        return request("UnsubscribeWhereAmISpeedLimit", {}, nullptr, [] { return Reply(); }, Reply());
    }

    static std::vector<location::WhereAmIElement> whereAmI(std::time_t utc) {
        const bool summer = centralEuropeanSummerTime(utc);
        return {{160, FIXED_PLACE_LATITUDE}, {161, FIXED_PLACE_LONGITUDE},
                {166, std::string("Germany")},   {1005, std::string("DEU")},
                {167, std::string("Baden-Wuerttemberg")}, {1009, std::string("DE-BW")},
                {168, std::string("Ulm")},       {169, std::string("89073")},
                {173, std::string("Mitte")},     {170, std::string("Neue Strasse")},
                {172, std::string("Hirschstrasse")},
                {17, int32_t{60}},               {18, int32_t{60}},
                {19, int32_t{summer ? 1 : 0}}};
    }

    RequestId resolveLocationId(const std::vector<uint8_t>& locationId,
                                uint32_t requestId) override {
        char id[16];
        std::snprintf(id, sizeof id, "%08x", requestId);
        return request(
            "ResolveLocationId", {std::to_string(locationId.size()) + " bytes", id}, nullptr,
            [locationId, requestId] {
                location::ResolvedLocation answer;
                int32_t kind = 0;
                if (!resolve(locationId, answer, kind)) {
                    return Reply([requestId](Listener& l, Ticket) { l.onResolveLocationIdError(requestId); });
                }
                return Reply([requestId, kind, answer](Listener& l, Ticket) {
                    l.onResolveLocationId(requestId, kind, answer);
                });
            },
            [requestId](Listener& l, Ticket) { l.onResolveLocationIdNotProcessed(requestId); });
    }

private:
    static bool resolve(const std::vector<uint8_t>& id, location::ResolvedLocation& answer,
                        int32_t& kind) {
        auto address = [&id](std::initializer_list<std::pair<uint32_t, const char*>> texts) {
            location::AddressDetails details;
            for (const auto& t : texts) details.attributes.push_back({t.first, std::string(t.second)});
            details.attributes.push_back({177, id});
            return details;
        };
        if (id == MapViewerControlStandIn::pickedPoiId()) {
            location::PoiItemEx poi;
            poi.name = "Cafe am Marienplatz";
            poi.iconName = "poi_cafe";
            poi.attributes = {{1, 1, std::string("Cafe am Marienplatz")},
                              {3, 1, std::string("Marienplatz 8, 80331 Munich")},
                              {4, 1, std::string("+49 89 2900810")},
                              {7, 1, std::string("www.cafe-marienplatz.example")},
                              {9, 1, std::string("Coffee and cake by the town hall")},
                              {177, 12, id}};
            answer = poi;
            kind = 2;
            return true;
        }
        if (id == MapViewerControlStandIn::pickedRoadId()) {
            answer = address({{166, "Germany"}, {167, "Bavaria"}, {168, "Munich"},
                              {173, "Altstadt"}, {170, "Kaufingerstrasse"}});
            kind = 1;
            return true;
        }
        if (id == MapViewerControlStandIn::pickedGeoPosId()) {
            answer = address({{166, "Germany"}, {167, "Bavaria"}, {168, "Munich"},
                              {169, "80331"}, {173, "Altstadt"}, {170, "Marienplatz"},
                              {1011, "8"}});
            kind = 1;
            return true;
        }
        // The road book's roads: "Street <n>" by name, "B<n>" by number; its motorway
        // facilities by the interchange's name.
        const std::string text(id.begin(), id.end());
        for (const auto& interchange : PoiSearchStandIn::interchanges()) {
            if (interchange.name != text) continue;
            location::PoiItemEx poi;
            poi.name = interchange.name;
            poi.iconName = interchange.isJunction ? "motorway_junction.png" : "motorway_interchange.png";
            poi.attributes = {{1, 1, interchange.name}, {177, 12, id}};
            answer = poi;
            kind = 2;
            return true;
        }
        const bool number = text.size() > 1 && text[0] == 'B' &&
                            text.find_first_not_of("0123456789", 1) == std::string::npos;
        if (text.rfind("Street ", 0) == 0 || number) {
            location::AddressDetails details;
            details.attributes.push_back({number ? 327u : 170u, text});
            answer = details;
            kind = 1;
            return true;
        }
        return false;
    }
};

}  // namespace

MadeService<location::Location> makeLocationStandIn(EngineCore& core) {
    return makeStandIn<location::Location, LocationStandIn>(core);
}
template MadeService<pellium::location::DynamicParkingDescription> makePlainService(
    EngineCore&, const char*);

}  // namespace qz::platform
