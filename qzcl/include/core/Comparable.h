#pragma once

// Equality operators for a class that defines `bool equals(const T&) const` (CRTP base).

namespace qz {
namespace utility {

template <class T>
class Comparable {
public:
    friend bool operator==(const T& a, const T& b) { return a.equals(b); }
    friend bool operator!=(const T& a, const T& b) { return !a.equals(b); }

protected:
    ~Comparable() = default;
};

}  // namespace utility
}  // namespace qz
