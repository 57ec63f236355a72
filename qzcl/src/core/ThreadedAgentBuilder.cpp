/*
 * Instantiates the two kinds of threaded agent, one on a single thread and one on a pool, and logs
 * exceptions thrown by their jobs.
 */
#include "core/ThreadedAgentBuilder.h"

#include "FrameworkLog.h"

namespace qz {
namespace core {
namespace exec {

namespace detail {
void reportJobException(const std::string& agent, const Procedure& procedure, const char* what) {
    // Built at the first report rather than during static initialisation.
    static log::Context context(typeid(AgentProviderBase*));
    // The demangled name is a temporary that lives until the call has returned, so its character
    // pointer stays valid.
    context.error("job %s on agent '%s' threw: %s", log::demangleTypeName(procedure.type()).c_str(),
                  agent.c_str(), what);
}
}  // namespace detail

template class ThreadedAgentBuilder<WaitAllStartupSync, Agents::Recorder, thread::pthread::Thread,
                                    SynchronizedScheduler<FIFOScheduler, false>,
                                    SingleThreadedAgentPolicy>;
template class ThreadedAgentBuilder<WaitAllStartupSync, Agents::Recorder, thread::ThreadPool,
                                    SynchronizedScheduler<FIFOScheduler, true>,
                                    MultiThreadedAgentPolicy>;

}  // namespace exec
}  // namespace core
}  // namespace qz
