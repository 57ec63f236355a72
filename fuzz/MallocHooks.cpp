// The host's allocation hooks, given to every fuzz target: the framework's default memory model
// then takes its blocks from malloc, where the sanitizers see them. Without the hooks it may
// call the C library's inner entry, which a clang build does not recognise as instrumented.

#include <cstddef>
#include <cstdlib>

extern "C" void* memtracker_malloc(std::size_t size) { return std::malloc(size); }
extern "C" void memtracker_free(void* pointer) { std::free(pointer); }
