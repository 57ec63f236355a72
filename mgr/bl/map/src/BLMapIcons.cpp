// Icons of a map view: those other controllers place, the numbered icons of a location list,
// motorway icons, icons whose image is a file, and the user POI icons a user may choose from.
// A path that comes from a peer names a file the engine opens: only regular files below the
// configured icon folders are passed on.

#include "map/BLMapCommandBroker.h"

#include "common/BLPaths.h"
#include "common/LogPrivacy.h"
#include "config/Configuration.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <sstream>

namespace bl {
namespace mgr {
namespace map {

namespace {

namespace fs = std::filesystem;

namespace pellium = ::qz::sdk::com::quellor::pellium;

// The top hex digit of an id tells which kind of icon it belongs to, and the counter fills the
// bits below. Counter value 7 gives 0x1000000000000007 for a numbered icon and 0x5000000000000007
// for one with a path. The kinds stay apart as long as the counter does not grow into the top
// digit.
constexpr std::uint64_t kNumberedIconBase = 0x1000000000000000ULL;
constexpr std::uint64_t kMotorwayIconBase = 0x2000000000000000ULL;
constexpr std::uint64_t kPathIconBase = 0x5000000000000000ULL;

// One counter for every map element the views create, shared by all views.
std::atomic<std::uint64_t>& elementCounter() {
    // Created on first use, so no caller depends on the order in which statics are initialised. It
    // is atomic so that two callers incrementing at once still get different values.
    static std::atomic<std::uint64_t> counter{0};
    return counter;
}

// The address book's icons are asked for once per process.
bool& favoriteIconsRequested() {
    // Set by requestFavoriteIcons and cleared by resetElementIds, which lets the request go out
    // once more.
    static bool requested = false;
    return requested;
}

// The folder resolved, or empty when it does not exist.
std::string resolvedFolder(const std::string& folder) {
    if (folder.empty()) return {};
    std::error_code error;
    // Following links and ".." here gives the folder the same form as the resolved file in
    // allowedIconPath; otherwise a folder reached through a link would not match the files inside
    // it. The error_code overload reports a missing folder without throwing.
    const fs::path resolved = fs::canonical(fs::path(folder), error);
    if (error || !fs::is_directory(resolved, error)) return {};
    return resolved.string();
}

}  // namespace

// Declared outside the unnamed namespace on purpose: inside it they would have internal linkage
// and would not refer to the functions defined elsewhere.
void resetAvoidAreaPolygonIds();
void resetBlockingLineIds();
void resetGeoFenceIds();

// Numbering starts again at 1 after this, so ids handed out earlier can be handed out again. The
// id lists kept by a view are not touched here.
void BLMapCommandBroker::resetElementIds() {
    elementCounter() = 0;
    favoriteIconsRequested() = false;
    resetGeoFenceIds();
    resetAvoidAreaPolygonIds();
    resetBlockingLineIds();
}

// The increment comes first, so the first id after a reset has 1 in its low bits, not 0.
std::uint64_t BLMapCommandBroker::nextElementId(std::uint64_t base) {
    return base | ++elementCounter();
}

::qz::sdk::com::quellor::pellium::mapviewer::ElementId BLMapCommandBroker::makeElementIdBytes(
    std::uint64_t id) {
    ::qz::sdk::com::quellor::pellium::mapviewer::ElementId bytes(8);
    // Least significant byte first, whatever the byte order of the machine: 0x1000000000000007
    // becomes 07 00 00 00 00 00 00 10. Creating and destroying an element both go through this
    // function, so the bytes match.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(id >> (8 * i));
    return bytes;
}

void BLMapCommandBroker::readIconConfiguration() {
    const ::qz::base::config::Section& ivi = ::qz::base::config::Configuration::getSection("IVI");
    m_iconResourcePath = ivi.getValue("icon_resource_path").asString(0, "@INI_SYSROOT@/share/icons");
    m_routeOverviewBorder = ivi.getValue("route_overview_border").asDouble(0, 10.0);
    m_poiTableA = ivi.getValue("navi_country_location").asUInt(0, 0) == 42;
    m_iconFontDisplaySize = ::qz::base::config::Configuration::getSection("mapviewer")
                                .getValue("icon_font_display_size")
                                .asDouble(0, 10.0);
    // The list is rebuilt from nothing, so reading the configuration again neither doubles folders
    // nor keeps ones that were taken out.
    m_iconFolders.clear();
    auto add = [this](const std::string& folder) {
        const std::string resolved = resolvedFolder(folder);
        if (resolved.empty()) {
            // An empty entry, as "a;;b" produces, is skipped silently; only a named folder that
            // cannot be resolved is logged. Either way the remaining folders are still read. A
            // folder created later is accepted only after the configuration is read again.
            if (!folder.empty()) m_logContext.debug("icon folder not found: %s", folder.c_str());
            return;
        }
        m_iconFolders.push_back(resolved);
    };
    // The resource folder goes in first, so a relative name found both there and in an additional
    // folder is taken from here.
    add(m_iconResourcePath);
    std::istringstream more(ivi.getValue("icon_path_folders").asString(0, ""));
    std::string folder;
    while (std::getline(more, folder, ';')) add(folder);
}

// Returns the resolved path of an accepted file, or an empty string for a refusal. With no folder
// in m_iconFolders every path is refused.
std::string BLMapCommandBroker::allowedIconPath(const std::string& path) const {
    // A file call of the operating system ends the name at a NUL character, so the name checked
    // and the name opened could differ.
    if (path.empty() || path.find('\0') != std::string::npos) return {};
    std::error_code error;
    const fs::path given(path);
    for (const std::string& folder : m_iconFolders) {
        // A relative name is taken inside the folder; ".." and links are resolved first.
        const fs::path candidate = given.is_absolute() ? given : fs::path(folder) / given;
        // For the folder /a/icons, "../x.png" resolves to /a/x.png, and it is this result that is
        // compared with the folder, not the text that was given. A file that does not exist gives
        // an error here.
        const fs::path resolved = fs::canonical(candidate, error);
        // Not a refusal yet: a relative name missing from this folder may still exist in a later
        // one.
        if (error) continue;
        if (!fs::is_regular_file(resolved, error) || error) continue;
        // The resolved path is returned rather than the given one, so what is passed on is exactly
        // what was checked.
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
        // Refused before an id is used up or the engine is called, so a refusal leaves no trace in
        // m_pathIconIds.
        refuse(call);
        return;
    }
    // Without an engine control nothing is drawn and no id is recorded, but the call is still
    // answered as a success.
    if (m_mapViewerControl != nullptr) {
        m_logContext.debug("ShowIconWithPath called, pos=(%s), path=%s",
                           common::positionKind(arg.geoCoordinate.latitude, arg.geoCoordinate.longitude),
                           path.c_str());
        const std::uint64_t id = nextElementId(kPathIconBase);
        // Kept for HideIconWithPath. Repeated calls add icons; an earlier one is not replaced.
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
    // Takes away all icons shown by path, however many calls created them. With none shown the
    // loop does nothing and the call still succeeds.
    for (std::uint64_t id : m_pathIconIds) removeIcon(id);
    m_pathIconIds.clear();
    ::qz::comm::succeedCallNoResult(call);
}

// -- Icons of other controllers ----------------------------------------------------------------

void BLMapCommandBroker::createIcon(const char* line, double latitude, double longitude,
                                    double altitude, std::uint64_t id, std::int32_t group,
                                    std::int32_t type) {
    if (m_mapViewerControl == nullptr) return;
    // The caller's text is the format string, so it must hold a string, an int and an unsigned
    // long long placeholder in exactly this order.
    m_logContext.debug(line, common::positionKind(latitude, longitude), type,
                       static_cast<unsigned long long>(id));
    pellium::mapviewer::Icon icon;
    icon.id = makeElementIdBytes(id);
    icon.latitude = latitude;
    icon.longitude = longitude;
    icon.group = group;
    icon.type = type;
    m_mapViewerControl->createIcons(m_mapSessionHandle, m_mapViewInstanceHandle, {icon}, nullptr);
}

void BLMapCommandBroker::destroyIcon(const char* line, std::uint64_t id) {
    if (m_mapViewerControl == nullptr) return;
    // Here the format string must take a single unsigned long long, the id.
    m_logContext.debug(line, static_cast<unsigned long long>(id));
    // Elements are destroyed by id alone, so this one path serves favourite, numbered, motorway
    // and path icons alike.
    m_mapViewerControl->destroyElements(m_mapSessionHandle, m_mapViewInstanceHandle,
                                        {makeElementIdBytes(id)}, nullptr);
}

void BLMapCommandBroker::showIcon(double latitude, double longitude, double altitude,
                                  std::uint64_t id, std::int32_t type) {
    // Type 2 goes to group 10, type 3 to group 9 and every other type to group 1. Favourites
    // bypass this choice and use group 5.
    const std::int32_t group = type == 2 ? 10 : type == 3 ? 9 : 1;
    // The places are the driver's own: their kind, not their coordinates.
    createIcon("showIcon called, pos=( %s), type=%d, id=%llu", latitude, longitude,
               altitude, id, group, type);
}

void BLMapCommandBroker::showFavoriteIcon(double latitude, double longitude, double altitude,
                                          std::uint64_t id, std::int32_t type) {
    createIcon("showIcon, pos=( %s), type=%d, id=%llu", latitude, longitude, altitude,
               id, 5, type);
}

void BLMapCommandBroker::removeIcon(std::uint64_t id) { destroyIcon("removeIcon, id=%llu", id); }

void BLMapCommandBroker::removeFavoriteIcons(std::uint64_t id) {
    destroyIcon("removeFavoriteIcons, id=%llu", id);
}

void BLMapCommandBroker::requestFavoriteIcons() {
    // Once per process, on whichever view is shown first with its engine view: the address
    // book then shows each entry through the map controller on every view.
    if (favoriteIconsRequested() || !m_locationSources.requestMapIcons || !instanceValid()) return;
    // Set before the requests go out, so a call that comes back in while they run does not send
    // them again. The early return above leaves the flag clear, so a later call can still make the
    // request.
    favoriteIconsRequested() = true;
    m_logContext.debug("showFavoriteIconsAndAvoidArea called");
    m_locationSources.requestMapIcons(1, 0, 200, 0);
    m_locationSources.requestMapIcons(4, 0, 1, 0);
    m_locationSources.requestMapIcons(2, 0, 1, 0);
}

// -- Numbered icons of a location list -------------------------------------------------------

std::int32_t BLMapCommandBroker::numberedIconType(std::size_t length, bool highlighted,
                                                  std::int32_t lightMode) {
    // Highlighted types lie exactly 10 above the plain ones: 61 to 66 plain, 71 to 76 highlighted.
    // Within each set a label length has a pair, day first and night second. A highlighted "12" at
    // night gives 71 + 3 = 74.
    const std::int32_t base = highlighted ? 71 : 61;
    const bool night = lightMode == 1;
    switch (length) {
        case 1: return night ? base + 1 : base;
        case 2: return night ? base + 3 : base + 2;
        case 3: return night ? base + 5 : base + 4;
        // An empty label or one of four or more characters falls back to the one-character day
        // type, at night too.
        default: return base;
    }
}

std::int32_t BLMapCommandBroker::checkRectangularIconsType(const std::string& label,
                                                           bool highlighted) const {
    m_logContext.debug(highlighted ? "checkRectangularIconsTypeOfHighLight"
                                   : "checkRectangularIconsType");
    // The labels drawn here are decimal numbers, so the length in characters is the number of
    // digits.
    const std::int32_t type = numberedIconType(label.size(), highlighted, m_mapLightMode);
    m_logContext.debug("iconType = %d", type);
    return type;
}

BLMapCommandBroker::TextColours BLMapCommandBroker::checkTextColor(std::int32_t lightMode) const {
    m_logContext.debug("checkTextColor");
    const pellium::mapviewer::Colour black{0, 0, 0, 255};
    const pellium::mapviewer::Colour white{255, 255, 255, 255};
    // The first colour is the text and the second its outline; showIconWithText reads the pair in
    // that order. Light mode 1 gives black on white, every other value white on black.
    const TextColours colours = lightMode == 1 ? TextColours{black, white} : TextColours{white, black};
    m_logContext.debug("activeStyle = %d", lightMode);
    return colours;
}

std::vector<std::uint64_t> BLMapCommandBroker::drawNumberedIcons(std::int16_t selected,
                                                                const Coordinates& coordinates,
                                                                std::uint8_t startOffset) {
    // The highest number first, the highlighted one last and on top.
    m_logContext.debug("showLocationIcon");
    std::vector<std::uint64_t> ids;
    std::int32_t order = 0;
    const InfoTypes::GeoCoordinateDegree* highlighted = nullptr;
    // The test compares before it decrements, so the body sees the last index down to 0, and an
    // empty list never enters the loop although the index is unsigned.
    for (std::size_t k = coordinates.size(); k-- > 0;) {
        // With start offset 1, three places and 2 selected, number 3 is drawn with order 0, number
        // 1 with order 1, and last number 2 with order 2.
        const std::int64_t number = static_cast<std::int64_t>(startOffset) + static_cast<std::int64_t>(k);
        if (number == selected) {
            // Only the address is kept, which holds because the list is not changed during this
            // call.
            highlighted = &coordinates[k];
            continue;
        }
        ids.push_back(nextElementId(kNumberedIconBase));
        showIconWithText(coordinates[k], ids.back(), order++, std::to_string(number), false);
    }
    // A selection outside the numbers of this list matches nothing, and all icons are then drawn
    // plain.
    if (highlighted != nullptr) {
        ids.push_back(nextElementId(kNumberedIconBase));
        showIconWithText(*highlighted, ids.back(), order, std::to_string(selected), true);
    }
    return ids;
}

void BLMapCommandBroker::showLocationIcon(std::int16_t selected, const Coordinates& coordinates,
                                          std::uint8_t startOffset) {
    NumberedIcons drawn;
    drawn.ids = drawNumberedIcons(selected, coordinates, startOffset);
    drawn.selected = selected;
    // Copied, because redrawLocationIcons needs the places again after the caller's list may be
    // gone.
    drawn.coordinates = coordinates;
    drawn.startOffset = startOffset;
    // The ids are held twice: here for removeLocationIcon, and in the entry so that a redraw can
    // replace one list by itself. This must come before the move below, which empties the local
    // entry.
    m_locationIconIds.insert(m_locationIconIds.end(), drawn.ids.begin(), drawn.ids.end());
    m_logContext.debug("updateCurrentDisplayedIconWithTextInfo");
    m_numberedIcons.push_back(std::move(drawn));
}

void BLMapCommandBroker::showIconWithText(const InfoTypes::GeoCoordinateDegree& where,
                                          std::uint64_t id, std::int32_t order,
                                          const std::string& label, bool highlighted) {
    const std::int32_t type = checkRectangularIconsType(label, highlighted);
    const TextColours colours = checkTextColor(m_mapLightMode);
    // The id has already been recorded by drawNumberedIcons, so the lists hold it even when there
    // is no engine control to draw with.
    if (m_mapViewerControl == nullptr) return;
    m_logContext.debug(
        "showIconWithText, pos=( %s), type=%d, id=%llu, order=%d, text=%s, fontSize=%g, "
        "textOffset=( 0,0)",
        common::positionKind(where.latitude, where.longitude), type, static_cast<unsigned long long>(id),
        order, label.c_str(), m_iconFontDisplaySize);
    pellium::mapviewer::IconWithText icon;
    icon.id = makeElementIdBytes(id);
    icon.latitude = where.latitude;
    icon.longitude = where.longitude;
    icon.order = order;
    icon.type = type;
    icon.text = label;
    icon.fontSize = m_iconFontDisplaySize;
    icon.textColour = colours.first;
    icon.outlineColour = colours.second;
    m_mapViewerControl->createIconsWithText(m_mapSessionHandle, m_mapViewInstanceHandle, {icon},
                                            nullptr);
}

void BLMapCommandBroker::removeLocationIcon() {
    m_logContext.debug("removeLocationIcon");
    // This list covers motorway icons as well as numbered ones, so both kinds go. Both lists are
    // cleared together; a numbered entry left behind could be drawn again by a later redraw.
    for (std::uint64_t id : m_locationIconIds) removeIcon(id);
    m_locationIconIds.clear();
    m_numberedIcons.clear();
}

void BLMapCommandBroker::redrawLocationIcons() {
    m_logContext.debug("SetSunSimulation successful");
    if (m_locationIconIds.empty()) {
        m_logContext.debug("no icon with text is displayed");
        return;
    }
    m_logContext.debug("There shows%zuicon with text", m_locationIconIds.size());
    if (m_numberedIcons.empty()) {
        // Motorway icons only: no list is left to draw (one removed stays removed), so the
        // list drawn is the empty one.
        drawNumberedIcons(0, {}, 1);
        return;
    }
    // Each window's icons go before they are drawn again, or they would stay twice; the
    // motorway icons keep their look.
    for (NumberedIcons& drawn : m_numberedIcons) {
        for (std::uint64_t id : drawn.ids) {
            removeIcon(id);
            // Only this id is cut out and the others keep their order, so motorway ids stay in the
            // list for removeLocationIcon.
            m_locationIconIds.erase(std::remove(m_locationIconIds.begin(), m_locationIconIds.end(), id),
                                    m_locationIconIds.end());
        }
        // Type and colours are chosen from m_mapLightMode at this moment, so the new light mode
        // must be stored before the redraw. The icons get new ids, which replace the old ones in
        // the entry.
        drawn.ids = drawNumberedIcons(drawn.selected, drawn.coordinates, drawn.startOffset);
        m_locationIconIds.insert(m_locationIconIds.end(), drawn.ids.begin(), drawn.ids.end());
    }
}

void BLMapCommandBroker::showHighwayEntryExitIcons(std::int32_t type, std::size_t selected,
                                                   const Coordinates& coordinates) {
    m_logContext.debug("showHighwayEntryExitIcons");
    auto show = [&](const InfoTypes::GeoCoordinateDegree& where) {
        const std::uint64_t id = nextElementId(kMotorwayIconBase);
        showIcon(where.latitude, where.longitude, 0.0, id, type);
        // Recorded without an entry in m_numberedIcons, which is why removeLocationIcon takes
        // these icons away while a redraw leaves them alone.
        m_locationIconIds.push_back(id);
    };
    // The selected place is left out here and drawn last. It has the same type as the others; only
    // its turn differs. An index past the end skips nothing, and all places are drawn in list
    // order.
    for (std::size_t i = 0; i < coordinates.size(); ++i)
        if (i != selected) show(coordinates[i]);
    if (selected < coordinates.size()) show(coordinates[selected]);
}

// The replies to icon creation are only logged. Ids are recorded when the request is made, so an
// error reply does not take them out of the lists.
void BLMapCommandBroker::onCreateIcons(Ticket) { m_logContext.debug("onCreateIcons "); }
void BLMapCommandBroker::onCreateIconsError(Ticket) { m_logContext.debug("CreateIcons Error Received"); }
void BLMapCommandBroker::onCreateIconsNotProcessed(Ticket) {
    m_logContext.debug("CreateIcons NotProcessed");
}
void BLMapCommandBroker::onCreateIconsWithText(Ticket) {
    m_logContext.debug("onCreateIconsWithText ");
}
void BLMapCommandBroker::onCreateIconsWithTextError(Ticket) {
    m_logContext.debug("CreateIconsWithText Error Received");
}
void BLMapCommandBroker::onCreateIconsWithTextNotProcessed(Ticket) {
    m_logContext.debug("CreateIconsWithText NotProcessed");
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
    m_logContext.debug("requestUserIconData");
    // The paths are published as the folder is configured; the names are our own, so nothing
    // leads out of it. No folder configured has no icon (not the root's).
    for (unsigned n = 1;; ++n) {
        // Numbers are padded to two digits: 9 gives user_poi_id_09.png and 10 gives
        // user_poi_id_10.png.
        const std::string name = std::string(n <= 9 ? "user_poi_id_0" : "user_poi_id_") +
                                 std::to_string(n) + ".png";
        const std::string file = m_iconResourcePath + "/" + name;
        std::error_code error;
        // The first missing number ends the search, so the files must be numbered without gaps: if
        // 03 is absent, 04 and later ones are not offered.
        if (m_iconResourcePath.empty() || !fs::is_regular_file(file, error) || error) {
            m_logContext.debug("requestUserIconData - There is no icon available for iconNum = %u", n);
            break;
        }
        InfoTypes::Image image;
        image.imageFilePath = file;
        image.type = InfoTypes::ImageType::PNG;
        image.transfer = InfoTypes::ImageTransfer::FILE;
        // Ids count from 0 while file names count from 1, so user_poi_id_01.png has id 0.
        image.id = n - 1;
        image.idValid = true;
        m_logContext.debug(
            "requestUserIconData: imageId = %llu, imageFilePath = %s, imageType = PNG, imageTransfer = FILE",
            static_cast<unsigned long long>(image.id), image.imageFilePath.c_str());
        status.image.push_back(image);
    }
    m_logContext.debug("requestUserIconData: icondata.size = %zu", status.image.size());
    m_logContext.error("RequestUserPoiIcons - broadcast UserPoiIconsStatus to HMI, iconData.size = %zu",
                       status.image.size());
    // Set before the call is answered, so the list is in place when the caller learns of the
    // success. Finding no icon is not a failure: an empty list is published.
    m_attributes.get<Map::UserPoiIconsAttribute>().setValue(status);
    ::qz::comm::succeedCallNoResult(call);
}

}  // namespace map
}  // namespace mgr
}  // namespace bl
