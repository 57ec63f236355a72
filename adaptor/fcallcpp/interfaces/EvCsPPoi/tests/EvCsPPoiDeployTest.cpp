// EvCsPPoi in process as the deployment wires it; the generic suite walks every operation and
// attribute.

#include "fcallcpp/testing/DeploySuites.h"
#include "idl/fcallcpp/navigation/EvCsPPoiProvider.h"
#include "idl/testing/navigation/EvCsPPoi.h"

#include <gtest/gtest.h>

QZ_DEPLOYED_PROVIDER_TESTS(navigation, EvCsPPoi);
