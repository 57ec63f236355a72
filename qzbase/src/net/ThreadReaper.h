#pragma once

// For an owner that lets go of a worker on the worker's own thread (a listener callback that
// drops the last reference to its adapter): the worker cannot join itself, so the join is
// handed to one process-wide helper thread.

#include <functional>

namespace qz {
namespace base {
namespace os {

// Runs the job on the helper thread, after the jobs handed over before it; the job's captures
// are released there too. The helper is joined at process exit, after its last job.
void joinElsewhere(std::function<void()> job);

}  // namespace os
}  // namespace base
}  // namespace qz
