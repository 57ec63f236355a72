// This binary defines the host's memory-tracker hooks, as a host process may.
#include "core/Memory.h"
#include "core/RefCountedPtr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

namespace {
std::atomic<int> g_Mallocs{0};
std::atomic<int> g_Frees{0};
}  // namespace

extern "C" void* memtracker_malloc(std::size_t size) {
    ++g_Mallocs;
    return std::malloc(size);
}

extern "C" void memtracker_free(void* pointer) {
    ++g_Frees;
    std::free(pointer);
}

namespace qz {
namespace core {
namespace memory {
namespace {

TEST(DefaultModel, UsesTheHostsTrackerHooksWhenPresent) {
    EXPECT_TRUE(provider::GlibC::tracked());
    DefaultModel model;
    const int mallocs = g_Mallocs, frees = g_Frees;
    {
        auto p = pointer::refcounted::RefCountedPtr<int>::create(&model, 11);
        ASSERT_TRUE(p);
        EXPECT_EQ(mallocs + 1, g_Mallocs);
        EXPECT_EQ(frees, g_Frees);
    }
    EXPECT_EQ(frees + 1, g_Frees);
}

}  // namespace
}  // namespace memory
}  // namespace core
}  // namespace qz
