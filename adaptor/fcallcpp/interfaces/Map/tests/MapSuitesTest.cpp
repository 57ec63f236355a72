// Map in process: the generic provider cases, one per operation and attribute.

#include "fcallcpp/testing/InProcessSuites.h"
#include "idl/fcallcpp/navigation/MapProvider.h"
#include "idl/testing/navigation/Map.h"

QZ_IN_PROCESS_PROVIDER_TESTS(navigation, Map);
