#pragma once

// Stand-in of the engine's POI search over a small built-in POI set: a few categories, and a
// handful of POIs of each around the stand-in engine's start position and around the BL's
// default vehicle position, EV charging stations among them. Every POI carries an address, a
// phone number and, for the charging stations, the provider, connector and charging speed.
// The map data hold one motorway, from Ulm to Munich, with its interchanges.

#include "ServiceStandIn.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qz::platform {

class PoiSearchStandIn final : public ServiceStandIn<sdk::com::quellor::pellium::poi::POISearch> {
public:
    using PoiCategory = sdk::com::quellor::pellium::poi::PoiCategory;
    using PoiSearchResult = sdk::com::quellor::pellium::poi::PoiSearchResult;

    // The built-in categories' engine ids.
    static constexpr uint16_t kPetrolStation = 7311;
    static constexpr uint16_t kEvChargingStation = 7309;
    static constexpr uint16_t kRestaurant = 7315;
    static constexpr uint16_t kHotel = 7314;
    static constexpr uint16_t kParking = 7369;
    static constexpr uint16_t kAtm = 7397;
    static constexpr uint16_t kHospital = 7321;
    static constexpr uint16_t kVehicleRepair = 7310;

    explicit PoiSearchStandIn(EngineCore& core);

    // Journal arguments: category ids, radius and count; the centre stays out.
    RequestId getPoiCategories(Ticket ticket) override;
    RequestId searchPoisAround(const std::vector<uint16_t>& categoryIds, double latitude,
                               double longitude, uint32_t radiusMetres, uint32_t maxResults,
                               Ticket ticket) override;
    // Journal arguments: category ids, the keyword's length, radius, route point count and
    // count; the keyword itself and the positions stay out.
    RequestId searchPois(const sdk::com::quellor::pellium::poi::PoiSearchQuery& query,
                         Ticket ticket) override;
    RequestId getChargingNetworks(Ticket ticket) override;
    // Journal arguments: the route point count and the radius.
    RequestId searchInterchangesAlongRoute(
        const std::vector<sdk::com::quellor::pellium::poi::PoiCoordinate>& routePoints,
        uint32_t radiusMetres, Ticket ticket) override;

    // Journal arguments: both ids. Standard categories 5 (fuel and charging), 7 (restaurants),
    // 12 (parking) and 21 (cash) hold built-in categories; any other holds none; two ids that
    // differ are an error.
    RequestId getPoiCategoryIdsByStandardId(uint16_t standardId, uint16_t sameStandardId,
                                            Ticket ticket) override;
    static std::vector<uint16_t> standardCategory(uint16_t standardId);

    static const std::vector<PoiCategory>& categories();
    static const std::vector<PoiSearchResult>& pois();
    // The search itself: the matching POIs within the radius, nearest first.
    static std::vector<PoiSearchResult> search(const std::vector<uint16_t>& categoryIds,
                                               double latitude, double longitude,
                                               uint32_t radiusMetres, uint32_t maxResults);
    static std::vector<PoiSearchResult> search(
        const sdk::com::quellor::pellium::poi::PoiSearchQuery& query);
    static std::vector<std::string> chargingNetworks();
    static const std::vector<sdk::com::quellor::pellium::poi::MotorwayInterchange>& interchanges();
    static std::vector<sdk::com::quellor::pellium::poi::MotorwayInterchange> interchangesAlong(
        const std::vector<sdk::com::quellor::pellium::poi::PoiCoordinate>& routePoints,
        uint32_t radiusMetres);
    // The same with where each lies along the line: 0 at its first point, 1 at its last.
    struct PlacedInterchange {
        sdk::com::quellor::pellium::poi::MotorwayInterchange interchange;
        double fraction = 0.0;
    };
    static std::vector<PlacedInterchange> interchangesPlaced(
        const std::vector<sdk::com::quellor::pellium::poi::PoiCoordinate>& routePoints,
        uint32_t radiusMetres);
    // Where a line runs on the motorway: from the first interchange it can enter by to the last
    // it can leave by after it (indexes into `placed`); false when it never does.
    static bool motorwaySpan(const std::vector<PlacedInterchange>& placed, std::size_t& entry,
                             std::size_t& exit);
    static double distanceMetres(double latitudeA, double longitudeA, double latitudeB,
                                 double longitudeB);
};

}  // namespace qz::platform
