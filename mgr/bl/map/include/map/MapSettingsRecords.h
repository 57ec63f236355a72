#pragma once

// The map settings as the Map interface carries them and as the settings holder keeps them
// (the same fields, enumerations as their numbers).

#include "idl/mgr/navigation/MapSettings.h"
#include "proto/LocalMapSettings.h"

namespace bl {
namespace mgr {
namespace map {

using MapSettingsRecord = ::qz::iface::mgr::com::quellor::navigation::MapSettings::MapSettings;

MapSettingsRecord toRecord(const LocalMapSettings::MapSettings& s);
LocalMapSettings::MapSettings fromRecord(const MapSettingsRecord& m);

}  // namespace map
}  // namespace mgr
}  // namespace bl
