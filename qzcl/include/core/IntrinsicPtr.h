#pragma once

// A base through which an object knows the control of the block it lives in, so that it can
// hand out framework pointers to itself. The control is null for objects no block holds.

namespace qz {
namespace core {
namespace memory {

class Control;

namespace pointer {
namespace intrinsic {
class ControlStorage {
public:
    Control* getControl() const { return m_Control; }
    // Set by the in-place block that constructs the object.
    void setControl(Control* control) { m_Control = control; }

protected:
    ControlStorage() = default;
    ControlStorage(const ControlStorage&) {}  // a copy lives in a block of its own, if any
    ControlStorage& operator=(const ControlStorage&) { return *this; }
    ~ControlStorage() = default;

private:
    Control* m_Control = nullptr;
};
}  // namespace intrinsic
}  // namespace pointer

namespace allocator {
// Marks classes whose in-place construction records the block's control in the object.
class AllocationIntrinsics {
protected:
    ~AllocationIntrinsics() = default;
};
}  // namespace allocator

}  // namespace memory

class IntrinsicPtr : public memory::pointer::intrinsic::ControlStorage,
                     public memory::allocator::AllocationIntrinsics {
protected:
    IntrinsicPtr() = default;
    ~IntrinsicPtr() = default;
};

}  // namespace core
}  // namespace qz
