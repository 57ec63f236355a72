// Routing in process: the generic provider cases, one per operation and attribute.

#include "fcallcpp/testing/InProcessSuites.h"
#include "idl/fcallcpp/navigation/RoutingProvider.h"
#include "idl/testing/navigation/Routing.h"

QZ_IN_PROCESS_PROVIDER_TESTS(navigation, Routing);
