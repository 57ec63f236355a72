#pragma once

// The in-process client object of a generated interface: the client-side class `Client`
// derives from ClientObject<Client, detail::IClient>, which adds to the interface's operations
// and subscriptions (Operations, with its listener) what every client object has.
//
// A subscription belongs to the client object: every listener receives its values. Listeners
// are told through notifyPending that their queue stopped being empty and then drain it with
// dispatchNext. Every callback runs inside dispatchNext on the thread that calls it and has an
// empty default.

namespace qz {
namespace gen {

template <typename Client, typename Operations>
class ClientObject : public Operations {
public:
    class IListener : public Operations::IListener {
    public:
        virtual void onAvailable(Client* client) {}
        virtual void onUnavailable(Client* client) {}
        // Drains the queue at once, on the thread that delivered (the client's agent).
        virtual void notifyPending(Client* client) {
            while (client->dispatchNext(this)) {
            }
        }

    protected:
        ~IListener() = default;
    };

    // Drops every listener with its queue and ends every subscription; the object must not be
    // used afterwards.
    virtual void reset() {}
    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    // Runs the oldest queued callback of the listener; true when more are queued.
    virtual bool dispatchNext(IListener* listener) { return false; }

protected:
    ~ClientObject() = default;
};

}  // namespace gen
}  // namespace qz
