/*
 * Holds one callable in its own storage and works on it through a table of operations, m_Ops, so
 * the holder need not know its type. A null m_Ops means empty. Moving leaves the source empty, so
 * the content has one owner at a time.
 */
#include "core/Procedure.h"

namespace qz {
namespace core {
namespace exec {

Procedure::Procedure() noexcept : m_Type(&typeid(void)), m_Thread(pthread_self()) {}

// The job must not be null, as its dynamic type is read here; Agent::post tests for that first.
Procedure::Procedure(Job* job) noexcept
    : m_Ops(&OpsFor<detail::JobProcedure>::table), m_Type(&typeid(*job)), m_Thread(pthread_self()) {
    new (&m_Storage) detail::JobProcedure(job);
}

Procedure::Procedure(Procedure&& other) noexcept
    : m_Ops(other.m_Ops), m_Type(other.m_Type), m_Thread(other.m_Thread),
      m_Reserved(other.m_Reserved) {
    if (m_Ops) m_Ops->move(&other.m_Storage, &m_Storage);
    // With the table gone, the source's destructor does not destroy content that has moved out.
    other.m_Ops = nullptr;
    other.m_Type = &typeid(void);
    other.m_Reserved = 0;
}

Procedure& Procedure::operator=(Procedure&& other) noexcept {
    if (this != &other) {
        // The old content must go before the new is built in the same storage.
        clear();
        m_Ops = other.m_Ops;
        m_Type = other.m_Type;
        m_Thread = other.m_Thread;
        m_Reserved = other.m_Reserved;
        if (m_Ops) m_Ops->move(&other.m_Storage, &m_Storage);
        other.m_Ops = nullptr;
        other.m_Type = &typeid(void);
        other.m_Reserved = 0;
    }
    return *this;
}

Procedure::~Procedure() { clear(); }

void Procedure::clear() noexcept {
    if (m_Ops) m_Ops->destroy(&m_Storage);
    m_Ops = nullptr;
    m_Type = &typeid(void);
}

void Procedure::swap(Procedure& other) noexcept {
    Procedure tmp(std::move(other));
    other = std::move(*this);
    *this = std::move(tmp);
}

void Procedure::operator()(bool run) {
    if (!m_Ops) throw std::bad_function_call();
    m_Ops->invoke(&m_Storage, run);
}

Job* Procedure::job() const noexcept {
    // The address of the table identifies the stored type, so the cast below is reached only for a
    // JobProcedure.
    if (m_Ops != &OpsFor<detail::JobProcedure>::table) return nullptr;
    return reinterpret_cast<const detail::JobProcedure*>(&m_Storage)->job();
}

}  // namespace exec
}  // namespace core
}  // namespace qz
