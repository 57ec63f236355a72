#pragma once

// A memory model for tests: counts what is allocated and given back, and can refuse. Safe to use
// from several threads (clients allocate on host threads, providers and agents on theirs).

#include "core/Memory.h"

#include <atomic>
#include <cstddef>

namespace qz {
namespace iface {
namespace adaptor {
namespace fcallcpp {
namespace testing {

class CountingModel : public core::memory::Model {
public:
    void* allocate(std::size_t size, std::size_t alignment) override;
    void deallocate(void* pointer) override;

    // Refuses every allocation from now on (true), or none (false).
    void refuse(bool refusing) { m_Refusing = refusing; }
    // Grants the next `count` allocations, then refuses.
    void refuseAfter(long count) { m_Budget = count; }

    long allocations() const { return m_Allocations; }
    long deallocations() const { return m_Deallocations; }
    long refusals() const { return m_Refusals; }
    // Blocks given out and not given back.
    long live() const { return m_Allocations - m_Deallocations; }

private:
    std::atomic<long> m_Allocations{0};
    std::atomic<long> m_Deallocations{0};
    std::atomic<long> m_Refusals{0};
    std::atomic<long> m_Budget{-1};
    std::atomic<bool> m_Refusing{false};
};

}  // namespace testing
}  // namespace fcallcpp
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
