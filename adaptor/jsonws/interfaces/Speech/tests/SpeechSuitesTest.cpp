// Speech over JSON: the generic provider and facade cases.

#include "FacadeSuites.h"
#include "JsonProviderSuites.h"

#include "idl/jsonws/navigation/SpeechProvider.h"
#include "idl/testing/navigation/Speech.h"

QZ_JSON_PROVIDER_TESTS(navigation, Speech);
QZ_JSON_FACADE_TESTS(navigation, Speech);
