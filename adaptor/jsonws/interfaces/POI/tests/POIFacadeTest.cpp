// The POI facade over a fake connection; the generic suite covers calls, answers and
// subscriptions.

#include "FacadeSuites.h"

#include "idl/jsonws/navigation/POIProvider.h"
#include "idl/testing/navigation/POI.h"

#include <gtest/gtest.h>

QZ_JSON_FACADE_TESTS(navigation, POI);
