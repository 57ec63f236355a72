#include "comm/DynamicProxyBase.h"

#include "comm/LocalProxy.h"

namespace qz {
namespace comm {

IDynamicProxyMaster::~IDynamicProxyMaster() = default;

namespace detail {

namespace {
// The procedure of one availability notice.
struct AvailabilityNotice {
    AvailabilityCallback callback;
    bool available;
    void operator()(bool run) const {
        if (run && callback) callback(available);
    }
};
}  // namespace

bool postAvailability(const AvailabilityCallback& callback, bool available,
                      const qz::core::Agent& agent) {
    if (!agent.isAvailable()) return false;
    qz::core::exec::Procedure procedure(AvailabilityNotice{callback, available},
                                        callback ? callback.target_type() : typeid(void));
    return agent.post(procedure);
}

}  // namespace detail

DynamicProxyBase::DynamicProxyBase(IDynamicProxyMaster* master) : m_Master(master) {
    if (m_Master) m_Master->attach(this);
}

DynamicProxyBase::DynamicProxyBase(const DynamicProxyBase& other) : m_Master(other.m_Master) {
    if (m_Master) m_Master->attach(this);
}

DynamicProxyBase& DynamicProxyBase::operator=(const DynamicProxyBase& other) {
    if (this != &other) attach(other.m_Master);
    return *this;
}

DynamicProxyBase::~DynamicProxyBase() { detach(); }

void DynamicProxyBase::reset() { m_Master = nullptr; }

void DynamicProxyBase::detach() {
    if (m_Master) m_Master->detach(this);
    m_Master = nullptr;
}

void DynamicProxyBase::attach(IDynamicProxyMaster* master) {
    // Also for the same master: the proxy comes back without a callback.
    detach();
    m_Master = master;
    if (m_Master) m_Master->attach(this);
}

bool DynamicProxyBase::setAvailabilityCallback(const AvailabilityCallback& callback,
                                               const qz::core::Agent& agent) {
    if (!isBound()) return false;
    if (m_Master) return m_Master->setAvailabilityCallback(this, callback, agent);
    return detail::postAvailability(callback, true, agent);
}

bool DynamicProxyBase::clearAvailabilityCallback() {
    return m_Master ? m_Master->clearAvailabilityCallback(this) : false;
}

qz::core::Agent DynamicProxyBase::resolveAgent() const {
    const LocalProxyBase* local = binding();
    return local ? local->resolveAgent() : qz::core::Agent();
}

}  // namespace comm
}  // namespace qz
