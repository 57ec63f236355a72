// TrafficInfoExtension over JSON: the generic provider and facade cases. The interface has no
// GetVersion: the facade cases call GetTrafficMasterSettingStatus, whose result is the master
// switch ("IsOn", required).

#include "FacadeSuites.h"
#include "JsonProviderSuites.h"

#include "idl/jsonws/navigation/TrafficInfoExtensionProvider.h"
#include "idl/testing/navigation/TrafficInfoExtension.h"

namespace qz::iface::adaptor::jsonws::test {
struct TrafficInfoExtensionProbe {
    using Interface = ::qz::iface::mgr::com::quellor::navigation::TrafficInfoExtension;
    using Operation = Interface::GetTrafficMasterSettingStatusOperation;
    using Argument = Interface::GetTrafficMasterSettingStatusArg;
    static constexpr const char* NAME = "GetTrafficMasterSettingStatus";
    static constexpr const char* RESULT = R"({"IsOn":true})";
    static constexpr const char* ANSWER = "result {IsOn=true}";
    static constexpr const char* UNREADABLE = R"({"IsOn":"yes"})";
};
}  // namespace qz::iface::adaptor::jsonws::test

QZ_JSON_PROVIDER_TESTS(navigation, TrafficInfoExtension);
QZ_JSON_FACADE_TESTS_CALLING(navigation, TrafficInfoExtension, TrafficInfoExtensionProbe);
