#pragma once

// What clients and controllers reach of the lifecycle controller. Observers may register for
// the database status, announced whenever a status is accepted.

#include "common/BLObservable.h"
#include "lifecycle/ILifecycleClient.h"

#include <cstdint>
#include <string>

namespace bl {
namespace mgr {

enum TLifecyclePropertyIds : int32_t {
    LIFECYCLE_PROPERTY_DATABASE_STATUS = 0,
};

typedef common::BLObserver<TLifecyclePropertyIds> ILifecycleObserver;

class ILifecycleProvider : public common::BLObservable<TLifecyclePropertyIds> {
public:
    ~ILifecycleProvider() override = default;

    // A null client is ignored; registering twice keeps one entry.
    virtual void registerLifecycleClient(ILifecycleClient* client) = 0;
    virtual void deregisterLifecycleClient(ILifecycleClient* client) = 0;
    // The last state reported under a name counts, for the life of the controller.
    virtual void setClientOperationState(const std::string& clientName,
                                         const int32_t& operationState) = 0;
    virtual int32_t getSystemState() const = 0;
    virtual void triggerStop() = 0;
    virtual void restartSystem() = 0;
    virtual void setDataBaseStatus(int32_t dataBaseStatus) = 0;
    virtual void setUserProfile(int32_t userProfile) = 0;
    virtual std::string formatDistance(const double& distance) const = 0;
    virtual int32_t getUserProfile() const = 0;
};

}  // namespace mgr
}  // namespace bl
