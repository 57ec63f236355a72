#pragma once

// What the guidance controller's sources share among themselves: the engine's and the
// interface's namespaces, the answer of an operation without a result, and the tickets of the
// controller's own road-book requests.

#include "guidance/BLGuidanceController.h"

namespace bl {
namespace mgr {
namespace guidance {

namespace pellium = ::qz::sdk::com::quellor::pellium;
namespace navigation = ::qz::iface::mgr::com::quellor::navigation;

// An empty handle has nobody to answer: it is left alone (answering it would end the process).
template <class Record>
void answer(const qz::comm::InterfaceBase::Call<Record>& call) {
    if (call.isEmpty()) return;
    qz::comm::succeedCallNoResult(call);
}

namespace internal {

// The controller's own road-book requests; every listener of the road book sees every answer,
// and these tell the controller's apart from the handlers'. Inline: one address in every source.
inline char g_subscribeTag = 0;
inline char g_unsubscribeTag = 0;
inline char g_waypointTimesTag = 0;
inline char g_destinationTimesTag = 0;
inline char g_drgTimesTag = 0;

}  // namespace internal

inline pellium::Ticket const SUBSCRIBE_TICKET = &internal::g_subscribeTag;
inline pellium::Ticket const UNSUBSCRIBE_TICKET = &internal::g_unsubscribeTag;
inline pellium::Ticket const WAYPOINT_TIMES_TICKET = &internal::g_waypointTimesTag;
inline pellium::Ticket const DESTINATION_TIMES_TICKET = &internal::g_destinationTimesTag;
// The guided route's remainder for the traffic alternative's comparison.
inline pellium::Ticket const DRG_TIMES_TICKET = &internal::g_drgTimesTag;

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
