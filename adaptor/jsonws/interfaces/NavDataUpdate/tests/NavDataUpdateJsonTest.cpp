// NavDataUpdate over JSON against a recording fake of the manager-side interface; the generic suite walks
// every operation and attribute.

#include "JsonProviderSuites.h"
#include "ProviderWorld.h"

#include "idl/jsonws/navigation/NavDataUpdate.h"
#include "idl/jsonws/navigation/NavDataUpdateProvider.h"
#include "idl/testing/navigation/NavDataUpdate.h"

#include <gtest/gtest.h>

QZ_JSON_PROVIDER_TESTS(navigation, NavDataUpdate);
