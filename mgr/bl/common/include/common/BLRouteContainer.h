#pragma once

#include "common/IRouteDeleter.h"

#include <cstdint>

namespace bl {
namespace mgr {
namespace common {

// The owner of one calculated engine route, held through a shared pointer by everybody who uses
// the route: the last holder to let go deletes the route in the engine. Handle 0 is no route.
// The deleter must outlive every container it is given to.
class BLRouteContainer {
public:
    BLRouteContainer(IRouteDeleter* deleter, uint8_t routeHandle)
        : m_deleter(deleter), m_routeHandle(routeHandle) {}
    ~BLRouteContainer() {
        if (m_routeHandle != 0 && m_deleter != nullptr) m_deleter->deleteRoute(m_routeHandle);
    }
    BLRouteContainer(const BLRouteContainer&) = delete;
    BLRouteContainer& operator=(const BLRouteContainer&) = delete;

    uint8_t getRouteHandle() const { return m_routeHandle; }

private:
    IRouteDeleter* m_deleter;
    uint8_t m_routeHandle;
};

}  // namespace common
}  // namespace mgr
}  // namespace bl
