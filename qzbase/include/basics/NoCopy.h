#pragma once

// Base of classes whose objects must not be copied or assigned (streams, monitors, owners of
// locks and buffers).

namespace qz {
namespace base {
namespace basics {

class NoCopy {
protected:
    NoCopy() = default;
    ~NoCopy() = default;

public:
    NoCopy(const NoCopy&) = delete;
    NoCopy& operator=(const NoCopy&) = delete;
};

}  // namespace basics
}  // namespace base
}  // namespace qz
