// Engineering over JSON: the generic provider and facade cases.

#include "FacadeSuites.h"
#include "JsonProviderSuites.h"

#include "idl/jsonws/navigation/EngineeringProvider.h"
#include "idl/testing/navigation/Engineering.h"

QZ_JSON_PROVIDER_TESTS(navigation, Engineering);
QZ_JSON_FACADE_TESTS(navigation, Engineering);
