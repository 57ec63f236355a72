#pragma once

// Heap allocations (operator new) made so far by the calling thread; the test binary that links
// AllocationCounter.cpp replaces the global operator new to count them.
long allocationsOfThisThread();
