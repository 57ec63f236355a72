/*
 * Keeps the set of attached proxies with one availability flag for all of them, and posts each
 * change of that flag to the proxies that have a callback. A proxy is attached with an empty entry
 * first; only then can it register a callback, which stays with its agent until it is cleared,
 * replaced or detached. One mutex guards both the map and the flag.
 */
#include "comm/SimpleDynamicProxyMaster.h"

#include "comm/DynamicProxyBase.h"

namespace qz {
namespace comm {

SimpleDynamicProxyMaster::~SimpleDynamicProxyMaster() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // reset() runs with m_Mutex held, so it must not call back into this master: the mutex is not
    // recursive.
    for (auto& entry : m_Proxies) entry.first->reset();
    m_Proxies.clear();
}

bool SimpleDynamicProxyMaster::attach(DynamicProxyBase* proxy) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Attaching a proxy a second time returns false and keeps the callback it has.
    return m_Proxies.emplace(proxy, nullptr).second;
}

bool SimpleDynamicProxyMaster::detach(DynamicProxyBase* proxy) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Proxies.erase(proxy) != 0;
}

bool SimpleDynamicProxyMaster::setAvailabilityCallback(DynamicProxyBase* proxy,
                                                       const AvailabilityCallback& callback,
                                                       const qz::core::Agent& agent) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_Proxies.find(proxy);
    if (it == m_Proxies.end()) return false;
    it->second.reset(new Entry{callback, agent});
    if (m_Available) detail::postAvailability(callback, true, agent);
    return true;
}

bool SimpleDynamicProxyMaster::clearAvailabilityCallback(DynamicProxyBase* proxy) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_Proxies.find(proxy);
    if (it == m_Proxies.end()) return false;
    it->second.reset();
    return true;
}

bool SimpleDynamicProxyMaster::isAvailable() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Available;
}

void SimpleDynamicProxyMaster::setAvailable(bool available) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Available == available) return;
    m_Available = available;
    // Posting under the lock keeps the notices in the order of the changes.
    for (auto& entry : m_Proxies)
        if (entry.second) detail::postAvailability(entry.second->callback, available, entry.second->agent);
}

std::size_t SimpleDynamicProxyMaster::attachedCount() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Proxies.size();
}

}  // namespace comm
}  // namespace qz
