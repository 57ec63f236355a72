#pragma once

// NavDataUpdate as the main manager publishes it, generated from its description (proxy guard
// "pass", class DataBaseUpdateControllerProxy): calls and subscriptions reach the map-data
// update controller in every system state, also while the engine is stopped for an update. A
// lifecycle client, so that it hears the system state.

#include "idl/proxy/navigation/NavDataUpdateControllerProxy.h"
