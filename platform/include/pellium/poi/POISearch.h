#pragma once

// The engine's point-of-interest search: the POI categories of the map data, and the POIs of
// some categories around a position, nearest first, each with its detail attributes. Every
// request returns at once; its answer (on<Op>, on<Op>Error or on<Op>NotProcessed, with the
// caller's ticket) reaches every listener through its queue (listener protocol of
// pellium/common/Session.h).

#include "pellium/Types.h"
#include "pellium/poi/PoiSearchResult.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qz::sdk::com::quellor::pellium::poi {

struct PoiCategory {
    uint16_t categoryId = 0;
    std::string name;
};

// A search by name or along a route. The keyword (empty: any POI) is looked for in the POI's
// name and its category's name, ignoring ASCII case. Without route points the POIs within
// radiusMetres of the centre are found, nearest first; with them the POIs within radiusMetres
// of the line through the points that lie ahead of the centre's place on it, in their order
// along the line.
struct PoiSearchQuery {
    std::vector<uint16_t> categoryIds;
    std::string keyword;
    double latitude = 0.0;
    double longitude = 0.0;
    uint32_t radiusMetres = 0;
    std::vector<PoiCoordinate> routePoints;
    uint32_t maxResults = 0;
};

// One interchange of a motorway: where it lies and which ramps it has. A junction connects the
// motorway with another one.
struct MotorwayInterchange {
    uint64_t interchangeId = 0;
    std::string name;
    double latitude = 0.0;
    double longitude = 0.0;
    bool hasEntry = false;
    bool hasExit = false;
    bool isJunction = false;
};

class POISearch {
public:
    class IListener {
    public:
        virtual void onGetPoiCategories(Ticket ticket, const std::vector<PoiCategory>& categories) {}
        virtual void onGetPoiCategoriesError(Ticket ticket) {}
        virtual void onGetPoiCategoriesNotProcessed(Ticket ticket) {}
        // Nearest first; empty when nothing is within reach.
        virtual void onSearchPoisAround(Ticket ticket, const std::vector<PoiSearchResult>& results) {}
        virtual void onSearchPoisAroundError(Ticket ticket) {}
        virtual void onSearchPoisAroundNotProcessed(Ticket ticket) {}
        virtual void onSearchPois(Ticket ticket, const std::vector<PoiSearchResult>& results) {}
        virtual void onSearchPoisError(Ticket ticket) {}
        virtual void onSearchPoisNotProcessed(Ticket ticket) {}
        // The charging networks of the map data's EV charging stations, in a fixed order.
        virtual void onGetChargingNetworks(Ticket ticket, const std::vector<std::string>& names) {}
        virtual void onGetChargingNetworksError(Ticket ticket) {}
        virtual void onGetChargingNetworksNotProcessed(Ticket ticket) {}
        // In their order along the route; empty when the route uses no motorway.
        virtual void onSearchInterchangesAlongRoute(
            Ticket ticket, const std::vector<MotorwayInterchange>& interchanges) {}
        virtual void onSearchInterchangesAlongRouteError(Ticket ticket) {}
        virtual void onSearchInterchangesAlongRouteNotProcessed(Ticket ticket) {}

        // The engine categories of a standard POI category; empty for one the data lack.
        virtual void onGetPoiCategoryIdsByStandardId(Ticket ticket, uint16_t standardId,
                                                     const std::vector<uint16_t>& categoryIds) {}
        virtual void onGetPoiCategoryIdsByStandardIdError(Ticket ticket) {}

        virtual void onAvailable(POISearch* service) {}
        virtual void onUnavailable(POISearch* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(POISearch* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

    virtual RequestId getPoiCategories(Ticket ticket) = 0;
    // The POIs of the categories (all of them for an empty list) within radiusMetres of the
    // centre (degrees), at most maxResults of them. A centre outside the earth's ranges is an
    // error.
    virtual RequestId searchPoisAround(const std::vector<uint16_t>& categoryIds, double latitude,
                                       double longitude, uint32_t radiusMetres,
                                       uint32_t maxResults, Ticket ticket) = 0;
    // A centre outside the earth's ranges, or a route point outside them, is an error.
    virtual RequestId searchPois(const PoiSearchQuery& query, Ticket ticket) = 0;
    virtual RequestId getChargingNetworks(Ticket ticket) = 0;
    // The motorway interchanges within radiusMetres of the line through the route points (the
    // first is where the car is), ahead of the first point. Fewer than two points, or a point
    // outside the earth's ranges, is an error.
    virtual RequestId searchInterchangesAlongRoute(const std::vector<PoiCoordinate>& routePoints,
                                                   uint32_t radiusMetres, Ticket ticket) = 0;

    // The engine categories that belong to a standard category; the id goes twice.
    virtual RequestId getPoiCategoryIdsByStandardId(uint16_t standardId, uint16_t sameStandardId,
                                                    Ticket ticket) = 0;

protected:
    ~POISearch() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::poi
