#pragma once

// Memory control of framework objects. Objects that travel between agents live in blocks taken
// from a memory model; each block begins with a control that knows how the object ends:
// reference counting (RefCounted), a single owner (Unique), an explicit release by the last user
// (Explicit) or nobody (None). The framework pointers are two words: object and control.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace qz {
namespace core {
namespace memory {

// Allocator interface. allocate may answer null; callers then leave their pointer empty.
class Model {
public:
    virtual ~Model();
    virtual void* allocate(std::size_t size, std::size_t alignment) = 0;
    virtual void deallocate(void* pointer) = 0;
};

// How an object ends. The slots addRef and release act only for reference counting; the
// release of a unique or explicit block is the free function of its policy.
class Control {
public:
    virtual ~Control();
    virtual void addRef() = 0;
    virtual void release() = 0;
    virtual const char* getName() const = 0;
    virtual int useCount() const = 0;

    // The model the block came from; null for none and for controls that no block holds.
    Model* getModel() const { return m_Model; }

protected:
    explicit Control(Model* model = nullptr) : m_Model(model) {}
    Control(const Control&) = default;
    Control& operator=(const Control&) = default;

private:
    Model* m_Model;
};

// Null-safe add-reference and release through the control's own slots: what copies and
// destruction of an interface pointer of any policy do.
void retainControl(Control* control);
void releaseControl(Control* control);

// Ends a block: reads its model, destroys the control (and, for an in-place block, the object
// with it), then gives the storage back to the model when there is one. The shared default
// controls below are never destroyed.
void destroyAndFree(Control* control);

namespace control {

namespace refcounted {
class Implementation : public Control {
public:
    explicit Implementation(Model* model) : Control(model), m_UseCount(1) {}
    void addRef() override;
    void release() override;
    const char* getName() const override;
    int useCount() const override;

private:
    friend void addRef(Control*);
    friend void release(Control*);
    friend int useCount(const Control*);
    std::atomic<std::int32_t> m_UseCount;
};

// Null-safe operations on a reference-counted control. release destroys and frees the block
// when it drops the last reference.
void addRef(Control* control);
void release(Control* control);
int useCount(const Control* control);
}  // namespace refcounted

namespace unique {
class Implementation : public Control {
public:
    explicit Implementation(Model* model) : Control(model) {}
    void addRef() override {}
    void release() override {}
    const char* getName() const override;
    int useCount() const override { return 0; }
};

// Destroys and frees the block at once (null-safe).
void release(Control* control);
// The process-wide unique control without model, for objects no block owns.
Implementation& shared();
}  // namespace unique

namespace explicit_ {
class Implementation : public Control {
public:
    explicit Implementation(Model* model) : Control(model) {}
    void addRef() override {}
    void release() override {}
    const char* getName() const override;
    int useCount() const override { return 0; }

    // Destroys and frees the block at once (null-safe).
    static void release(Control* control);
};

void release(Control* control);
Implementation& shared();
}  // namespace explicit_

namespace none {
class Implementation : public Control {
public:
    Implementation() = default;
    void addRef() override {}
    void release() override {}
    const char* getName() const override;
    int useCount() const override { return 0; }
};

Implementation& shared();
}  // namespace none

}  // namespace control

namespace provider {
// Allocation through the host's memory-tracker hooks when the host defines them, otherwise
// through the C library's own allocator.
struct GlibC {
    static void* allocate(std::size_t size);
    static void deallocate(void* pointer);
    // Whether the host provides memtracker_malloc and memtracker_free.
    static bool tracked();
};
}  // namespace provider

namespace inspector {
// Sees every allocation of a model; the empty one does nothing.
struct Empty {
    static void allocated(void*, std::size_t) {}
    static void deallocated(void*) {}
};
}  // namespace inspector

namespace model {
namespace default_ {
// The default memory model: the provider's allocator; the alignment argument is ignored (the
// in-place blocks align their objects themselves).
template <class Provider, class Inspector>
class Implementation : public Model {
public:
    void* allocate(std::size_t size, std::size_t) override {
        void* p = Provider::allocate(size);
        if (p) Inspector::allocated(p, size);
        return p;
    }
    void deallocate(void* pointer) override {
        if (!pointer) return;
        Inspector::deallocated(pointer);
        Provider::deallocate(pointer);
    }
};
}  // namespace default_
}  // namespace model

using DefaultModel = model::default_::Implementation<provider::GlibC, inspector::Empty>;

}  // namespace memory
}  // namespace core
}  // namespace qz
