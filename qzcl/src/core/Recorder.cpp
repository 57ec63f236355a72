/*
 * Measures how long jobs run on the threads of an agent and counts those scheduled, started and
 * done. Each thread has a slot: onJobStart fills in the job's type and start time, onJobEnd clears
 * them and adds the elapsed time to the totals. The watchdog reads the slots from its own thread
 * through checkSlot, so the shared values are atomic and no lock is taken. Times are kept in clock
 * ticks and converted to milliseconds or seconds when they are handed out.
 */
#include "core/Agents.h"
#include "core/Procedure.h"
#include "core/Recorder.h"
#include "core/Thread.h"
#include "core/Timestamp.h"

#include "FrameworkLog.h"

#include <boost/format.hpp>

#include <sstream>

namespace qz {
namespace core {

namespace exec {
RecorderBase::~RecorderBase() = default;
}  // namespace exec

namespace {
using system::Timestamp;

log::Context& recorderContext() {
    // Allocated and never deleted, so it can still be used while static objects are destroyed at
    // exit.
    static log::Context* context = new log::Context(typeid(Agents::Recorder));
    return *context;
}

}  // namespace

struct Agents::Recorder::Slot {
    std::atomic<std::uint64_t> start{0};  // 0: idle
    std::shared_ptr<const std::string> name;  // read and replaced with the atomic functions
    std::atomic<unsigned> threadId{0};
    std::atomic<const std::type_info*> type{nullptr};

    std::string getName() const {
        auto n = std::atomic_load(&name);
        return n ? *n : std::string();
    }
};

Agents::Recorder::Recorder()
    : m_Frequency(Timestamp::frequency()), m_Timeout(0), m_Longest(0), m_Total(0), m_Scheduled(0),
      m_Started(0), m_Done(0), m_LogThreshold(msToTicks(65535)) {}

Agents::Recorder::~Recorder() = default;

// Zero threads means one slot with index 0; otherwise the indexes run from 1 to threadCount, so
// with 4 threads index 0 finds nothing. Access to m_Slots itself is not synchronised, so this must
// happen before other threads use the recorder. Calling it again discards the names and thread ids
// set so far.
void Agents::Recorder::allocateSlots(unsigned threadCount) {
    m_SingleSlot = threadCount == 0;
    m_SlotCount = threadCount == 0 ? 1 : threadCount;
    m_Slots.reset(new Slot[m_SlotCount]);
}

const Agents::Recorder::Slot* Agents::Recorder::findSlot(unsigned index) const {
    if (!m_Slots) return nullptr;
    if (m_SingleSlot) return &m_Slots[0];
    if (index >= 1 && index <= m_SlotCount) return &m_Slots[index - 1];
    return nullptr;
}

Agents::Recorder::Slot* Agents::Recorder::findSlot(unsigned index) {
    // The cast is valid because this overload is called on a recorder that is not const.
    return const_cast<Slot*>(static_cast<const Recorder*>(this)->findSlot(index));
}

void Agents::Recorder::setSlotName(const char* name, unsigned slot) {
    if (!name) return;
    if (Slot* s = findSlot(slot)) std::atomic_store(&s->name, std::make_shared<const std::string>(name));
}

void Agents::Recorder::setSlotThread(unsigned slot) {
    if (Slot* s = findSlot(slot)) s->threadId = thread::currentThreadId();
}

// Statistics need atomicity, not ordering: the counters are relaxed; a slot publishes its type
// before its start time, which the watchdog reads first.
void Agents::Recorder::onScheduled() { m_Scheduled.fetch_add(1, std::memory_order_relaxed); }

void Agents::Recorder::onJobStart(const exec::Procedure& procedure, unsigned slot) {
    m_Started.fetch_add(1, std::memory_order_relaxed);
    if (Slot* s = findSlot(slot)) {
        s->type.store(&procedure.type(), std::memory_order_relaxed);
        const std::uint64_t now = Timestamp::now();
        // Zero marks an idle slot, so a clock reading of 0 is stored as 1. The release pairs with
        // the acquire in checkSlot: whoever sees this start time also sees the type stored above.
        s->start.store(now ? now : 1, std::memory_order_release);
    }
}

void Agents::Recorder::onJobEnd(const exec::Procedure& procedure, unsigned slot) {
    if (Slot* s = findSlot(slot)) {
        const std::uint64_t start = s->start.load(std::memory_order_relaxed);
        s->start.store(0, std::memory_order_relaxed);
        const std::uint64_t now = Timestamp::now();
        // A missing start or a clock that has not advanced counts as 0, which keeps the unsigned
        // subtraction from wrapping.
        const std::uint64_t elapsed = start && now > start ? now - start : 0;
        std::uint64_t longest = m_Longest.load(std::memory_order_relaxed);
        // A failed exchange reloads longest, so the loop ends once this value is stored or another
        // thread has recorded one at least as large.
        while (elapsed > longest &&
               !m_Longest.compare_exchange_weak(longest, elapsed, std::memory_order_relaxed)) {
        }
        m_Total.fetch_add(elapsed, std::memory_order_relaxed);
        // A job that takes exactly the threshold is not logged. The text is built only when debug
        // output is on.
        if (elapsed > m_LogThreshold.load(std::memory_order_relaxed) &&
            recorderContext().isDebugEnabled()) {
            const std::string text = (boost::format(" time:%1%s") % ticksToSeconds(elapsed)).str() +
                                     " agent:" + s->getName() + " proc:" + procedureName(s->type.load());
            recorderContext().logText(log::LEVEL_DEBUG, text);
        }
        // Cleared after the log line above, which still needs the type.
        s->type.store(nullptr, std::memory_order_relaxed);
    }
    m_Done.fetch_add(1, std::memory_order_relaxed);
}

void Agents::Recorder::setTimeout(unsigned milliseconds) { m_Timeout = msToTicks(milliseconds); }

void Agents::Recorder::setLogThreshold(unsigned milliseconds) {
    m_LogThreshold = msToTicks(milliseconds);
}

unsigned Agents::Recorder::getTimeoutMs() const {
    return static_cast<unsigned>(ticksToMs(m_Timeout.load()));
}

unsigned Agents::Recorder::getLogThresholdMs() const {
    return static_cast<unsigned>(ticksToMs(m_LogThreshold.load()));
}

std::vector<unsigned> Agents::Recorder::slotIndexes() const {
    std::vector<unsigned> indexes;
    if (!m_Slots) return indexes;
    if (m_SingleSlot) {
        indexes.push_back(0);
    } else {
        for (unsigned i = 1; i <= m_SlotCount; ++i) indexes.push_back(i);
    }
    return indexes;
}

bool Agents::Recorder::checkSlot(unsigned slot, std::uint64_t& elapsedMs, std::string& slotName,
                                 std::string& procedure) const {
    const Slot* s = findSlot(slot);
    if (!s) return false;
    // Read before the type, matching the order in onJobStart.
    const std::uint64_t start = s->start.load(std::memory_order_acquire);
    if (!start) return false;
    const std::uint64_t now = Timestamp::now();
    const std::uint64_t elapsed = now > start ? now - start : 0;
    // A job that has run for exactly the timeout already counts as overdue. The output arguments
    // are left alone when false is returned.
    if (elapsed < m_Timeout.load()) return false;
    elapsedMs = ticksToMs(elapsed);
    slotName = s->getName();
    procedure = procedureName(s->type.load());
    return true;
}

bool Agents::Recorder::findActiveJob(std::string& procedure) const {
    for (unsigned index : slotIndexes()) {
        const Slot* s = findSlot(index);
        if (s && s->start.load()) {
            // The job may end between the two reads; the type is then null and the name becomes
            // "unknown".
            procedure = procedureName(s->type.load());
            return true;
        }
    }
    return false;
}

Agents::Recorder::Snapshot Agents::Recorder::snapshot() const {
    Snapshot snap;
    // For a pool this is the thread of the first slot only.
    if (m_Slots) snap.threadId = m_Slots[0].threadId.load();
    snap.scheduled = m_Scheduled.load();
    // A running job is in neither waiting nor done: with 10 scheduled, 7 started and 6 done, 3 are
    // waiting and 1 is running.
    snap.waiting = snap.scheduled - m_Started.load();
    snap.done = m_Done.load();
    snap.totalSeconds = ticksToSeconds(m_Total.load());
    snap.longestSeconds = ticksToSeconds(m_Longest.load());
    return snap;
}

std::uint64_t Agents::Recorder::msToTicks(std::uint64_t milliseconds) const {
    // Rounds to the nearest tick, with an exact half going down: 1 ms at 1501 ticks per second
    // gives 2 ticks, at 1500 it gives 1.
    return (m_Frequency * milliseconds + 499) / 1000;
}

std::uint64_t Agents::Recorder::ticksToMs(std::uint64_t ticks) const {
    // Adding half the frequency rounds to the nearest millisecond, with a half going up: at
    // 1000000 ticks per second, 1499 ticks give 1 and 1500 give 2.
    return (ticks * 1000 + m_Frequency / 2) / m_Frequency;
}

double Agents::Recorder::ticksToSeconds(std::uint64_t ticks) const {
    return static_cast<double>(ticks) / static_cast<double>(m_Frequency);
}

std::string Agents::Recorder::procedureName(const std::type_info* type) {
    if (!type) return "unknown";
    std::string name = log::demangleTypeName(*type);
    // Callers put the result straight into log lines, so it is never empty.
    return name.empty() ? "unknown" : name;
}

}  // namespace core
}  // namespace qz
