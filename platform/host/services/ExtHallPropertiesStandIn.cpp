#include "ExtHallPropertiesStandIn.h"

namespace qzhost {

namespace types = qz::sdk::com::quellor::navigation::ExtHallTypes;

ExtHallPropertiesStandIn::~ExtHallPropertiesStandIn() { shutdown(); }

void ExtHallPropertiesStandIn::Get(const std::string&, const std::string& propertyName,
                                   void* callerToken) {
    types::PropertyValue value;
    if (propertyName == "NaviPropertyDevMediaInfo")
        value = types::DevMediaInfo();
    else
        value = std::uint32_t(0);
    post([this, value, callerToken] { deliver([=](Listener& l) { l.onGet(callerToken, value); }); });
}

}  // namespace qzhost
