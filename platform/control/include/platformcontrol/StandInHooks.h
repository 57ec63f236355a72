#pragma once

// The side of the control library that the stand-ins call: recording, scripted results and the
// registry of live engine services. Tests use Control.h instead.
//
// Lock order: registry, then a stand-in's own lock, then the control state. The registry calls a
// ServiceHook only with its lock held, so detach() returns only when no hook call is running; a
// stand-in may record while it holds its own lock, but never calls attach or detach then.

#include "platformcontrol/Control.h"

#include <memory>
#include <string>
#include <vector>

namespace qz::platform::control::hooks {

// Records a call of a scriptable operation, waits out its delay or block, and returns the
// scripted result or the fallback.
int enter(Operation operation, const std::vector<std::string>& arguments, int fallback);
void record(const std::string& object, const std::string& operation,
            const std::vector<std::string>& arguments, const std::string& result = std::string());

// The entries of an argument vector; false (and nothing) for a negative count or a missing
// vector. A null entry reads as "(null)".
bool argumentList(int argc, const char* const* argv, std::vector<std::string>& out);

bool positioningAbsent();
// Whether the guided drive's vehicle moves this step (holdDrive, releaseDrive); counts the step.
bool takeDriveStep();
// Kept weakly: the window manager's own copy decides how long it lives.
void noteWindowManagerConfiguration(
    const boost::shared_ptr<qz::base::config::IConfiguration>& configuration);

struct ScriptedReply {
    bool scripted = false;
    // A Reply<Service>; null when the script says not to answer.
    std::shared_ptr<void> reply;
};
ScriptedReply takeReply(const std::string& service, const std::string& operation);
Availability availability(const std::string& service);

// A live engine service as the registry sees it.
class ServiceHook {
public:
    virtual void applyAvailability(Availability availability) = 0;
    // notification is a Notification<Service> of the hook's own service.
    virtual void notify(const std::shared_ptr<void>& notification) = 0;
    virtual std::size_t listenerCount() = 0;

protected:
    ~ServiceHook() = default;
};

// The engine client's speaker, which announce and repeatAnnouncement reach (the newest one).
class Announcer {
public:
    virtual bool announce(const std::string& text, bool immediately) = 0;
    virtual bool repeatLast() = 0;

protected:
    ~Announcer() = default;
};
void attachAnnouncer(Announcer* announcer);
void detachAnnouncer(Announcer* announcer);

// The newest attached hook of a service is the one tests reach.
void attach(const std::string& service, ServiceHook* hook);
void detach(const std::string& service, ServiceHook* hook);

}  // namespace qz::platform::control::hooks
