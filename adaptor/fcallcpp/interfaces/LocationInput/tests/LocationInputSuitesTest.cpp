// LocationInput in process: the generic provider cases, one per operation and attribute.

#include "fcallcpp/testing/InProcessSuites.h"
#include "idl/fcallcpp/navigation/LocationInputProvider.h"
#include "idl/testing/navigation/LocationInput.h"

QZ_IN_PROCESS_PROVIDER_TESTS(navigation, LocationInput);
