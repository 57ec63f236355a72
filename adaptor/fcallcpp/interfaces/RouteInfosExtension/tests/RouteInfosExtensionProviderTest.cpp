// RouteInfosExtension in process: the generic provider cases, one per operation and attribute.

#include "fcallcpp/testing/InProcessSuites.h"
#include "idl/fcallcpp/navigation/RouteInfosExtensionProvider.h"
#include "idl/testing/navigation/RouteInfosExtension.h"

QZ_IN_PROCESS_PROVIDER_TESTS(navigation, RouteInfosExtension);
