/*
 * Turns timer subscriptions into timerfds watched by one epoll loop thread. signIn arms a
 * descriptor and adds it to epoll and m_Timers; the loop reads each expiry and pushes it to the
 * record. signOut only queues the record and writes a byte to the pipe, so a listed entry is freed
 * on the loop thread, or by the destructor once that thread is joined. setUp has to run first,
 * otherwise sign-ins that need a timer are refused. m_Mutex guards the containers, while m_State
 * decides whether the loop goes on.
 */
#include "timer/TimerManagerLinux.h"

#include "application/DeployInfo.h"
#include "comm/LocalProxy.h"
#include "core/AutoPtr.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

namespace qz {
namespace mgr {
namespace system {
namespace timer {

namespace {

constexpr unsigned TIMER_LOG_MASK = 3336;
constexpr int MAX_EVENTS = 16;
// Upper bound on one wait: even without any event the loop looks at m_State again after 1000 ms.
constexpr int WAIT_MS = 1000;

// Splits into whole seconds and a nanosecond rest below 1000000000, the range the kernel accepts:
// 1500000 gives 1 s and 500000000 ns. Callers pass values above 0 only.
timespec toTimespec(std::int64_t microseconds) {
    timespec value{};
    value.tv_sec = static_cast<time_t>(microseconds / 1000000);
    value.tv_nsec = static_cast<long>((microseconds % 1000000) * 1000);
    return value;
}

// Leaves -1 behind, so a second call does nothing and a descriptor that was never opened may be
// passed.
void closeDescriptor(int& descriptor) {
    if (descriptor >= 0) ::close(descriptor);
    descriptor = -1;
}

}  // namespace

using iface::mgr::system::timer::TimerArgument;
using iface::mgr::system::timer::TimerStatus;

TimerManagerLinux::TimerManagerLinux(const core::ResourcesBinder& binder)
    : Callback(binder), m_Log(typeid(TimerManagerLinux), nullptr, TIMER_LOG_MASK) {}

TimerManagerLinux::~TimerManagerLinux() {
    // The loop uses entries and descriptors without the lock, so it must have ended before
    // anything below is freed.
    stopLoop();
    if (m_ThreadStarted) {
        while (!loopEnded()) core::thread::sleepMs(1);
        m_Thread.join();
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Closes the records whose sign-out the loop did not get to, and takes their entries out of
    // the map before the rest is deleted.
    processSignOuts();
    // Timers still running end here; their subscribers hear nothing more.
    for (auto& entry : m_Timers) {
        closeDescriptor(entry.second->m_Descriptor);
        delete entry.second;
    }
    m_Timers.clear();
    closeDescriptor(m_Epoll);
    closeDescriptor(m_PipeRead);
    closeDescriptor(m_PipeWrite);
}

void TimerManagerLinux::provideResources(app::manager::ConjunctionList& resources) {
    using iface::mgr::system::timer::TimerMgr;
    const comm::LocalProxy<TimerMgr> binding(getAgent(),
                                             core::AutoPtr<TimerMgr>(static_cast<TimerMgr*>(this), nullptr));
    resources.emplace_back(app::manager::resourceName<TimerMgr>(),
                           std::make_shared<app::manager::ProxyConjunction<TimerMgr>>(binding));
}

bool TimerManagerLinux::connectResources(app::deploy::DeployInfo&) {
    setUp();
    // True even after a failed set-up; the failure shows later, when signIn finds m_State not
    // RUNNING.
    return true;
}

void TimerManagerLinux::setUp() {
    if (m_SetUp) return;
    // Set before the first attempt, so a failed set-up is not tried again. Descriptors opened
    // until then stay in the members for the destructor to close.
    m_SetUp = true;

    m_Epoll = ::epoll_create1(EPOLL_CLOEXEC);
    if (m_Epoll < 0) {
        m_Log.error("epoll_create1 failed: %s", std::strerror(errno));
        m_State = STOPPED;
        return;
    }
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        m_Log.error("failed creating command pipe: %s", std::strerror(errno));
        m_State = STOPPED;
        return;
    }
    m_PipeRead = fds[0];
    m_PipeWrite = fds[1];
    epoll_event event{};
    event.events = EPOLLIN;
    // The member's address serves as the tag of the pipe; timers carry their TimerEntry pointer
    // instead, and the loop tells the two apart by comparing with it.
    event.data.ptr = &m_PipeRead;
    if (::epoll_ctl(m_Epoll, EPOLL_CTL_ADD, m_PipeRead, &event) != 0) {
        m_Log.error("epoll_ctl on pipe failed: %s", std::strerror(errno));
        m_State = STOPPED;
        return;
    }
    // Set before the thread exists: set afterwards, it could overwrite the STOPPED of a loop that
    // ended at once.
    m_State = RUNNING;
    m_ThreadStarted = core::thread::createThread(m_Thread, &TimerManagerLinux::loopEntry, this,
                                                 "TimerManagerLinux");
    if (!m_ThreadStarted) {
        // Without its loop nothing would ever fire or end; the manager counts as stopped.
        m_Log.error("failed starting the timer loop thread");
        m_State = STOPPED;
    }
}

void TimerManagerLinux::refuse(TimerRecord& record, const char* what, int error) {
    if (error)
        m_Log.error("%s failed: %s", what, std::strerror(error));
    else
        m_Log.error("%s", what);
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Listed before the cancel, so that a sign-out following the cancellation already finds
        // the record here. The lock is released first, so cancel runs without it.
        m_Refused.insert(&record);
    }
    record.cancel();
}

void TimerManagerLinux::signIn(Registration<TimerRecord> registration) {
    TimerRecord* record = registration.record();
    if (!record) return;
    {
        // A record signing in at this address is a new one: one refused here is gone.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Refused.erase(record);
    }
    const TimerArgument argument = record->m_Argument;
    if (argument.m_Delay <= 0 && argument.m_Period <= 0) {
        // No timer is made and nothing is listed; a later sign-out finds no entry and just closes
        // the record.
        record->push(TimerStatus());
        return;
    }
    // A subscriber must learn that its timer will never fire.
    if (m_Epoll < 0 || m_State.load() != RUNNING) {
        refuse(*record, "timer sign-in without a running timer loop", 0);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // A second sign-in of a record whose timer still runs is ignored; the first argument stays
        // in force.
        if (m_Timers.count(record)) return;
    }

    TimerEntry* entry = new (std::nothrow) TimerEntry{this, record, registration, -1, false};
    if (!entry) {
        refuse(*record, "timer sign-in without memory for its timer", 0);
        return;
    }
    // Non-blocking: a read that finds no expiration must not hold the loop.
    entry->m_Descriptor = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (entry->m_Descriptor < 0) {
        // Saved first, because the clean-up that follows may change errno.
        const int error = errno;
        delete entry;
        refuse(*record, "timerfd_create", error);
        return;
    }
    itimerspec spec{};
    if (argument.m_Period > 0) {
        entry->m_Periodic = true;
        spec.it_interval = toTimespec(argument.m_Period);
    }
    // A zero it_value would disarm the timer, hence the period stands in for a missing delay.
    // Delay 0 with period 20000 fires after 20 ms and every 20 ms from then on; delay 5000 with
    // period 0 fires once after 5 ms, as it_interval stays zero.
    spec.it_value = argument.m_Delay > 0 ? toTimespec(argument.m_Delay) : spec.it_interval;
    if (::timerfd_settime(entry->m_Descriptor, 0, &spec, nullptr) != 0) {
        const int error = errno;
        closeDescriptor(entry->m_Descriptor);
        delete entry;
        refuse(*record, "timerfd_settime", error);
        return;
    }

    int error = 0;
    {
        // Registered and listed under one holding of the lock: the loop never sees an expiry
        // of an entry that is not in the map.
        std::lock_guard<std::mutex> lock(m_Mutex);
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.ptr = entry;
        if (::epoll_ctl(m_Epoll, EPOLL_CTL_ADD, entry->m_Descriptor, &event) == 0)
            m_Timers.emplace(record, entry);
        else
            error = errno;
    }
    // After success entry must not be touched here: a short one-shot may already have fired and
    // been deleted by the loop.
    if (error) {
        closeDescriptor(entry->m_Descriptor);
        delete entry;
        refuse(*record, "epoll_ctl on timer", error);
    }
}

void TimerManagerLinux::signOut(TimerRecord* record) {
    if (!record) return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Refused records were ended by their cancellation; their subscriber may have freed them.
    if (m_Refused.erase(record)) return;
    // Queued before the byte is written, and under the lock, so the loop finds the record when it
    // handles the command.
    m_PendingSignOuts.push_back(record);
    writeCommand(CMD_SIGN_OUT);
}

void TimerManagerLinux::writeCommand(Command command) {
    const unsigned char byte = command;
    if (m_PipeWrite < 0 || ::write(m_PipeWrite, &byte, 1) != 1)
        m_Log.error("failed writing to command pipe: %s", std::strerror(m_PipeWrite < 0 ? EBADF : errno));
}

// The other managers still wind down after their finish, and their time-outs run on timers
// (the lifecycle's shutdown time-out, the persistency manager's write delay): the loop serves
// until the manager itself goes, after every agent has stopped.
void TimerManagerLinux::finish() { Common::finish(); }

bool TimerManagerLinux::isDrained() { return true; }

void TimerManagerLinux::stopLoop() {
    int expected = RUNNING;
    // Only a running loop is told to stop. If it has already ended by itself, the state stays
    // STOPPED, which the destructor waits for.
    if (m_State.compare_exchange_strong(expected, STOPPING)) writeCommand(CMD_WAKE);
}

bool TimerManagerLinux::loopEnded() const { return !m_ThreadStarted || m_State.load() == STOPPED; }

void* TimerManagerLinux::loopEntry(void* self) {
    static_cast<TimerManagerLinux*>(self)->loop();
    return nullptr;
}

void TimerManagerLinux::loop() {
    while (m_State.load() == STARTING) core::thread::sleepMs(1);
    epoll_event events[MAX_EVENTS];
    while (m_Epoll >= 0 && m_State.load() <= RUNNING) {
        const int count = ::epoll_wait(m_Epoll, events, MAX_EVENTS, WAIT_MS);
        if (count < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Commands wait until the whole batch is handled. A sign-out frees its entry, and a later
        // event of the same batch could still point to it.
        bool command = false;
        for (int i = 0; i < count; ++i) {
            if (events[i].data.ptr == &m_PipeRead) {
                command = true;
                continue;
            }
            TimerEntry* entry = static_cast<TimerEntry*>(events[i].data.ptr);
            // The read resets the timer's count; left unread, the descriptor would stay ready and
            // epoll_wait would return at once. Three expirations missed in a row arrive as one
            // count of 3 and give one push.
            std::uint64_t expirations = 0;
            const bool expired =
                ::read(entry->m_Descriptor, &expirations, sizeof expirations) == sizeof expirations;
            // Without the lock: the record only queues a job for its subscriber.
            if (expired && entry->m_Record) entry->m_Record->push(TimerStatus());
            // A one-shot is finished after its event: closing the descriptor also takes it out of
            // epoll, and the entry leaves the map before it is deleted so that no sign-out can
            // find it.
            if (!entry->m_Periodic) {
                closeDescriptor(entry->m_Descriptor);
                {
                    std::lock_guard<std::mutex> lock(m_Mutex);
                    auto it = m_Timers.find(entry->m_Record);
                    if (it != m_Timers.end() && it->second == entry) m_Timers.erase(it);
                }
                delete entry;
            }
        }
        if (command) drainCommands();
    }
    m_State = STOPPED;
}

void TimerManagerLinux::drainCommands() {
    // Reads until the pipe is empty. Bytes left by an interrupted read are reported again, since
    // epoll watches the pipe level-triggered.
    for (;;) {
        unsigned char byte = 0;
        const ssize_t n = ::read(m_PipeRead, &byte, 1);
        if (n == 1) {
            if (byte == CMD_SIGN_OUT) {
                std::lock_guard<std::mutex> lock(m_Mutex);
                // One byte serves the whole queue: after two quick sign-outs the first byte may
                // close both records, and the second then finds an empty list.
                processSignOuts();
            }
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            m_Log.error("failed reading from command pipe: %s", std::strerror(errno));
        return;
    }
}

void TimerManagerLinux::processSignOuts() {
    for (TimerRecord* record : m_PendingSignOuts) {
        auto it = m_Timers.find(record);
        if (it != m_Timers.end()) {
            TimerEntry* entry = it->second;
            if (m_Epoll >= 0) ::epoll_ctl(m_Epoll, EPOLL_CTL_DEL, entry->m_Descriptor, nullptr);
            const itimerspec disarm{};
            ::timerfd_settime(entry->m_Descriptor, 0, &disarm, nullptr);
            closeDescriptor(entry->m_Descriptor);
            m_Timers.erase(it);
            delete entry;
        }
        // Reached also without an entry, as when a one-shot has already fired: the sign-out is
        // completed either way.
        record->close();
    }
    m_PendingSignOuts.clear();
}

}  // namespace timer
}  // namespace system
}  // namespace mgr

namespace app {
namespace manager {

std::shared_ptr<Common> ManagerFactoryTimerManagerInstance::create(const core::ResourcesBinder& binder) {
    return std::make_shared<TimerManagerInstance>(binder);
}

namespace {
// Constructed during static initialisation, so the factory is handed over without a call from
// elsewhere in this file.
const FactoryRegistration g_TimerManagerInstance(FrameworkFactory::TimerManagerInstance,
                                                 std::make_shared<ManagerFactoryTimerManagerInstance>());
}

}  // namespace manager
}  // namespace app
}  // namespace qz
