// TrafficInfoExtension over JSON: the generic provider cases (the facade suite calls GetVersion, which this
// interface does not have).

#include "JsonProviderSuites.h"

#include "idl/jsonws/navigation/TrafficInfoExtensionProvider.h"
#include "idl/testing/navigation/TrafficInfoExtension.h"

QZ_JSON_PROVIDER_TESTS(navigation, TrafficInfoExtension);
