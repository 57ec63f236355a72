/*
 * Answers property reads through the listeners' queues, from a media path fixed at construction;
 * the service name plays no part in the answer.
 */
#include "ExtHallPropertiesStandIn.h"

#include <cstdlib>

namespace qzhost {

namespace types = qz::sdk::com::quellor::navigation::ExtHallTypes;

namespace {

std::string announcedMedia() {
    const char* path = std::getenv("QZ_HOST_MEDIA");
    // A string must not be built from null, so an unset variable becomes an empty path, which Get
    // treats like a variable set to nothing.
    return path != nullptr ? std::string(path) : std::string();
}

}  // namespace

ExtHallPropertiesStandIn::ExtHallPropertiesStandIn() : m_MediaPath(announcedMedia()) {}

ExtHallPropertiesStandIn::~ExtHallPropertiesStandIn() { shutdown(); }

void ExtHallPropertiesStandIn::Get(const std::string&, const std::string& propertyName,
                                   void* callerToken) {
    types::PropertyValue value;
    if (propertyName == "NaviPropertyDevMediaInfo")
        value = m_MediaPath.empty() ? types::DevMediaInfo() : types::DevMediaInfo{1, m_MediaPath};
    else
        value = std::uint32_t(0);
    post([this, value, callerToken] { deliver([=](Listener& l) { l.onGet(callerToken, value); }); });
}

}  // namespace qzhost
