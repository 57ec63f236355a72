#pragma once

// The Lifecycle interface as the main manager publishes it, generated from its description
// (proxy guard "pass"): every call and subscription goes to the lifecycle controller in every
// system state, so that Initialize and the other lifecycle calls work before the system has ever
// been Ready. Not a lifecycle client.

#include "idl/proxy/navigation/LifecycleControllerProxy.h"
