#pragma once

// A provider of values identified by property ids of its own enumeration T. Observers register
// for a list of ids and are called with an id whenever the provider announces that property;
// a property announced before an observer registered is reported to it at once.
//
// Observers are called without the lock held and from a copy of the observer list, so an
// observer may read the provider, register, deregister or announce from inside onUpdate. The
// provider does not own its observers: they deregister before they go.

#include "common/BLObserver.h"

#include <boost/thread/mutex.hpp>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace bl {
namespace mgr {
namespace common {

template <typename T>
class BLObservable {
public:
    typedef BLObserver<T> Observer;

    BLObservable() = default;
    virtual ~BLObservable() = default;
    BLObservable(const BLObservable&) = delete;
    BLObservable& operator=(const BLObservable&) = delete;

    // Replaces an earlier registration of the same observer. An id named twice is served twice.
    void registerObserver(Observer* observer, const std::vector<T>& propertyIds) {
        if (observer == nullptr) return;
        std::vector<T> announced;
        {
            boost::mutex::scoped_lock lock(m_mutex);
            removeFromVectors(observer);
            m_registrations[observer] = propertyIds;
            for (const T& id : propertyIds) m_observersByProperty[id].push_back(observer);
            for (const T& id : propertyIds) {
                if (m_announced.count(id) != 0) announced.push_back(id);
            }
        }
        for (const T& id : announced) observer->onUpdate(id);
    }

    // An observer that is not registered is ignored.
    void deregisterObserver(Observer* observer) {
        boost::mutex::scoped_lock lock(m_mutex);
        removeFromVectors(observer);
        m_registrations.erase(observer);
    }

    // Called by the provider after the value of the property changed.
    void notifyObservers(const T& propertyId) {
        std::vector<Observer*> observers;
        {
            boost::mutex::scoped_lock lock(m_mutex);
            m_announced.insert(propertyId);
            const auto found = m_observersByProperty.find(propertyId);
            if (found == m_observersByProperty.end()) return;
            observers = found->second;
        }
        for (Observer* observer : observers) observer->onUpdate(propertyId);
    }

private:
    // One occurrence per id of the observer's list, as many as it was appended.
    void removeFromVectors(Observer* observer) {
        const auto registration = m_registrations.find(observer);
        if (registration == m_registrations.end()) return;
        for (const T& id : registration->second) {
            std::vector<Observer*>& observers = m_observersByProperty[id];
            const auto position = std::find(observers.begin(), observers.end(), observer);
            if (position != observers.end()) observers.erase(position);
        }
    }

    std::map<Observer*, std::vector<T>> m_registrations;
    std::map<T, std::vector<Observer*>> m_observersByProperty;
    std::set<T> m_announced;
    boost::mutex m_mutex;
};

}  // namespace common
}  // namespace mgr
}  // namespace bl
