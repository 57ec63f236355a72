#pragma once

// The base of every call, registration and status object: a unit of work posted to an agent.
// A posted job is not owned by the queue. When the post is refused the poster still owns it;
// once accepted, the job is responsible for itself: it runs (execute) or, when its agent's
// queue is cleared without running it, is told so (discard). A job that owns itself must
// release itself in both.

namespace qz {
namespace core {

class Job {
public:
    virtual ~Job();
    // The job's work, run on the agent's thread.
    virtual void execute(bool run) = 0;
    // Called instead of execute when the job is discarded without running; the base does
    // nothing and answers false.
    virtual bool discard(bool run);
};

namespace detail {

// Adapts a job to a procedure: holds the plain pointer (no ownership), small enough for the
// procedure's inline buffer, so wrapping a job never allocates.
class JobProcedure {
public:
    explicit JobProcedure(Job* job) : m_Job(job) {}
    void operator()(bool run) const {
        if (run)
            m_Job->execute(true);
        else
            m_Job->discard(false);
    }
    Job* job() const { return m_Job; }

private:
    Job* m_Job;
};

}  // namespace detail
}  // namespace core
}  // namespace qz
