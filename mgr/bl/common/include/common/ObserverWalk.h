#pragma once

// Tells each member of a set of observers or clients, walking a copy: a member that
// deregisters itself or another during the walk leaves the walk valid, and a member gone
// meanwhile is skipped.

#include <set>

namespace bl {
namespace mgr {
namespace common {

template <class T, class Tell>
void forEachLive(const std::set<T*>& live, Tell&& tell) {
    const std::set<T*> copy = live;
    for (T* member : copy) {
        if (live.count(member) != 0) tell(member);
    }
}

}  // namespace common
}  // namespace mgr
}  // namespace bl
