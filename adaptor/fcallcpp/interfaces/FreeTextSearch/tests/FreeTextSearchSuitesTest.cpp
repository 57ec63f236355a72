// FreeTextSearch in process: the generic provider cases, one per operation and attribute.

#include "fcallcpp/testing/InProcessSuites.h"
#include "idl/fcallcpp/navigation/FreeTextSearchProvider.h"
#include "idl/testing/navigation/FreeTextSearch.h"

QZ_IN_PROCESS_PROVIDER_TESTS(navigation, FreeTextSearch);
