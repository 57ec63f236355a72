#pragma once

// SafetyExtension as the main manager publishes it, generated from its description (proxy guard
// "ready", class SafetyControllerProxy): calls reach the safety controller only while the system
// is Ready (the others are answered with an error), subscriptions always. A lifecycle client, so
// that it hears the system state.

#include "idl/proxy/navigation/SafetyExtensionControllerProxy.h"
