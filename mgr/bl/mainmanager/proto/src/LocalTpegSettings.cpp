#include "proto/LocalTpegSettings.h"

namespace bl::mgr::tpeg {

bool LocalTpegSettings::toProto(Message& message)
{
    // Written even when off, so that "off" is a stored value and not an empty one.
    message.mutable_masterswitchtraffic()->set_ison(masterSwitchTraffic);
    return true;
}

bool LocalTpegSettings::fromProto(const Message& message)
{
    masterSwitchTraffic = message.masterswitchtraffic().ison();
    return true;
}

void LocalTpegSettings::resetToDefaults()
{
    masterSwitchTraffic = false;
}

const char* LocalTpegSettings::getSettingsName() const
{
    return kSettingsName;
}

}  // namespace bl::mgr::tpeg
