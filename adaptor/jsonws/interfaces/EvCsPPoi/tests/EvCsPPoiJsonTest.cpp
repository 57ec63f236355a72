// EvCsPPoi over JSON against a recording fake of the manager-side interface; the generic suite walks
// every operation and attribute.

#include "JsonProviderSuites.h"
#include "ProviderWorld.h"

#include "idl/jsonws/navigation/EvCsPPoi.h"
#include "idl/jsonws/navigation/EvCsPPoiProvider.h"
#include "idl/testing/navigation/EvCsPPoi.h"

#include <gtest/gtest.h>

QZ_JSON_PROVIDER_TESTS(navigation, EvCsPPoi);
