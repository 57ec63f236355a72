// LocationInput over JSON: the generic provider and facade cases.

#include "FacadeSuites.h"
#include "JsonProviderSuites.h"

#include "idl/jsonws/navigation/LocationInputProvider.h"
#include "idl/testing/navigation/LocationInput.h"

QZ_JSON_PROVIDER_TESTS(navigation, LocationInput);
QZ_JSON_FACADE_TESTS(navigation, LocationInput);
