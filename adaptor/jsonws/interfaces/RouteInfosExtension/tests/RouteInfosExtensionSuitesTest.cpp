// RouteInfosExtension over JSON: the generic provider and facade cases.

#include "FacadeSuites.h"
#include "JsonProviderSuites.h"

#include "idl/jsonws/navigation/RouteInfosExtensionProvider.h"
#include "idl/testing/navigation/RouteInfosExtension.h"

QZ_JSON_PROVIDER_TESTS(navigation, RouteInfosExtension);
QZ_JSON_FACADE_TESTS(navigation, RouteInfosExtension);
