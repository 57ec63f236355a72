#include "core/Memory.h"

#include <cstdlib>

// Optional host hooks, bound weakly: the host process may define them to track allocations.
extern "C" void* memtracker_malloc(std::size_t size) __attribute__((weak));
extern "C" void memtracker_free(void* pointer) __attribute__((weak));

// GCC announces sanitizers with macros, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QZ_MEMORY_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QZ_MEMORY_SANITIZED 1
#endif
#endif

#ifndef QZ_MEMORY_SANITIZED
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void __libc_free(void* pointer);
#endif

namespace qz {
namespace core {
namespace memory {

Model::~Model() = default;
Control::~Control() = default;

namespace {
bool isSharedDefault(const Control* control) {
    return control == &control::none::shared() || control == &control::unique::shared() ||
           control == &control::explicit_::shared();
}
}  // namespace

void destroyAndFree(Control* control) {
    if (!control || isSharedDefault(control)) return;
    // The destructor ends the control's lifetime, so the model is read first.
    Model* model = control->getModel();
    control->~Control();
    if (model) model->deallocate(control);
}

void retainControl(Control* control) {
    if (control) control->addRef();
}

void releaseControl(Control* control) {
    if (control) control->release();
}

namespace control {
namespace refcounted {

void Implementation::addRef() { refcounted::addRef(this); }
void Implementation::release() { refcounted::release(this); }
const char* Implementation::getName() const { return "memory::control::RefCounted"; }
int Implementation::useCount() const { return refcounted::useCount(this); }

void addRef(Control* control) {
    if (!control) return;
    static_cast<Implementation*>(control)->m_UseCount.fetch_add(1, std::memory_order_relaxed);
}

void release(Control* control) {
    if (!control) return;
    auto* c = static_cast<Implementation*>(control);
    // The decrement publishes this thread's writes (release); the thread that reaches zero
    // sees them all (acquire) before it destroys the object.
    if (c->m_UseCount.fetch_sub(1, std::memory_order_acq_rel) == 1) destroyAndFree(c);
}

int useCount(const Control* control) {
    if (!control) return 0;
    return static_cast<const Implementation*>(control)->m_UseCount.load(std::memory_order_seq_cst);
}

}  // namespace refcounted

namespace unique {
const char* Implementation::getName() const { return "memory::control::Unique"; }
void release(Control* control) { destroyAndFree(control); }
Implementation& shared() {
    static Implementation* instance = new Implementation(nullptr);  // lives until exit
    return *instance;
}
}  // namespace unique

namespace explicit_ {
const char* Implementation::getName() const { return "memory::control::Explicit"; }
void Implementation::release(Control* control) { destroyAndFree(control); }
void release(Control* control) { destroyAndFree(control); }
Implementation& shared() {
    static Implementation* instance = new Implementation(nullptr);
    return *instance;
}
}  // namespace explicit_

namespace none {
const char* Implementation::getName() const { return "memory::control::None"; }
Implementation& shared() {
    static Implementation* instance = new Implementation();
    return *instance;
}
}  // namespace none

}  // namespace control

namespace provider {

bool GlibC::tracked() { return memtracker_malloc != nullptr && memtracker_free != nullptr; }

void* GlibC::allocate(std::size_t size) {
    if (tracked()) return memtracker_malloc(size);
#ifdef QZ_MEMORY_SANITIZED
    // Sanitizers must see every allocation; the C library's inner entry bypasses them.
    return std::malloc(size);
#else
    return __libc_malloc(size);
#endif
}

void GlibC::deallocate(void* pointer) {
    if (!pointer) return;
    if (tracked()) {
        memtracker_free(pointer);
        return;
    }
#ifdef QZ_MEMORY_SANITIZED
    std::free(pointer);
#else
    __libc_free(pointer);
#endif
}

}  // namespace provider

}  // namespace memory
}  // namespace core
}  // namespace qz
