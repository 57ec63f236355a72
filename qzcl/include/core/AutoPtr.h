#pragma once

// The pointer that framework interfaces hand out for shared results and bound targets. Copies
// and destruction go through the control's own addRef and release slots, so the pointer behaves
// as the policy of the block it points into: counted for a reference-counted block, a plain
// reference for unique, explicit and none blocks. A null control is skipped.

#include "core/Memory.h"
#include "core/RefCountedPtr.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace qz {
namespace core {

template <class T>
class AutoPtr {
public:
    AutoPtr() noexcept = default;
    AutoPtr(std::nullptr_t) noexcept {}
    // Takes over one reference the caller holds on the control (none for uncounted policies).
    AutoPtr(T* object, memory::Control* control) noexcept : m_Object(object), m_Control(control) {}
    // Shares a reference-counted object: adds a reference.
    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    AutoPtr(const memory::pointer::refcounted::RefCountedPtr<U>& other) noexcept
        : m_Object(other.get()), m_Control(other.getControl()) {
        memory::retainControl(m_Control);
    }

    AutoPtr(const AutoPtr& other) noexcept : m_Object(other.m_Object), m_Control(other.m_Control) {
        memory::retainControl(m_Control);
    }
    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    AutoPtr(const AutoPtr<U>& other) noexcept : m_Object(other.get()), m_Control(other.getControl()) {
        memory::retainControl(m_Control);
    }
    AutoPtr(AutoPtr&& other) noexcept : m_Object(other.m_Object), m_Control(other.m_Control) {
        other.m_Object = nullptr;
        other.m_Control = nullptr;
    }
    AutoPtr& operator=(AutoPtr other) noexcept {
        swap(other);
        return *this;
    }
    ~AutoPtr() { memory::releaseControl(m_Control); }

    void reset() noexcept { AutoPtr().swap(*this); }
    void swap(AutoPtr& other) noexcept {
        std::swap(m_Object, other.m_Object);
        std::swap(m_Control, other.m_Control);
    }

    T* get() const noexcept { return m_Object; }
    memory::Control* getControl() const noexcept { return m_Control; }
    T* operator->() const noexcept { return m_Object; }
    T& operator*() const noexcept { return *m_Object; }
    explicit operator bool() const noexcept { return m_Object != nullptr; }

private:
    T* m_Object = nullptr;
    memory::Control* m_Control = nullptr;
};

}  // namespace core
}  // namespace qz
