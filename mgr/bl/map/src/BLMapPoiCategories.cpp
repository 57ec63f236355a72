// The POI categories a map view shows: the HMI's category ids of the settings become the
// engine's POI categories, and the main view tells the HMI which ids are on.

#include "map/BLMapCommandBroker.h"

#include "config/Configuration.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <utility>

namespace bl {
namespace mgr {
namespace map {

namespace {

namespace pellium = ::qz::sdk::com::quellor::pellium;
using PoiCategory = ::qz::iface::mgr::com::quellor::navigation::MapSettings::EnabledMapPOICategories;

// One HMI category: its engine categories as ranges from-to (a single id is id-id).
struct CategoryRow {
    std::int32_t hmiId;
    // Both range lists are inclusive at either end. An initializer_list does not own its numbers;
    // they stay valid here because the arrays behind kCategories live as long as the program. A
    // row built inside a function and handed out would point to numbers that are gone.
    std::initializer_list<std::pair<std::uint16_t, std::uint16_t>> tableA;
    std::initializer_list<std::pair<std::uint16_t, std::uint16_t>> tableB;
};

// Each hmiId has one row, and its ranges may stand in any order. An empty list means that the
// table has no engine category for the id: 1179 yields nothing with tableA. With tableB, row 203
// yields 1098 to 1107 and 1180, eleven ids.
const CategoryRow kCategories[] = {
    {3,
     {{1127, 1129}, {1023, 1023}, {1130, 1134}, {1025, 1025}, {1135, 1137}, {1027, 1032}},
     {{1023, 1030}}},
    {5, {{1043, 1046}}, {{1041, 1044}}},
    {6, {{1219, 1229}, {1048, 1048}}, {{1145, 1151}, {1046, 1046}}},
    {101, {{1076, 1086}}, {{1073, 1083}}},
    {102, {{1087, 1097}}, {{1084, 1088}}},
    {201, {{1011, 1011}}, {{1012, 1012}}},
    {202, {{1098, 1108}}, {{1089, 1097}}},
    {203, {{1109, 1119}}, {{1098, 1107}, {1180, 1180}}},
    {401, {{1138, 1144}}, {{1108, 1115}}},
    {402, {{1034, 1034}}, {{1116, 1117}}},
    {701, {{1230, 1240}}, {{1152, 1162}}},
    {702, {{1241, 1251}}, {{1163, 1173}}},
    {704, {{1051, 1051}}, {{1049, 1049}}},
    {706, {{1263, 1273}}, {{1051, 1051}}},
    {708, {{1057, 1062}}, {{1055, 1059}}},
    {1179, {}, {{1179, 1179}}},
};

}  // namespace

// Unfolds the rows of the wanted HMI ids into single engine ids, each entered with the value 1. An
// HMI id without a row adds nothing and raises no error, so a new category also needs its row in
// kCategories.
pellium::mapviewer::PoiViewList BLMapCommandBroker::poiViewList(
    const std::vector<std::int32_t>& hmiCategories, bool tableA) {
    pellium::mapviewer::PoiViewList list;
    for (std::int32_t hmiId : hmiCategories) {
        for (const CategoryRow& row : kCategories) {
            if (row.hmiId != hmiId) continue;
            // The counter is wider than the 16-bit bounds: with a 16-bit one, a range ending at
            // 65535 would wrap to 0 and never end.
            for (const auto& range : tableA ? row.tableA : row.tableB)
                for (std::uint32_t id = range.first; id <= range.second; ++id)
                    list.emplace(static_cast<std::uint16_t>(id), 1);
        }
    }
    // A list of exactly one entry is padded with id 0: HMI id 704 alone gives 1051 with tableA,
    // then 0 and 1051. An empty list stays empty. The check sees the HMI's part alone, as
    // sendPoiViewList adds the standard categories later.
    if (list.size() == 1) list.emplace(0, 1);
    return list;
}

// Adds to m_poiCategoryTable without clearing it. It has to run before initStandardPoiCategories
// and requestPoiCategoriesByStandardId, which take their ids from that table.
void BLMapCommandBroker::readPoiCategoryTable() {
    const ::qz::base::config::Value table = ::qz::base::config::Configuration::getSection("IVI")
                                                .getValue("map_poi_cat_to_std_cat_table");
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::string element = table.asString(i, "");
        // Spaces would otherwise end up in the name that serves as lookup key: "PARKING_LOT ; 7"
        // becomes "PARKING_LOT;7", which gives the name PARKING_LOT and the id 7.
        element.erase(std::remove(element.begin(), element.end(), ' '), element.end());
        const std::size_t separator = element.find(';');
        const std::string category = element.substr(0, separator);
        // Without a separator the whole element serves as both name and id: "12" gives the name 12
        // and the id 12. Text that does not start with a number becomes 0 in atoi.
        const std::string id = separator == std::string::npos ? element : element.substr(separator + 1);
        const std::int32_t standardId = std::atoi(id.c_str());
        m_logContext.debug("read POI config: HMI_cat %s - STD_cat %d", category.c_str(), standardId);
        m_poiCategoryTable.emplace(category, standardId);
    }
}

void BLMapCommandBroker::initStandardPoiCategories() {
    m_standardPoiCategories.clear();
    for (const char* name : {"RESTAURANT", "GAS_STATION", "CONVENIENCE_STORE", "FAST_FOOD",
                             "BANKING_FACILITIES", "PARKING_LOT"}) {
        ::qz::iface::mgr::com::quellor::navigation::MapSettings::PoiCategoryInfoList info;
        const auto found = m_poiCategoryTable.find(name);
        // A name the configuration lacks keeps its place with id 0, so the list has six entries in
        // the same order whatever was configured.
        info.poiCategoryId = found == m_poiCategoryTable.end() ? 0u
                                                               : static_cast<std::uint32_t>(found->second);
        m_standardPoiCategories.push_back(info);
    }
    // Subscribers that signed in before the view existed hear the list as well.
    Map::MapDynamicIconSettingsStatus status;
    status.mapDynamicIconSettings.poiCategoryInfoList = m_standardPoiCategories;
    m_attributes.get<Map::MapDynamicIconSettingsAttribute>().setValue(status);
}

void BLMapCommandBroker::onLocaleChanged(const std::string& languageCode) {
    m_logContext.debug("BLMapCommandBroker::onLocaleChanged LanguageCode: %s", languageCode.c_str());
    m_languageCode = languageCode;
    // Before initStandardPoiCategories has run there is no list to publish, but the language code
    // is kept all the same.
    if (m_standardPoiCategories.empty()) return;
    Map::MapDynamicIconSettingsStatus status;
    status.mapDynamicIconSettings.poiCategoryInfoList = m_standardPoiCategories;
    m_attributes.get<Map::MapDynamicIconSettingsAttribute>().setValue(status);
}

// Both a settings change, through refreshPoiCategories, and the last answer to
// requestPoiCategoriesByStandardId end here. The list is built whole each time, so callers need
// not track what was sent before.
void BLMapCommandBroker::sendPoiViewList() {
    if (m_mapViewerControl == nullptr) return;
    // The HMI's categories, and the standard categories' engine categories it does not name.
    pellium::mapviewer::PoiViewList list = poiViewList(m_localMapSettings->poiCategoryIds, m_poiTableA);
    // The HMI's entries go in first because a map's insert leaves existing keys alone: an id the
    // HMI switched on keeps its 1 even if the standard categories list it with 0.
    list.insert(m_poiCatVisibilityList.begin(), m_poiCatVisibilityList.end());
    m_mapViewerControl->setPoiViewList(m_mapSessionHandle, m_mapViewInstanceHandle, list, nullptr);
}

void BLMapCommandBroker::requestPoiCategoriesByStandardId() {
    if (!instanceValid() || m_poiSearch == nullptr) return;
    m_standardCategoryVisibility.clear();
    for (const auto& entry : m_poiCategoryTable)
        m_standardCategoryVisibility.emplace(static_cast<std::uint16_t>(entry.second), 0);
    // The configured ids above start with 0, not visible. Standard id 5 is asked for even when the
    // configuration does not name it, and then counts as visible.
    m_standardCategoryVisibility.emplace(5, 1);
    // Raised before the first request goes out, so that an answer arriving at once is already
    // counted. It is added to, not set, because answers to an earlier round may still be due.
    m_pendingStandardCategoryAnswers += static_cast<int>(m_standardCategoryVisibility.size());
    for (const auto& entry : m_standardCategoryVisibility)
        m_poiSearch->getPoiCategoryIdsByStandardId(entry.first, entry.first,
                                                   reinterpret_cast<Ticket>(this));
}

void BLMapCommandBroker::onGetPoiCategoryIdsByStandardId(
    Ticket ticket, std::uint16_t standardId, const std::vector<std::uint16_t>& categoryIds) {
    // Every view hears every view's answers.
    if (ticket != reinterpret_cast<Ticket>(this) || !instanceValid()) return;
    m_logContext.verbose("POI STD cat ...%u", standardId);
    const auto standard = m_standardCategoryVisibility.find(standardId);
    if (standard == m_standardCategoryVisibility.end()) {
        m_logContext.error("Unexpected standard category id %u within response", standardId);
        return;
    }
    for (std::uint16_t id : categoryIds) {
        m_logContext.verbose("... POI DB cat %u", id);
        m_dbToStandardCategory.emplace(id, standardId);
        // Each engine category takes over the visibility of the standard category it was reported
        // for.
        m_poiCatVisibilityList.emplace(id, standard->second);
    }
    // With three requests the count runs 3, 2, 1, 0 and the list is sent once, at 0. The first
    // test keeps a surplus answer from taking the count below zero.
    if (m_pendingStandardCategoryAnswers > 0 && --m_pendingStandardCategoryAnswers == 0) {
        m_logContext.debug("send SetPoiViewList to PL, m_poiCatVisibilityList.size = %zu",
                           m_poiCatVisibilityList.size());
        sendPoiViewList();
    }
}

void BLMapCommandBroker::onGetPoiCategoryIdsByStandardIdError(Ticket ticket) {
    if (ticket != reinterpret_cast<Ticket>(this)) return;
    m_logContext.debug("onGetPoiCategoryIdsByStandardIdError");
    // A missing answer must not keep the others from being sent.
    if (m_pendingStandardCategoryAnswers > 0 && --m_pendingStandardCategoryAnswers == 0)
        sendPoiViewList();
}

void BLMapCommandBroker::applyMapIconSettings() {
    m_logContext.debug("applyMapIconSettings");
    refreshPoiCategories("applyMapIconSettings");
}

// The engine list is sent for whichever view this is, but only the primary view goes on to publish
// the ids. The operation name is used for the log alone.
void BLMapCommandBroker::refreshPoiCategories(const char* operation) {
    const std::vector<std::int32_t>& ids = m_localMapSettings->poiCategoryIds;
    sendPoiViewList();
    if (mapViewId() != MapInfos::MapViewId::PRIMARY) return;
    m_logContext.debug("%s: notify HMI", operation);
    Map::MapIconSettingsStatus status;
    for (std::int32_t id : ids) {
        m_logContext.debug("%s  value = %d", operation, id);
        // The id is passed on without a look in kCategories, so one without a row is still
        // reported to the HMI although it adds nothing to the engine's list.
        status.mapIconSettings.enabledMapPOICategories.push_back(static_cast<PoiCategory>(id));
    }
    m_attributes.get<Map::MapIconSettingsAttribute>().setValue(status);
}

void BLMapCommandBroker::AddPOICategroyId(Call<Map::AddPOICategroyIdRecord> call) {
    m_logContext.debug("Call<Map::AddPOICategroyId> processed CategroyId = %d",
                       static_cast<int>(call->m_Argument.CategroyId));
    refreshPoiCategories("AddPOICategroyId");
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapCommandBroker::DeletePOICategroyId(Call<Map::DeletePOICategroyIdRecord> call) {
    m_logContext.debug("Call<Map::DeletePOICategroyId> processed CategroyId = %d",
                       static_cast<int>(call->m_Argument.CategroyId));
    refreshPoiCategories("DeletePOICategroyId");
    ::qz::comm::succeedCallNoResult(call);
}

// No later step waits for this answer.
void BLMapCommandBroker::onSetPoiViewList(Ticket) { m_logContext.debug("onSetPoiViewList"); }

void BLMapCommandBroker::onSetPoiViewListError(Ticket) {
    m_logContext.debug("onSetPoiViewListError");
}

}  // namespace map
}  // namespace mgr
}  // namespace bl
