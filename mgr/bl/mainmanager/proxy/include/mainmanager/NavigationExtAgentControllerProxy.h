#pragma once

// NavigationExtAgent as the main manager publishes it, generated from its description (proxy
// guard "pass", class NavigationExtAgentControllerProxy): the position controller's three
// attributes, subscriptions in every system state.

#include "idl/proxy/navigation/NavigationExtAgentControllerProxy.h"
