#pragma once

// The explicit framework pointer: object and control of an explicit block, not counted. Copies
// are plain copies; whoever holds it last releases it with reset. Jobs use it for themselves: a
// posted job releases itself after it ran, a job whose post was refused is released by the
// poster.

#include "core/InPlace.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace qz {
namespace core {
namespace memory {
namespace pointer {
namespace explicit_ {

template <class T>
class ExplicitPtr {
public:
    using Block = control::inplacement::Untyped<control::explicit_::Implementation, false>;
    using PlainBlock = control::inplacement::Untyped<control::explicit_::Implementation, true>;

    ExplicitPtr() noexcept = default;
    ExplicitPtr(std::nullptr_t) noexcept {}
    ExplicitPtr(T* object, Control* control) noexcept : m_Object(object), m_Control(control) {}

    // Storage for a plain record (value-initialised) in a block that frees without destroying.
    static ExplicitPtr allocate(Model* model) {
        static_assert(std::is_trivially_destructible<T>::value,
                      "allocate serves plain records; use create for others");
        Control* c = nullptr;
        T* object = PlainBlock::template create<T>(model, c);
        return ExplicitPtr(object, c);
    }

    // A T built from args in a block that destroys it on release.
    template <class... Args>
    static ExplicitPtr create(Model* model, Args&&... args) {
        Control* c = nullptr;
        T* object = Block::template create<T>(model, c, std::forward<Args>(args)...);
        return ExplicitPtr(object, c);
    }

    // Clears both words first, then destroys and frees the old block. Safe when the object
    // being released owns this very pointer.
    void reset() noexcept {
        Control* old = m_Control;
        m_Object = nullptr;
        m_Control = nullptr;
        control::explicit_::release(old);
    }

    void swap(ExplicitPtr& other) noexcept {
        std::swap(m_Object, other.m_Object);
        std::swap(m_Control, other.m_Control);
    }

    T* get() const noexcept { return m_Object; }
    Control* getControl() const noexcept { return m_Control; }
    T* operator->() const noexcept { return m_Object; }
    T& operator*() const noexcept { return *m_Object; }
    explicit operator bool() const noexcept { return m_Object != nullptr; }

private:
    T* m_Object = nullptr;
    Control* m_Control = nullptr;
};

}  // namespace explicit_
}  // namespace pointer
}  // namespace memory
}  // namespace core
}  // namespace qz
