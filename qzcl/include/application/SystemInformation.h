#pragma once

// The bookkeeping of one save broadcast. The deployment creates one token per save job from its
// memory model; the save tracker counts living tokens and lists the instances whose save is
// running, so that the deployment can wait until every save job has ended and say what it
// waits for.

#include "core/Memory.h"
#include "core/RefCountedPtr.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace qz {
namespace app {
namespace deploy {
class DeployInfo;
}

namespace manager {

class SaveTracker {
public:
    SaveTracker() = default;
    SaveTracker(const SaveTracker&) = delete;
    SaveTracker& operator=(const SaveTracker&) = delete;

    void add(const deploy::DeployInfo* record);
    // Removes every occurrence of the record.
    void remove(const deploy::DeployInfo* record);
    // The number of living tokens.
    std::uint32_t count() const;
    // "for <pending>(<tokens>) manager:" followed by " {<name>}" per pending record.
    std::string report() const;

private:
    friend class SystemInformation;
    void tokenCreated();
    void tokenDestroyed();

    mutable std::mutex m_Mutex;
    std::vector<const deploy::DeployInfo*> m_Pending;
    std::uint32_t m_Tokens = 0;
};

// One pending save broadcast; always held by a reference-counted pointer. Counts in its tracker
// from construction to destruction.
class SystemInformation {
public:
    SystemInformation(std::uint32_t value, SaveTracker* tracker);
    ~SystemInformation();
    SystemInformation(const SystemInformation&) = delete;
    SystemInformation& operator=(const SystemInformation&) = delete;

    std::uint32_t getValue() const { return m_Value; }
    SaveTracker* getTracker() const { return m_Tracker; }

    // A token in a reference-counted block from the model; empty when the model refuses.
    static core::memory::pointer::refcounted::RefCountedPtr<SystemInformation> create(
        core::memory::Model* model, SaveTracker* tracker, std::uint32_t value = 0);

private:
    std::uint32_t m_Value;
    SaveTracker* m_Tracker;
};

using SystemInformationPtr = core::memory::pointer::refcounted::RefCountedPtr<SystemInformation>;

}  // namespace manager
}  // namespace app
}  // namespace qz
