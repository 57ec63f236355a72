// The TrafficInfoExtension facade with real agents: every operation and attribute through it, between a
// consumer and a recording fake host implementation of the client-side form.

#include "fcallcpp/testing/FacadeWiring.h"
#include "idl/fcallcpp/navigation/TrafficInfoExtensionFacade.h"
#include "idl/fcallcpp/navigation/TrafficInfoExtensionProvider.h"
#include "idl/testing/navigation/TrafficInfoExtension.h"

#include <gtest/gtest.h>

QZ_IN_PROCESS_FACADE_TESTS(navigation, TrafficInfoExtension);
