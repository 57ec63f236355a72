#include "icon/BLIconLoader.h"

#include "config/Configuration.h"

#include <sys/stat.h>

#include <fstream>

namespace bl {
namespace mgr {
namespace icon {

namespace {

// A plain file name: nothing that leads out of the icon directory or names it.
bool isPlainName(const std::string& name) {
    return name.find('/') == std::string::npos && name != "." && name != "..";
}

// Only a regular file: opening a FIFO for reading would hold the agent until a writer came.
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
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
    if (!isRegularFile(path)) {
        m_log.debug("Loading the file does not exist, load file: %s", path.c_str());
        return {};
    }
    std::ifstream stream(path, std::ios::in | std::ios::binary);
    if (!stream.is_open()) {
        m_log.error("IconName: %s can't be opened", path.c_str());
        return {};
    }
    stream.seekg(0, std::ios::end);
    const std::streamoff end = stream.tellg();
    if (end < 0) {
        m_log.error("IconName: %s can't be fully read", path.c_str());
        return {};
    }
    const auto size = static_cast<std::size_t>(end);
    if (size > MAX_ICON_SIZE) {
        m_log.error("IconName: %s too large: %zu", path.c_str(), size);
        return {};
    }
    stream.seekg(0, std::ios::beg);
    std::vector<char> bytes(size, 0);
    stream.read(bytes.data(), static_cast<std::streamsize>(size));
    const bool failed = stream.fail();
    if (failed && static_cast<std::size_t>(stream.gcount()) == size) {
        m_log.error("IconName: %s was completely read, but stream reports error", path.c_str());
    }
    stream.close();
    if (failed) {
        m_log.error("IconName: %s can't be fully read", path.c_str());
        return {};
    }
    m_log.debug("IconName: %s, iconSize: %zu", path.c_str(), size);
    return bytes;
}

}  // namespace icon
}  // namespace mgr
}  // namespace bl
