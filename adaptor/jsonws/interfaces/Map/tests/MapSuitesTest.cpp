// Map over JSON: the generic provider cases (the facade's are with its own tests).

#include "JsonProviderSuites.h"

#include "idl/jsonws/navigation/MapProvider.h"
#include "idl/testing/navigation/Map.h"

QZ_JSON_PROVIDER_TESTS(navigation, Map);
