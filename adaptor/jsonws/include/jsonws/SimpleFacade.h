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
// Per operation and attribute the template holds only a table of small functions over the
// record (its conversions and handle steps); the call, its answer and the signal's handler are
// Facade's, compiled once, so that an interface's facade costs little to compile.
//
// The JSON facade managers (main/include/qz_bl/JsonWsFacade.h) build the facades of the
// interfaces a peer may serve, for a deployment in which a JSON peer is the framework side.

#include "comm/AttributeState.h"
#include "comm/Interface.h"
#include "core/AutoPtr.h"
#include "core/ResourcesBinder.h"
#include "jsonws/Facade.h"
#include "jsonws/ResultHandlers.h"
#include "jsonws/SimpleProvider.h"
#include "log/Context.h"

#include <json/value.h>

#include <string>
#include <typeinfo>
#include <utility>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

template <class I, class Generated>
class SimpleFacade : public Facade, public I {
public:
    SimpleFacade(const core::ResourcesBinder& binder, const std::string& component,
                 const std::string& interface)
        : Facade(component, interface),
          m_Binder(binder),
          m_Log(typeid(SimpleFacade), interface.c_str()) {}
    SimpleFacade(const SimpleFacade&) = delete;
    SimpleFacade& operator=(const SimpleFacade&) = delete;

    // The local subscribers and the last value of one attribute (the one attribute-state
    // template), whether the peer's signal is registered and whether the peer has sent a value
    // since.
    template <class Tag>
    struct AttributeState : FacadeSignal {
        comm::AttributeState<typename Tag::Record> local;
    };

protected:
    ~SimpleFacade() {
        // No handler of the task may point at a state that goes with the facade.
        unregisterSignals();
    }

    template <class Tag>
    void sendCall(const comm::InterfaceBase::Call<typename Tag::Record>& call) {
        // A slot without a call record has nobody to answer: reported as a failed assertion.
        Facade::sendCall(call.get(), Operation<Tag>::table, Tag::NAME, m_Binder.getModel(), m_Log);
    }

    template <class Tag>
    void signInAttribute(AttributeState<Tag>& state,
                         comm::InterfaceBase::Registration<typename Tag::Record> registration) {
        if (!registration.get()) return;
        const bool pushValue = signInSignal(state, &state.local, Attribute<Tag>::table, Tag::NAME,
                                            m_Binder.getModel());
        state.local.signIn(registration, pushValue);
    }

    template <class Tag>
    void signOutAttribute(AttributeState<Tag>& state, typename Tag::Record* record) {
        // With no subscriber left the peer is told, also after a sign-out of a registration
        // that was not in the list: the transport then says it knows no such signal.
        state.local.signOut(record);
        if (state.local.empty()) signalUnused(state, Tag::NAME);
    }

private:
    // Per operation only the conversions and the handle's steps; the call is Facade's.
    template <class Tag>
    struct Operation {
        using Record = typename Tag::Record;
        static bool writeArguments(Json::Value& target, const void* record) {
            return writeJson(target, static_cast<const Record*>(record)->m_Argument);
        }
        static bool readResult(const Json::Value& source, void* record) {
            typename Record::result_type result{};
            if (!readJson(source, result)) return false;
            static_cast<Record*>(record)->m_Result = std::move(result);
            return true;
        }
        static void complete(void* record, int status) {
            static_cast<Record*>(record)->complete(status);
        }
        static void retain(void* record) { static_cast<Record*>(record)->retainHandle(); }
        static void release(void* record) { static_cast<Record*>(record)->releaseHandle(); }
        static const FacadeOperation table;
    };

    // Per attribute only the value's conversion and the local subscribers' steps.
    template <class Tag>
    struct Attribute {
        using Local = comm::AttributeState<typename Tag::Record>;
        static bool takeValue(const Json::Value& args, FacadeSignal& signal, void* local) {
            typename Tag::Record::status_type value{};
            if (!readJson(args, value)) return false;
            signal.hasValue = true;
            static_cast<Local*>(local)->setValue(value);
            return true;
        }
        static void cancelAll(void* local) { static_cast<Local*>(local)->cancelAll(); }
        static const FacadeAttribute table;
    };

    core::ResourcesBinder m_Binder;
    // Named after the class and the served interface; the facade's own lines go here.
    base::log::ContextStandard m_Log;
};

template <class I, class Generated>
template <class Tag>
const FacadeOperation SimpleFacade<I, Generated>::Operation<Tag>::table = {
    &Operation<Tag>::writeArguments, &Operation<Tag>::readResult, &Operation<Tag>::complete,
    &Operation<Tag>::retain, &Operation<Tag>::release};

template <class I, class Generated>
template <class Tag>
const FacadeAttribute SimpleFacade<I, Generated>::Attribute<Tag>::table = {
    &Attribute<Tag>::takeValue, &Attribute<Tag>::cancelAll};

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz

// The generated facade's attributes, one line each: the sign-in and sign-out slots with the
// attribute's state (declared in the class), and their definitions.
#define QZ_JSONWS_FACADE_ATTRIBUTE(Name, Cap) \
    void signIn##Cap(Registration<Name##Record> registration) override; \
    void signOut##Cap(Name##Record* record) override; \
\
private: \
    AttributeState<Name##Attribute> m_##Name; \
\
public: \
    static_assert(true, "")
#define QZ_JSONWS_SIGN_IN(Facade, Name, Cap) \
    void Facade::signIn##Cap(Registration<Name##Record> registration) { \
        signInAttribute<Name##Attribute>(m_##Name, registration); \
    } \
    void Facade::signOut##Cap(Name##Record* record) { \
        signOutAttribute<Name##Attribute>(m_##Name, record); \
    } \
    static_assert(true, "")
