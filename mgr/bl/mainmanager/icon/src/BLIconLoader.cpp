#include "icon/BLIconLoader.h"

#include "config/Configuration.h"
#include "os/File.h"

#include <sys/stat.h>

namespace bl {
namespace mgr {
namespace icon {

namespace {

// A plain file name: nothing that leads out of the icon directory or names it.
bool isPlainName(const std::string& name) {
    return name.find('/') == std::string::npos && name != "." && name != "..";
}

}  // namespace

BLIconLoader::BLIconLoader()
    : m_log(typeid(BLIconLoader)),
      m_iconDirectory(qz::base::config::Configuration::getSection("IVI")
                          .getValue("icon_resource_path")
                          .asString(0, "")) {
    m_log.debug("read icon path: %s from 'qz_vorel.ini' file", m_iconDirectory.c_str());
}

BLIconLoader::~BLIconLoader() = default;

const std::vector<char>* BLIconLoader::getIcon(const std::string& iconName) {
    const auto cached = m_icons.find(iconName);
    if (cached != m_icons.end()) {
        return &cached->second;
    }
    std::vector<char> bytes = loadIconFile(iconName);
    if (bytes.empty()) {
        return nullptr;
    }
    return &m_icons.emplace(iconName, std::move(bytes)).first->second;
}

std::vector<std::vector<char>> BLIconLoader::getIcons(const std::vector<std::string>& iconNames) {
    std::vector<std::vector<char>> icons;
    for (const std::string& name : iconNames) {
        if (const std::vector<char>* icon = getIcon(name)) {
            icons.push_back(*icon);
        }
    }
    return icons;
}

std::vector<char> BLIconLoader::loadIconFile(const std::string& iconName) {
    if (!isPlainName(iconName)) {
        m_log.error("IconName: %s refused: not a file name in the icon directory",
                    iconName.c_str());
        return {};
    }
    const std::string path = m_iconDirectory + "/" + iconName;
    // Only a regular file: opening a FIFO for reading would hold the agent until a writer came.
    // The size taken at the open is read; a file cut short meanwhile is not fully read.
    using qz::base::os::File;
    std::string content;
    const File::ReadResult read = File::readRegular(path, MAX_ICON_SIZE, content, File::Links::FOLLOW,
                                                    File::Beyond::REFUSE, File::Extent::AT_OPEN);
    switch (read.outcome) {
    case File::ReadOutcome::READ:
        break;
    case File::ReadOutcome::MISSING:
    case File::ReadOutcome::NOT_REGULAR:
    case File::ReadOutcome::SYMLINK:
        m_log.debug("Loading the file does not exist, load file: %s", path.c_str());
        return {};
    case File::ReadOutcome::UNOPENED: {
        // Only a file that is there failed to open; a path that cannot even be examined
        // (too long, a link loop, a folder on the way not searchable) is one with no file.
        struct stat status;
        if (::stat(path.c_str(), &status) != 0) {
            m_log.debug("Loading the file does not exist, load file: %s", path.c_str());
            return {};
        }
        m_log.error("IconName: %s can't be opened", path.c_str());
        return {};
    }
    case File::ReadOutcome::TOO_LARGE:
        m_log.error("IconName: %s too large: %zu", path.c_str(), static_cast<std::size_t>(read.size));
        return {};
    case File::ReadOutcome::FAILED:
        m_log.error("IconName: %s can't be fully read", path.c_str());
        return {};
    }
    const std::size_t size = content.size();
    std::vector<char> bytes(content.begin(), content.end());
    m_log.debug("IconName: %s, iconSize: %zu", path.c_str(), size);
    return bytes;
}

}  // namespace icon
}  // namespace mgr
}  // namespace bl
