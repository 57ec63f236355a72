// Construction, lifecycle, the engine connection and the result lists of the POI controller.

#include "poi/BLPoiController.h"

#include "common/LifecycleNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace bl {
namespace mgr {
namespace poi {

namespace {

namespace navigation = ::qz::iface::mgr::com::quellor::navigation;
namespace Loc = navigation::LocationInfos;
using Ticket = ::qz::sdk::com::quellor::pellium::Ticket;

// The categories request's ticket; searches are numbered from 1.
const std::uintptr_t CATEGORIES_TICKET = 0;

// The engine's category of EV charging stations and the detail ids the filter reads.
const std::uint16_t EV_CHARGING_CATEGORY = 7309;
// detailText matches these ids against a detail's attributeId, and only a detail whose value is a
// string is read.
const std::uint32_t DETAIL_PROVIDER = 25;
const std::uint32_t DETAIL_SPEED = 27;
const std::uint32_t DETAIL_HOURS = 32;
const std::uint32_t DETAIL_FEE = 33;

// Gives 0 to 1439, so 14:05 becomes 845. finishSearch falls back on it when no clock source has
// been set.
std::uint32_t localMinuteOfDay() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<std::uint32_t>(local.tm_hour * 60 + local.tm_min);
}

// "HH:MM-HH:MM" into minutes; false for anything else.
bool parseHours(const std::string& text, std::uint32_t& from, std::uint32_t& to) {
    // The trailing %c exists only to catch extra text: "08:00-18:00" converts four fields and
    // passes, while "08:00-18:00x" converts five and is refused. Too few fields are refused as
    // well, and so is an empty string.
    unsigned h1 = 0, m1 = 0, h2 = 0, m2 = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%2u:%2u-%2u:%2u%c", &h1, &m1, &h2, &m2, &tail) != 4) return false;
    // Hour 24 is let through so that an end of "24:00" becomes 1440. The last line then refuses
    // times such as 24:30, which would be 1470. By that point from and to are already written, so
    // a caller may use them only after true.
    if (h1 > 24 || h2 > 24 || m1 > 59 || m2 > 59) return false;
    from = h1 * 60 + m1;
    to = h2 * 60 + m2;
    return from <= 24 * 60 && to <= 24 * 60;
}

// Folds only the ASCII letters of text. The word is compared as it is, so it must be passed in
// lower case.
bool lowerEquals(const std::string& text, const char* word) {
    std::string lower = text;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower == word;
}

// Haversine distance on a sphere, with degrees in and metres out. One degree of latitude comes to
// about 111195 m. It is the straight distance over the ground, not the length of a road.
double airDistanceMetres(double latitudeA, double longitudeA, double latitudeB,
                         double longitudeB) {
    const double radius = 6371000.0;
    const double toRadians = M_PI / 180.0;
    const double dLat = (latitudeB - latitudeA) * toRadians;
    const double dLon = (longitudeB - longitudeA) * toRadians;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(latitudeA * toRadians) * std::cos(latitudeB * toRadians) *
                         std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can push the root slightly above 1 for points on opposite sides of the globe.
    // Without the clamp asin would return NaN, which would also break the ordering that the
    // distance sort relies on.
    return 2 * radius * std::asin(std::min(1.0, std::sqrt(h)));
}

// Whole metres below one kilometre, then kilometres with one decimal: 850 gives "850 m" and 1300
// gives "1.3 km".
std::string distanceText(double metres) {
    char text[32];
    if (metres < 1000.0) {
        std::snprintf(text, sizeof text, "%.0f m", metres);
    } else {
        std::snprintf(text, sizeof text, "%.1f km", metres / 1000.0);
    }
    return text;
}

// The engine's address detail, the entry's description.
const std::uint32_t DETAIL_ADDRESS = 3;
const std::uint32_t DETAIL_PHONE = 4;

// Returns the first string stored under the id. The pointer form of boost::get yields null for
// another type instead of throwing, so such a detail is passed over and the loop goes on. An empty
// result means there is no usable text, which the filter treats as not confirmed.
std::string detailText(const BLPoiController::PoiSearchResult& result, std::uint32_t id) {
    for (const auto& detail : result.details) {
        if (detail.attributeId != id) continue;
        if (const std::string* text = boost::get<std::string>(&detail.value)) return *text;
    }
    return std::string();
}

}  // namespace

BLPoiController::BLPoiController(const qz::core::ResourcesBinder& binder,
                                 main::IInterfaceFactory* interfaceFactory,
                                 ILifecycleProvider* lifecycleProvider)
    : detail::PoiSettingsClient(lifecycleProvider, CLIENT_NAME),
      detail::SearchListener(binder),
      m_interfaceFactory(interfaceFactory),
      m_lifecycleProvider(lifecycleProvider),
      m_log(typeid(BLPoiController)),
      m_connector(this, binder.getAgent()) {
    // The inherited settings pointer is aimed at the member that the filter and the shortcuts are
    // read from. The base is constructed before that member exists, so the link is made here in
    // the body.
    m_settings = &m_localSettings;
    setOperationState(lcm::OPERATION_STATE_INITIAL);
}

// Covers destruction without a preceding onStop. The connector was given this object as its
// consumer and must not keep calling it.
BLPoiController::~BLPoiController() { m_connector.disconnect(); }

void BLPoiController::setTimerMgr(const qz::comm::DynamicProxy<TimerMgr>& timerMgr) {
    m_log.debug("[fun] BLPoiController::setTimerMgr");
    m_timerMgr = timerMgr;
}

void BLPoiController::onStart() {
    m_log.debug("start");
    setOperationState(lcm::OPERATION_STATE_STARTING);
    // Fetched on each start because onStop drops the pointer. A missing factory is handled like a
    // missing engine.
    m_search = m_interfaceFactory != nullptr ? m_interfaceFactory->getPOISearch() : nullptr;
    if (m_search == nullptr) {
        // Without the engine every search is refused; the controller still serves its lists.
        m_log.error("POISearch is not available");
    } else {
        // The cast selects the listener base among the several bases of this class. The listener
        // is added before connecting, so it is in place when the connection comes up.
        m_connector.addListener(m_search, static_cast<detail::SearchListener*>(this));
        m_connector.connect();
    }
    // UP is reported without waiting for the engine. Until onConnectionChanged sets m_connected,
    // search() refuses every request.
    setOperationState(lcm::OPERATION_STATE_UP);
}

// The emergency value is only logged; both kinds of stop take the same path. The result list is
// not cleared here, so getPoiItemByIndex can still answer from it.
void BLPoiController::onStop(int emergency) {
    m_log.debug("stop (emergency %d)", emergency);
    setOperationState(lcm::OPERATION_STATE_STOPPING);
    // Disconnecting comes before the pointer is dropped, so the link is taken down while m_search
    // is still set.
    m_connector.disconnect();
    m_search = nullptr;
    m_connected = false;
    setOperationState(lcm::OPERATION_STATE_DOWN);
}

void BLPoiController::onConnectionChanged(bool allConnected) {
    m_log.debug("onConnectionChanged: %d", allConnected ? 1 : 0);
    m_connected = allConnected && m_search != nullptr;
    // Ending the running search with null publishes an empty list marked as finished with an
    // error. Otherwise the user of the list would keep waiting for an answer.
    if (!m_connected) {
        // A search in flight is not answered any more.
        if (m_searching) finishSearch(nullptr);
        return;
    }
    m_log.debug("-> [PL:getPoiCategories]");
    // Both lists are requested again on every connect, which renews them after an interruption.
    // The two requests can share ticket 0 because their replies arrive in separate callbacks that
    // ignore it.
    m_search->getPoiCategories(reinterpret_cast<Ticket>(CATEGORIES_TICKET));
    requestNetworks();
}

// Uses m_search unchecked, so the caller must have made sure that the engine is there, as
// onConnectionChanged does.
void BLPoiController::requestNetworks() {
    m_log.debug("-> [PL:getChargingNetworks]");
    m_search->getChargingNetworks(reinterpret_cast<Ticket>(CATEGORIES_TICKET));
}

void BLPoiController::onGetChargingNetworks(Ticket, const std::vector<std::string>& names) {
    m_log.debug("<- PL onGetChargingNetworks (%zu networks)", names.size());
    // The list is replaced as a whole, which may renumber the memberships, since an index is a
    // place in this list. The settings hold names, so the stored choice survives the change.
    m_networks = names;
    publishMemberships();
}

// The networks received earlier stay in use, and nothing is published.
void BLPoiController::onGetChargingNetworksError(Ticket) {
    m_log.error("<- PL onGetChargingNetworksError");
}

void BLPoiController::onGetChargingNetworksNotProcessed(Ticket) {
    m_log.error("<- PL onGetChargingNetworksNotProcessed");
}

void BLPoiController::publishMemberships() {
    POI::EvCsPoiMembershipInfosStatus status;
    for (std::size_t i = 0; i < m_networks.size(); ++i) {
        navigation::EvCsPoiFilterTypes::EvCsPoiMembershipInfo info;
        info.index = static_cast<std::uint32_t>(i);
        info.membershipName = m_networks[i];
        status.evCsPoiMembershipInfos.push_back(info);
    }
    setAttributeEvCsPoiMembershipInfos(status);
}

// Translates the stored names into indices of the current network list. With networks A, B, C and
// stored names C and X, the index list is {2}.
BLPoiController::EvCsPoiFilter BLPoiController::interfaceFilter() const {
    const LocalPoiSettings::EvCsFilter& held = m_localSettings.evCsFilter();
    EvCsPoiFilter filter;
    filter.quickCharge = held.quickCharge;
    filter.twentyFourHrsOpen = held.twentyFourHrsOpen;
    filter.freeOfCharge = held.freeOfCharge;
    filter.nowOpen = held.nowOpen;
    // Networks the engine no longer names are kept, but have no index to show.
    for (std::size_t i = 0; i < m_networks.size(); ++i)
        if (std::find(held.membershipNames.begin(), held.membershipNames.end(), m_networks[i]) !=
            held.membershipNames.end())
            filter.membershipIndexList.push_back(static_cast<std::uint32_t>(i));
    return filter;
}

// The criteria are joined by AND: the first one that fails rejects the station. The time is a
// parameter, so the outcome depends on the arguments alone.
bool BLPoiController::passesFilter(const PoiSearchResult& result,
                                   const LocalPoiSettings::EvCsFilter& filter,
                                   POI::PoiCategoryFilter categoryFilter,
                                   std::uint32_t minuteOfDay) {
    if (result.categoryId != EV_CHARGING_CATEGORY) return true;
    // A criterion the station's data cannot confirm is not met.
    const bool quick = categoryFilter == POI::PoiCategoryFilter::CHARGING_STATIONS_QUICK_CHARGING_SPEED;
    // The input's own quick charging category filter has the same effect as the user's stored
    // setting; either one is enough.
    if (filter.quickCharge || quick) {
        const std::string speed = detailText(result, DETAIL_SPEED);
        // strtod reads the leading number, so "150 kW" counts as 150 and passes, and "22" fails.
        // Text without a leading number gives 0 and fails. Exactly 50 passes.
        if (speed.empty() || std::strtod(speed.c_str(), nullptr) < QUICK_CHARGE_KW) return false;
    }
    if (filter.twentyFourHrsOpen || filter.nowOpen) {
        std::uint32_t from = 0;
        std::uint32_t to = 0;
        // Both opening criteria need hours that can be parsed. A station without them, or with
        // free text in their place, is rejected.
        if (!parseHours(detailText(result, DETAIL_HOURS), from, to)) return false;
        // Only "00:00-24:00", parsed to 0 and 1440, counts as open all day. Such a station meets
        // both criteria without a look at the clock.
        const bool allDay = from == 0 && to == 24 * 60;
        if (filter.twentyFourHrsOpen && !allDay) return false;
        // "22:00-06:00" parses to 1320 and 360. At 23:30 (1410) the first half of the wrapped test
        // holds, at 05:00 (300) the second, at 12:00 (720) neither. The closing minute itself is
        // already closed, and equal start and end times never count as open.
        if (filter.nowOpen && !allDay) {
            // Hours past midnight ("22:00-06:00") wrap.
            const bool open = from <= to ? (minuteOfDay >= from && minuteOfDay < to)
                                         : (minuteOfDay >= from || minuteOfDay < to);
            if (!open) return false;
        }
    }
    // Only the word "free", in any mix of upper and lower case, passes. A missing fee detail is
    // not taken as free.
    if (filter.freeOfCharge && !lowerEquals(detailText(result, DETAIL_FEE), "free")) return false;
    // One matching network is enough, and the name must match exactly, including case. An empty
    // list means no restriction.
    if (!filter.membershipNames.empty()) {
        const std::string provider = detailText(result, DETAIL_PROVIDER);
        if (std::find(filter.membershipNames.begin(), filter.membershipNames.end(), provider) ==
            filter.membershipNames.end())
            return false;
    }
    return true;
}

void BLPoiController::onGetPoiCategories(Ticket ticket, const std::vector<PoiCategory>& categories) {
    (void)ticket;
    m_log.debug("<- PL onGetPoiCategories (%zu categories)", categories.size());
    // Stored before publishing, because without user shortcuts the published list is built from
    // m_categories.
    m_categories = categories;
    publishShortcuts();
    // An input that already shows the category list gets its first page again with the new
    // content; a POI list on display is left alone.
    if (m_list == ListKind::CATEGORIES) showCategories();
}

std::vector<LocalPoiSettings::CategoryShortcut> BLPoiController::shortcuts() const {
    const auto* stored = m_localSettings.find(static_cast<std::int32_t>(m_input.context.hmiContext),
                                              static_cast<std::int32_t>(m_input.context.appId));
    // A stored record wins even if its category list is empty; the engine's categories are used
    // only when the context has no record at all.
    if (stored != nullptr) return stored->categories;
    std::vector<LocalPoiSettings::CategoryShortcut> factory;
    for (const PoiCategory& category : m_categories)
        factory.push_back({category.name, 0, category.categoryId});
    return factory;
}

void BLPoiController::publishShortcuts() {
    POI::PoiShortcutCategoryInfosStatus status;
    // The context goes out with the list, since the shortcuts depend on it.
    status.context = m_input.context;
    for (const LocalPoiSettings::CategoryShortcut& shortcut : shortcuts()) {
        Loc::LocationCategoryInfo info;
        info.categoryName = shortcut.categoryName;
        info.sourceId = static_cast<std::uint8_t>(shortcut.sourceId);
        info.poiCategoryId = shortcut.poiCategoryId;
        // The result of predefinedOf is not checked, so this starting value stands for a category
        // it has no match for and leaves untouched.
        POI::PredefinedPoiCategory predefined = POI::PredefinedPoiCategory::UNDEFINED;
        predefinedOf(static_cast<std::uint16_t>(shortcut.poiCategoryId), predefined);
        info.predefinedPoiCategory = predefined;
        status.locationCategoryInfos.locationCategoryInfos.push_back(info);
    }
    setAttributePoiShortcutCategoryInfos(status);
}

// Categories received earlier stay in place and remain usable.
void BLPoiController::onGetPoiCategoriesError(Ticket) {
    m_log.error("<- PL onGetPoiCategoriesError");
}

void BLPoiController::onGetPoiCategoriesNotProcessed(Ticket) {
    m_log.error("<- PL onGetPoiCategoriesNotProcessed");
}

// All refusals come before the first change to the members. A refused search therefore leaves the
// previous list, its centre and even a search still running as they were.
bool BLPoiController::search(const std::vector<std::uint16_t>& categories,
                             const LocationInfo* around) {
    if (m_search == nullptr || !m_connected) {
        m_log.error("search refused: POISearch is not connected");
        return false;
    }
    double latitude = 0.0;
    double longitude = 0.0;
    // The vehicle position takes precedence, and the entry's coordinate is only the fallback. A
    // centre is needed for a search along the route too, because the distances shown are measured
    // from it.
    if (m_position && m_position(latitude, longitude)) {
        m_log.debug("search around the vehicle position");
    } else if (around != nullptr && around->coordinateValid) {
        latitude = around->coordinate.latitude;
        longitude = around->coordinate.longitude;
        m_log.debug("no vehicle position: search around the entry's coordinate");
    } else {
        m_log.error("search refused: no vehicle position");
        return false;
    }
    const bool reachable =
        m_input.searchScope.searchRadius == Loc::LocationSearchRadius::REACHABLE_AREA;
    const bool alongRoute = m_input.searchScope.type == Loc::LocationSearchScopeType::ALONG_ROUTE;
    std::vector<PoiCoordinate> routePoints;
    // A route needs at least a start and a destination, hence two points. A missing route source
    // is treated like a missing route.
    if (alongRoute && !(m_route && m_route(routePoints) && routePoints.size() >= 2)) {
        m_log.error("search refused: no calculated route");
        return false;
    }
    m_list = ListKind::POIS;
    m_searchCategories = categories;
    // Without an entry the old m_aroundEntry stays in place, so it may be read only while this
    // flag is set, as searchAgain does.
    m_hasAround = around != nullptr;
    if (around != nullptr) m_aroundEntry = *around;
    // Emptied at once, so getPoiItemByIndex returns false while the new search runs instead of
    // handing out items of the old list.
    m_results.clear();
    m_chosen = NONE_CHOSEN;
    m_centreLatitude = latitude;
    m_centreLongitude = longitude;
    // Both the flag and the number are set before the engine is called, because takeAnswer drops
    // any answer for which they do not match.
    m_searching = true;
    // Incremented first, so the first search carries 1 and 0 stays reserved for the category and
    // network requests.
    const Ticket ticket = reinterpret_cast<Ticket>(++m_searchNumber);
    // A search with neither route nor keyword needs only a circle. Everything else goes through
    // the query below, whose route points stay empty when it is not along the route.
    if (!alongRoute && m_keyword.empty()) {
        const std::uint32_t radius = reachable ? REACHABLE_RADIUS_METRES : DEFAULT_RADIUS_METRES;
        m_log.debug("-> [PL:searchPoisAround] (%zu categories, radius=%u)", categories.size(),
                    radius);
        m_search->searchPoisAround(categories, latitude, longitude, radius, MAX_RESULTS, ticket);
        return true;
    }
    ::qz::sdk::com::quellor::pellium::poi::PoiSearchQuery query;
    query.categoryIds = categories;
    query.keyword = m_keyword;
    query.latitude = latitude;
    query.longitude = longitude;
    query.routePoints = routePoints;
    // The field carries two meanings: the half width of the corridor along the route (2000 or 5000
    // m), otherwise the radius around the centre (10000 or 50000 m).
    query.radiusMetres = alongRoute ? (reachable ? REACHABLE_CORRIDOR_METRES : ROUTE_CORRIDOR_METRES)
                                    : (reachable ? REACHABLE_RADIUS_METRES : DEFAULT_RADIUS_METRES);
    // The limit applies to the engine's answer. The charging filter runs afterwards in
    // finishSearch, so the list shown can be shorter than 50 even if more matches exist.
    query.maxResults = MAX_RESULTS;
    // The keyword is the user's typing: its length only.
    m_log.debug("-> [PL:searchPois] (%zu categories, keyword of %zu bytes, %zu route points, "
                "radius=%u)",
                categories.size(), m_keyword.size(), routePoints.size(), query.radiusMetres);
    m_search->searchPois(query, ticket);
    return true;
}

// Keyword, scope and centre are taken afresh by search(), so a change to them takes effect here.
// Only the categories and the chosen entry are carried over.
bool BLPoiController::searchAgain() {
    if (m_list != ListKind::POIS) return false;
    // Copies are passed because search() takes references and assigns to these same members.
    const std::vector<std::uint16_t> categories = m_searchCategories;
    const LocationInfo around = m_aroundEntry;
    return search(categories, m_hasAround ? &around : nullptr);
}

// Both kinds of engine search draw on one ticket counter, so their replies can meet in takeAnswer.
void BLPoiController::onSearchPois(Ticket ticket, const std::vector<PoiSearchResult>& results) {
    m_log.debug("<- PL onSearchPois (%zu results)", results.size());
    takeAnswer(ticket, &results);
}

void BLPoiController::onSearchPoisError(Ticket ticket) {
    m_log.error("<- PL onSearchPoisError");
    takeAnswer(ticket, nullptr);
}

void BLPoiController::onSearchPoisNotProcessed(Ticket ticket) {
    m_log.error("<- PL onSearchPoisNotProcessed");
    takeAnswer(ticket, nullptr);
}

void BLPoiController::onSearchPoisAround(Ticket ticket,
                                         const std::vector<PoiSearchResult>& results) {
    m_log.debug("<- PL onSearchPoisAround (%zu results)", results.size());
    takeAnswer(ticket, &results);
}

void BLPoiController::onSearchPoisAroundError(Ticket ticket) {
    m_log.error("<- PL onSearchPoisAroundError");
    takeAnswer(ticket, nullptr);
}

void BLPoiController::onSearchPoisAroundNotProcessed(Ticket ticket) {
    m_log.error("<- PL onSearchPoisAroundNotProcessed");
    takeAnswer(ticket, nullptr);
}

// Only the newest search's answer counts.
void BLPoiController::takeAnswer(Ticket ticket, const std::vector<PoiSearchResult>* results) {
    // If search 5 starts while 4 is running, the answer to 4 no longer matches and is dropped. The
    // second test drops a late answer to the newest search when a lost connection has already
    // ended it.
    if (reinterpret_cast<std::uintptr_t>(ticket) != m_searchNumber || !m_searching) {
        m_log.debug("  superseded, dropped");
        return;
    }
    finishSearch(results);
}

// Null results: the search failed; the list is published empty with the error.
void BLPoiController::finishSearch(const std::vector<PoiSearchResult>* results) {
    // Cleared first, because publishEntries derives the finished and outstanding flags from it.
    m_searching = false;
    if (results == nullptr) {
        m_results.clear();
        LocationInfos infos;
        infos.currentSortOrder = m_sortOrder;
        infos.currentSearchScope = m_input.searchScope;
        infos.currentSearchSource = m_input.searchSource;
        infos.errorInfo = Loc::ErrorCode::ERROR_CODE_INTERNAL_ERROR;
        infos.isSearchFinish = true;
        infos.isPoiElementList = true;
        setAttributePoiEntries({infos});
        return;
    }
    m_results.clear();
    // Read once per answer, so all stations are judged against the same minute.
    const std::uint32_t minute = m_clock ? m_clock() : localMinuteOfDay();
    std::size_t dropped = 0;
    for (const PoiSearchResult& result : *results) {
        if (passesFilter(result, m_localSettings.evCsFilter(), m_categoryFilter, minute))
            m_results.push_back(result);
        else
            ++dropped;
    }
    if (dropped != 0) m_log.debug("  %zu charging stations filtered out", dropped);
    // Saved after filtering and before sorting: this is the order sortResults goes back to for a
    // search along the route.
    m_engineOrder = m_results;
    sortResults();
    publishInputInfo(false);
    publishEntries(0, FIRST_PAGE_SIZE);
}

void BLPoiController::sortResults() {
    // The entries move: a choice made by index no longer holds.
    m_chosen = NONE_CHOSEN;
    // Along the route the engine's order (ahead of the car, nearest first) stands for the
    // distance order.
    if (m_sortOrder == SortOrder::BY_AIR_DISTANCE &&
        m_input.searchScope.type == Loc::LocationSearchScopeType::ALONG_ROUTE) {
        m_results = m_engineOrder;
        return;
    }
    // Names are compared byte by byte, so "Zoo" comes before "apple", and names starting with a
    // non-ASCII letter come last. Equal names keep their previous order.
    if (m_sortOrder == SortOrder::ALPHABETICALLY) {
        std::stable_sort(m_results.begin(), m_results.end(),
                         [](const PoiSearchResult& a, const PoiSearchResult& b) {
                             return a.name < b.name;
                         });
        return;
    }
    // Distances are measured from the centre stored when the search started, not from where the
    // vehicle is now. This matches the distances toEntry shows.
    std::stable_sort(m_results.begin(), m_results.end(),
                     [this](const PoiSearchResult& a, const PoiSearchResult& b) {
                         return airDistanceMetres(m_centreLatitude, m_centreLongitude, a.latitude,
                                                  a.longitude) <
                                airDistanceMetres(m_centreLatitude, m_centreLongitude, b.latitude,
                                                  b.longitude);
                     });
}

void BLPoiController::showCategories() {
    // Set before publishing, since both publishing methods choose their content by it. The last
    // POI results are kept and stay readable through getPoiItemByIndex.
    m_list = ListKind::CATEGORIES;
    publishInputInfo(false);
    publishEntries(0, FIRST_PAGE_SIZE);
}

// The list flags follow from m_list alone; with no list yet, all three are false.
void BLPoiController::publishInputInfo(bool validDestination) {
    Loc::PoiInputInfo info;
    info.isValidDestination = validDestination;
    info.isTopLevelEntryList = m_list == ListKind::CATEGORIES;
    info.isPoiEntryList = m_list == ListKind::CATEGORIES;
    info.isPoiElementList = m_list == ListKind::POIS;
    setAttributePoiInputInfo({info});
}

BLPoiController::LocationInfo BLPoiController::toEntry(std::uint32_t index,
                                                       const PoiSearchResult& result) const {
    LocationInfo entry;
    // The place in the whole list, not in the page, so the same number works with
    // getPoiItemByIndex until the list is sorted or replaced.
    entry.index = index;
    entry.entryType = Loc::LocationEntryType::POI_LOCATION;
    entry.locationSource = Loc::LocationSource::LOCATION_INPUT_ONBOARD;
    entry.elementName = result.name;
    entry.description = detailText(result, DETAIL_ADDRESS);
    const double metres =
        airDistanceMetres(m_centreLatitude, m_centreLongitude, result.latitude, result.longitude);
    entry.distance = distanceText(metres);
    // Rounded to the nearest metre. Half the globe is about 20 million metres, which fits easily
    // into 32 bits.
    entry.distanceMeter = static_cast<std::uint32_t>(std::lround(metres));
    entry.coordinate.latitude = result.latitude;
    entry.coordinate.longitude = result.longitude;
    entry.coordinateValid = true;
    for (const PoiCategory& category : m_categories) {
        // A result whose category is not in the engine's list simply gets no category attribute.
        if (category.categoryId != result.categoryId) continue;
        Loc::LocationAttribute attribute;
        attribute.type = Loc::LocationAttributeType::POI_CATEGORY;
        attribute.typeName = category.name;
        entry.attributes.attributes.push_back(attribute);
    }
    entry.isPoiElement = true;
    entry.phoneNumber = detailText(result, DETAIL_PHONE);
    return entry;
}

// Sends one window of the list together with the total count, so the receiver can tell whether
// more pages exist. While a search runs, the POI list goes out empty and marked as outstanding.
void BLPoiController::publishEntries(std::uint32_t startIndex, std::uint32_t count) {
    LocationInfos infos;
    infos.currentSortOrder = m_sortOrder;
    infos.currentSearchScope = m_input.searchScope;
    infos.currentSearchSource = m_input.searchSource;
    infos.isSearchFinish = !m_searching;
    infos.areResultsOutstanding = m_searching;
    if (m_list == ListKind::POIS) {
        infos.availableSortOrders = {SortOrder::BY_AIR_DISTANCE, SortOrder::ALPHABETICALLY};
        infos.isPoiElementList = true;
        // An id is given only when exactly one category was searched; for several it is 0.
        infos.CategoryId = m_searchCategories.size() == 1 ? m_searchCategories[0] : 0;
        infos.countOfAllLocations = static_cast<std::uint32_t>(m_results.size());
        // With 45 results, a start of 40 and a count of 20, entries 40 to 44 are sent. A start
        // beyond the end sends none. Comparing i - startIndex with count avoids the overflow that
        // startIndex + count could have for a very large count.
        for (std::uint32_t i = startIndex; i < m_results.size() && i - startIndex < count; ++i)
            infos.locationInfos.push_back(toEntry(i, m_results[i]));
    } else if (m_list == ListKind::CATEGORIES) {
        infos.currentSortOrder = SortOrder::ALPHABETICALLY;
        infos.countOfAllLocations = static_cast<std::uint32_t>(m_categories.size());
        for (std::uint32_t i = startIndex; i < m_categories.size() && i - startIndex < count;
             ++i) {
            LocationInfo entry;
            entry.index = i;
            entry.entryType = Loc::LocationEntryType::POI_CATEGORY;
            entry.elementName = m_categories[i].name;
            entry.isElementScope = true;
            infos.locationInfos.push_back(entry);
        }
    }
    m_log.debug("publish PoiEntries (start=%u, %zu of %u)", startIndex, infos.locationInfos.size(),
                infos.countOfAllLocations);
    setAttributePoiEntries({infos});
}

bool BLPoiController::getPoiItemByIndex(std::uint32_t index, BLPoiItem& item) const {
    m_log.debug("<- BL getPoiItemByIndex (idx=%u)", index);
    // Also covers the empty list during a search or after a failed one. The index refers to the
    // current sort order, so it may name another item after the order changes.
    if (index >= m_results.size()) return false;
    const PoiSearchResult& result = m_results[index];
    item.name = result.name;
    item.latitude = result.latitude;
    item.longitude = result.longitude;
    item.positionValid = true;
    item.categoryId = result.categoryId;
    item.poiId = result.poiId;
    return true;
}

}  // namespace poi
}  // namespace mgr
}  // namespace bl
