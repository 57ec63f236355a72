#pragma once

// Speech as the main manager publishes it, generated from its description (proxy guard
// "pass"): every call, sign-in and sign-out goes to the speech controller in every system
// state; the proxy answers nothing itself. A lifecycle client, so that it hears the system
// state like every proxy.

#include "idl/proxy/navigation/SpeechControllerProxy.h"
