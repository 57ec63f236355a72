#pragma once

// What binds a framework object to the resources it works with: the memory model its blocks
// come from (not owned) and the agent its jobs run on (shared). Managers, facades, providers and
// client objects carry one as a base and hand copies to the objects they create.

#include "core/Agent.h"
#include "core/Memory.h"

#include <cstddef>

namespace qz {
namespace core {

// The allocator a binder hands out: a memory model pointer, not owned; may be null.
class Allocator {
public:
    Allocator(memory::Model* model = nullptr) : m_Model(model) {}
    memory::Model* getModel() const { return m_Model; }
    void* allocate(std::size_t size, std::size_t alignment) const {
        return m_Model ? m_Model->allocate(size, alignment) : nullptr;
    }
    void deallocate(void* pointer) const {
        if (m_Model) m_Model->deallocate(pointer);
    }

private:
    memory::Model* m_Model;
};

class AllocatorBinder {
public:
    explicit AllocatorBinder(memory::Model* model = nullptr) : m_Model(model) {}
    memory::Model* getModel() const { return m_Model; }
    Allocator getAllocator() const { return Allocator(m_Model); }

protected:
    memory::Model* m_Model;
};

class AgentBinder {
public:
    explicit AgentBinder(const Agent& agent = Agent()) : m_Agent(agent) {}
    const Agent& getAgent() const { return m_Agent; }

protected:
    Agent m_Agent;
};

class ResourcesBinder : public AllocatorBinder, public AgentBinder {
public:
    ResourcesBinder() = default;
    ResourcesBinder(memory::Model* model, const Agent& agent)
        : AllocatorBinder(model), AgentBinder(agent) {}
    virtual ~ResourcesBinder();
    ResourcesBinder(const ResourcesBinder&) = default;
    ResourcesBinder& operator=(const ResourcesBinder&) = default;

    // The process-wide default binder: no model, empty agent.
    static const ResourcesBinder& getDefault();
};

}  // namespace core
}  // namespace qz
