// SafetyExtension over JSON: the generic provider cases (the facade suite calls GetVersion, which
// this interface does not have).

#include "JsonProviderSuites.h"

#include "idl/jsonws/navigation/SafetyExtensionProvider.h"
#include "idl/testing/navigation/SafetyExtension.h"

QZ_JSON_PROVIDER_TESTS(navigation, SafetyExtension);
