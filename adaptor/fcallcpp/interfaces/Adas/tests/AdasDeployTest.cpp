// Adas in process as a deployment wires it: a manager standing in for the framework side
// publishes the interface, a host-side manager desires it and builds the provider from the
// proxy it is handed. The generic suite walks every operation and attribute.

#include "fcallcpp/testing/DeploySuites.h"
#include "idl/fcallcpp/framework/AdasProvider.h"
#include "idl/testing/framework/Adas.h"

#include <gtest/gtest.h>

QZ_DEPLOYED_PROVIDER_TESTS(framework, Adas);
