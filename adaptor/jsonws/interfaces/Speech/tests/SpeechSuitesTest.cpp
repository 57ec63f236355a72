// Speech over JSON: the generic provider cases (the facade's are in SpeechFacadeTest.cpp).

#include "JsonProviderSuites.h"

#include "idl/jsonws/navigation/SpeechProvider.h"
#include "idl/testing/navigation/Speech.h"

QZ_JSON_PROVIDER_TESTS(navigation, Speech);
