#pragma once

// Overview fields computed from the engine's incremental description (its products, their
// update regions and the versions on offer) and from a list of NavDataUpdate entries.

#include "dbu/DBU.h"
#include "dbu/DBUTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace dbu {

using DBUpdateProduct = ::qz::sdk::com::quellor::pellium::dbupdate::Product;
using DBUpdateRegion = ::qz::sdk::com::quellor::pellium::dbupdate::Region;
using DBUpdateRegionKey = ::qz::sdk::com::quellor::pellium::dbupdate::RegionKey;
using DBUpdateVersion = ::qz::sdk::com::quellor::pellium::dbupdate::Version;

namespace DBUTypeConverter {

// The first non-empty product name; empty when there is none.
std::string getNewVersion(const std::vector<DBUpdateProduct>& products);
// The distinct region numbers of all products, ascending, joined by ",".
std::string getUpdateableAreaName(const std::vector<DBUpdateProduct>& products);
// Regions that have at least one version.
std::uint32_t getTotalNumberOfUpdates(const std::vector<DBUpdateProduct>& products);
std::uint32_t getSelectedNumberOfUpdates(const infos::NavDataUpdateInfos& list);
// The download sizes of the selected entries, summed.
std::uint64_t getSelectedDataSize(const infos::NavDataUpdateInfos& list);

}  // namespace DBUTypeConverter

using namespace DBUTypeConverter;

}  // namespace dbu
}  // namespace mgr
}  // namespace bl
