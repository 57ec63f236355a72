// Traffic over JSON: the generic provider and facade cases.

#include "FacadeSuites.h"
#include "JsonProviderSuites.h"

#include "idl/jsonws/navigation/TrafficProvider.h"
#include "idl/testing/navigation/Traffic.h"

QZ_JSON_PROVIDER_TESTS(navigation, Traffic);
QZ_JSON_FACADE_TESTS(navigation, Traffic);
