// The location services; the address input has its stand-in in LocationInputStandIn.cpp.

#include "GuidanceStandIn.h"
#include "MapViewerStandIn.h"
#include "PoiSearchStandIn.h"
#include "ServiceStandIn.h"

#include <cstdio>
#include <ctime>
#include <map>
#include <string>

namespace qz::platform {

namespace pellium = sdk::com::quellor::pellium;
namespace location = pellium::location;

namespace {

// Central European time: daylight saving from 01:00 UTC on the last Sunday of March to 01:00
// UTC on the last Sunday of October.
bool centralEuropeanSummerTime(std::time_t utc) {
    // The year is taken from the UTC fields, so the result does not depend on the time zone the
    // host is set to.
    std::tm now{};
    gmtime_r(&utc, &now);
    // Takes the month counted from 0 as in std::tm, and works only for months of 31 days, which
    // March (2) and October (9) are. It starts at the 31st, 01:00 UTC, and steps back by the
    // weekday number, where Sunday is 0. If the 31st is a Thursday, tm_wday is 4 and the result is
    // the 27th; if it is a Sunday, nothing is taken off.
    const auto lastSundayAtOne = [&now](int month) {
        std::tm day{};
        day.tm_year = now.tm_year;
        day.tm_mon = month;
        day.tm_mday = 31;
        day.tm_hour = 1;
        // timegm reads the fields as UTC; mktime would apply the host's zone and move the
        // changeover hour.
        const std::time_t at = timegm(&day);
        std::tm weekday{};
        gmtime_r(&at, &weekday);
        // Whole days of 86400 seconds keep the time at 01:00, as UTC has no clock changes inside a
        // month.
        return at - static_cast<std::time_t>(weekday.tm_wday) * 86400;
    };
    // The start counts as summer time and the end no longer does, so the second of the October
    // change already gives false.
    return utc >= lastSundayAtOne(2) && utc < lastSundayAtOne(9);
}

// The road the vehicle is on as the where-am-I road attributes and speed limit give it.
struct WhereAmIRoad {
    uint32_t roadClass = 0;
    uint32_t linkKind = 0;
    uint32_t onHighway = 0;
    uint32_t roadType = 0;
    // Kept apart from the four attribute words because it has its own subscription and is compared
    // on its own in follow().
    uint8_t limitKmh = 0;

    // The braces fill the fields by position. The first four share one type, so changing their
    // order in the struct would swap values without a compile error.
    static WhereAmIRoad of(RoadKind kind) {
        const RoadKindInfo& info = roadKindInfo(kind);
        // A motorway is on a highway, of road type motorway (1).
        return {info.whereAmIClass, info.linkKind, info.motorway ? 1u : 0u, info.motorway ? 1u : 0u,
                info.limitKmh};
    }
    // Sets four of the words by their index constants; the remaining words keep what
    // WhereAmIRoadAttributes starts with.
    location::WhereAmIRoadAttributes attributes() const {
        location::WhereAmIRoadAttributes road;
        road.m_Words[location::ROAD_ATTRIBUTE_ROAD_CLASS] = roadClass;
        road.m_Words[location::ROAD_ATTRIBUTE_LINK_KIND] = linkKind;
        road.m_Words[location::ROAD_ATTRIBUTE_ON_HIGHWAY] = onHighway;
        road.m_Words[location::ROAD_ATTRIBUTE_ROAD_TYPE] = roadType;
        return road;
    }
    location::WhereAmISpeedLimit limit() const {
        location::WhereAmISpeedLimit limit;
        limit.m_Limit = limitKmh;
        return limit;
    }
};

// Resolves the location ids the map viewer's picking hands out: a café at the centre of
// Munich, the street it stands on and the place itself, and the roads the road book names. Any
// other id answers an error. The
// where-am-I address is that of the vehicle's fixed place in Ulm, in Central European time. Its
// road is a town road; on a guided drive it is the road of the route's segment the vehicle is
// on (RoadKind: its class and speed limit), reported to the subscribers as it changes.
class LocationStandIn final : public ServiceStandIn<location::Location> {
public:
    // Hooks follow() into the core, so road changes reach the subscribers without this class
    // polling the position.
    explicit LocationStandIn(EngineCore& core) : ServiceStandIn(core, "location::Location") {
        // Set before the engine thread runs any job; the services outlive the thread.
        core.roadObserver() = [this](const DrivePosition& position) { follow(position); };
    }

    // The address is sent once, as the answer to the subscription; follow() reports later changes
    // of the road and the limit only.
    RequestId subscribeWhereAmIAddress() override {
        return request(
            "SubscribeWhereAmIAddress", {}, nullptr,
            [] {
                // The clock is read when the job runs, not when the client calls. The list is then
                // copied into the reply, which outlives the job's local variables.
                const std::vector<location::WhereAmIElement> address = whereAmI(std::time(nullptr));
                return Reply([address](Listener& l, Ticket) { l.onWhereAmIAddress(address); });
            },
            Reply([](Listener& l, Ticket) { l.onWhereAmIAddressError(); }));
    }

    // No count is kept for the address, so there is nothing to undo here.
    RequestId unsubscribeWhereAmIAddress() override {
        return request("UnsubscribeWhereAmIAddress", {}, nullptr, [] { return Reply(); }, Reply());
    }

    // The road of the vehicle's place with the subscription, then each new one.
    RequestId subscribeWhereAmIRoadAttributes() override {
        return request(
            "SubscribeWhereAmIRoadAttributes", {}, nullptr,
            [this] {
                // Counted inside the job, on the engine thread where follow() reads the count, so
                // no lock is needed.
                ++m_roadSubscriptions;
                // Remembered before the answer goes out: follow() compares with this value and
                // stays quiet until the road differs from what the subscriber was just told.
                m_roadSent = roadAt();
                const location::WhereAmIRoadAttributes road = m_roadSent.attributes();
                return Reply([road](Listener& l, Ticket) { l.onWhereAmIRoadAttributes(road); });
            },
            Reply([](Listener& l, Ticket) { l.onWhereAmIRoadAttributesError(); }));
    }
    RequestId unsubscribeWhereAmIRoadAttributes() override {
        return request(
            "UnsubscribeWhereAmIRoadAttributes", {}, nullptr,
            [this] {
                // An unsubscribe without a subscription must not take the count below 0. At -1 the
                // next subscription would only bring it to 0, and follow() would then report
                // nothing to it.
                if (m_roadSubscriptions > 0) --m_roadSubscriptions;
                return Reply();
            },
            Reply());
    }
    RequestId subscribeWhereAmISpeedLimit() override {
        return request(
            "SubscribeWhereAmISpeedLimit", {}, nullptr,
            [this] {
                // Has its own count and its own last value, so a client may subscribe to the limit
                // without the road attributes, or the other way round.
                ++m_limitSubscriptions;
                const WhereAmIRoad road = roadAt();
                m_limitSent = road.limitKmh;
                const location::WhereAmISpeedLimit limit = road.limit();
                return Reply([limit](Listener& l, Ticket) { l.onWhereAmISpeedLimit(limit); });
            },
            Reply([](Listener& l, Ticket) { l.onWhereAmISpeedLimitError(); }));
    }
    RequestId unsubscribeWhereAmISpeedLimit() override {
        return request(
            "UnsubscribeWhereAmISpeedLimit", {}, nullptr,
            [this] {
                if (m_limitSubscriptions > 0) --m_limitSubscriptions;
                return Reply();
            },
            Reply());
    }

    // Builds the address as pairs of attribute number and value. Only attribute 19 depends on the
    // argument: it is 1 during daylight saving time and 0 otherwise.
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

    // The request id travels through all three outcomes (resolved, error, not processed), so the
    // client can match an answer to its question even with several under way.
    RequestId resolveLocationId(const std::vector<uint8_t>& locationId,
                                uint32_t requestId) override {
        // Eight hex digits and the terminator take 9 of the 16 bytes; request id 42 is written as
        // 0000002a.
        char id[16];
        std::snprintf(id, sizeof id, "%08x", requestId);
        return request(
            "ResolveLocationId", {std::to_string(locationId.size()) + " bytes", id}, nullptr,
            [locationId, requestId] {
                // resolve() fills both variables only when it returns true, so the error branch
                // must not use them.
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
    // Engine thread.
    WhereAmIRoad roadAt() {
        // Without a road from the core, as when no guided drive is on, the vehicle counts as
        // standing on a town road.
        const RoutePlan::Segment* road = core().vehicleRoad();
        return WhereAmIRoad::of(road != nullptr ? road->roadKind : RoadKind::TOWN);
    }
    // The position itself is not used; the call only signals that the vehicle moved, and the road
    // is asked from the core.
    void follow(const DrivePosition&) {
        if (m_roadSubscriptions == 0 && m_limitSubscriptions == 0) return;
        const WhereAmIRoad road = roadAt();
        // The speed limit is left out of this comparison. Two road kinds that differ in nothing
        // but the limit therefore cause a limit event and no attribute event.
        if (m_roadSubscriptions > 0 && (road.roadClass != m_roadSent.roadClass ||
                                        road.linkKind != m_roadSent.linkKind ||
                                        road.onHighway != m_roadSent.onHighway ||
                                        road.roadType != m_roadSent.roadType)) {
            // Stored along with the broadcast, so further positions on the same kind of road send
            // nothing.
            m_roadSent = road;
            const location::WhereAmIRoadAttributes attributes = road.attributes();
            broadcastEvent([attributes](Listener& l) { l.onWhereAmIRoadAttributes(attributes); });
        }
        // Compared by value: passing to another road with the same limit is not reported.
        if (m_limitSubscriptions > 0 && road.limitKmh != m_limitSent) {
            m_limitSent = road.limitKmh;
            const location::WhereAmISpeedLimit limit = road.limit();
            broadcastEvent([limit](Listener& l) { l.onWhereAmISpeedLimit(limit); });
        }
    }

    // Engine thread only: the subscriptions (counted) and what they were last told.
    int m_roadSubscriptions = 0;
    int m_limitSubscriptions = 0;
    WhereAmIRoad m_roadSent;
    // The starting 0 is never compared, because follow() looks at it only with a subscription, and
    // subscribing sets it first.
    uint8_t m_limitSent = 0;

    // Tries the fixed ids byte for byte first, then reads the id as text: toll plazas,
    // interchanges, and last the streets and numbered roads. The kind must fit the type put into
    // the answer: 1 goes with AddressDetails and 2 with PoiItemEx. Both outputs stay untouched
    // when false is returned.
    static bool resolve(const std::vector<uint8_t>& id, location::ResolvedLocation& answer,
                        int32_t& kind) {
        // Keeps the attributes in the order given and appends the location id itself as attribute
        // 177, so the answer can be traced back to the id it came from.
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
            poi.latitude = 48.1374;
            poi.longitude = 11.5755;
            poi.attributes = {{1, 1, std::string("Cafe am Marienplatz"), "Name"},
                              {3, 1, std::string("Marienplatz 8, 80331 Munich"), "Address"},
                              {4, 1, std::string("+49 89 2900810"), "Phone"},
                              {7, 1, std::string("www.cafe-marienplatz.example"), "Web address"},
                              {9, 1, std::string("Coffee and cake by the town hall"), "Description"},
                              {177, 12, id, "Location id"}};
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
        // The same kind of answer as for the road, with the attributes 169 and 1011 in addition.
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
        // rfind with position 0 matches at the start only, which makes it a prefix test. A text
        // with this prefix but no known interchange behind it falls through to the checks below.
        if (text.rfind("Toll ", 0) == 0) {
            // The toll plaza before an interchange's exit.
            for (const auto& interchange : PoiSearchStandIn::interchanges()) {
                if ("Toll " + interchange.name != text) continue;
                location::PoiItemEx poi;
                poi.name = interchange.name + " toll plaza";
                // Just before the exit it is paid for.
                poi.latitude = interchange.latitude;
                poi.longitude = interchange.longitude;
                poi.iconName = "toll_plaza.png";
                poi.attributes = {{1, 1, poi.name, "Name"}, {177, 12, id, "Location id"}};
                answer = poi;
                kind = 2;
                return true;
            }
        }
        // The whole text must equal the name; the first interchange with that name wins.
        for (const auto& interchange : PoiSearchStandIn::interchanges()) {
            if (interchange.name != text) continue;
            location::PoiItemEx poi;
            poi.name = interchange.name;
            poi.latitude = interchange.latitude;
            poi.longitude = interchange.longitude;
            poi.iconName = interchange.isJunction ? "motorway_junction.png" : "motorway_interchange.png";
            poi.attributes = {{1, 1, interchange.name, "Name"}, {177, 12, id, "Location id"}};
            answer = poi;
            kind = 2;
            return true;
        }
        // Accepts B followed by digits alone. "B27" passes, "B" fails on the length, and "B27a"
        // fails because a character other than a digit is found.
        const bool number = text.size() > 1 && text[0] == 'B' &&
                            text.find_first_not_of("0123456789", 1) == std::string::npos;
        // For a street only the prefix is checked, so whatever follows "Street " is taken over as
        // part of the name.
        if (text.rfind("Street ", 0) == 0 || number) {
            location::AddressDetails details;
            // The full text is the value in both cases; only the attribute differs, 327 for a road
            // number and 170 for a street name.
            details.attributes.push_back({number ? 327u : 170u, text});
            answer = details;
            kind = 1;
            return true;
        }
        // The caller turns this into the error answer for the request id.
        return false;
    }
};

// The parkings of the stand-in's map with their names and descriptions; the occupancy and the
// capacity stay the same.
class DynamicParkingStandIn final : public ServiceStandIn<location::DynamicParkingDescription> {
public:
    explicit DynamicParkingStandIn(EngineCore& core)
        : ServiceStandIn(core, "location::DynamicParkingDescription") {}

    // Answers in the order of the ids asked for. An unknown id is left out without an error, and
    // an id given twice is answered twice.
    RequestId getDynamicParkings(const std::vector<uint32_t>& ids,
                                 const std::vector<int32_t>& fieldTypes,
                                 uint32_t requestId) override {
        std::string idText;
        // Joins with commas for the request's arguments: the ids 501 and 502 become "501,502", and
        // an empty list stays empty.
        for (uint32_t id : ids) idText += (idText.empty() ? "" : ",") + std::to_string(id);
        std::string typeText;
        for (int32_t type : fieldTypes) typeText += (typeText.empty() ? "" : ",") + std::to_string(type);
        char requestText[16];
        std::snprintf(requestText, sizeof requestText, "%08x", requestId);
        return request(
            "GetDynamicParkings", {idText, typeText, requestText}, nullptr,
            [ids, fieldTypes, requestId] {
                std::vector<location::DynamicParking> found;
                for (uint32_t id : ids) {
                    for (const auto& parking : MapViewerControlStandIn::parkings()) {
                        if (parking.id != id) continue;
                        // All the fields are built first and the requested ones picked from them
                        // by type. Occupancy (40) and capacity (120) are the same for each
                        // parking.
                        const std::map<int32_t, location::ParkingFieldValue> all = {
                            {location::PARKING_FIELD_NAME, std::string(parking.name)},
                            {location::PARKING_FIELD_OCCUPANCY, uint32_t{40}},
                            {location::PARKING_FIELD_CAPACITY, uint32_t{120}},
                            {location::PARKING_FIELD_DESCRIPTION, std::string(parking.description)}};
                        location::DynamicParking selected;
                        selected.id = id;
                        for (int32_t type : fieldTypes) {
                            // A field type that is not in the map is skipped and does not fail the
                            // request.
                            const auto field = all.find(type);
                            if (field != all.end()) selected.fields.insert(*field);
                        }
                        // Added even when no requested field matched; the entry then carries just
                        // the id.
                        found.push_back(std::move(selected));
                    }
                }
                // An empty result is still a normal answer, so the client has to check for missing
                // ids itself.
                return Reply([requestId, found](Listener& l, Ticket) {
                    l.onGetDynamicParkings(requestId, found);
                });
            },
            [requestId](Listener& l, Ticket) { l.onGetDynamicParkingsNotProcessed(requestId); });
    }
};

}  // namespace

// Gives callers the service interface only; the class stays private to this file's unnamed
// namespace.
MadeService<location::Location> makeLocationStandIn(EngineCore& core) {
    return makeStandIn<location::Location, LocationStandIn>(core);
}
MadeService<location::DynamicParkingDescription> makeDynamicParkingStandIn(EngineCore& core) {
    return makeStandIn<location::DynamicParkingDescription, DynamicParkingStandIn>(core);
}

}  // namespace qz::platform
