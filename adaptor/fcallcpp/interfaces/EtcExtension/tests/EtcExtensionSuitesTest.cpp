// EtcExtension in process: the generic provider cases, one per operation and attribute.

#include "fcallcpp/testing/InProcessSuites.h"
#include "idl/fcallcpp/navigation/EtcExtensionProvider.h"
#include "idl/testing/navigation/EtcExtension.h"

QZ_IN_PROCESS_PROVIDER_TESTS(navigation, EtcExtension);
