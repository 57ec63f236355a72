#include "os/IThread.h"

#include "ThreadName.pb.h"
#include "os/Mutex.h"

#include <atomic>
#include <map>

namespace qz {
namespace base {
namespace os {

namespace {

enum class RegistryState { Unbuilt, Alive, Destroyed };

// Constant-initialised, so it stays readable after the registry itself is gone at exit.
std::atomic<RegistryState> g_State{RegistryState::Unbuilt};

struct Registry {
    Registry() { g_State = RegistryState::Alive; }
    ~Registry() { g_State = RegistryState::Destroyed; }

    Mutex mutex{"ThreadNameRegistry"};
    std::map<ThreadHandle, std::string> names;
    IThread::ThreadNameWriter writer;
};

// Null once exit has begun; builds the registry on first use before that.
Registry* registry() {
    if (g_State == RegistryState::Destroyed) return nullptr;
    static Registry instance;
    return g_State == RegistryState::Alive ? &instance : nullptr;
}

// Built at load time, not on first use, so that it outlives static objects constructed later.
const bool g_BuiltAtLoad = registry() != nullptr;

}  // namespace

IThread::~IThread() = default;

void IThread::registerThread(ThreadHandle thread, const std::string& name) {
    Registry* r = registry();
    if (r == nullptr) return;
    Mutex::ScopedLock lock(r->mutex);
    r->names[thread] = name;
    if (!r->writer) return;
    NThreadName::ThreadName record;
    record.set_pid(getProcessId());
    record.set_tid(static_cast<std::uint32_t>(thread));
    record.set_name(name);
    try {
        r->writer(record);
    } catch (...) {
        // Logging a name must never fail the registration.
    }
}

void IThread::unregisterThread(ThreadHandle thread) {
    Registry* r = registry();
    if (r == nullptr) return;
    Mutex::ScopedLock lock(r->mutex);
    r->names.erase(thread);
}

bool IThread::getThreadName(ThreadHandle thread, std::string& name) {
    name.clear();
    Registry* r = registry();
    if (r == nullptr) return false;
    Mutex::ScopedLock lock(r->mutex);
    const auto it = r->names.find(thread);
    if (it == r->names.end()) return false;
    name = it->second;
    return true;
}

void IThread::setThreadNameWriter(ThreadNameWriter writer) {
    Registry* r = registry();
    if (r == nullptr) return;
    Mutex::ScopedLock lock(r->mutex);
    r->writer = std::move(writer);
}

}  // namespace os
}  // namespace base
}  // namespace qz
