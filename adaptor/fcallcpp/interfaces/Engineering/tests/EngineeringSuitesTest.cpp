// Engineering in process: the generic provider cases, one per operation and attribute.

#include "fcallcpp/testing/InProcessSuites.h"
#include "idl/fcallcpp/navigation/EngineeringProvider.h"
#include "idl/testing/navigation/Engineering.h"

QZ_IN_PROCESS_PROVIDER_TESTS(navigation, Engineering);
