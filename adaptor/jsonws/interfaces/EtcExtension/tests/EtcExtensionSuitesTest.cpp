// EtcExtension over JSON: the generic provider cases (the facade suite calls GetVersion, which this
// interface does not have).

#include "JsonProviderSuites.h"

#include "idl/jsonws/navigation/EtcExtensionProvider.h"
#include "idl/testing/navigation/EtcExtension.h"

QZ_JSON_PROVIDER_TESTS(navigation, EtcExtension);
