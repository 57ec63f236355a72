// The session and configuration services.

#include "ConfigurationStandIn.h"
#include "SessionStandIn.h"

namespace qz::platform {

namespace pellium = sdk::com::quellor::pellium;

// The first template argument is the interface the caller gets, the second the class that
// implements it on the given core.
MadeService<pellium::common::Session> makeSessionStandIn(EngineCore& core) {
    return makeStandIn<pellium::common::Session, SessionStandIn>(core);
}

MadeService<pellium::common::Configuration> makeConfigurationStandIn(EngineCore& core) {
    return makeStandIn<pellium::common::Configuration, ConfigurationStandIn>(core);
}

}  // namespace qz::platform
