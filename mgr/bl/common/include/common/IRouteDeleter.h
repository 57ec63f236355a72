#pragma once

#include <cstdint>

namespace bl {
namespace mgr {
namespace common {

// Deletes a calculated route in the engine; the route controller implements it.
class IRouteDeleter {
public:
    virtual void deleteRoute(uint8_t routeHandle) = 0;

protected:
    ~IRouteDeleter() = default;
};

}  // namespace common
}  // namespace mgr
}  // namespace bl
