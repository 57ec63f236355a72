// Map in process as the deployment wires it; the generic suite walks every operation and
// attribute.

#include "fcallcpp/testing/DeploySuites.h"
#include "idl/fcallcpp/navigation/MapProvider.h"
#include "idl/testing/navigation/Map.h"

#include <gtest/gtest.h>

QZ_DEPLOYED_PROVIDER_TESTS(navigation, Map);
