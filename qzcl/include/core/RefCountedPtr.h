#pragma once

// The reference-counted framework pointer: object and control of a reference-counted block.
// Copies add a reference; the object and its block end with the last pointer.

#include "core/InPlace.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace qz {
namespace core {
namespace memory {
namespace pointer {
namespace refcounted {

template <class T>
class RefCountedPtr {
public:
    using Block = control::inplacement::Untyped<control::refcounted::Implementation, false>;

    RefCountedPtr() noexcept = default;
    RefCountedPtr(std::nullptr_t) noexcept {}
    // Takes over one reference that the caller holds on the control.
    RefCountedPtr(T* object, Control* control) noexcept : m_Object(object), m_Control(control) {}

    RefCountedPtr(const RefCountedPtr& other) noexcept
        : m_Object(other.m_Object), m_Control(other.m_Control) {
        control::refcounted::addRef(m_Control);
    }
    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    RefCountedPtr(const RefCountedPtr<U>& other) noexcept
        : m_Object(other.get()), m_Control(other.getControl()) {
        control::refcounted::addRef(m_Control);
    }
    RefCountedPtr(RefCountedPtr&& other) noexcept
        : m_Object(other.m_Object), m_Control(other.m_Control) {
        other.m_Object = nullptr;
        other.m_Control = nullptr;
    }
    RefCountedPtr& operator=(RefCountedPtr other) noexcept {
        swap(other);
        return *this;
    }
    ~RefCountedPtr() { control::refcounted::release(m_Control); }

    // A new T in a reference-counted block from the model; empty when the model refuses.
    template <class... Args>
    static RefCountedPtr create(Model* model, Args&&... args) {
        Control* c = nullptr;
        T* object = Block::template create<T>(model, c, std::forward<Args>(args)...);
        return RefCountedPtr(object, c);
    }

    void reset() noexcept { RefCountedPtr().swap(*this); }
    void swap(RefCountedPtr& other) noexcept {
        std::swap(m_Object, other.m_Object);
        std::swap(m_Control, other.m_Control);
    }

    T* get() const noexcept { return m_Object; }
    Control* getControl() const noexcept { return m_Control; }
    T* operator->() const noexcept { return m_Object; }
    T& operator*() const noexcept { return *m_Object; }
    explicit operator bool() const noexcept { return m_Object != nullptr; }
    int useCount() const noexcept { return control::refcounted::useCount(m_Control); }

private:
    T* m_Object = nullptr;
    Control* m_Control = nullptr;
};

}  // namespace refcounted
}  // namespace pointer
}  // namespace memory
}  // namespace core
}  // namespace qz
