// The location services; the address input has its stand-in in LocationInputStandIn.cpp.

#include "MapViewerStandIn.h"
#include "ServiceStandIn.h"

#include <cstdio>

namespace qz::platform {

namespace pellium = sdk::com::quellor::pellium;
namespace location = pellium::location;

namespace {

// Resolves the location ids the map viewer's picking hands out: a café at the centre of
// Munich, the street it stands on and the place itself. Any other id answers an error.
class LocationStandIn final : public ServiceStandIn<location::Location> {
public:
    explicit LocationStandIn(EngineCore& core) : ServiceStandIn(core, "location::Location") {}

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
