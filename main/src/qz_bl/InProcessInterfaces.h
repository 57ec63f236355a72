#pragma once

// The in-process provider managers and external-service facade managers, and the lookups
// through which the application object's getters and setters reach them. An interface without
// a row has no manager: its getter answers null and its setter only keeps the implementation.
//
// The rows (QZ_BL_FCALLCPP_FACADES, QZ_BL_FCALLCPP_PROVIDERS) and the adaptor headers come from
// idl/served-interfaces.json, in its order: the facades VicsOnHorizon, ExtCanMsgService, ExtHall,
// ExtHallProperties, NavigationExtAgent, Location, SpeechService; the providers
// DestinationMemory, Engineering, FreeTextSearch, Guidance, Lifecycle, LocationInput, Map,
// NavDataUpdate, POI, Position, Routing, RouteInfosExtension, SafetyExtension, Speech, Traffic,
// TrafficInfoExtension, NaviCloud, EtcExtension, EvCsPPoi, NavMiddleware, WrapperControl,
// WrapperKeyboardControl, WrapperPopupControl, WrapperBluetoothControl, WrapperCanControl,
// WrapperCcfControl, Adas, HomeTile, WrapperVicsFM, Cluster.

#include "qz_bl/FCallCppFacade.h"
#include "qz_bl/FCallCppProvider.h"

#define QZ_BL_SERVED_FCALLCPP
#include "idl/served/ServedInterfaces.h"

namespace qz {
namespace iface {
namespace adaptor {
namespace fcallcpp {

// No controller serves EtcExtension: its clients' calls are answered not processed.
template <>
struct PublishedByNothing<::qz::iface::mgr::com::quellor::navigation::EtcExtension> : std::true_type {};

}  // namespace fcallcpp
}  // namespace adaptor
}  // namespace iface

namespace sdk {

template <class Client>
struct InProcessProvider {
    static Client* createClient() { return nullptr; }
};

template <class Service>
struct ExternalServiceFacade {
    static bool setImplementation(Service* implementation) {
        pending() = implementation;
        return true;
    }
    static Service*& pending() {
        static Service* implementation = nullptr;
        return implementation;
    }
};

#define QZ_BL_FCALLCPP_DECLARE_FACADE(If)                                                           \
    QZ_FCALLCPP_FACADE_MANAGER(If, ::qz::iface::adaptor::fcallcpp::com::quellor::navigation::If##Facade, \
                               ::qz::iface::mgr::com::quellor::navigation::If,                     \
                               ::qz::sdk::com::quellor::navigation::If);                           \
    template <>                                                                                     \
    struct ExternalServiceFacade<::qz::sdk::com::quellor::navigation::If> {                         \
        static bool setImplementation(::qz::sdk::com::quellor::navigation::If* implementation) {    \
            return FCallCppFacade##If::setImplementation(implementation);                           \
        }                                                                                           \
    };

#define QZ_BL_FCALLCPP_DECLARE_PROVIDER(If, ns)                                                        \
    QZ_FCALLCPP_PROVIDER_MANAGER(If, ::qz::iface::adaptor::fcallcpp::com::quellor::ns::If##Provider); \
    template <>                                                                                        \
    struct InProcessProvider<::qz::sdk::com::quellor::ns::If> {                                        \
        static ::qz::sdk::com::quellor::ns::If* createClient() {                                       \
            return FCallCppProvider##If::createClient();                                               \
        }                                                                                              \
    };

QZ_BL_FCALLCPP_FACADES(QZ_BL_FCALLCPP_DECLARE_FACADE)
QZ_BL_FCALLCPP_PROVIDERS(QZ_BL_FCALLCPP_DECLARE_PROVIDER)

}  // namespace sdk
}  // namespace qz
