#pragma once

// The generic part of a recording fake server: what a generated fake of a manager-side interface
// delegates its slots to. It writes down every call, sign-in and sign-out in arrival order,
// keeps calls pending until the test answers them (or answers at once with a chosen status),
// keeps the subscribers of each attribute, pushes the latest value to a new subscriber and closes
// a subscription when it is signed out, as a serving controller does.
//
// The slots run on the server's agent; the test inspects and drives the fake from its own
// thread. Everything is guarded by one mutex; records are only handed the routine calls that
// queue jobs, never anything that could call back into the fake.

#include "comm/Interface.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace fcallcpp {
namespace testing {

class FakeServer {
public:
    enum class EventKind { CALL, SIGN_IN, SIGN_OUT };
    struct Event {
        EventKind kind;
        int index;  // of the operation or attribute, in declaration order
        std::string name;
    };

    static constexpr int KEEP_PENDING = -1;

    FakeServer() = default;
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;
    // Answers what is still pending as not processed and cancels what is still subscribed.
    virtual ~FakeServer();

    // The status every call is answered with as it arrives; KEEP_PENDING (the default) keeps
    // calls for answer().
    void setAutoAnswer(int status);
    // Whether a sign-out closes the subscription (the default) or is ignored.
    void setCloseOnSignOut(bool close);
    // Whether a sign-in receives the latest value at once (the default, once a value exists).
    void setPushOnSignIn(bool push);
    // Whether events are written down (the default); benchmarks turn it off.
    void setRecordEvents(bool record);

    // Answers the oldest pending call of the operation: `prepare` (any callable taking the
    // record; a template parameter, so that no std::function is made per operation) may fill
    // the result and refuses the call by answering false; true when a call was answered.
    template <class Tag, class Prepare = std::nullptr_t>
    bool answer(int status, const Prepare& prepare = nullptr) {
        if constexpr (std::is_same_v<Prepare, std::nullptr_t>) {
            return answerOldest(key<Tag>(), status, nullptr, nullptr);
        } else {
            return answerOldest(
                key<Tag>(), status,
                [](const comm::AnyCall& call, const void* context) {
                    const Prepare& prepare = *static_cast<const Prepare*>(context);
                    return static_cast<bool>(
                        prepare(call.template as<typename Tag::Record>().record()));
                },
                &prepare);
        }
    }

    // Answers every pending call as it is, with the status.
    void answerAll(int status);
    // Lets every pending call go unanswered, as a server that drops its calls does.
    void dropAll();

    template <class Tag>
    std::size_t pendingCalls() const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::size_t n = 0;
        for (const PendingCall& call : m_Calls) n += call.key == key<Tag>();
        return n;
    }
    std::size_t pendingCalls() const;

    // Stores the value and pushes it to every subscriber of the attribute.
    template <class Tag>
    void push(const typename Tag::Record::status_type& value) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        Subscribers& subscribers = m_Attributes[key<Tag>()];
        subscribers.value = std::make_shared<typename Tag::Record::status_type>(value);
        for (const Held& held : subscribers.records)
            static_cast<typename Tag::Record*>(held.record)->push(value);
    }
    // Ends every subscription of the attribute from the server's side.
    template <class Tag>
    void cancelAll() {
        end<Tag>([](typename Tag::Record& record) { record.cancel(); });
    }
    // Closes every subscription of the attribute although nobody signed out.
    template <class Tag>
    void closeAll() {
        end<Tag>([](typename Tag::Record& record) { record.close(); });
    }
    template <class Tag>
    std::size_t subscriberCount() const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        auto it = m_Attributes.find(key<Tag>());
        return it == m_Attributes.end() ? 0 : it->second.records.size();
    }

    std::vector<Event> events() const;
    void clearEvents();
    // Waits until at least `count` events arrived; false after a generous bound.
    bool waitForEvents(std::size_t count) const;
    // Waits until the event is among the events.
    bool waitForEvent(EventKind kind, int index) const;
    // Waits until `count` calls of the operation arrived.
    template <class Tag>
    bool waitForCalls(std::size_t count) const {
        return waitForCount(EventKind::CALL, Tag::INDEX, count);
    }
    // Waits until `count` sign-ins to the attribute arrived.
    template <class Tag>
    bool waitForSignIns(std::size_t count) const {
        return waitForCount(EventKind::SIGN_IN, Tag::INDEX, count);
    }

protected:
    // For the slots of a generated fake, on the server's agent.
    template <class Tag>
    void received(comm::InterfaceBase::Call<typename Tag::Record> call) {
        typename Tag::Record* record = call.get();
        if (!record) return;
        int status = KEEP_PENDING;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_RecordEvents) m_Events.push_back(Event{EventKind::CALL, Tag::INDEX, Tag::NAME});
            status = m_AutoAnswer;
            if (status == KEEP_PENDING) m_Calls.push_back(PendingCall{key<Tag>(), comm::AnyCall(call)});
        }
        m_Changed.notify_all();
        if (status != KEEP_PENDING) record->complete(status);
    }

    template <class Tag>
    void signedIn(comm::InterfaceBase::Registration<typename Tag::Record> registration) {
        typename Tag::Record* record = registration.get();
        if (!record) return;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_RecordEvents)
                m_Events.push_back(Event{EventKind::SIGN_IN, Tag::INDEX, Tag::NAME});
            Subscribers& subscribers = m_Attributes[key<Tag>()];
            if (!subscribers.cancel) subscribers.cancel = &cancelRecord<typename Tag::Record>;
            // Held through a handle, as a serving controller holds its subscribers.
            subscribers.records.push_back(
                Held{record, std::make_shared<comm::InterfaceBase::Registration<typename Tag::Record>>(
                                 registration)});
            if (m_PushOnSignIn && subscribers.value)
                record->push(*static_cast<const typename Tag::Record::status_type*>(
                    subscribers.value.get()));
        }
        m_Changed.notify_all();
    }

    template <class Tag>
    void signedOut(typename Tag::Record* record) {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_RecordEvents)
                m_Events.push_back(Event{EventKind::SIGN_OUT, Tag::INDEX, Tag::NAME});
            if (m_CloseOnSignOut) {
                std::vector<Held>& records = m_Attributes[key<Tag>()].records;
                for (auto it = records.begin(); it != records.end(); ++it) {
                    if (it->record != record) continue;
                    const Held held = *it;
                    records.erase(it);
                    static_cast<comm::InterfaceBase::Registration<typename Tag::Record>*>(held.handle.get())
                        ->close();
                    break;
                }
            }
        }
        m_Changed.notify_all();
    }

private:
    bool waitForCount(EventKind kind, int index, std::size_t count) const;
    // Takes the oldest pending call with the key out of the list and answers it with the
    // status, unless `accept` refuses it (it then stays pending); false when none was answered.
    bool answerOldest(const void* key, int status,
                      bool (*accept)(const comm::AnyCall& call, const void* context),
                      const void* context);

    // A subscriber's record with the handle that keeps it.
    struct Held {
        void* record;
        std::shared_ptr<void> handle;
    };
    struct PendingCall {
        const void* key;
        comm::AnyCall call;
    };
    struct Subscribers {
        std::vector<Held> records;
        std::shared_ptr<void> value;
        void (*cancel)(void* record) = nullptr;
    };

    template <class Tag>
    static const void* key() {
        static const char identity = 0;
        return &identity;
    }
    template <class Record>
    static void cancelRecord(void* record) {
        static_cast<Record*>(record)->cancel();
    }

    template <class Tag, class End>
    void end(End end) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        auto it = m_Attributes.find(key<Tag>());
        if (it == m_Attributes.end()) return;
        std::vector<Held> records;
        records.swap(it->second.records);
        for (const Held& held : records) end(*static_cast<typename Tag::Record*>(held.record));
    }

    mutable std::mutex m_Mutex;
    mutable std::condition_variable m_Changed;
    std::deque<PendingCall> m_Calls;
    std::map<const void*, Subscribers> m_Attributes;
    std::vector<Event> m_Events;
    int m_AutoAnswer = KEEP_PENDING;
    bool m_CloseOnSignOut = true;
    bool m_PushOnSignIn = true;
    bool m_RecordEvents = true;
};

}  // namespace testing
}  // namespace fcallcpp
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
