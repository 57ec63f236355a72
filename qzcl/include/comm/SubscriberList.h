#pragma once

// The subscribers of one attribute as a facade keeps them: registrations in sign-in order under
// a mutex of the list's own, because a facade hears of its subscribers on the serving agent and
// of values on the host's threads. Whether the list has subscribers is three-valued: unknown when
// the lock could not be taken.

#include "comm/Interface.h"

#include <boost/logic/tribool.hpp>

#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace qz {
namespace comm {

template <class Record>
class SubscriberList {
public:
    using Registration = InterfaceBase::Registration<Record>;
    using Status = typename Record::status_type;

    // Holds the list's mutex while it lives; the registrations may be changed only while
    // isLocked().
    class Lock {
    public:
        explicit Lock(SubscriberList& list)
            : m_List(list), m_Locked(pthread_mutex_lock(&list.m_Mutex) == 0) {}
        ~Lock() {
            if (m_Locked) pthread_mutex_unlock(&m_List.m_Mutex);
        }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

        bool isLocked() const { return m_Locked; }
        std::vector<Registration>& registrations() { return m_List.m_Registrations; }

    private:
        SubscriberList& m_List;
        bool m_Locked;
    };

    SubscriberList() { pthread_mutex_init(&m_Mutex, nullptr); }
    // Frees the list only: the subscriptions are neither closed nor cancelled.
    ~SubscriberList() { pthread_mutex_destroy(&m_Mutex); }
    SubscriberList(const SubscriberList&) = delete;
    SubscriberList& operator=(const SubscriberList&) = delete;

    boost::logic::tribool hasSubscribers() {
        Lock lock(*this);
        if (!lock.isLocked()) return boost::logic::indeterminate;
        return !m_Registrations.empty();
    }

    // Appends the registration; false when it is empty or the lock was not taken.
    bool add(const Registration& registration) {
        if (!registration.get()) return false;
        Lock lock(*this);
        if (!lock.isLocked()) return false;
        m_Registrations.push_back(registration);
        return true;
    }

    // Takes out the first registration of the record; an empty handle when it is not there.
    Registration remove(Record* record) {
        Lock lock(*this);
        if (!lock.isLocked()) return Registration();
        auto it = std::find_if(m_Registrations.begin(), m_Registrations.end(),
                               [record](const Registration& r) { return r.get() == record; });
        if (it == m_Registrations.end()) return Registration();
        Registration registration = *it;
        m_Registrations.erase(it);
        return registration;
    }

    // Pushes the value to every subscriber in sign-in order; false when the lock was not taken.
    bool push(const Status& value) {
        Lock lock(*this);
        if (!lock.isLocked()) return false;
        for (const Registration& registration : m_Registrations)
            if (Record* record = registration.get()) record->push(value);
        return true;
    }

    // Cancels every subscription and empties the list; false when the lock was not taken.
    bool cancelAll() {
        std::vector<Registration> registrations;
        {
            Lock lock(*this);
            if (!lock.isLocked()) return false;
            registrations.swap(m_Registrations);
        }
        for (const Registration& registration : registrations)
            if (Record* record = registration.get()) record->cancel();
        return true;
    }

private:
    pthread_mutex_t m_Mutex;
    std::vector<Registration> m_Registrations;
};

}  // namespace comm
}  // namespace qz
