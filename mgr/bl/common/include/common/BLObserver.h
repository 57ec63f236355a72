#pragma once

// The observer side of BLObservable: called with the id of a property that its provider
// announced; the observer then reads the new value through the provider's own getters.

namespace bl {
namespace mgr {
namespace common {

template <typename T>
class BLObserver {
public:
    virtual ~BLObserver() = default;
    virtual void onUpdate(const T& propertyId) = 0;
};

}  // namespace common
}  // namespace mgr
}  // namespace bl
