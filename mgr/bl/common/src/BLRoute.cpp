/*
 * Keeps a route's ordered waypoints, each with its own location and route settings, plus the index
 * of the current one, and translates them into the numeric criteria of the routing engine.
 * Deleting waypoints recomputes m_currentIndex, while inserting and moving leave it as it is.
 * buildEngineWaypoints walks the list from the current waypoint on and turns the settings into
 * criterion pairs through the constant tables. Waypoints tagged kInsertedWaypointTag do not count
 * in the shown numbering, so positionOfShown and shownBefore convert between shown and stored
 * positions.
 */
#include "common/BLRoute.h"

#include <algorithm>
#include <array>

namespace bl {
namespace mgr {
namespace common {

namespace {

namespace pellium = qz::sdk::com::quellor::pellium;
typedef route::LocalRouteSettings::RouteOptionsSettings Options;
typedef pellium::route::RouteCriterion Criterion;

constexpr pellium::AttributeId kWaypointNumber = 1;
constexpr pellium::AttributeId kWaypointDescription = 2;
constexpr pellium::AttributeId kWaypointLatitude = 160;
constexpr pellium::AttributeId kWaypointLongitude = 161;
constexpr pellium::AttributeId kWaypointLocationId = 177;
constexpr pellium::AttributeId kWaypointTag = 289;

// An option's engine criterion: the value for option values 0, 1 and 2 (0 where the value is
// not one the option takes), and the pair written for any other value.
struct OptionCriterion {
    // A pointer to member lets one loop read a different option field for each row of a table.
    int32_t Options::*option;
    uint32_t criterionId;
    std::array<uint32_t, 3> values;
    Criterion otherwise;
};

constexpr Criterion kUnknownOption{400, 368};
constexpr Criterion kUnknownTrafficOption{402, 512};

// After the motorway criterion, which depends on the route criterion too.
constexpr OptionCriterion kRoadCriteria[] = {
    {&Options::optionTollRoads, 369, {402, 403, 401}, kUnknownOption},
    {&Options::optionTimeRestrictedRoads, 384, {403, 402, 400}, kUnknownOption},
    {&Options::optionFerries, 368, {402, 403, 0}, kUnknownOption},
    {&Options::optionUnpavedRoads, 377, {402, 401, 400}, kUnknownOption},
    {&Options::optionBorderCrossings, 376, {402, 401, 0}, kUnknownOption},
    {&Options::optionCarShuttleTrain, 374, {402, 401, 0}, kUnknownOption},
    {&Options::optionClosedForWinter, 385, {403, 402, 400}, kUnknownOption},
    {&Options::optionSmartIC, 386, {402, 400, 0}, kUnknownOption},
};
// Kept apart from kRoadCriteria because buildEngineWaypoints consults it only when the route
// criterion is neither fast nor autonomous.
constexpr OptionCriterion kMotorwayCriterion{
    &Options::optionMotorways, 371, {402, 403, 400}, kUnknownOption};
constexpr OptionCriterion kTrafficCriteria[] = {
    {&Options::optionRealTimeTraffic, 512, {402, 402, 404}, kUnknownTrafficOption},
    {&Options::optionStatisticalTraffic, 517, {402, 404, 0}, kUnknownTrafficOption},
    {&Options::optionLearnedRoutes, 544, {402, 404, 0}, kUnknownTrafficOption},
    {&Options::optionAlongside, 545, {402, 404, 0}, kUnknownTrafficOption},
};

// Looks up the option's value in its row. A toll road option of 1 gives the pair 403, 369. A ferry
// option of 2 finds the 0 that marks a value not taken, so the fallback pair is returned whole,
// with its own id instead of the row's.
Criterion criterionOf(const OptionCriterion& row, const Options& options) {
    const int32_t value = options.*row.option;
    // The range test has to come first, since the value is then used as an array index.
    if (value >= 0 && value < static_cast<int32_t>(row.values.size()) && row.values[value] != 0) {
        return Criterion(row.values[value], row.criterionId);
    }
    return row.otherwise;
}

}  // namespace

void BLRoute::insertWaypoint(size_t index, const BLLocation& location,
                             const route::LocalRouteSettings& settings, bool flag) {
    // An index equal to the size appends; a larger one is ignored without notice.
    if (index > m_waypoints.size()) return;
    m_waypoints.insert(m_waypoints.begin() + static_cast<std::ptrdiff_t>(index),
                       BLRouteWaypoint{location, settings, flag, false});
}

// The replaced waypoint loses its final destination mark, so markFinalDestination has to be called
// again if the last waypoint was changed.
bool BLRoute::setWaypointLocation(size_t index, const BLLocation& location) {
    if (index >= m_waypoints.size()) return false;
    m_waypoints[index].location = location;
    m_waypoints[index].finalDestination = false;
    return true;
}

void BLRoute::markFinalDestination() {
    // Clearing every mark first ensures that at most one waypoint carries it, even after the list
    // was reordered or extended.
    for (BLRouteWaypoint& waypoint : m_waypoints) waypoint.finalDestination = false;
    if (!m_waypoints.empty()) m_waypoints.back().finalDestination = true;
}

void BLRoute::setWaypointRouteCriterion(size_t index, int32_t criterion) {
    if (index < m_waypoints.size()) m_waypoints[index].settings.routeCriterion = criterion;
}

// Overwrites the toll road option along with the criterion; the other route options of each
// waypoint stay.
void BLRoute::setRouteCriterionForAll(int32_t criterion, int32_t optionTollRoads) {
    for (BLRouteWaypoint& waypoint : m_waypoints) {
        waypoint.settings.routeCriterion = criterion;
        waypoint.settings.routeOptions.optionTollRoads = optionTollRoads;
    }
}

bool BLRoute::hasRouteCriterion(int32_t criterion) const {
    return std::any_of(m_waypoints.begin(), m_waypoints.end(), [criterion](const BLRouteWaypoint& w) {
        return w.settings.routeCriterion == criterion;
    });
}

int32_t BLRoute::getCurrentRouteCriterion() const {
    // The index can lie outside the list, for instance 0 in an empty one; the short criterion is
    // then the answer.
    if (m_currentIndex < 0 || static_cast<size_t>(m_currentIndex) >= m_waypoints.size()) {
        return ROUTE_CRITERION_SHORT;
    }
    return m_waypoints[static_cast<size_t>(m_currentIndex)].settings.routeCriterion;
}

void BLRoute::setRouteSettingsForAll(const route::LocalRouteSettings& settings) {
    for (BLRouteWaypoint& waypoint : m_waypoints) waypoint.settings = settings;
}

// Fast, autonomous and unknown criteria share 352; buildEngineWaypoints adds the motorway pair
// separately.
uint32_t BLRoute::calculationModeFor(int32_t criterion) {
    switch (criterion) {
    case ROUTE_CRITERION_ECONOMIC:
        return 354;
    case ROUTE_CRITERION_SHORT:
        return 353;
    default:
        return 352;
    }
}

namespace {
// The pair that tells an autonomous criterion from a fast one.
const std::pair<int32_t, int32_t> kAutonomousOption(403, 371);
}  // namespace

// Fast and autonomous share code 352 and differ only by the extra option pair. For an unknown
// criterion the code keeps the value the caller gave it, though the options are emptied all the
// same.
void BLRoute::toEngineRouteCriterion(int32_t criterion, int32_t& code, EngineRouteOptions& options) {
    options.clear();
    switch (criterion) {
    case ROUTE_CRITERION_ECONOMIC: code = 354; break;
    case ROUTE_CRITERION_FAST: code = 352; break;
    case ROUTE_CRITERION_SHORT: code = 353; break;
    case ROUTE_CRITERION_AUTONOMOUS:
        code = 352;
        options.push_back(kAutonomousOption);
        break;
    default: break;
    }
}

// Reverses toEngineRouteCriterion. The extra pair is looked for only with code 352, wherever it
// stands in the list, and a code other than 352 and 353 reads as economic.
void BLRoute::fromEngineRouteCriterion(int32_t code, const EngineRouteOptions& options,
                                       int32_t& criterion) {
    if (code == 352) {
        const bool autonomous =
            std::find(options.begin(), options.end(), kAutonomousOption) != options.end();
        criterion = autonomous ? ROUTE_CRITERION_AUTONOMOUS : ROUTE_CRITERION_FAST;
    } else if (code == 353) {
        criterion = ROUTE_CRITERION_SHORT;
    } else {
        criterion = ROUTE_CRITERION_ECONOMIC;
    }
}

void BLRoute::fillLocationList(std::vector<BLLocation::DestinationInfoItem>& list) const {
    // The list is first filled with blank records, which drops its old content and gives each
    // waypoint a slot to write into.
    list.assign(m_waypoints.size(), BLLocation::DestinationInfoItem());
    for (size_t i = 0; i < m_waypoints.size(); ++i) m_waypoints[i].location.toLocationRecord(list[i]);
}

// Replaces the descriptions with one for each waypoint from the current one to the end. A negative
// current index counts as 0, and one past the end gives an empty list.
void BLRoute::buildEngineWaypoints(pellium::route::WaypointDescriptions& descriptions) const {
    descriptions.clear();
    int32_t tagged = 0;
    for (size_t index = static_cast<size_t>(std::max(m_currentIndex, 0)); index < m_waypoints.size();
         ++index) {
        const BLRouteWaypoint& waypoint = m_waypoints[index];
        const BLLocation& location = waypoint.location;
        const std::optional<int32_t> tag = location.getTag();
        // Counted before the number is computed, so an inserted waypoint shares the number of the
        // one before it. Starting at index 0 with a plain, an inserted and a plain waypoint, the
        // numbers are 1, 1 and 2.
        if (tag == BLLocation::kInsertedWaypointTag) ++tagged;

        pellium::route::WaypointDescription description;
        // Each value is constructed in its map node: assigning into a default variant makes
        // GCC 12 at -O3 warn about the moved-from temporary it inlines (maybe-uninitialized).
        auto& attributes = description.attributes;
        attributes.emplace(kWaypointNumber,
                           static_cast<uint16_t>(static_cast<int32_t>(index) - tagged + 1));
        if (!location.getDescription().empty()) {
            attributes.emplace(kWaypointDescription, location.getDescription());
        }
        attributes.emplace(kWaypointLatitude, location.getLatitude());
        attributes.emplace(kWaypointLongitude, location.getLongitude());
        const BLLocation::Bytes locationId = location.getLocationId();
        // Description, location id and tag are optional: the attribute is left out when there is
        // no value, not sent empty.
        if (!locationId.empty()) attributes.emplace(kWaypointLocationId, locationId);
        if (tag) attributes.emplace(kWaypointTag, *tag);

        const int32_t criterion = waypoint.settings.routeCriterion;
        const Options& options = waypoint.settings.routeOptions;
        description.calculationMode = calculationModeFor(criterion);
        // For these two criteria the motorway pair is fixed at 403 and the waypoint's own motorway
        // option is not read.
        if (criterion == ROUTE_CRITERION_FAST || criterion == ROUTE_CRITERION_AUTONOMOUS) {
            description.criteria.emplace_back(403, kMotorwayCriterion.criterionId);
        } else {
            description.criteria.push_back(criterionOf(kMotorwayCriterion, options));
        }
        for (const OptionCriterion& row : kRoadCriteria) {
            description.criteria.push_back(criterionOf(row, options));
        }
        for (const OptionCriterion& row : kTrafficCriteria) {
            description.trafficCriteria.push_back(criterionOf(row, options));
        }
        descriptions.push_back(std::move(description));
    }
}

// Rebuilds the list from the waypoints whose index is not named, so duplicate or out-of-range
// indices do no harm. With A, B, C, D and B current, deleting B keeps A and C, and the index moves
// to 1, which is C. Deleting A instead shifts the index from 1 to 0, still B.
void BLRoute::deleteWaypoints(const std::vector<uint32_t>& indices) {
    std::vector<BLRouteWaypoint> kept;
    int32_t currentIndex = m_currentIndex;
    // A deleted current destination hands over to the next waypoint that stays: going back to
    // the last one kept before it would lead to a waypoint already passed. Without one after
    // it, the last kept before it is current.
    bool handOver = false;
    for (size_t i = 0; i < m_waypoints.size(); ++i) {
        const bool stays = std::find(indices.begin(), indices.end(), i) == indices.end();
        if (stays) kept.push_back(std::move(m_waypoints[i]));
        // This is the place of the waypoint kept last, or -1 while none has been kept; the empty
        // check below keeps -1 out of the index.
        const int32_t position = static_cast<int32_t>(kept.size()) - 1;
        if (static_cast<int32_t>(i) == m_currentIndex) {
            if (!kept.empty()) currentIndex = position;
            handOver = !stays;
        } else if (handOver && stays) {
            currentIndex = position;
            handOver = false;
        }
    }
    m_waypoints = std::move(kept);
    m_currentIndex = currentIndex;
}

// The target is the position the waypoint has afterwards: moving 0 to 2 in A, B, C gives B, C, A.
// Equal indices leave the order as it was.
bool BLRoute::moveWaypoint(size_t from, size_t to) {
    if (from >= m_waypoints.size() || to >= m_waypoints.size()) return false;
    BLRouteWaypoint waypoint = std::move(m_waypoints[from]);
    m_waypoints.erase(m_waypoints.begin() + static_cast<std::ptrdiff_t>(from));
    // After the erase the list is one shorter, so the largest valid target is its end, where
    // insert is still allowed.
    m_waypoints.insert(m_waypoints.begin() + static_cast<std::ptrdiff_t>(to), std::move(waypoint));
    return true;
}

// Translates an index that skips inserted waypoints into a stored one. For a plain, an inserted
// and a plain waypoint, 1 gives 2 and 2 gives 3, the place for appending. Anything higher gives
// size plus one, which insertWaypoint ignores.
size_t BLRoute::positionOfShown(size_t shownIndex) const {
    size_t shown = 0;
    for (size_t i = 0; i < m_waypoints.size(); ++i) {
        if (m_waypoints[i].location.getTag() == BLLocation::kInsertedWaypointTag) continue;
        if (shown == shownIndex) return i;
        ++shown;
    }
    return shownIndex == shown ? m_waypoints.size() : m_waypoints.size() + 1;
}

// Counterpart of positionOfShown: counts the waypoints before a stored position that are not
// tagged as inserted. A position past the end counts the whole list.
size_t BLRoute::shownBefore(size_t position) const {
    size_t shown = 0;
    for (size_t i = 0; i < position && i < m_waypoints.size(); ++i) {
        if (m_waypoints[i].location.getTag() != BLLocation::kInsertedWaypointTag) ++shown;
    }
    return shown;
}

void BLRoute::clear() {
    m_waypoints.clear();
    m_currentIndex = 0;
}

}  // namespace common
}  // namespace mgr
}  // namespace bl
