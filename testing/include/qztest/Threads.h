#pragma once

#include <dirent.h>

#include <chrono>
#include <thread>

namespace qztest {

// The number of threads the kernel lists for the process. A thread is made and joined first,
// so that helper threads a sanitizer starts with the first thread are already counted.
inline int threadCount() {
    std::thread([] {}).join();
    int n = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* e = readdir(dir))
            if (e->d_name[0] != '.') ++n;
        closedir(dir);
    }
    return n;
}

// The thread count once it reaches `expected`, or the last one read after the bound. A join
// returns when the thread has released its stack, which is before the kernel drops it from
// /proc/self/task, so a count read right after a join can still include it for a moment.
inline int threadCountSettlingAt(int expected, std::chrono::milliseconds bound = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + bound;
    int n = threadCount();
    while (n != expected && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        n = threadCount();
    }
    return n;
}

// A count to compare with later: the count once it has not changed for 20 ms, so that a
// thread joined just before is no longer in it.
inline int steadyThreadCount() {
    int n = threadCount();
    auto since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - since < std::chrono::milliseconds(20)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const int m = threadCount();
        if (m != n) {
            n = m;
            since = std::chrono::steady_clock::now();
        }
    }
    return n;
}

}  // namespace qztest
