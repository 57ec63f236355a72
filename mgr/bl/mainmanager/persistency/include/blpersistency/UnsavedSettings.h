#pragma once

// What the persistency managers could not save, for the application's stop: the values still
// unsaved at the finish of each manager that is still there, and at the destruction of those
// that are gone. The count of the gone ones is cleared by the call, so that a later start and
// stop of the application reports its own.

#include <cstddef>

namespace bl {
namespace mgr {
namespace persistency {

std::size_t takeUnsavedSettings();

}  // namespace persistency
}  // namespace mgr
}  // namespace bl
