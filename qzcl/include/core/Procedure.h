#pragma once

// One element of an agent's queue: a function object taking one bool (true = run it, false =
// it is being discarded without running), the run-time type of what it wraps (for statistics
// and the watchdog) and the thread that built it. Moved, never copied, into and out of queues.
// Targets of up to four words live inline, so posting a job or a small function object never
// allocates.

#include "core/Job.h"

#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace qz {
namespace core {
namespace exec {

class Procedure {
public:
    static constexpr std::size_t INLINE_SIZE = 4 * sizeof(void*);

    // Empty: its type is void; invoking it throws std::bad_function_call.
    Procedure() noexcept;

    // Wraps a job; the type is the job's dynamic type. The job must not be null.
    explicit Procedure(Job* job) noexcept;

    // Wraps a function object taking a bool; the type is the function object's own type.
    template <class F, class = std::enable_if_t<!std::is_same<std::decay_t<F>, Procedure>::value &&
                                                !std::is_convertible<F, Job*>::value>>
    explicit Procedure(F&& function) : Procedure(std::forward<F>(function), typeid(std::decay_t<F>)) {}

    // The same with the type given, for wrappers that report what they carry.
    template <class F>
    Procedure(F&& function, const std::type_info& type) : m_Type(&type), m_Thread(pthread_self()) {
        using Target = std::decay_t<F>;
        m_Ops = &OpsFor<Target>::table;
        if constexpr (fitsInline<Target>())
            new (&m_Storage) Target(std::forward<F>(function));
        else
            *reinterpret_cast<Target**>(&m_Storage) = new Target(std::forward<F>(function));
    }

    Procedure(Procedure&& other) noexcept;
    Procedure& operator=(Procedure&& other) noexcept;
    Procedure(const Procedure&) = delete;
    Procedure& operator=(const Procedure&) = delete;
    ~Procedure();

    void swap(Procedure& other) noexcept;

    // Runs (true) or discards (false) the target.
    void operator()(bool run);

    explicit operator bool() const noexcept { return m_Ops != nullptr; }
    const std::type_info& type() const noexcept { return *m_Type; }
    pthread_t thread() const noexcept { return m_Thread; }
    // A word for users of the queue; 0 when built.
    std::uintptr_t reserved() const noexcept { return m_Reserved; }
    void setReserved(std::uintptr_t value) noexcept { m_Reserved = value; }

    // The wrapped job when the target is a job adapter, else null.
    Job* job() const noexcept;

    // The target when it is of type F, else null.
    template <class F>
    F* target() noexcept {
        if (m_Ops != &OpsFor<F>::table) return nullptr;
        if constexpr (fitsInline<F>())
            return reinterpret_cast<F*>(&m_Storage);
        else
            return *reinterpret_cast<F**>(&m_Storage);
    }

private:
    struct Ops {
        void (*invoke)(void* storage, bool run);
        void (*move)(void* from, void* to) noexcept;  // leaves `from` destroyed
        void (*destroy)(void* storage) noexcept;
    };

    template <class F>
    static constexpr bool fitsInline() {
        return sizeof(F) <= INLINE_SIZE && alignof(F) <= alignof(std::max_align_t) &&
               std::is_nothrow_move_constructible<F>::value;
    }

    template <class F>
    struct OpsFor {
        static void invoke(void* storage, bool run) {
            if constexpr (fitsInline<F>())
                (*static_cast<F*>(storage))(run);
            else
                (**static_cast<F**>(storage))(run);
        }
        static void move(void* from, void* to) noexcept {
            if constexpr (fitsInline<F>()) {
                new (to) F(std::move(*static_cast<F*>(from)));
                static_cast<F*>(from)->~F();
            } else {
                *static_cast<F**>(to) = *static_cast<F**>(from);
            }
        }
        static void destroy(void* storage) noexcept {
            if constexpr (fitsInline<F>())
                static_cast<F*>(storage)->~F();
            else
                delete *static_cast<F**>(storage);
        }
        static constexpr Ops table{&invoke, &move, &destroy};
    };

    void clear() noexcept;

    const Ops* m_Ops = nullptr;
    std::aligned_storage_t<INLINE_SIZE, alignof(std::max_align_t)> m_Storage;
    const std::type_info* m_Type;
    pthread_t m_Thread;
    std::uintptr_t m_Reserved = 0;
};

template <class F>
constexpr Procedure::Ops Procedure::OpsFor<F>::table;

}  // namespace exec
}  // namespace core
}  // namespace qz
