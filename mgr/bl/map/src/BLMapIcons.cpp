// Icons of a map view whose image is a file, and the user POI icons a user may choose from.
// A path that comes from a peer names a file the engine opens: only regular files below the
// configured icon folders are passed on.

#include "map/BLMapCommandBroker.h"

#include "common/BLPaths.h"
#include "config/Configuration.h"

#include <atomic>
#include <filesystem>
#include <sstream>

namespace bl {
namespace mgr {
namespace map {

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kPathIconBase = 0x5000000000000000ULL;

// One counter for every map element the views create, shared by all views.
std::atomic<std::uint64_t>& elementCounter() {
    static std::atomic<std::uint64_t> counter{0};
    return counter;
}

// The folder resolved, or empty when it does not exist.
std::string resolvedFolder(const std::string& folder) {
    if (folder.empty()) return {};
    std::error_code error;
    const fs::path resolved = fs::canonical(fs::path(folder), error);
    if (error || !fs::is_directory(resolved, error)) return {};
    return resolved.string();
}

}  // namespace

void resetAvoidAreaPolygonIds();
void resetBlockingLineIds();

void BLMapCommandBroker::resetElementIds() {
    elementCounter() = 0;
    resetAvoidAreaPolygonIds();
    resetBlockingLineIds();
}

std::uint64_t BLMapCommandBroker::nextElementId(std::uint64_t base) {
    return base | ++elementCounter();
}

::qz::sdk::com::quellor::pellium::mapviewer::ElementId BLMapCommandBroker::makeElementIdBytes(
    std::uint64_t id) {
    ::qz::sdk::com::quellor::pellium::mapviewer::ElementId bytes(8);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(id >> (8 * i));
    return bytes;
}

void BLMapCommandBroker::readIconConfiguration() {
    const ::qz::base::config::Section& ivi = ::qz::base::config::Configuration::getSection("IVI");
    m_iconResourcePath = ivi.getValue("icon_resource_path").asString(0, "@INI_SYSROOT@/share/icons");
    m_iconFolders.clear();
    auto add = [this](const std::string& folder) {
        const std::string resolved = resolvedFolder(folder);
        if (resolved.empty()) {
            if (!folder.empty()) m_logContext.debug("icon folder not found: %s", folder.c_str());
            return;
        }
        m_iconFolders.push_back(resolved);
    };
    add(m_iconResourcePath);
    std::istringstream more(ivi.getValue("icon_path_folders").asString(0, ""));
    std::string folder;
    while (std::getline(more, folder, ';')) add(folder);
}

std::string BLMapCommandBroker::allowedIconPath(const std::string& path) const {
    if (path.empty() || path.find('\0') != std::string::npos) return {};
    std::error_code error;
    const fs::path given(path);
    for (const std::string& folder : m_iconFolders) {
        // A relative name is taken inside the folder; ".." and links are resolved first.
        const fs::path candidate = given.is_absolute() ? given : fs::path(folder) / given;
        const fs::path resolved = fs::canonical(candidate, error);
        if (error) continue;
        if (!fs::is_regular_file(resolved, error) || error) continue;
        if (common::isBelowFolder(fs::path(folder), resolved)) return resolved.string();
    }
    return {};
}

void BLMapCommandBroker::ShowIconWithPath(Call<Map::ShowIconWithPathRecord> call) {
    const Map::ShowIconWithPathArg& arg = call->m_Argument;
    const std::string path = allowedIconPath(arg.path);
    if (path.empty()) {
        // Only the length: the path is the peer's text.
        m_logContext.warn("ShowIconWithPath refused: no icon file below the icon folders (%zu characters)",
                          arg.path.size());
        refuse(call);
        return;
    }
    if (m_mapViewerControl != nullptr) {
        m_logContext.debug("ShowIconWithPath called, pos=(%f,%f), path=%s",
                           arg.geoCoordinate.longitude, arg.geoCoordinate.latitude, path.c_str());
        const std::uint64_t id = nextElementId(kPathIconBase);
        m_pathIconIds.push_back(id);
        ::qz::sdk::com::quellor::pellium::mapviewer::IconWithPath icon;
        icon.id = makeElementIdBytes(id);
        icon.latitude = arg.geoCoordinate.latitude;
        icon.longitude = arg.geoCoordinate.longitude;
        icon.path = path;
        m_mapViewerControl->createIconsWithPath(m_mapSessionHandle, m_mapViewInstanceHandle, {icon},
                                                nullptr);
    }
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapCommandBroker::HideIconWithPath(Call<Map::HideIconWithPathRecord> call) {
    m_logContext.debug("HideIconWithPath");
    if (m_mapViewerControl != nullptr) {
        for (std::uint64_t id : m_pathIconIds) {
            m_logContext.debug("removeIcon, id=%llu", static_cast<unsigned long long>(id));
            m_mapViewerControl->destroyElements(m_mapSessionHandle, m_mapViewInstanceHandle,
                                                {makeElementIdBytes(id)}, nullptr);
        }
    }
    m_pathIconIds.clear();
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapCommandBroker::RequestUserPoiIcons(Call<Map::RequestUserPoiIconsRecord> call) {
    m_logContext.debug("RequestUserPoiIcons");
    if (!instanceValid()) {
        m_logContext.error(
            "error could not process Call<RequestUserPoiIcons>, no valid m_MapViewInstanceHandle");
        refuse(call);
        return;
    }
    Map::UserPoiIconsStatus status;
    const std::string folder = resolvedFolder(m_iconResourcePath);
    for (unsigned n = 1; !folder.empty(); ++n) {
        const std::string name = std::string(n <= 9 ? "user_poi_id_0" : "user_poi_id_") +
                                 std::to_string(n) + ".png";
        const fs::path file = fs::path(folder) / name;
        std::error_code error;
        if (!fs::is_regular_file(file, error) || error) {
            m_logContext.debug("requestUserIconData - There is no icon available for iconNum = %u", n);
            break;
        }
        InfoTypes::Image image;
        image.imageFilePath = file.string();
        image.type = InfoTypes::ImageType::PNG;
        image.transfer = InfoTypes::ImageTransfer::FILE;
        image.id = n - 1;
        image.idValid = true;
        status.image.push_back(image);
    }
    m_logContext.debug("RequestUserPoiIcons - broadcast UserPoiIconsStatus to HMI, iconData.size = %zu",
                       status.image.size());
    m_attributes.get<Map::UserPoiIconsAttribute>().setValue(status);
    ::qz::comm::succeedCallNoResult(call);
}

}  // namespace map
}  // namespace mgr
}  // namespace bl
