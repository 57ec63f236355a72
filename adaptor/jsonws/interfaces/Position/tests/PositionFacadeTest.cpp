// The Position facade over a fake connection; the generic suite covers calls, answers and
// subscriptions.

#include "FacadeSuites.h"

#include "idl/jsonws/navigation/PositionProvider.h"
#include "idl/testing/navigation/Position.h"

#include <gtest/gtest.h>

QZ_JSON_FACADE_TESTS(navigation, Position);
