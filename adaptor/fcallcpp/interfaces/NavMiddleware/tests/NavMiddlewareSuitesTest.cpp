// NavMiddleware in process: the generic provider cases, one per operation and attribute, and the
// round trip of its records through both conversions.

#include "fcallcpp/testing/InProcessSuites.h"
#include "fcallcpp/testing/RecordSuites.h"
#include "idl/convert/navigation/NavMiddleware.h"
#include "idl/fcallcpp/navigation/NavMiddlewareProvider.h"
#include "idl/testing/navigation/NavMiddleware.h"

QZ_IN_PROCESS_PROVIDER_TESTS(navigation, NavMiddleware);

QZ_RECORD_ROUND_TRIP_TESTS(
    navigation, NavMiddleware,
    RecordSides<sdk::NavMiddlewareInfos::Favorite_Info, mgr::NavMiddlewareInfos::Favorite_Info>);
