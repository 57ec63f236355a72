#pragma once

// In-place blocks: one allocation from a memory model holding a control policy and the object
// it controls. The control comes first, so the block's address is the control's address; the
// object follows at the next address aligned as the object needs.

#include "core/IntrinsicPtr.h"
#include "core/Memory.h"

#include <new>
#include <type_traits>
#include <utility>

namespace qz {
namespace core {
namespace memory {
namespace control {
namespace inplacement {

// The destroy hook of an object type: runs its destructor in place and frees nothing.
template <class T>
void destroyInPlace(void* object) {
    if (object) static_cast<T*>(object)->~T();
}

namespace detail {
inline std::size_t alignUp(std::size_t value, std::size_t alignment) {
    return (value + alignment - 1) & ~(alignment - 1);
}
}  // namespace detail

// Trivial = false: the block records the object's address and destroy hook, and destroying the
// block destroys the object. Trivial = true: the object follows the policy directly and is not
// destroyed (plain records only).
template <class Policy, bool Trivial>
class Untyped;

template <class Policy>
class Untyped<Policy, false> final : public Policy {
public:
    using DestroyFunction = void (*)(void*);

    ~Untyped() override {
        if (m_Destroy) m_Destroy(m_Object);
    }

    void* object() const { return m_Object; }

    // The destroy hook stored for objects of type T.
    template <class T>
    static void destroyObject(void* object) {
        destroyInPlace<T>(object);
    }

    // Allocates a block for an object of `size` bytes and `alignment`; answers the storage for
    // the object (or null when the model refuses) and the block's control. The caller
    // constructs the object and then calls arm() with its destroy hook.
    static void* allocate(Model* model, std::size_t size, std::size_t alignment, Control*& control) {
        control = nullptr;
        if (!model) return nullptr;
        if (alignment < alignof(void*)) alignment = alignof(void*);
        // Slack for aligning the object against whatever address the model answers.
        const std::size_t total = sizeof(Untyped) + alignment - 1 + size;
        void* raw = model->allocate(total, alignment);
        if (!raw) return nullptr;
        const std::size_t base = reinterpret_cast<std::size_t>(raw) + sizeof(Untyped);
        void* storage = reinterpret_cast<void*>(detail::alignUp(base, alignment));
        Untyped* block = new (raw) Untyped(model, storage);
        control = block;
        return storage;
    }

    // Records the constructed object's destroy hook.
    static void arm(Control* control, DestroyFunction destroy) {
        static_cast<Untyped*>(control)->m_Destroy = destroy;
    }

    // Frees a block whose object was never constructed.
    static void abandon(Control* control) { destroyAndFree(control); }

    // One block holding a T built from args; null (and control null) when the model refuses.
    // A constructor that throws frees the block and passes the exception on.
    template <class T, class... Args>
    static T* create(Model* model, Control*& control, Args&&... args) {
        void* storage = allocate(model, sizeof(T), alignof(T), control);
        if (!storage) return nullptr;
        T* object;
        try {
            object = new (storage) T(std::forward<Args>(args)...);
        } catch (...) {
            abandon(control);
            control = nullptr;
            throw;
        }
        arm(control, &destroyObject<T>);
        if constexpr (std::is_base_of<pointer::intrinsic::ControlStorage, T>::value)
            static_cast<pointer::intrinsic::ControlStorage*>(object)->setControl(control);
        return object;
    }

private:
    Untyped(Model* model, void* object) : Policy(model), m_Object(object), m_Destroy(nullptr) {}

    void* m_Object;
    DestroyFunction m_Destroy;
};

template <class Policy>
class Untyped<Policy, true> final : public Policy {
public:
    // Storage for a trivially destructible object of `size` bytes, value-initialised to zero.
    static void* allocate(Model* model, std::size_t size, std::size_t alignment, Control*& control) {
        control = nullptr;
        if (!model) return nullptr;
        if (alignment < alignof(void*)) alignment = alignof(void*);
        const std::size_t total = sizeof(Untyped) + alignment - 1 + size;
        void* raw = model->allocate(total, alignment);
        if (!raw) return nullptr;
        const std::size_t base = reinterpret_cast<std::size_t>(raw) + sizeof(Untyped);
        void* storage = reinterpret_cast<void*>(detail::alignUp(base, alignment));
        control = new (raw) Untyped(model);
        return storage;
    }

    template <class T, class... Args>
    static T* create(Model* model, Control*& control, Args&&... args) {
        static_assert(std::is_trivially_destructible<T>::value,
                      "a trivial block never destroys its object");
        void* storage = allocate(model, sizeof(T), alignof(T), control);
        if (!storage) return nullptr;
        try {
            return new (storage) T(std::forward<Args>(args)...);
        } catch (...) {
            destroyAndFree(control);
            control = nullptr;
            throw;
        }
    }

private:
    explicit Untyped(Model* model) : Policy(model) {}
};

}  // namespace inplacement
}  // namespace control
}  // namespace memory
}  // namespace core
}  // namespace qz
