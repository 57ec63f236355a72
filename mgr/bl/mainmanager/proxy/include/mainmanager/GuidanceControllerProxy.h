#pragma once

// The Guidance interface as the main manager publishes it, generated from its description
// (proxy guard "ready"): calls reach the guidance controller only while the system is Ready,
// subscriptions always. A lifecycle client, so that it hears the system state.

#include "idl/proxy/navigation/GuidanceControllerProxy.h"
