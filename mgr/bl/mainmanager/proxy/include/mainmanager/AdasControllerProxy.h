#pragma once

// VicsOnHorizon as the main manager publishes it, generated from its description (proxy guard
// "ready", class AdasControllerProxy): calls reach the ADAS controller only while the system is
// Ready (the others are answered with an error and, for ClientRegister and SetUpdateScope, a
// zeroed error record), subscriptions always. A lifecycle client, so that it hears the system
// state.

#include "idl/proxy/navigation/VicsOnHorizonControllerProxy.h"
