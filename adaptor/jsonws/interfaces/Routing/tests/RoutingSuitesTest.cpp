// Routing over JSON: the generic provider and facade cases.

#include "FacadeSuites.h"
#include "JsonProviderSuites.h"

#include "idl/jsonws/navigation/RoutingProvider.h"
#include "idl/testing/navigation/Routing.h"

QZ_JSON_PROVIDER_TESTS(navigation, Routing);
QZ_JSON_FACADE_TESTS(navigation, Routing);
