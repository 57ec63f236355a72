/*
 * Hands out malloc blocks while counting grants, refusals and releases, and can refuse every
 * request or those beyond a set budget.
 */
#include "fcallcpp/testing/CountingModel.h"

#include <cstdlib>

namespace qz {
namespace iface {
namespace adaptor {
namespace fcallcpp {
namespace testing {

void* CountingModel::allocate(std::size_t size, std::size_t) {
    if (m_Refusing) {
        ++m_Refusals;
        return nullptr;
    }
    long budget = m_Budget.load();
    // A negative budget means no limit; with 2, two requests pass and the third is refused.
    while (budget >= 0) {
        if (budget == 0) {
            ++m_Refusals;
            return nullptr;
        }
        // A failed exchange reloads budget, so two threads cannot both spend the last unit.
        if (m_Budget.compare_exchange_weak(budget, budget - 1)) break;
    }
    // malloc(0) may return null, which would be counted as a refusal.
    void* block = std::malloc(size ? size : 1);
    if (!block) {
        ++m_Refusals;
        return nullptr;
    }
    ++m_Allocations;
    return block;
}

void CountingModel::deallocate(void* pointer) {
    if (!pointer) return;
    ++m_Deallocations;
    std::free(pointer);
}

}  // namespace testing
}  // namespace fcallcpp
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
