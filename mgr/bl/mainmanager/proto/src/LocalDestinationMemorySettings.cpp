#include "proto/LocalDestinationMemorySettings.h"

namespace bl::mgr::destinationmemory {

bool LocalDestinationMemorySettings::toProto(Message& message)
{
    message.set_lastguidedroutenumberofwaypointsreached(lastGuidedRouteNumberOfWaypointsReached);
    return true;
}

bool LocalDestinationMemorySettings::fromProto(const Message& message)
{
    lastGuidedRouteNumberOfWaypointsReached = message.lastguidedroutenumberofwaypointsreached();
    return true;
}

void LocalDestinationMemorySettings::resetToDefaults()
{
    lastGuidedRouteNumberOfWaypointsReached = 0;
}

const char* LocalDestinationMemorySettings::getSettingsName() const
{
    return kSettingsName;
}

}  // namespace bl::mgr::destinationmemory
