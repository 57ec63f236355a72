// NavDataUpdate in process as the deployment wires it; the generic suite walks every operation and
// attribute.

#include "fcallcpp/testing/DeploySuites.h"
#include "idl/fcallcpp/navigation/NavDataUpdateProvider.h"
#include "idl/testing/navigation/NavDataUpdate.h"

#include <gtest/gtest.h>

QZ_DEPLOYED_PROVIDER_TESTS(navigation, NavDataUpdate);
