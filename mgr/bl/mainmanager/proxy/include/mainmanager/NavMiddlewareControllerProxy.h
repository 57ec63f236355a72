#pragma once

// NavMiddleware as the main manager publishes it, generated from its description (proxy guard
// "pass"): the head unit's HMI exchanges its heartbeat and states with the middleware link in
// every system state, also before the engine runs.

#include "idl/proxy/navigation/NavMiddlewareControllerProxy.h"
