#pragma once

// A controller's subscription to the traffic-jam pilot state of the framework's Adas service,
// made and made again as the framework's proxy reports its server available.

#include "common/AttributeSubscription.h"
#include "idl/mgr/framework/Adas.h"

#include <cstdint>
#include <functional>

namespace bl {
namespace mgr {
namespace common {

class TrafficJamPilotSubscription
    : public AttributeSubscription<::qz::iface::mgr::com::quellor::framework::Adas::TrafficJamPilotAttribute> {
public:
    using Adas = ::qz::iface::mgr::com::quellor::framework::Adas;
    using Attribute = Adas::TrafficJamPilotAttribute;

    // The state number as pushed (0 operating, 1 deactivating; others are passed on as they
    // come).
    TrafficJamPilotSubscription(const ::qz::core::ResourcesBinder& binder, BLLogContext& log,
                                std::function<void(std::int32_t)> onState,
                                std::function<void()> onCancelled);

    // As the base's, except that an unbound proxy is no fault without the framework side (a
    // JSON peer serving the framework's interfaces): nothing could serve Adas then, and the
    // pilot never reports. That case is told at DEBUG.
    bool setProxy(const ::qz::comm::DynamicProxy<Adas>& proxy);

    // [interface] json_framework_side: a JSON peer may serve the framework's interfaces.
    static bool frameworkSideOn();

private:
    BLLogContext& m_log;
};

}  // namespace common
}  // namespace mgr
}  // namespace bl
