// RouteInfosExtension over JSON: the generic provider cases (the facade suite calls GetVersion,
// which this interface does not have).

#include "JsonProviderSuites.h"

#include "idl/jsonws/navigation/RouteInfosExtensionProvider.h"
#include "idl/testing/navigation/RouteInfosExtension.h"

QZ_JSON_PROVIDER_TESTS(navigation, RouteInfosExtension);
