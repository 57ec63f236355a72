/*
 * Counts heap allocations by replacing the global operator new; the counter is per thread, so
 * other threads cannot disturb a measurement and no lock is needed.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

// The replacements pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
thread_local long t_Allocations = 0;
}

long allocationsOfThisThread() { return t_Allocations; }

void* operator new(std::size_t size) {
    ++t_Allocations;
    // malloc(0) may return null, which would look like a failure, so a size of 0 asks for one
    // byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
