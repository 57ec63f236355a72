#pragma once

// Reads icon files from the directory of section "IVI" key "icon_resource_path" and keeps their
// bytes, so that each icon is read from disk once. A failed load caches nothing: the next
// request tries the file again. Names are file names inside that directory: a name with "/",
// or "." or "..", is refused. Used on the main manager's agent only; no lock.

#include "icon/IBLIconLoader.h"

#include "common/BLLogContext.h"

#include <map>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace icon {

class BLIconLoader : public IBLIconLoader {
public:
    // Icons of 102400 bytes or more are refused.
    static constexpr std::size_t MAX_ICON_SIZE = 102399;

    BLIconLoader();
    virtual ~BLIconLoader();
    BLIconLoader(const BLIconLoader&) = delete;
    BLIconLoader& operator=(const BLIconLoader&) = delete;

    const std::vector<char>* getIcon(const std::string& iconName) override;
    std::vector<std::vector<char>> getIcons(const std::vector<std::string>& iconNames) override;

private:
    // Empty on every failure.
    std::vector<char> loadIconFile(const std::string& iconName);

    common::BLLogContext m_log;
    std::string m_iconDirectory;
    std::map<std::string, std::vector<char>> m_icons;
};

}  // namespace icon
}  // namespace mgr
}  // namespace bl
