#pragma once

// A controller's subscription to one attribute of a service the main manager holds a proxy
// of. The controller hands in the proxy once; from then on the subscription is made whenever
// the proxy reports its server available and none is held, so a subscription the server
// cancelled is made again at its next report. Values and the cancellation reach the owner's
// handlers on the agent of the binder; a report of the server going away changes nothing (the
// server cancels what it ends).

#include "common/BLLogContext.h"
#include "comm/Callback.h"
#include "comm/DynamicProxy.h"
#include "core/Post.h"
#include "core/ResourcesBinder.h"

#include <functional>
#include <utility>

namespace bl {
namespace mgr {
namespace common {

template <class Tag>
class AttributeSubscription
    : public ::qz::comm::Callback<AttributeSubscription<Tag>, ::qz::core::ResourcesBinder> {
    using Base = ::qz::comm::Callback<AttributeSubscription<Tag>, ::qz::core::ResourcesBinder>;

public:
    using Interface = typename Tag::Interface;
    using Registration = typename Base::template Subscription<Tag>;
    using Status = typename Registration::Status;
    // The log lines of a subscription being made (debug) and of a proxy that takes no
    // availability callback (error, or a warning where the owner says so).
    struct Texts {
        const char* subscribing;
        const char* unbound;
        bool unboundIsWarning = false;
    };

    // The cancellation comes after the registration was forgotten.
    AttributeSubscription(const ::qz::core::ResourcesBinder& binder, BLLogContext& log, Texts texts,
                          std::function<void(const Status&)> onValue,
                          std::function<void()> onCancelled)
        : Base(binder.getModel(), binder.getAgent()),
          m_log(log),
          m_texts(texts),
          m_onValue(std::move(onValue)),
          m_onCancelled(std::move(onCancelled)) {}
    ~AttributeSubscription() {
        m_lifetime.expire();
        end();
    }
    AttributeSubscription(const AttributeSubscription&) = delete;
    AttributeSubscription& operator=(const AttributeSubscription&) = delete;

    // Takes the proxy's binding and follows its availability; false, and logs the error, when
    // the proxy takes no availability callback (unbound: nothing serves the interface).
    bool setProxy(const ::qz::comm::DynamicProxy<Interface>& proxy) {
        if (&proxy != &m_proxy) {
            m_proxy.clearAvailabilityCallback();
            m_proxy = proxy;
        }
        m_following = true;
        const bool registered = m_proxy.setAvailabilityCallback(
            m_lifetime.weak().guard([this](bool available) { onAvailability(available); }),
            this->getAgent());
        if (!registered && m_texts.unboundIsWarning) {
            m_log.warn("%s", m_texts.unbound);
        } else if (!registered) {
            m_log.error("%s", m_texts.unbound);
        }
        return registered;
    }
    // Signs out and stops following the proxy until the next setProxy: at system stop, while
    // the server's agent still takes the sign-out (later it could never reach the server, and
    // the subscription would outlive its owner).
    void end() {
        m_following = false;
        m_proxy.clearAvailabilityCallback();
        // Signed out, the subscription ends on the server's side without calling back here.
        if (m_registration != nullptr) m_registration->signOut();
        m_registration = nullptr;
    }
    bool isSubscribed() const { return m_registration != nullptr; }

    // Callback.
    void onStatus(Registration& registration, const Status& status) {
        if (&registration != m_registration) return;
        if (m_onValue) m_onValue(status);
    }
    void onCancel(Registration& registration) {
        if (&registration != m_registration) return;
        m_registration = nullptr;
        if (m_onCancelled) m_onCancelled();
    }

private:
    void onAvailability(bool available) {
        if (!available || !m_following || m_registration != nullptr) return;
        m_log.debug("%s", m_texts.subscribing);
        // Null when the proxy refuses; the next report tries again.
        m_registration = this->template makeSubscription<Tag>(m_proxy);
    }

    BLLogContext& m_log;
    const Texts m_texts;
    std::function<void(const Status&)> m_onValue;
    std::function<void()> m_onCancelled;
    ::qz::comm::DynamicProxy<Interface> m_proxy;
    Registration* m_registration = nullptr;
    // Between setProxy and end; an availability report already queued at end does nothing.
    bool m_following = false;
    ::qz::core::LifetimeToken m_lifetime;
};

}  // namespace common
}  // namespace mgr
}  // namespace bl
