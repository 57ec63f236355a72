#pragma once

// The framework holds shared objects in std::shared_ptr, the platform boundary takes
// boost::shared_ptr. Each direction keeps the other pointer alive in its deleter, so both
// kinds share one lifetime.

#include <boost/shared_ptr.hpp>

#include <memory>

namespace qz {
namespace sdk {
namespace detail {

template <class T>
boost::shared_ptr<T> toBoost(const std::shared_ptr<T>& p) {
    if (!p) return boost::shared_ptr<T>();
    return boost::shared_ptr<T>(p.get(), [keep = p](T*) mutable { keep.reset(); });
}

template <class T>
std::shared_ptr<T> toStd(const boost::shared_ptr<T>& p) {
    if (!p) return std::shared_ptr<T>();
    return std::shared_ptr<T>(p.get(), [keep = p](T*) mutable { keep.reset(); });
}

}  // namespace detail
}  // namespace sdk
}  // namespace qz
