// Map over JSON: the generic provider and facade cases.

#include "FacadeSuites.h"
#include "JsonProviderSuites.h"

#include "idl/jsonws/navigation/MapProvider.h"
#include "idl/testing/navigation/Map.h"

QZ_JSON_PROVIDER_TESTS(navigation, Map);
QZ_JSON_FACADE_TESTS(navigation, Map);
