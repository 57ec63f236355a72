#pragma once

// Icon images by name, as the bytes stored in their files.

#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace icon {

class IBLIconLoader {
public:
    // The bytes of the icon, or null when it cannot be loaded. The pointer stays valid while
    // the loader exists.
    virtual const std::vector<char>* getIcon(const std::string& iconName) = 0;
    // A copy of the bytes of every icon that could be loaded, in list order; names that give
    // nothing are skipped, so positions need not match.
    virtual std::vector<std::vector<char>> getIcons(const std::vector<std::string>& iconNames) = 0;

protected:
    ~IBLIconLoader() = default;
};

}  // namespace icon
}  // namespace mgr
}  // namespace bl
