#pragma once

#include "proto/ISettings.h"

#include "DestinationMemoryControllerSettings.pb.h"

#include <cstdint>

namespace bl::mgr::destinationmemory {

// The destination memory controller's persisted value: how many waypoints of the last guided
// route had been reached, stored as DestinationMemoryControllerSettings under
// "bl_mgr_destinationmemory_settings". The value 0 encodes to nothing, which storage treats as
// nothing stored; the built-in value is 0 as well, so the two cannot be told apart and need not be.
class LocalDestinationMemorySettings
    : public proto::ISettings<proto::settings::destinationmemory::DestinationMemoryControllerSettings> {
public:
    static constexpr const char* kSettingsName = "bl_mgr_destinationmemory_settings";

    bool toProto(Message& message) override;
    bool fromProto(const Message& message) override;
    void resetToDefaults() override;
    const char* getSettingsName() const override;

    uint32_t lastGuidedRouteNumberOfWaypointsReached = 0;
};

}  // namespace bl::mgr::destinationmemory
