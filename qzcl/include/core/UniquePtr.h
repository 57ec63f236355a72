/*
 * Pairs an object pointer with the control that frees it. Moves hand the pair on and empty the
 * source, so one pointer at a time releases the block. The destructor and move assignment both end
 * in reset, which is where the release happens.
 */
#pragma once

// The single-owner framework pointer: object and control of a unique block; destroying or
// resetting it destroys the object and frees the block.

#include "core/InPlace.h"

#include <cstddef>
#include <utility>

namespace qz {
namespace core {
namespace memory {
namespace pointer {
namespace unique {

template <class T>
class UniquePtr {
public:
    using Block = control::inplacement::Untyped<control::unique::Implementation, false>;

    UniquePtr() noexcept = default;
    UniquePtr(std::nullptr_t) noexcept {}
    // Takes the pair over unchecked: object must belong to control, because only control is
    // released later.
    UniquePtr(T* object, Control* control) noexcept : m_Object(object), m_Control(control) {}
    UniquePtr(UniquePtr&& other) noexcept : m_Object(other.m_Object), m_Control(other.m_Control) {
        other.m_Object = nullptr;
        other.m_Control = nullptr;
    }
    UniquePtr& operator=(UniquePtr&& other) noexcept {
        // The temporary takes other's pair and, after the swap, releases the old one in its
        // destructor. A self-move gets its own pair back.
        UniquePtr(std::move(other)).swap(*this);
        return *this;
    }
    UniquePtr(const UniquePtr&) = delete;
    UniquePtr& operator=(const UniquePtr&) = delete;
    ~UniquePtr() { reset(); }

    template <class... Args>
    static UniquePtr create(Model* model, Args&&... args) {
        Control* c = nullptr;
        T* object = Block::template create<T>(model, c, std::forward<Args>(args)...);
        return UniquePtr(object, c);
    }

    void reset() noexcept {
        Control* old = m_Control;
        // Cleared before the release, so code run by the object's destruction already finds this
        // pointer empty.
        m_Object = nullptr;
        m_Control = nullptr;
        control::unique::release(old);
    }
    void swap(UniquePtr& other) noexcept {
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

}  // namespace unique
}  // namespace pointer
}  // namespace memory
}  // namespace core
}  // namespace qz
