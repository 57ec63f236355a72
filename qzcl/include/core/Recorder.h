#pragma once

// What an agent reports about its jobs: every post attempt, and the start and end of every job
// on each of its threads (slots). The agent set's recorder keeps statistics for the watchdog;
// the empty recorder ignores everything.

namespace qz {
namespace core {
namespace exec {

class Procedure;

class RecorderBase {
public:
    virtual ~RecorderBase();
    // One slot per agent thread; 0 means a single slot for a single-threaded agent.
    virtual void allocateSlots(unsigned threadCount) = 0;
    virtual void setSlotName(const char* name, unsigned slot) = 0;
    // Called on the slot's thread.
    virtual void setSlotThread(unsigned slot) = 0;
    // Called on the posting thread, before the queue is locked.
    virtual void onScheduled() = 0;
    // Called on the slot's thread, outside the queue lock.
    virtual void onJobStart(const Procedure& procedure, unsigned slot) = 0;
    virtual void onJobEnd(const Procedure& procedure, unsigned slot) = 0;
};

class EmptyRecorder : public RecorderBase {
public:
    void allocateSlots(unsigned) override {}
    void setSlotName(const char*, unsigned) override {}
    void setSlotThread(unsigned) override {}
    void onScheduled() override {}
    void onJobStart(const Procedure&, unsigned) override {}
    void onJobEnd(const Procedure&, unsigned) override {}
};

}  // namespace exec
}  // namespace core
}  // namespace qz
