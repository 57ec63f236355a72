#pragma once

// The queue of an agent: a FIFO of procedures that accepts new ones only while open, with the
// mutex and condition variable its threads wait on.

#include "core/Procedure.h"

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

namespace qz {
namespace core {
namespace exec {

// A growable ring of procedures. It never shrinks, so a busy queue stops allocating once it
// has reached its working size.
class FIFOScheduler {
public:
    FIFOScheduler() = default;
    FIFOScheduler(const FIFOScheduler&) = delete;
    FIFOScheduler& operator=(const FIFOScheduler&) = delete;

    bool empty() const { return m_Size == 0; }
    std::size_t size() const { return m_Size; }

    // Takes the caller's procedure (left empty).
    void push(Procedure& procedure) {
        if (m_Size == m_Capacity) grow();
        m_Ring[(m_Head + m_Size) & (m_Capacity - 1)] = std::move(procedure);
        ++m_Size;
    }

    // Moves the front into the caller's procedure; false when empty.
    bool pop(Procedure& procedure) {
        if (m_Size == 0) return false;
        procedure = std::move(m_Ring[m_Head]);
        m_Head = (m_Head + 1) & (m_Capacity - 1);
        --m_Size;
        return true;
    }

private:
    void grow() {
        const std::size_t capacity = m_Capacity ? m_Capacity * 2 : 16;
        std::unique_ptr<Procedure[]> ring(new Procedure[capacity]);
        for (std::size_t i = 0; i < m_Size; ++i)
            ring[i] = std::move(m_Ring[(m_Head + i) & (m_Capacity - 1)]);
        m_Ring = std::move(ring);
        m_Capacity = capacity;
        m_Head = 0;
    }

    std::unique_ptr<Procedure[]> m_Ring;
    std::size_t m_Capacity = 0;  // a power of two
    std::size_t m_Head = 0;
    std::size_t m_Size = 0;
};

// The queue with its lock. MultiThreaded only changes whether a post signals on every push
// (pool) or only when the queue was empty (single thread).
template <class Scheduler, bool MultiThreaded>
class SynchronizedScheduler {
public:
    static constexpr bool MULTI_THREADED = MultiThreaded;

    SynchronizedScheduler() = default;
    SynchronizedScheduler(const SynchronizedScheduler&) = delete;
    SynchronizedScheduler& operator=(const SynchronizedScheduler&) = delete;

    // False when already open.
    bool open() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Open) return false;
        m_Open = true;
        return true;
    }
    // Answers whether it was open.
    bool close() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const bool was = m_Open;
        m_Open = false;
        return was;
    }
    bool isOpen() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Open;
    }
    bool empty() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Queue.empty();
    }

    // Enqueues and signals; false (procedure untouched) when closed.
    bool post(Procedure& procedure) {
        bool signal;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (!m_Open) return false;
            signal = MultiThreaded || m_Queue.empty();
            m_Queue.push(procedure);
        }
        if (signal) m_Condition.notify_one();
        return true;
    }

    // For the agent's threads: waits while open and empty. Answers false without a procedure
    // when the queue is closed at entry, or closed and empty after waiting; a closed queue that
    // still holds procedures hands out one more.
    bool take(Procedure& procedure) {
        std::unique_lock<std::mutex> lock(m_Mutex);
        if (!m_Open) return false;
        m_Condition.wait(lock, [this] { return !m_Open || !m_Queue.empty(); });
        return m_Queue.pop(procedure);
    }

    // Takes what is left once the queue is closed; false when nothing is.
    bool drain(Procedure& procedure) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Queue.pop(procedure);
    }

    // Wakes every waiting thread.
    void broadcast() {
        { std::lock_guard<std::mutex> lock(m_Mutex); }
        m_Condition.notify_all();
    }

    // Closes and wakes every waiting thread.
    void closeAndWake() {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Open = false;
        }
        m_Condition.notify_all();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    bool m_Open = false;
    Scheduler m_Queue;
};

}  // namespace exec
}  // namespace core
}  // namespace qz
