// Position over JSON against a recording fake of the manager-side interface; the generic suite
// walks every operation and attribute.

#include "JsonProviderSuites.h"
#include "ProviderWorld.h"

#include "idl/jsonws/navigation/Position.h"
#include "idl/jsonws/navigation/PositionProvider.h"
#include "idl/testing/navigation/Position.h"

#include <gtest/gtest.h>

QZ_JSON_PROVIDER_TESTS(navigation, Position);
