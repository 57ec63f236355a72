// Traffic in process as the deployment wires it; the generic suite walks every operation and
// attribute.

#include "fcallcpp/testing/DeploySuites.h"
#include "idl/fcallcpp/navigation/TrafficProvider.h"
#include "idl/testing/navigation/Traffic.h"

#include <gtest/gtest.h>

QZ_DEPLOYED_PROVIDER_TESTS(navigation, Traffic);
