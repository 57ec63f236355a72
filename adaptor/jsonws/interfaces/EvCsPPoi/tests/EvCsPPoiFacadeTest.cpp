// The EvCsPPoi facade over a fake connection; the generic suite covers calls, answers and
// subscriptions.

#include "FacadeSuites.h"

#include "idl/jsonws/navigation/EvCsPPoiProvider.h"
#include "idl/testing/navigation/EvCsPPoi.h"

#include <gtest/gtest.h>

QZ_JSON_FACADE_TESTS(navigation, EvCsPPoi);
