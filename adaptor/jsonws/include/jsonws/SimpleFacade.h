#pragma once

// The generic JSON facade of one manager interface I: stands in for I where a remote peer serves
// it. Every operation call becomes a request to the peer and is answered once: result (status 1)
// when the reply reads as the result record, error (2) for a custom error or a result that does
// not read, not processed (0) for a built-in error or when no peer or task is there. The first
// local subscriber of an attribute registers its signal at the peer, the last one leaving
// unregisters it; every value that reads is pushed to each subscriber.
//
// A generated facade (idl/jsonws/<module>Provider.h) derives from SimpleFacade<I, G> and
// implements the slots of I by calling sendCall, signInAttribute and signOutAttribute. It runs
// on the communication task's agent, which must also be the agent its proxies post to. Records
// are converted through JsonCodec (jsonws/SimpleProvider.h).
//
// The JSON facade managers (main/include/qz_bl/JsonWsFacade.h) build the facades of the
// interfaces a peer may serve, for a deployment in which a JSON peer is the framework side.

#include "comm/AttributeState.h"
#include "comm/Interface.h"
#include "core/AutoPtr.h"
#include "core/RefCountedPtr.h"
#include "core/ResourcesBinder.h"
#include "jsonws/Facade.h"
#include "jsonws/ResultHandlers.h"
#include "jsonws/SimpleProvider.h"

#include <json/value.h>

#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

template <class I, class Generated>
class SimpleFacade : public Facade, public I {
public:
    SimpleFacade(const core::ResourcesBinder& binder, const std::string& component,
                 const std::string& interface)
        : Facade(component, interface), m_Binder(binder) {}
    SimpleFacade(const SimpleFacade&) = delete;
    SimpleFacade& operator=(const SimpleFacade&) = delete;

    // The local subscribers and the last value of one attribute (the one attribute-state
    // template), whether the peer's signal is registered and whether the peer has sent a value
    // since.
    template <class Tag>
    struct AttributeState {
        comm::AttributeState<typename Tag::Record> local;
        bool registered = false;
        bool hasValue = false;
    };

protected:
    ~SimpleFacade() {
        // No handler of the task may point at a state that goes with the facade.
        for (const std::string& signal : m_Registered) unregisterSignal(signal, true);
    }

    template <class Tag>
    void sendCall(comm::InterfaceBase::Call<typename Tag::Record> call) {
        typename Tag::Record* record = call.get();
        if (!record) {
            // A slot without a call record breaks the contract; nothing can be answered.
            call.record();
            return;
        }
        Json::Value args;
        if (!writeJson(args, record->m_Argument) || getConnection() == 0) {
            record->complete(Tag::Record::STATUS_NOT_PROCESSED);
            return;
        }
        auto handler = core::memory::pointer::refcounted::RefCountedPtr<ResultHandler<Tag>>::create(
            m_Binder.getModel(), call);
        if (!handler ||
            !sendRequest(args, Tag::NAME, core::AutoPtr<IMethodCallResultHandler>(handler))) {
            if (handler) handler->forget();
            record->complete(Tag::Record::STATUS_NOT_PROCESSED);
        }
    }

    template <class Tag>
    void signInAttribute(AttributeState<Tag>& state,
                         comm::InterfaceBase::Registration<typename Tag::Record> registration) {
        typename Tag::Record* record = registration.get();
        if (!record) return;
        // A later subscriber registers at the peer when the first one could not.
        if (!state.registered) {
            auto handler =
                core::memory::pointer::refcounted::RefCountedPtr<SignalReceiveHandler<Tag>>::create(
                    m_Binder.getModel(), this, &state);
            state.registered =
                handler &&
                registerSignal(Tag::NAME, core::AutoPtr<ISignalReceiveHandler>(handler));
            if (state.registered) remember(Tag::NAME);
        }
        // A later subscriber starts with the peer's last value; the first one waits for the
        // peer's next signal.
        state.local.signIn(registration, state.registered && state.hasValue);
    }

    template <class Tag>
    void signOutAttribute(AttributeState<Tag>& state, typename Tag::Record* record) {
        if (!state.local.signOut(record)) return;
        if (state.local.empty() && state.registered) {
            unregisterSignal(Tag::NAME, true);
            state.registered = false;
            state.hasValue = false;
            forget(Tag::NAME);
        }
    }

private:
    // Holds the call until the peer answers. A handler that the task lets go unanswered (the
    // task stopping with the request pending) drops the call, which answers it as not processed.
    template <class Tag>
    class ResultHandler : public IMethodCallResultHandler {
    public:
        using Call = comm::InterfaceBase::Call<typename Tag::Record>;
        explicit ResultHandler(const Call& call) : m_Call(call) {}
        void onResult(const Json::Value& args) override {
            if (m_Call.isEmpty()) return;
            typename Tag::Record::result_type result{};
            const bool read = readJson(args, result);
            if (read) m_Call->m_Result = result;
            answer(read ? Tag::Record::STATUS_RESULT : Tag::Record::STATUS_ERROR);
        }
        void onCustomError(const Json::Value&) override { answer(Tag::Record::STATUS_ERROR); }
        void onBuiltinError(int) override { answer(Tag::Record::STATUS_NOT_PROCESSED); }
        void forget() { m_Call = Call(); }

    private:
        void answer(int status) {
            Call call;
            std::swap(call, m_Call);
            if (!call.isEmpty()) call.complete(status);
        }
        Call m_Call;
    };

    template <class Tag>
    class SignalReceiveHandler : public ISignalReceiveHandler {
    public:
        SignalReceiveHandler(SimpleFacade* facade, AttributeState<Tag>* state)
            : m_Facade(facade), m_State(state) {}
        void onSignal(const Json::Value& args) override {
            typename Tag::Record::status_type value{};
            if (!readJson(args, value)) return;
            m_State->hasValue = true;
            m_State->local.setValue(value);
        }
        // The peer ended the subscription: every local one ends as cancelled.
        void onInvalid() override {
            m_State->registered = false;
            m_State->hasValue = false;
            m_Facade->forget(Tag::NAME);
            m_State->local.cancelAll();
        }

    private:
        SimpleFacade* m_Facade;
        AttributeState<Tag>* m_State;
    };

    void remember(const std::string& signal) { m_Registered.push_back(signal); }
    void forget(const std::string& signal) {
        m_Registered.erase(std::remove(m_Registered.begin(), m_Registered.end(), signal),
                           m_Registered.end());
    }

    core::ResourcesBinder m_Binder;
    std::vector<std::string> m_Registered;
};

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
