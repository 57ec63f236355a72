// FreeTextSearch over JSON: the generic provider and facade cases.

#include "FacadeSuites.h"
#include "JsonProviderSuites.h"

#include "idl/jsonws/navigation/FreeTextSearchProvider.h"
#include "idl/testing/navigation/FreeTextSearch.h"

QZ_JSON_PROVIDER_TESTS(navigation, FreeTextSearch);
QZ_JSON_FACADE_TESTS(navigation, FreeTextSearch);
