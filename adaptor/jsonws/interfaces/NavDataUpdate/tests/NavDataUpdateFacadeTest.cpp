// The NavDataUpdate facade over a fake connection; the generic suite covers calls, answers and
// subscriptions.

#include "FacadeSuites.h"

#include "idl/jsonws/navigation/NavDataUpdateProvider.h"
#include "idl/testing/navigation/NavDataUpdate.h"

#include <gtest/gtest.h>

QZ_JSON_FACADE_TESTS(navigation, NavDataUpdate);
