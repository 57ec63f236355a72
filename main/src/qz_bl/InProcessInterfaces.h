#pragma once

// The one table of the in-process provider managers and external-service facade managers, and
// the lookups through which the application object's getters and setters reach them. An
// interface without a row has no manager: its getter answers null and its setter only keeps
// the implementation.
//
// Each in-process adaptor adds its header below and its row, in this order:
//   facades   X(<If>): VicsOnHorizon, ExtCanMsgService, ExtHall, ExtHallProperties,
//             NavigationExtAgent, Location, SpeechService;
//   providers X(<If>, <navigation|framework>): DestinationMemory, Engineering, FreeTextSearch,
//             Guidance, Lifecycle, LocationInput, Map, NavDataUpdate, POI, Position, Routing,
//             RouteInfosExtension, SafetyExtension, Speech, Traffic, TrafficInfoExtension,
//             NaviCloud, EtcExtension, EvCsPPoi, NavMiddleware, WrapperControl,
//             WrapperKeyboardControl, WrapperPopupControl, WrapperBluetoothControl,
//             WrapperCanControl, WrapperCcfControl, Adas, HomeTile, WrapperVicsFM, Cluster.

#include "qz_bl/FCallCppFacade.h"
#include "qz_bl/FCallCppProvider.h"

#include "idl/fcallcpp/navigation/DestinationMemoryProvider.h"
#include "idl/fcallcpp/navigation/EngineeringProvider.h"
#include "idl/fcallcpp/navigation/EtcExtensionProvider.h"
#include "idl/fcallcpp/navigation/FreeTextSearchProvider.h"
#include "idl/fcallcpp/navigation/ExtCanMsgServiceFacade.h"
#include "idl/fcallcpp/navigation/ExtHallFacade.h"
#include "idl/fcallcpp/navigation/ExtHallPropertiesFacade.h"
#include "idl/fcallcpp/navigation/LifecycleProvider.h"
#include "idl/fcallcpp/navigation/LocationInputProvider.h"
#include "idl/fcallcpp/navigation/LocationFacade.h"
#include "idl/fcallcpp/navigation/NavigationExtAgentFacade.h"
#include "idl/fcallcpp/navigation/SpeechServiceFacade.h"
#include "idl/fcallcpp/navigation/VicsOnHorizonFacade.h"

#define QZ_BL_FCALLCPP_FACADES(X)                                                     \
    X(VicsOnHorizon) X(ExtCanMsgService) X(ExtHall) X(ExtHallProperties) X(NavigationExtAgent) \
    X(Location) X(SpeechService)
#define QZ_BL_FCALLCPP_PROVIDERS(X) \
    X(DestinationMemory, navigation) X(Engineering, navigation) \
        X(FreeTextSearch, navigation) X(Lifecycle, navigation) X(LocationInput, navigation) \
        X(EtcExtension, navigation)

namespace qz {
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
