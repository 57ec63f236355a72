// POI over JSON against a recording fake of the manager-side interface; the generic suite walks
// every operation and attribute.

#include "JsonProviderSuites.h"
#include "ProviderWorld.h"

#include "idl/jsonws/navigation/POI.h"
#include "idl/jsonws/navigation/POIProvider.h"
#include "idl/testing/navigation/POI.h"

#include <gtest/gtest.h>

QZ_JSON_PROVIDER_TESTS(navigation, POI);
