// The NavMiddleware facade with real agents: every operation and attribute through it, between a
// consumer and a recording fake host implementation of the client-side form.

#include "fcallcpp/testing/FacadeWiring.h"
#include "idl/fcallcpp/navigation/NavMiddlewareFacade.h"
#include "idl/fcallcpp/navigation/NavMiddlewareProvider.h"
#include "idl/testing/navigation/NavMiddleware.h"

#include <gtest/gtest.h>

QZ_IN_PROCESS_FACADE_TESTS(navigation, NavMiddleware);
