#pragma once

// Base of the controller proxies: the objects published as the BL's navigation interfaces.
// A proxy hands every call to its controller untouched, except that a state-guarded operation
// is answered with an error while the system state last broadcast by the lifecycle is not
// Ready (3), and a call whose arguments are over their bounds is answered with an error. Sign-ins and sign-outs always pass. Everything runs on the main manager's agent,
// so the state word needs no lock.

#include "common/BLLogContext.h"
#include "comm/Interface.h"
#include "lifecycle/ILifecycleClient.h"
#include "lifecycle/LifecycleOperationState.h"
#include "qzgen/Bounds.h"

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
    // state; a call whose arguments are over their bounds is answered with an error.
    template <class Tag, class Target>
    void pass(Target& target, qz::comm::InterfaceBase::Call<typename Tag::Record> call) {
        if (refusedOverBounds<Tag>(call)) return;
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
            if (refusedOverBounds<Tag>(call)) return;
            Tag::call(target, call);
            return;
        }
        logRejection();
        fail(call);
    }

    // Texts, lists and coordinates over their bounds (qzgen/Bounds.h) never reach a
    // controller: nothing is cut, the call is answered with an error.
    template <class Tag>
    bool refusedOverBounds(qz::comm::InterfaceBase::Call<typename Tag::Record>& call) {
        using Argument = typename Tag::Record::argument_type;
        if constexpr (qz::gen::HasFields<Argument>::value) {
            if (call.isEmpty()) return false;
            const char* where = nullptr;
            if (qz::gen::withinBounds(call->m_Argument, where)) return false;
            logBoundsRefusal(Tag::NAME, where);
            fail(call);
            return true;
        } else {
            return false;
        }
    }

    // Some proxies set it once at construction; otherwise only broadcasts write it.
    void setSystemState(std::int32_t state) { m_systemState = state; }

private:
    // Answers the call with an error (and a zeroed error record where the operation has one).
    template <class Record>
    static void fail(qz::comm::InterfaceBase::Call<Record>& call) {
        if (call.isEmpty()) return;
        if constexpr (!std::is_void<typename Record::error_type>::value) {
            call->m_Error = typename Record::error_type{};
        }
        qz::comm::failCall(call);
    }

    void logRejection();
    void logBoundsRefusal(const char* operation, const char* field);

    std::int32_t m_systemState = 0;
    common::BLLogContext m_logContext;
};

}  // namespace mgr
}  // namespace bl
