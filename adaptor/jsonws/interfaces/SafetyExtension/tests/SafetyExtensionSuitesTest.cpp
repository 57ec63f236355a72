// SafetyExtension over JSON: the generic provider and facade cases. The interface has no
// GetVersion: the facade cases call ClearSafeDrivingEventFlags, whose result has no fields
// (null or an object reads; an array does not).

#include "FacadeSuites.h"
#include "JsonProviderSuites.h"

#include "idl/jsonws/navigation/SafetyExtensionProvider.h"
#include "idl/testing/navigation/SafetyExtension.h"

namespace qz::iface::adaptor::jsonws::test {
struct SafetyExtensionProbe {
    using Interface = ::qz::iface::mgr::com::quellor::navigation::SafetyExtension;
    using Operation = Interface::ClearSafeDrivingEventFlagsOperation;
    using Argument = Interface::ClearSafeDrivingEventFlagsArg;
    static constexpr const char* NAME = "ClearSafeDrivingEventFlags";
    static constexpr const char* RESULT = "null";
    static constexpr const char* ANSWER = "result {}";
    static constexpr const char* UNREADABLE = "[]";
};
}  // namespace qz::iface::adaptor::jsonws::test

QZ_JSON_PROVIDER_TESTS(navigation, SafetyExtension);
QZ_JSON_FACADE_TESTS_CALLING(navigation, SafetyExtension, SafetyExtensionProbe);
