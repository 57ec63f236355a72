#pragma once

// The one way to hand work to an agent:
//   post(agent, f)                          runs f() later on the agent;
//   postAndReply(agent, work, back, reply)  runs work() on the agent, then reply(result) on back;
//   LifetimeToken / weak()                  jobs that name an object run only while it lives;
//   QZ_CHECK_ON_AGENT(agent)                in debug builds, stops when code runs elsewhere.
// A job that is discarded (the agent stopped before it ran) does nothing. The owner of a token
// ends it on its own agent, so a guarded job there never sees a half-destroyed object.

#include "core/Agent.h"
#include "core/AgentProviderBase.h"
#include "core/Procedure.h"

#include <cassert>
#include <memory>
#include <type_traits>
#include <utility>

namespace qz {
namespace core {

// True when the calling thread is one of the agent's own, or when the agent cannot tell.
inline bool runsOn(const Agent& agent) {
    exec::AgentProviderBase* implementation = agent.getImplementation();
    return implementation != nullptr && implementation->runsOnCallingThread();
}

#ifdef NDEBUG
#define QZ_CHECK_ON_AGENT(agent) static_cast<void>(0)
#else
#define QZ_CHECK_ON_AGENT(agent) assert(::qz::core::runsOn(agent) && "not on its own agent")
#endif

// Posts f as a job on the agent; false when it was not queued (f is dropped).
template <class F>
bool post(const Agent& agent, F&& function) {
    exec::Procedure job([function = std::forward<F>(function)](bool run) mutable {
        if (run) function();
    });
    return agent.post(job);
}

// Runs work() on the agent and then reply(result) (reply() for void work) on replyAgent.
// False when the work was not queued; a reply that cannot be queued is dropped.
template <class Work, class Reply>
bool postAndReply(const Agent& agent, Work&& work, const Agent& replyAgent, Reply&& reply) {
    return post(agent, [work = std::forward<Work>(work), replyAgent,
                        reply = std::forward<Reply>(reply)]() mutable {
        if constexpr (std::is_void<decltype(work())>::value) {
            work();
            post(replyAgent, std::move(reply));
        } else {
            post(replyAgent, [reply = std::move(reply), result = work()]() mutable {
                reply(std::move(result));
            });
        }
    });
}

// Held by an object (usually as its last member, so that it ends first); weak() gives the
// guard that its jobs carry. The token is not thread-safe beyond what std::weak_ptr is: test
// it on the owner's agent.
class LifetimeToken {
public:
    // A function that runs only while its token lives (a named class, not a generic lambda, so
    // that job type names stay readable in the agents' recordings).
    template <class F>
    class Guarded {
    public:
        Guarded(std::weak_ptr<void> alive, F function)
            : m_alive(std::move(alive)), m_function(std::move(function)) {}
        template <class... Arguments>
        void operator()(Arguments&&... arguments) {
            if (!m_alive.expired()) m_function(std::forward<Arguments>(arguments)...);
        }

    private:
        std::weak_ptr<void> m_alive;
        F m_function;
    };

    class Weak {
    public:
        Weak() = default;
        bool alive() const { return !m_alive.expired(); }
        // f wrapped so that it runs only while the token's owner lives.
        template <class F>
        Guarded<std::decay_t<F>> guard(F&& function) const {
            return Guarded<std::decay_t<F>>(m_alive, std::forward<F>(function));
        }

    private:
        friend class LifetimeToken;
        explicit Weak(std::weak_ptr<void> alive) : m_alive(std::move(alive)) {}
        std::weak_ptr<void> m_alive;
    };

    LifetimeToken() : m_alive(std::make_shared<char>(0)) {}
    LifetimeToken(const LifetimeToken&) = delete;
    LifetimeToken& operator=(const LifetimeToken&) = delete;

    Weak weak() const { return Weak(m_alive); }
    // Ends the token early: guarded jobs still queued do nothing from now on.
    void expire() { m_alive.reset(); }

private:
    std::shared_ptr<void> m_alive;
};

}  // namespace core
}  // namespace qz
