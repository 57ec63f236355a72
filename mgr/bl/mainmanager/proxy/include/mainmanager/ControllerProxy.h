#pragma once

// Base of the controller proxies: the objects published as the BL's navigation interfaces.
// A proxy hands every call to its controller untouched, except that a state-guarded operation
// is answered with an error while the system state last broadcast by the lifecycle is not
// Ready (3). Sign-ins and sign-outs always pass. Everything runs on the main manager's agent,
// so the state word needs no lock.

#include "common/BLLogContext.h"
#include "comm/Interface.h"
#include "lifecycle/ILifecycleClient.h"
#include "lifecycle/LifecycleOperationState.h"

#include <cstdint>
#include <type_traits>

namespace bl {
namespace mgr {

class ControllerProxy : public ILifecycleClient {
public:
    // The broadcast value that opens the guard.
    static constexpr std::int32_t SYSTEM_STATE_READY = lcm::SYSTEM_STATE_READY;

    ControllerProxy();
    virtual ~ControllerProxy();

    // The log context's name; concrete proxies return their own class name.
    const char* getClientName() override;
    void start() override {}
    void stop(int) override {}
    void onSystemStateChanged(const std::int32_t& state) override { m_systemState = state; }

    std::int32_t getSystemState() const { return m_systemState; }

protected:
    // Hand the call, the sign-in or the sign-out to the target's member of the tag in every
    // state.
    template <class Tag, class Target>
    static void pass(Target& target, qz::comm::InterfaceBase::Call<typename Tag::Record> call) {
        Tag::call(target, call);
    }
    template <class Tag, class Target>
    static void passSignIn(Target& target,
                           qz::comm::InterfaceBase::Registration<typename Tag::Record> registration) {
        Tag::signIn(target, registration);
    }
    template <class Tag, class Target>
    static void passSignOut(Target& target, typename Tag::Record* record) {
        Tag::signOut(target, record);
    }

    // Hands the call on only while the system is Ready; otherwise answers it with an error
    // (and a zeroed error record where the operation has one) and logs the rejection.
    template <class Tag, class Target>
    void guard(Target& target, qz::comm::InterfaceBase::Call<typename Tag::Record> call) {
        if (m_systemState == SYSTEM_STATE_READY) {
            Tag::call(target, call);
            return;
        }
        logRejection();
        if (call.isEmpty()) return;
        using Record = typename Tag::Record;
        if constexpr (!std::is_void<typename Record::error_type>::value) {
            call->m_Error = typename Record::error_type{};
        }
        qz::comm::failCall(call);
    }

    // Some proxies set it once at construction; otherwise only broadcasts write it.
    void setSystemState(std::int32_t state) { m_systemState = state; }

private:
    void logRejection();

    std::int32_t m_systemState = 0;
    common::BLLogContext m_logContext;
};

}  // namespace mgr
}  // namespace bl
