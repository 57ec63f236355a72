#pragma once

// The stand-in engine's small built-in map data for searches and address input: a few
// countries with cities, streets with house numbers, and POIs with categories and telephone
// numbers, among them Japanese entries with their katakana readings. Positions are in degrees.

#include "pellium/fts/FreeTextSearch.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qz::platform::searchdata {

struct Street {
    std::string country;
    std::string state;
    std::string city;
    std::string zipCode;
    std::string street;
    std::vector<std::string> houseNumbers;
    double latitude = 0;
    double longitude = 0;
    // The katakana reading of Japanese names, empty elsewhere.
    std::string reading;
};

struct Poi {
    std::string name;
    std::string category;
    std::string phoneNumber;
    std::string country;
    std::string city;
    std::string street;
    std::string houseNumber;
    double latitude = 0;
    double longitude = 0;
    std::string reading;
};

const std::vector<Street>& streets();
const std::vector<Poi>& pois();

// A free-text query: every word (ASCII case folded) must occur in the names, street, city,
// category or katakana reading of an entry; a number among the words picks that house of a
// street. The telephone option matches digits against the POIs' numbers instead.
struct Query {
    std::string text;
    std::vector<int32_t> sources;
    int32_t searchOption = 0;
    int32_t sortOrder = 256;
    // The search centre in degrees; (0, 0) gives no distances.
    double latitude = 0;
    double longitude = 0;
};

// One result with its details.
struct Found {
    sdk::com::quellor::pellium::fts::FtsResultItem item;
    sdk::com::quellor::pellium::fts::FtsDetail detail;
};

// The results of the query in their order, ItemIds from firstItemId on.
std::vector<Found> collect(const Query& query, uint32_t firstItemId);

}  // namespace qz::platform::searchdata
