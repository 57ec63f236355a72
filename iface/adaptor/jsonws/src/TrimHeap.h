#pragma once

// Hands the pages the heap has freed back to the system, on a thread of its own. A trim merges
// every free block of every arena under that arena's lock (a freed tree of a million values
// leaves a million: 56 to 209 ms), so the thread that runs it, and every thread that allocates
// in the arena meanwhile, waits that long: never the loop that reads for every client. The
// requests coalesce: one trim once none has come for the quiet time they asked, so that a trim
// does not hold an arena while its memory is still being freed.
//
// Only glibc's own allocator holds such pages: under a sanitizer its allocator stands in,
// glibc's arenas are never set up, and nothing is trimmed (the requests and the thread work
// all the same).

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {
namespace detail {

class HeapTrimmer {
public:
    // The process's trimmer; its thread ends with the last holder.
    static std::shared_ptr<HeapTrimmer> shared();
    // A trim that is due runs before the thread ends.
    ~HeapTrimmer();
    HeapTrimmer(const HeapTrimmer&) = delete;
    HeapTrimmer& operator=(const HeapTrimmer&) = delete;

    // Any thread: a trim once no request has come for `quiet` (or a longer quiet asked before).
    void request(std::chrono::milliseconds quiet);

    // What runs in place of the system's trim (tests count where it runs); answers the one
    // it replaces.
    using Trim = void (*)();
    static Trim replaceTrim(Trim trim);
    // The name of the trimmer's thread.
    static constexpr const char* THREAD_NAME = "JsonHeapTrim";

private:
    HeapTrimmer();
    void run();

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Due = false;
    std::chrono::steady_clock::time_point m_DueAt;
    bool m_Stop = false;
    std::thread m_Thread;  // last: it starts once the rest is there
};

}  // namespace detail
}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
