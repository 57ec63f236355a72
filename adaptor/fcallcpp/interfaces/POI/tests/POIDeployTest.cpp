// POI in process as the deployment wires it; the generic suite walks every operation and
// attribute.

#include "fcallcpp/testing/DeploySuites.h"
#include "idl/fcallcpp/navigation/POIProvider.h"
#include "idl/testing/navigation/POI.h"

#include <gtest/gtest.h>

QZ_DEPLOYED_PROVIDER_TESTS(navigation, POI);
