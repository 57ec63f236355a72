/*
 * Wraps pthread creation, joining and naming, and keeps groups of threads. createThread hands a
 * heap-allocated Start to trampoline, which names the new thread, frees the record and runs the
 * entry. A thread stays joinable until its first join or detach, and that call uses up the right
 * even if pthreads reports an error.
 */
#include "core/Thread.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <utility>

namespace qz {
namespace core {
namespace thread {

namespace pthread {

bool Thread::join() {
    if (!m_Joinable) return false;
    m_Joinable = false;
    return pthread_join(m_Id, nullptr) == 0;
}

bool Thread::detach() {
    if (!m_Joinable) return false;
    m_Joinable = false;
    return pthread_detach(m_Id) == 0;
}

void Thread::swap(Thread& other) {
    std::swap(m_Joinable, other.m_Joinable);
    std::swap(m_Id, other.m_Id);
}

}  // namespace pthread

// Keeps what follows the last colon, cuts it to 15 characters and trims trailing blanks and
// asterisks: "a:my very long worker name" gives "my very long wo".
std::string threadNameFor(const std::string& name) {
    const std::size_t colon = name.rfind(':');
    std::string out = colon == std::string::npos ? name : name.substr(colon + 1);
    if (out.size() > 15) out.resize(15);
    while (!out.empty() && (out.back() == ' ' || out.back() == '*')) out.pop_back();
    return out;
}

namespace {
// The new thread names itself before it runs the entry, so that its name is right from its
// first line of work.
struct Start {
    void* (*entry)(void*);
    void* argument;
    bool named;
    std::string name;
};

void* trampoline(void* raw) {
    Start* start = static_cast<Start*>(raw);
    if (start->named) pthread_setname_np(pthread_self(), start->name.c_str());
    // Both values are copied out because the record is deleted before the entry runs.
    void* (*entry)(void*) = start->entry;
    void* argument = start->argument;
    delete start;
    return entry(argument);
}
}  // namespace

bool createThread(pthread::Thread& thread, void* (*entry)(void*), void* argument, const char* name) {
    Start* start = new Start{entry, argument, name != nullptr, name ? threadNameFor(name) : std::string()};
    pthread_t id;
    if (pthread_create(&id, nullptr, &trampoline, start) != 0) {
        // No thread was created, so the record still belongs to this function; after a success the
        // trampoline frees it.
        delete start;
        return false;
    }
    thread.m_Id = id;
    thread.m_Joinable = true;
    return true;
}

ThreadPool::ThreadPool(std::size_t count) : m_Threads(count) {}

ThreadPool::~ThreadPool() = default;

bool ThreadPool::joinAll() {
    bool ok = true;
    // The join stands left of the && so that it runs even after an earlier thread has failed.
    for (auto& t : m_Threads) ok = t.join() && ok;
    return ok;
}

bool ThreadPool::detachAll() {
    bool ok = true;
    for (auto& t : m_Threads) ok = t.detach() && ok;
    return ok;
}

// Looks at the last thread alone; an empty pool is not running.
bool ThreadPool::isRunning() const { return !m_Threads.empty() && m_Threads.back().isJoinable(); }

void sleepMs(unsigned milliseconds) { usleep(static_cast<useconds_t>(milliseconds) * 1000); }

void yield() { sched_yield(); }

unsigned currentThreadId() { return static_cast<unsigned>(syscall(SYS_gettid)); }

bool threadName(pthread_t thread, std::string& name) {
    // Linux limits a thread name to 15 characters and the terminating null.
    char buffer[16] = {};
    if (pthread_getname_np(thread, buffer, sizeof buffer) != 0) {
        name = "noname";
        return false;
    }
    name = buffer;
    return true;
}

bool currentThreadName(std::string& name) { return threadName(pthread_self(), name); }

}  // namespace thread
}  // namespace core
}  // namespace qz
