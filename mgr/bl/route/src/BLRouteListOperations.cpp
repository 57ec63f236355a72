// The route list operations of Routing: handed to the guidance controller's route list, whose
// lists come back as RouteListInfos.

#include "route/BLRouteController.h"

namespace bl {
namespace mgr {
namespace route {

// The route list and the highway list share one client registration of this controller. A start
// registers only when neither list is active, and the matching stop deregisters only when the
// other list is not active either. The call succeeds even without a route list control; the active
// flag then stays as it was.
void BLRouteController::StartRouteListInfo(Call<StartRouteListInfoRecord> call) {
    const auto& argument = call->m_Argument;
    m_logContext.debug("received StartRouteListInfo Call");
    m_logContext.debug("  indexAlternative:%u, routeListConfiguration:%d", argument.indexAlternative,
                       static_cast<int>(argument.routeListConfiguration));
    if (m_routeListControl != nullptr) {
        // Both flags are read before this start sets its own. A repeated start, or one made while
        // the highway list runs, skips the registration but still passes its alternative and
        // configuration on below.
        if (!m_isRouteListInfoActive && !m_isHighwayListInfoActive) {
            m_routeListControl->registerRouteListClient(this);
        }
        m_isRouteListInfoActive = true;
        m_routeListControl->startRouteListInfo(argument.indexAlternative,
                                               static_cast<std::int32_t>(argument.routeListConfiguration));
    }
    qz::comm::succeedCallNoResult(call);
}

void BLRouteController::StopRouteListInfo(Call<StopRouteListInfoRecord> call) {
    m_logContext.debug("received StopRouteListInfo Call");
    m_logContext.debug("indexAlternative:%u", call->m_Argument.indexAlternative);
    if (m_routeListControl != nullptr) {
        m_routeListControl->stopRouteListInfo(call->m_Argument.indexAlternative);
        // With the highway list still active the client stays registered, since that list needs
        // it. A stop that had no start before it does not deregister either.
        if (!m_isHighwayListInfoActive && m_isRouteListInfoActive) {
            m_routeListControl->deregisterRouteListClient(this);
        }
    }
    // Cleared after the test above, which needs the old value, and also when there is no control.
    m_isRouteListInfoActive = false;
    qz::comm::succeedCallNoResult(call);
}

void BLRouteController::RequestRouteList(Call<RequestRouteListRecord> call) {
    const auto& argument = call->m_Argument;
    m_logContext.debug("received RequestRouteList Call");
    m_logContext.debug("  indexAlternative:%u, startIndex:%u, numOfElements:%u",
                       argument.indexAlternative, argument.startIndex, argument.numOfElements);
    // Answered first: the list the request brings follows its answer.
    qz::comm::succeedCallNoResult(call);
    if (m_routeListControl != nullptr) {
        m_routeListControl->requestRouteList(argument.indexAlternative, argument.startIndex,
                                             argument.numOfElements);
    }
}

void BLRouteController::IsSendRouteInfo(Call<IsSendRouteInfoRecord> call) {
    m_logContext.debug("received IsSendRouteInfo Call %d", call->m_Argument.isSend ? 1 : 0);
    if (m_routeListControl != nullptr) m_routeListControl->isSendRouteInfo(call->m_Argument.isSend);
    qz::comm::succeedCallNoResult(call);
}

void BLRouteController::StartHighwayListInfo(Call<RouteInfosExtension::StartHighwayListInfoRecord> call) {
    m_logContext.debug("received StartHighwayListInfo Call");
    if (m_routeListControl != nullptr) {
        m_routeListControl->startHighwayListInfo();
        // The same shared registration as in StartRouteListInfo: if the route list is already
        // active, the controller is registered and only the flag below changes.
        if (!m_isRouteListInfoActive && !m_isHighwayListInfoActive) {
            m_routeListControl->registerRouteListClient(this);
        }
        m_isHighwayListInfoActive = true;
    }
    qz::comm::succeedCallNoResult(call);
}

void BLRouteController::StopHighwayListInfo(Call<RouteInfosExtension::StopHighwayListInfoRecord> call) {
    m_logContext.debug("received StopHighwayListInfo Call");
    if (m_routeListControl != nullptr) {
        m_routeListControl->stopHighwayListInfo();
        // The counterpart of the test in StopRouteListInfo. With both lists active, the first stop
        // leaves the client registered and the second one deregisters it.
        if (!m_isRouteListInfoActive && m_isHighwayListInfoActive) {
            m_routeListControl->deregisterRouteListClient(this);
        }
    }
    m_isHighwayListInfoActive = false;
    qz::comm::succeedCallNoResult(call);
}

void BLRouteController::RequestHighwayList(Call<RouteInfosExtension::RequestHighwayListRecord> call) {
    const auto& argument = call->m_Argument;
    m_logContext.debug("received RequestHighwayList Call");
    // Answered before the request goes out, as in RequestRouteList, so that a list delivered
    // during the request cannot overtake the answer. Without a control the call has succeeded and
    // no list is requested.
    qz::comm::succeedCallNoResult(call);
    if (m_routeListControl != nullptr) {
        m_routeListControl->requestHighwayList(0, argument.startIndex, argument.numOfElements);
    }
}

// Called back through the client registration; the infos go to the HMI as the new attribute value,
// with no call to answer.
void BLRouteController::notifyRouteList(const RouteListInfos& infos) {
    setAttributeRouteListInfos({infos});
}

void BLRouteController::notifyHighwayList(const HighwayListInfos& infos) {
    setAttributeHighwayListInfos({infos});
}

}  // namespace route
}  // namespace mgr
}  // namespace bl
