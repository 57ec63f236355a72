#pragma once

// The engine's electronic horizon: the vehicle's position along the horizon and the road
// branches ahead of it, each published with a reference number; a position and a branch list
// belong together while their references are equal. Listener protocol as in
// pellium/common/Session.h.

#include "pellium/Types.h"

#include <cstdint>
#include <vector>

namespace qz::sdk::com::quellor::pellium::adas {

enum BranchKind : uint32_t {
    BRANCH_KIND_ROAD = 0,       // a road divergence
    BRANCH_KIND_TOLL_GATE = 10,
};

struct Branch {
    uint32_t m_Kind = BRANCH_KIND_ROAD;
    // Along the horizon, in the unit and from the origin of the vehicle position.
    double m_Offset = 0.0;
    // Together the direction the branch leaves to: first only, second only, both or neither.
    uint8_t m_DirectionFlag1 = 0;
    uint8_t m_DirectionFlag2 = 0;
    uint64_t m_LinkId = 0;
};

class AdasBranch {
public:
    class IListener {
    public:
        virtual void onCurrentPositionReference(int32_t reference, double position) {}
        virtual void onCurrentPositionReferenceError() {}
        virtual void onCurrentBranches(int32_t reference, const std::vector<Branch>& branches) {}
        virtual void onCurrentBranchesError() {}

        virtual void onAvailable(AdasBranch* service) {}
        virtual void onUnavailable(AdasBranch* service) {}
        virtual void onEventsPending(AdasBranch* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

    virtual RequestId subscribeCurrentPositionReference() = 0;
    virtual RequestId unsubscribeCurrentPositionReference() = 0;
    virtual RequestId subscribeCurrentBranches() = 0;
    virtual RequestId unsubscribeCurrentBranches() = 0;

protected:
    ~AdasBranch() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::adas
