#pragma once

// Paths that come from peers or files are opened only below a folder of ours.

namespace bl {
namespace mgr {
namespace common {

// Whether `path` lies strictly below `folder`, both already resolved (canonical, of
// std::filesystem or boost::filesystem), so that links and ".." cannot lead out of the folder.
template <class Path>
bool isBelowFolder(const Path& folder, const Path& path) {
    auto f = folder.begin();
    auto p = path.begin();
    for (; f != folder.end(); ++f, ++p) {
        if (p == path.end() || *f != *p) return false;
    }
    return p != path.end();
}

}  // namespace common
}  // namespace mgr
}  // namespace bl
