// The JSON provider managers of the served interfaces, registered at load in this order:
// DestinationMemory, Engineering, FreeTextSearch, Guidance, Lifecycle, LocationInput, Map,
// NavDataUpdate, POI, Position, Routing, RouteInfosExtension, SafetyExtension, Speech, Traffic,
// TrafficInfoExtension, NaviCloud, EtcExtension, EvCsPPoi, NavMiddleware, then the framework's
// WrapperControl, WrapperKeyboardControl, WrapperPopupControl, WrapperBluetoothControl,
// WrapperCanControl, WrapperCcfControl, Adas, HomeTile, WrapperVicsFM, Cluster.
//
// The rows of QZ_BL_JSONWS_PROVIDERS, X(<If>, <group>, "<JSON name>"), and the provider headers
// come from idl/served-interfaces.json (the entries with "json": true), in its order. After them
// come the JSON facade managers of the interfaces a peer may serve (QZ_BL_JSONWS_FACADES, the
// entries that deploy "jsonfacade"), named "JsonWsFacade<If>".

#define QZ_BL_SERVED_JSONWS
#include "idl/served/ServedInterfaces.h"
#include "qz_bl/JsonWsFacade.h"
#include "qz_bl/JsonWsProvider.h"

#define QZ_BL_JSONWS_DECLARE(If, ns, jsonName)                                                   \
    QZ_JSONWS_PROVIDER_MANAGER(If, ::qz::iface::adaptor::jsonws::com::quellor::ns::If##Provider, \
                               ::qz::iface::mgr::com::quellor::ns::If, jsonName);
#define QZ_BL_JSONWS_REGISTER(If, ns, jsonName) \
    ::qz::app::manager::registerFactory(std::make_shared<ManagerFactoryJsonWsProvider##If>());
#define QZ_BL_JSONWS_FACADE_DECLARE(If, ns, jsonName)                                           \
    QZ_JSONWS_FACADE_MANAGER(If, ::qz::iface::adaptor::jsonws::com::quellor::ns::If##Facade, \
                             ::qz::iface::mgr::com::quellor::ns::If, jsonName);
#define QZ_BL_JSONWS_FACADE_REGISTER(If, ns, jsonName) \
    ::qz::app::manager::registerFactory(std::make_shared<ManagerFactoryJsonWsFacade##If>());

namespace qz {
namespace sdk {

QZ_BL_JSONWS_PROVIDERS(QZ_BL_JSONWS_DECLARE)
QZ_BL_JSONWS_FACADES(QZ_BL_JSONWS_FACADE_DECLARE)

namespace {

struct JsonWsProviderRegistration {
    JsonWsProviderRegistration() {
        QZ_BL_JSONWS_PROVIDERS(QZ_BL_JSONWS_REGISTER)
        QZ_BL_JSONWS_FACADES(QZ_BL_JSONWS_FACADE_REGISTER)
    }
};

const JsonWsProviderRegistration g_Registration;

}  // namespace
}  // namespace sdk
}  // namespace qz
