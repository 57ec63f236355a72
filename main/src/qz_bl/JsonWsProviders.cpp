// The JSON provider managers of the served interfaces, registered at load in this order:
// DestinationMemory, Engineering, FreeTextSearch, Guidance, Lifecycle, LocationInput, Map,
// NavDataUpdate, POI, Position, Routing, RouteInfosExtension, SafetyExtension, Speech, Traffic,
// TrafficInfoExtension, NaviCloud, EtcExtension, EvCsPPoi, NavMiddleware, then the framework's
// WrapperControl, WrapperKeyboardControl, WrapperPopupControl, WrapperBluetoothControl,
// WrapperCanControl, WrapperCcfControl, Adas, HomeTile, WrapperVicsFM, Cluster.
//
// Each JSON adaptor adds its provider header below and its row to QZ_BL_JSONWS_PROVIDERS, in
// that order: X(<If>, <navigation|framework>).

#include "idl/jsonws/navigation/DestinationMemoryProvider.h"
#include "idl/jsonws/navigation/EngineeringProvider.h"
#include "idl/jsonws/navigation/EtcExtensionProvider.h"
#include "idl/jsonws/navigation/FreeTextSearchProvider.h"
#include "idl/jsonws/navigation/LifecycleProvider.h"
#include "idl/jsonws/navigation/LocationInputProvider.h"
#include "qz_bl/JsonWsProvider.h"

#define QZ_BL_JSONWS_PROVIDERS(X) \
    X(DestinationMemory, navigation) \
    X(Engineering, navigation) \
    X(FreeTextSearch, navigation) \
    X(Lifecycle, navigation) \
    X(LocationInput, navigation) \
    X(EtcExtension, navigation)

#define QZ_BL_JSONWS_DECLARE(If, ns)                                                               \
    QZ_JSONWS_PROVIDER_MANAGER(If, ::qz::iface::adaptor::jsonws::com::quellor::ns::If##Provider,   \
                               ::qz::iface::mgr::com::quellor::ns::If, "com.quellor." #ns "." #If);
#define QZ_BL_JSONWS_REGISTER(If, ns) \
    ::qz::app::manager::registerFactory(std::make_shared<ManagerFactoryJsonWsProvider##If>());

namespace qz {
namespace sdk {

QZ_BL_JSONWS_PROVIDERS(QZ_BL_JSONWS_DECLARE)

namespace {

struct JsonWsProviderRegistration {
    JsonWsProviderRegistration() { QZ_BL_JSONWS_PROVIDERS(QZ_BL_JSONWS_REGISTER) }
};

const JsonWsProviderRegistration g_Registration;

}  // namespace
}  // namespace sdk
}  // namespace qz
