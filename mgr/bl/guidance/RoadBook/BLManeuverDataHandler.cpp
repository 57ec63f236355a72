// The road-book subscription of the maneuver lists and the requester that completes its items.

#include "guidance/BLManeuverDataHandler.h"

#include "config/Configuration.h"
#include "guidance/BLManeuverConvert.h"
#include "mainmanager/IInterfaceFactory.h"
#include "common/ObserverWalk.h"
#include "common/LocationRequestIds.h"

#include <algorithm>

namespace bl {
namespace mgr {
namespace guidance {

namespace {
namespace pellium = ::qz::sdk::com::quellor::pellium;
namespace roadbook = pellium::roadbook;

// Maneuver types that onGetManeuversList leaves out of its batch. Waypoints and toll booths get
// elements of their own through the RB_WAYPOINT and RB_TOLL_BOOTH branches of the requester.
const std::int32_t MT_DESTINATION = 16;
const std::int32_t MT_WAYPOINT = 17;
const std::int32_t MT_TOLL_BOOTH = 46;

// An item whose detail holds another alternative yields 0. waypointsOf refuses that number and the
// motorway branch skips it, so 0 serves as "no number" there.
std::uint64_t numberOf(const roadbook::UpdateInformation& item) {
    const std::uint64_t* number = std::get_if<std::uint64_t>(&item.detail);
    return number != nullptr ? *number : 0;
}

// The requester's location request ids, apart from the other location listeners'.
constexpr std::uint32_t LOCATION_REQUEST_BASE = common::MANEUVER_LOCATION_REQUEST_BASE;

// Copies the resolved place into the element's own data type. onRoute is passed in because it
// comes from the road-book item that was asked about, not from the place itself.
PoiItemData poiItemData(const pellium::location::PoiItemEx& poi, bool onRoute) {
    PoiItemData data;
    data.name = poi.name;
    for (const pellium::location::PoiAttribute& attribute : poi.attributes) {
        PoiItemData::Attribute copy;
        copy.m_Name = attribute.name;
        copy.m_AttrId = attribute.type;
        copy.m_Type = static_cast<std::uint16_t>(attribute.type);
        // Only text values are carried over. An attribute of another value type still enters the
        // list with its name and id, but its m_Value stays as constructed.
        if (const std::string* text = std::get_if<std::string>(&attribute.value)) copy.m_Value = *text;
        data.attributes.push_back(copy);
    }
    data.iconPath = poi.iconName;
    data.brandIconPath = poi.brandIcon;
    data.categoryIconPath = poi.categoryName;
    data.onRoute = onRoute;
    return data;
}
}  // namespace

// -- Progress tracker -----------------------------------------------------------------------

BLManeuverMotowaySection::BLManeuverMotowaySection()
    : m_logContext("bl::mgr::guidance::BLManeuverMotowaySection") {}

// Starts a new set of awaited element types, each still open. With an empty list nothing is
// awaited, and allReceived is true at once.
void BLManeuverMotowaySection::reset(const std::vector<std::int32_t>& types) {
    m_received.clear();
    for (std::int32_t type : types) m_received[type] = false;
}

// Ticks off the record's type for the current round; types that are not awaited are ignored. A
// record with a calculation range of 0 takes its type out altogether, so later rounds no longer
// wait for it until the next reset. Example: with only type 3 awaited, a record of type 3 and
// range 0 empties the map, and from then on every round counts as complete.
void BLManeuverMotowaySection::markReceived(const roadbook::ProgressInformation& record) {
    const auto it = m_received.find(record.m_ElementType);
    if (it == m_received.end()) return;
    it->second = true;
    if (record.m_CalculationRange == 0) m_received.erase(it);
}

// True as well for an empty map, which is what lets progress through once every type has been
// taken out by markReceived.
bool BLManeuverMotowaySection::allReceived() const {
    return std::all_of(m_received.begin(), m_received.end(),
                       [](const std::pair<const std::int32_t, bool>& e) { return e.second; });
}

// Touches only the types still in the map; those that markReceived erased do not come back here.
// Only reset brings them in again.
void BLManeuverMotowaySection::setAll(bool received) {
    for (auto& entry : m_received) entry.second = received;
}

// -- Requester ------------------------------------------------------------------------------

BLManeuverData::BLManeuverData(const qz::core::ResourcesBinder& binder,
                               main::IInterfaceFactory* factory, WaypointLookup waypoints)
    : RoadbookListener(binder),
      GuidanceListener(binder),
      GuidanceExportedListener(binder),
      LocationListener(binder),
      TollListener(binder),
      m_logContext("bl::mgr::guidance::BLManeuverData"),
      m_interfaceFactory(factory),
      m_waypoints(std::move(waypoints)) {}

// Builds the lookup that turns a waypoint number into a name and a position. The route is fetched
// anew at each call, so the lookup follows whatever calculatedRoute delivers at that moment. On
// false the output arguments are left untouched.
BLManeuverData::WaypointLookup BLManeuverData::waypointsOf(CalculatedRoute calculatedRoute) {
    return [calculatedRoute = std::move(calculatedRoute)](std::uint64_t number, std::string& name,
                                                          double& latitude, double& longitude) {
        common::BLRoute route;
        if (!calculatedRoute || !calculatedRoute(route)) return false;
        // The route's places after its start (which the route does not keep), whatever was
        // reached since: the engine's numbers stay those of the calculation.
        const auto& waypoints = route.getWaypoints();
        // Numbers count from 1: with three waypoints, 1 reads index 0, 3 reads index 2, and 0 and
        // 4 are refused. The check runs on the full 64-bit number, before it is narrowed to an
        // index.
        if (number == 0 || number > waypoints.size()) return false;
        const common::BLLocation& location = waypoints[static_cast<std::size_t>(number - 1)].location;
        name = location.getAddressString();
        latitude = location.getLatitude();
        longitude = location.getLongitude();
        return true;
    };
}

// Listeners are removed first, then the keys of unanswered requests are freed. m_pending holds
// them as raw tickets, so nothing else would delete them; the location requests own their keys
// through unique pointers.
BLManeuverData::~BLManeuverData() {
    stop();
    for (const auto& entry : m_pending) delete static_cast<BLManeuverDataKey*>(entry.first);
}

void BLManeuverData::start() {
    // The start line comes before the services are asked for.
    m_logContext.debug("BLManeuverData::start: connect Listeners");
    // Without a factory every service is null. attach accepts that, and each request that needs a
    // missing service returns without asking.
    attach(m_interfaceFactory != nullptr ? m_interfaceFactory->getRoadbook() : nullptr,
           m_interfaceFactory != nullptr ? m_interfaceFactory->getGuidance() : nullptr,
           m_interfaceFactory != nullptr ? m_interfaceFactory->getGuidanceExported() : nullptr,
           m_interfaceFactory != nullptr ? m_interfaceFactory->getLocation() : nullptr,
           m_interfaceFactory != nullptr ? m_interfaceFactory->getToll() : nullptr);
}

// Takes the services directly instead of from the factory. The parameter order differs from that
// of attach, so the arguments are rearranged in the call.
void BLManeuverData::start(pellium::guidance::Guidance* guidance, pellium::location::Location* location,
                           pellium::guidance::GuidanceExported* guidanceExported, pellium::toll::Toll* toll,
                           roadbook::Roadbook* roadBook) {
    m_logContext.debug("BLManeuverData::start: connect Listeners");
    attach(roadBook, guidance, guidanceExported, location, toll);
}

// Stores each service and adds this object as its listener. The pointers are overwritten without
// taking the listener off the former services, so stop has to come before a second start. The
// casts pick the one listener base that belongs to the service.
void BLManeuverData::attach(roadbook::Roadbook* roadBook, pellium::guidance::Guidance* guidance,
                            pellium::guidance::GuidanceExported* guidanceExported,
                            pellium::location::Location* location, pellium::toll::Toll* toll) {
    // The road book only answers the requests of the data handler; it is listened to all the same.
    m_roadBook = roadBook;
    if (m_roadBook != nullptr) m_roadBook->addListener(static_cast<RoadbookListener*>(this));
    m_guidance = guidance;
    if (m_guidance != nullptr) m_guidance->addListener(static_cast<GuidanceListener*>(this));
    m_guidanceExported = guidanceExported;
    if (m_guidanceExported != nullptr) {
        m_guidanceExported->addListener(static_cast<GuidanceExportedListener*>(this));
    }
    m_location = location;
    if (m_location != nullptr) m_location->addListener(static_cast<LocationListener*>(this));
    m_toll = toll;
    if (m_toll != nullptr) m_toll->addListener(static_cast<TollListener*>(this));
}

// Each pointer is nulled after its listener is removed, so a second call, such as the one from the
// destructor, only writes the log line. Keys in m_pending stay allocated until the destructor
// frees them.
void BLManeuverData::stop() {
    m_logContext.debug("BLManeuverData stop: disconnect Listeners");
    if (m_roadBook != nullptr) m_roadBook->removeListener(static_cast<RoadbookListener*>(this));
    m_roadBook = nullptr;
    if (m_guidance != nullptr) m_guidance->removeListener(static_cast<GuidanceListener*>(this));
    m_guidance = nullptr;
    if (m_guidanceExported != nullptr) {
        m_guidanceExported->removeListener(static_cast<GuidanceExportedListener*>(this));
    }
    m_guidanceExported = nullptr;
    if (m_toll != nullptr) m_toll->removeListener(static_cast<TollListener*>(this));
    m_toll = nullptr;
    if (m_location != nullptr) m_location->removeListener(static_cast<LocationListener*>(this));
    m_location = nullptr;
    // Answers to come are no longer heard.
    m_locationRequests.clear();
}

void BLManeuverData::registerObserver(IBLRoadbookObserver* observer) {
    if (observer != nullptr) m_observers.insert(observer);
}

void BLManeuverData::deregisterObserver(IBLRoadbookObserver* observer) { m_observers.erase(observer); }

// An empty batch is not announced, so callers may pass on whatever they gathered without checking
// it first.
void BLManeuverData::notifyElements(const RoadBookElements& elements) {
    if (elements.empty()) return;
    common::forEachLive(m_observers, [&](IBLRoadbookObserver* observer) { observer->onRoadBookElements(elements); });
}

// The variant for answers that may arrive without a ticket; it writes the given line for those and
// otherwise does the same as the plain takeKey.
std::unique_ptr<BLManeuverDataKey> BLManeuverData::takeKey(Ticket ticket, const char* nullLine) {
    if (ticket == nullptr) {
        // Ticketless answers are other listeners': only traced.
        m_logContext.debug("%s", nullLine);
        return nullptr;
    }
    return takeKey(ticket);
}

// Turns a ticket back into the key it stands for and hands ownership to the caller. The ticket is
// looked up in m_pending before it is cast, so a ticket of another listener is never read as a
// key. As the entry is erased, a second answer with the same ticket finds nothing.
std::unique_ptr<BLManeuverDataKey> BLManeuverData::takeKey(Ticket ticket) {
    const auto it = ticket != nullptr ? m_pending.find(ticket) : m_pending.end();
    if (it == m_pending.end()) return nullptr;
    // The generation noted at sending tells whether the request still belongs to the present road
    // book. It is read before the entry is erased, since the iterator is invalid afterwards.
    const bool current = it->second == m_generation;
    m_pending.erase(it);
    // Ownership is taken before the generation is judged, so the key of an outdated answer is
    // freed on the early return too.
    std::unique_ptr<BLManeuverDataKey> key(static_cast<BLManeuverDataKey*>(ticket));
    if (!current) {
        m_logContext.debug("BLManeuverData: answer for an earlier road book dropped");
        return nullptr;
    }
    return key;
}

// The key's address becomes the ticket, and m_pending takes over the key until takeKey or the
// destructor. As this runs while the arguments of the service call are evaluated, the ticket is
// registered before the service sees it.
BLManeuverData::Ticket BLManeuverData::send(std::unique_ptr<BLManeuverDataKey> key) {
    Ticket ticket = key.release();
    m_pending.emplace(ticket, m_generation);
    return ticket;
}

// Chooses how the items of one record are completed. Waypoints and motorway sections are finished
// within this call; maneuvers, decision points, toll booths and places go to a service and come
// back through the callbacks below. The key's distances and value pairs must stand in the same
// order as the items, because position i is the link between them.
void BLManeuverData::requestElementDetails(std::uint8_t route, std::uint32_t uid,
                                           std::uint32_t watermark, const BLManeuverDataKey& key,
                                           const std::vector<Item>& items) {
    if (items.empty()) return;
    switch (key.elementType) {
        case RB_WAYPOINT: {
            RoadBookElements batch;
            for (std::size_t i = 0; i < items.size(); ++i) {
                std::uint32_t distance = 0;
                if (!key.distance(i, distance)) continue;
                RoadBookElement element;
                element.elementType = RB_WAYPOINT;
                const std::uint64_t number = numberOf(items[i]);
                element.data = number;
                // The result of the lookup is not needed: when the number is unknown, the element
                // still goes out with its number and distance, just without name and position.
                if (m_waypoints) {
                    m_waypoints(number, element.name, element.latitude, element.longitude);
                }
                batch.emplace(distance, element);
            }
            notifyElements(batch);
            return;
        }
        case RB_MANEUVER: {
            if (m_guidance == nullptr) return;
            // The caller's key ends with the call while the answer comes later, so the request
            // carries its own copy, extended by the maneuver indices and the route.
            std::unique_ptr<BLManeuverDataKey> copy(new BLManeuverDataKey(key));
            for (const Item& item : items) {
                copy->maneuverIndices.push_back(static_cast<std::uint16_t>(numberOf(item)));
            }
            copy->routeHandle = route;
            // The engine is asked for a run of maneuvers by first index and count: items 4, 5 and
            // 6 give first 4 and count 3. onGetManeuversList counts up from the same first index
            // to find the items again.
            const std::uint16_t first = static_cast<std::uint16_t>(numberOf(items.front()));
            const std::uint16_t count = static_cast<std::uint16_t>(items.size());
            Ticket ticket = copy.release();
            // Registered before the request goes out, so that the answer finds its key in
            // m_pending.
            m_pending.emplace(ticket, m_generation);
            m_guidance->getManeuversList(count, first, ticket);
            return;
        }
        case RB_MOTORWAY_SECTION:
            // Sections go straight into the store as pairs of start and end. They are not
            // road-book elements, so the observers are not notified of them here. An item without
            // a number or without a range is passed over.
            for (std::size_t i = 0; i < items.size(); ++i) {
                std::pair<std::uint32_t, std::uint32_t> range;
                if (numberOf(items[i]) != 0 && key.valuePair(i, range)) {
                    BLRoadBookData::getInstance().addMotorwaySection(range);
                }
            }
            return;
        // These four kinds share one path: the item carries a location id, and the name, position
        // and attributes come from resolving it.
        case RB_POI_SERVICE_AREA:
        case RB_POI_PARKING_AREA:
        case RB_MOTORWAY_ENTRY:
        case RB_MOTORWAY_EXIT:
            requestLocations(key, items);
            return;
        case RB_TOLL_BOOTH:
            requestTollInfo(route, uid, watermark, key, items);
            return;
        case RB_DECISION_POINT:
            requestDecisionPoints(key, items);
            return;
        default:
            // Ferries need nothing.
            return;
    }
}

// Asks for all points in one request, whose answer carries the same element type in its key. Every
// item contributes an id, even an empty one, so that entry i of the answer still meets distance i
// of the key.
void BLManeuverData::requestDecisionPoints(const BLManeuverDataKey& key, const std::vector<Item>& items) {
    if (m_guidance == nullptr) return;
    std::vector<std::vector<std::uint8_t>> locationIds;
    for (const Item& item : items) locationIds.push_back(item.locationId);
    m_guidance->getDecisionPointInfo(locationIds, send(std::unique_ptr<BLManeuverDataKey>(new BLManeuverDataKey(key))));
}

void BLManeuverData::requestTollInfo(std::uint8_t route, std::uint32_t uid, std::uint32_t watermark,
                                     const BLManeuverDataKey& key, const std::vector<Item>& items) {
    if (m_toll == nullptr) return;
    std::vector<std::vector<std::vector<std::uint8_t>>> locationIds;
    // The service takes a list of location ids for each booth; here each list holds the single id
    // of its item, and the order of the items is kept for matching the answer.
    for (const Item& item : items) locationIds.push_back({item.locationId});
    std::unique_ptr<BLManeuverDataKey> copy(new BLManeuverDataKey(key));
    copy->routeHandle = route;
    // The route is named by uid and watermark together, the same pair that onProgressNotification
    // compares before it accepts progress.
    pellium::toll::RouteUid routeUid;
    routeUid.m_Uid = uid;
    routeUid.m_Watermark = watermark;
    m_toll->getTollInfo(route, routeUid, locationIds, send(std::move(copy)));
}

// First of two stages for toll booths. The fees are delivered from here at once, and the same key
// then travels on with the decision point request, which brings names and lanes for a second
// delivery.
void BLManeuverData::onGetTollInfo(Ticket ticket, std::uint8_t, std::uint32_t,
                                   const std::vector<pellium::toll::TollInfo>& infos) {
    std::unique_ptr<BLManeuverDataKey> key = takeKey(ticket, "BLManeuverData::onGetManeuverMetaInfoListExported");
    if (!key) return;
    RoadBookElements batch;
    std::vector<std::vector<std::uint8_t>> decisionPoints;
    for (std::size_t i = 0; i < infos.size(); ++i) {
        // The id is added before the distance check, and a booth without ids adds an empty one.
        // This keeps the decision points in step with the infos, so index i means the same booth
        // in the second answer.
        const pellium::toll::TollInfo& info = infos[i];
        // Every booth is asked for; only one the batch placed gets an element.
        decisionPoints.push_back(info.locationIds.empty() ? std::vector<std::uint8_t>() : info.locationIds.front());
        std::uint32_t distance = 0;
        if (!key->distance(i, distance)) continue;
        RoadBookElement element;
        element.elementType = RB_TOLL_BOOTH;
        TollBoothDecision data;
        data.locationIds = info.locationIds;
        data.amount = info.amount;
        data.currency = info.currency;
        data.flag = info.flag;
        element.data = data;
        batch.emplace(distance, element);
    }
    // The booths' names and lanes follow; the fees are shown meanwhile.
    if (m_guidance != nullptr && !decisionPoints.empty()) {
        // A copy, because the batch is still delivered below. It has to be in the key before the
        // key is moved into send; the second answer fills in these elements.
        key->elements = batch;
        m_guidance->getDecisionPointInfo(decisionPoints, send(std::move(key)));
    }
    notifyElements(batch);
}

void BLManeuverData::onGetTollInfoError(Ticket ticket) {
    // A foreign or outdated ticket yields no key and leaves no error line. For an own ticket the
    // returned key is freed right here, as nothing is left to complete.
    if (!takeKey(ticket)) return;
    m_logContext.debug("BLManeuverData::onGetTollInfoError");
}

// The returned key is dropped at once, which frees it and removes the request from m_pending.
void BLManeuverData::onGetTollInfoNotProcessed(Ticket ticket) { takeKey(ticket); }

// Serves two requests: decision points asked for on their own, and the second stage of the toll
// booths. The element type in the key tells which one this answer belongs to.
void BLManeuverData::onGetDecisionPointInfo(Ticket ticket,
                                            const std::vector<pellium::guidance::DecisionPointInfo>& infos) {
    m_logContext.debug("BLManeuverData::onGetDecisionPointInfo");
    std::unique_ptr<BLManeuverDataKey> key = takeKey(ticket, "BLManeuverListHandler::onGetManeuversList");
    if (!key) return;
    if (key->elementType == RB_DECISION_POINT) {
        RoadBookElements batch;
        for (std::size_t i = 0; i < infos.size(); ++i) {
            std::uint32_t distance = 0;
            // An answer may hold more entries than the key has distances; those without a place on
            // the route are left out.
            if (!key->distance(i, distance)) continue;
            RoadBookElement element;
            element.elementType = RB_DECISION_POINT;
            element.data = infos[i];
            element.name = infos[i].intersectionName;
            batch.emplace(distance, element);
        }
        notifyElements(batch);
        return;
    }
    if (key->elementType != RB_TOLL_BOOTH) return;
    // Starts from the elements that onGetTollInfo stored, with the fees already in them, so this
    // answer only adds to them.
    RoadBookElements batch = key->elements;
    for (std::size_t i = 0; i < infos.size(); ++i) {
        std::uint32_t distance = 0;
        if (!key->distance(i, distance)) continue;
        // Elements are found by distance, not by position, because onGetTollInfo may have left
        // some booths out of the batch.
        const auto element = batch.find(distance);
        if (element == batch.end()) continue;
        element->second.name = infos[i].intersectionName;
        if (TollBoothDecision* toll = std::get_if<TollBoothDecision>(&element->second.data)) {
            // Emptied first, so that the lanes hold only what this answer brings.
            toll->lanes.clear();
            convertLanes(m_logContext, false, infos[i].lanes, toll->lanes, false);
        }
    }
    // The whole batch goes out again, including booths this answer said nothing about. Observers
    // therefore receive the same distances a second time, now with names and lanes.
    notifyElements(batch);
}

// Nothing is delivered on failure. For toll booths the elements with their fees were already
// handed to the observers by onGetTollInfo.
void BLManeuverData::onGetDecisionPointInfoError(Ticket ticket) {
    if (!takeKey(ticket)) return;
    m_logContext.debug("BLManeuverData::onGetDecisionPointInfoError");
}

void BLManeuverData::onGetDecisionPointInfoNotProcessed(Ticket ticket) { takeKey(ticket); }

// Sends one request for each item, unlike the other kinds, which ask for a whole batch. Each key
// is therefore cut down to a single distance and range, and the answer always reads index 0.
void BLManeuverData::requestLocations(const BLManeuverDataKey& key, const std::vector<Item>& items) {
    if (m_location == nullptr) return;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        std::uint32_t distance = 0;
        // Nothing to resolve, or nowhere to put it.
        if (item.locationId.empty() || !key.distance(i, distance)) continue;
        std::unique_ptr<BLManeuverDataKey> copy(new BLManeuverDataKey());
        copy->elementType = key.elementType;
        copy->routeHandle = key.routeHandle;
        copy->distances = {distance};
        std::pair<std::uint32_t, std::uint32_t> range;
        if (key.valuePair(i, range)) copy->valuePairs = {range};
        const auto* position = std::get_if<roadbook::PositionInfo>(&item.detail);
        // Counts as on the route only when the item's detail is a position and its flag is exactly
        // 1; an item with any other detail gets 0.
        copy->onRoute = position != nullptr && position->m_IsOnRoute == 1 ? 1 : 0;
        // The counter is confined to the lower 24 bits, so it never runs into the upper eight bits
        // of the id. After 0xFFFFFF it goes on with 0 and then 1.
        const std::uint32_t requestId = LOCATION_REQUEST_BASE | (++m_lastLocationRequest & 0xFFFFFFu);
        // Stored before the service is called, so the answer can find its key. The generation goes
        // along for the same check as in takeKey.
        m_locationRequests[requestId] = {std::move(copy), m_generation};
        m_location->resolveLocationId(item.locationId, requestId);
    }
}

// The counterpart of takeKey for requests known by a number instead of a ticket. The key is moved
// out and the generation compared before the entry is erased, because erasing destroys what the
// entry still owns.
std::unique_ptr<BLManeuverDataKey> BLManeuverData::takeLocationKey(std::uint32_t requestId) {
    const auto it = m_locationRequests.find(requestId);
    if (it == m_locationRequests.end()) return nullptr;
    std::unique_ptr<BLManeuverDataKey> key = std::move(it->second.first);
    const bool current = it->second.second == m_generation;
    m_locationRequests.erase(it);
    if (!current) {
        m_logContext.debug("BLManeuverData: answer for an earlier road book dropped");
        return nullptr;
    }
    return key;
}

void BLManeuverData::onResolveLocationId(std::uint32_t requestId, std::int32_t,
                                         const pellium::location::ResolvedLocation& answer) {
    // No request from requestLocations has to be looked up for id 0; such an answer is only
    // traced, like a ticketless one.
    if (requestId == 0) {
        m_logContext.debug("BLManeuverData::onGetManeuverMetaInfoListExported");
        return;
    }
    std::unique_ptr<BLManeuverDataKey> key = takeLocationKey(requestId);
    if (!key) return;
    const auto* poi = std::get_if<pellium::location::PoiItemEx>(&answer);
    std::uint32_t distance = 0;
    // A location that resolves to something other than a place of interest gives no element. Its
    // request is already taken out, so it is not tried again.
    if (poi == nullptr || !key->distance(0, distance)) return;
    RoadBookElement element;
    element.elementType = key->elementType;
    element.data = poiItemData(*poi, key->onRoute == 1);
    element.name = poi->name;
    element.latitude = poi->latitude;
    element.longitude = poi->longitude;
    // Every place is delivered alone as soon as it is resolved, so a slow or failed request does
    // not hold back the others of the same record.
    notifyElements({{distance, element}});
}

// Dropping the returned key frees it and forgets the request; the item then stays without an
// element.
void BLManeuverData::onResolveLocationIdError(std::uint32_t requestId) { takeLocationKey(requestId); }

void BLManeuverData::onResolveLocationIdNotProcessed(std::uint32_t requestId) { takeLocationKey(requestId); }

// First of two stages for maneuvers. It builds the elements with type, symbol and road name, then
// holds them back while the meta information is requested. If there is no service to ask, they are
// delivered as they are.
void BLManeuverData::onGetManeuversList(Ticket ticket, std::uint16_t numberOfManeuvers,
                                        const std::vector<Maneuver>& maneuvers) {
    (void)numberOfManeuvers;
    std::unique_ptr<BLManeuverDataKey> key = takeKey(ticket, "BLManeuverData::onGetManeuversList");
    if (!key) return;
    // The engine answers from the first index asked for on; each maneuver goes to the item of
    // its own index, so a maneuver left out never shifts the others.
    RoadBookElements batch;
    std::vector<std::uint16_t> converted;
    const std::uint16_t first = key->maneuverIndices.empty() ? 0 : key->maneuverIndices.front();
    for (std::size_t n = 0; n < maneuvers.size(); ++n) {
        const Maneuver& maneuver = maneuvers[n];
        // Traced for requested indices 4, 5 and 6: the answer's second entry has n = 1, so 4 + 1 =
        // 5 is searched, found at position 1, and the element gets the key's second distance.
        const auto position = std::find(key->maneuverIndices.begin(), key->maneuverIndices.end(),
                                         static_cast<std::uint16_t>(first + n));
        if (position == key->maneuverIndices.end()) continue;
        const std::size_t i = static_cast<std::size_t>(position - key->maneuverIndices.begin());
        if (maneuver.details.empty()) continue;
        const pellium::guidance::ManeuverDetail& detail = maneuver.details.front();
        // Waypoints and toll booths are covered by their own element kinds, so listing them as
        // maneuvers too would show them twice. Destinations are left out in the same way.
        if (detail.type == MT_DESTINATION || detail.type == MT_WAYPOINT ||
            detail.type == MT_TOLL_BOOTH) {
            continue;
        }
        std::uint32_t distance = 0;
        if (!key->distance(i, distance)) continue;
        RoadBookElement element;
        element.elementType = RB_MANEUVER;
        GuidanceManeuver data;
        data.maneuverType = detail.type;
        data.maneuverSymbol = static_cast<std::uint32_t>(
            toManeuverListSymbol(detail.type, detail.direction, maneuver.secondDirection));
        // The lanes come with the meta information's lane recommendation.
        element.data = data;
        element.name = maneuver.roadNameAfter;
        m_logContext.debug("LManeuverData::onGetManeuversList m_Name = %s", element.name.c_str());
        batch.emplace(distance, element);
        // Only indices that produced an element are collected, so the meta information is not
        // requested for maneuvers skipped above.
        converted.push_back(key->maneuverIndices[i]);
    }
    // When every maneuver was skipped there is nothing to ask for, and the empty batch below is
    // not announced either.
    if (m_guidanceExported != nullptr && !converted.empty()) {
        // Delivered once their meta information is in.
        key->elements = std::move(batch);
        // Read into a local beforehand: the key is moved away in the same argument list as the
        // route, and the order in which arguments are evaluated is not fixed.
        const std::uint8_t route = key->routeHandle;
        m_guidanceExported->getManeuverMetaInfoListExported(route, converted, send(std::move(key)));
        return;
    }
    notifyElements(batch);
}

// Second stage for maneuvers: adds position, crossing name and lanes to the elements kept in the
// key and makes the first delivery of them to the observers.
void BLManeuverData::onGetManeuverMetaInfoListExported(
    Ticket ticket, const std::map<std::uint16_t, pellium::guidance::ManeuverMetaInfo>& metaInfos) {
    std::unique_ptr<BLManeuverDataKey> key = takeKey(ticket, "BLManeuverData::onGetManeuverMetaInfoListExported");
    if (!key) return;
    // The batch begins with all kept elements, so a maneuver missing from the answer is still
    // delivered, only without the additions.
    RoadBookElements batch = key->elements;
    for (const auto& entry : metaInfos) {
        // By the maneuver's index: a maneuver left out of the list shifts nothing.
        const auto position = std::find(key->maneuverIndices.begin(), key->maneuverIndices.end(), entry.first);
        std::uint32_t distance = 0;
        // The index is translated to its position in the request and from there to a distance,
        // since the elements are kept by distance. An index that was never asked for is ignored.
        if (position == key->maneuverIndices.end() ||
            !key->distance(static_cast<std::size_t>(position - key->maneuverIndices.begin()), distance)) {
            continue;
        }
        const auto element = batch.find(distance);
        if (element == batch.end()) continue;
        const pellium::guidance::ManeuverMetaInfo& meta = entry.second;
        element->second.latitude = meta.latitude;
        element->second.longitude = meta.longitude;
        // The crossing's name takes precedence over the road name set in the first stage; an empty
        // one leaves the road name in place.
        if (!meta.intersectionName.empty()) element->second.name = meta.intersectionName;
        if (GuidanceManeuver* maneuver = std::get_if<GuidanceManeuver>(&element->second.data)) {
            ManeuverMetaInfo lanes;
            lanes.LaneRecommendation = meta.laneRecommendation;
            convertLaneInfos(m_logContext, lanes, maneuver->lanes, false);
        }
    }
    notifyElements(batch);
}

// Shared ending for a failed or unprocessed meta information request. The maneuvers were held back
// by onGetManeuversList, so without this delivery they would never reach the observers. An
// outdated or foreign ticket delivers nothing.
void BLManeuverData::deliverWithoutMetaInfo(Ticket ticket, const char* line) {
    std::unique_ptr<BLManeuverDataKey> key = takeKey(ticket);
    if (!key) return;
    m_logContext.debug("%s", line);
    // The maneuvers themselves are in: the list shows them without what the meta information adds.
    notifyElements(key->elements);
}

void BLManeuverData::onGetManeuverMetaInfoListExportedError(Ticket ticket) {
    deliverWithoutMetaInfo(ticket, "BLManeuverData::onGetManeuverMetaInfoListExportedError");
}

void BLManeuverData::onGetManeuverMetaInfoListExportedNotProcessed(Ticket ticket) {
    deliverWithoutMetaInfo(ticket, "BLManeuverData::onGetManeuverMetaInfoListExportedNotProcessed");
}

void BLManeuverData::onGetManeuversListError(Ticket ticket) {
    // At this stage the key holds no elements yet, so there is nothing to deliver and it is simply
    // freed.
    if (!takeKey(ticket)) return;
    m_logContext.debug("BLManeuverData::onGetManeuversListError");
}

void BLManeuverData::onGetManeuversListNotProcessed(Ticket ticket) { takeKey(ticket); }

// -- Road-book subscription -----------------------------------------------------------------

BLManeuverDataHandler::BLManeuverDataHandler(const qz::core::ResourcesBinder& binder,
                                             main::IInterfaceFactory* factory,
                                             BLManeuverData::WaypointLookup waypoints)
    : IListenerAdaptor(binder),
      m_logContext("bl::mgr::guidance::BLManeuverDataHandler"),
      m_interfaceFactory(factory),
      m_maneuverData(binder, factory, std::move(waypoints)) {}

// Frees the tickets of subscriptions that were never confirmed or refused. The requester is a
// member and cleans up its own pending keys when it is destroyed after this body.
BLManeuverDataHandler::~BLManeuverDataHandler() {
    stop();
    for (Ticket ticket : m_subscribeTickets) delete static_cast<char*>(ticket);
}

// Gives the route path role and the element types for a subscription kind. The list matters twice:
// it is what the engine is asked for, and what a round of progress waits for in processProgress.
// Kind 1, for example, means role 3 and waits for type 3 alone. An unknown kind gets role 1 and no
// types, so none of its records pass the filter.
std::pair<std::int32_t, std::vector<std::int32_t>> BLManeuverDataHandler::subscriptionOf(int kind) {
    switch (kind) {
        case 0: return {1, {1, 2, 1000, 1001, 1003, 1004, 1100, 2000, 1006}};
        case 1: return {3, {3}};
        case 2: return {4, {1000, 1001, 1003, 1004, 1100, 1006}};
        default: return {1, {}};
    }
}

void BLManeuverDataHandler::start() {
    start(m_interfaceFactory != nullptr ? m_interfaceFactory->getRoadbook() : nullptr,
          m_interfaceFactory != nullptr ? m_interfaceFactory->getGuidance() : nullptr,
          m_interfaceFactory != nullptr ? m_interfaceFactory->getLocation() : nullptr,
          m_interfaceFactory != nullptr ? m_interfaceFactory->getGuidanceExported() : nullptr,
          m_interfaceFactory != nullptr ? m_interfaceFactory->getToll() : nullptr);
}

// Connects both halves: this object listens to the road book for subscriptions and progress, and
// observes the requester, whose finished elements come back through onRoadBookElements.
void BLManeuverDataHandler::start(roadbook::Roadbook* roadBook, pellium::guidance::Guidance* guidance,
                                  pellium::location::Location* location,
                                  pellium::guidance::GuidanceExported* guidanceExported, pellium::toll::Toll* toll) {
    m_logContext.debug("start: connect Listeners");
    m_roadBook = roadBook;
    if (m_roadBook != nullptr) m_roadBook->addListener(this);
    m_maneuverData.start(guidance, location, guidanceExported, toll, roadBook);
    m_maneuverData.registerObserver(this);
}

// Only disconnects; it does not end a running subscription at the engine. Since the road book is
// forgotten here, unSubscribeRoadBook has to be called earlier if the engine is to be told.
void BLManeuverDataHandler::stop() {
    m_logContext.debug("stop: disconnect Listeners");
    if (m_roadBook != nullptr) {
        m_roadBook->removeListener(this);
        m_roadBook = nullptr;
    }
    m_maneuverData.stop();
    m_maneuverData.deregisterObserver(this);
}

void BLManeuverDataHandler::registerObserver(IBLRoadbookObserver* observer) {
    if (observer != nullptr) m_observers.insert(observer);
}

void BLManeuverDataHandler::deregisterObserver(IBLRoadbookObserver* observer) {
    m_observers.erase(observer);
}

// Everything of the former road book is dropped before the new request: the stored elements, the
// open detail requests, the gathered records and the state of the round. An existing subscription
// handle is kept until the new one is confirmed, and onSubscribe then ends the old one.
void BLManeuverDataHandler::subscribeRoadBook(std::uint8_t routeHandle, int subscriptionKind) {
    const std::pair<std::int32_t, std::vector<std::int32_t>> subscription =
        subscriptionOf(subscriptionKind);
    m_logContext.debug("BLManeuverDataHandler::subscribeRoadBook. routeHandle: %u route path role: %d",
                       static_cast<unsigned>(routeHandle), subscription.first);
    BLRoadBookData& store = BLRoadBookData::getInstance();
    store.clearData();
    m_maneuverData.dropPending();
    m_pending.clear();
    m_elementTypes = subscription.second;
    m_tracker.reset(m_elementTypes);
    if (m_roadBook != nullptr) {
        // The single byte is never read; its address serves as a unique ticket. It stays in
        // m_subscribeTickets until the answer comes or the handler is destroyed.
        Ticket ticket = new char(0);
        m_subscribeTickets.insert(ticket);
        // Only the latest request is wanted. The confirmation of an earlier one is still
        // recognised by its ticket, but onSubscribe gives that subscription back.
        m_wantedSubscription = ticket;
        m_roadBook->subscribe(routeHandle, subscription.first, m_elementTypes, {-1, -1}, ticket);
    }
    store.setSubscriptionKind(subscriptionKind);
    m_RouteHandle = routeHandle;
    // Later progress and recalculations are registered for only when the configuration allows it.
    // Otherwise this method asks for none, and the progress delivered with the confirmation is
    // what starts the detail requests.
    if (m_roadBook != nullptr && qz::base::config::Configuration::getSection("IVI_REG_ENABLE")
                                     .getValue("maneuver_roadbook")
                                     .asBool(0, false)) {
        m_logContext.debug("subscribeRoadBook registerVehicle and registerProgress");
        m_roadBook->registerProgress();
        m_roadBook->registerSubscriptionUpdate();
    }
}

void BLManeuverDataHandler::unSubscribeRoadBook() {
    m_logContext.debug("BLManeuverDataHandler::unSubscribeRoadBook");
    // A handle of 0 means no confirmed subscription, so there is nothing to end at the engine. The
    // local state below is reset in either case.
    if (m_roadBook != nullptr && m_subscriptionHandle != 0) {
        m_logContext.debug("BLManeuverDataHandler::unSubscribeRoadBook m_subscriptionHandle %u",
                           m_subscriptionHandle);
        m_roadBook->unregisterProgress();
        m_roadBook->unregisterSubscriptionUpdate();
        m_roadBook->unsubscribe(m_subscriptionHandle, nullptr);
        m_subscriptionHandle = 0;
    }
    // A confirmation still on its way belongs to a subscription that is over.
    m_RouteHandle = 0;
    // The ticket itself stays in m_subscribeTickets: a late confirmation is then still recognised
    // as our own, freed, and its subscription ended.
    m_wantedSubscription = nullptr;
    m_maneuverData.dropPending();
    m_pending.clear();
    BLRoadBookData::getInstance().clearData();
}

void BLManeuverDataHandler::onSubscribe(Ticket ticket, std::uint32_t subscriptionHandle,
                                        std::uint8_t route, RoadBookRouteUid uid,
                                        std::int32_t routePathRole,
                                        const std::vector<ProgressInformation>& progress) {
    // The erase is both test and removal: a count of 0 means the ticket belongs to another
    // listener. After it the ticket is ours alone to delete, and a repeated answer is ignored.
    if (ticket == nullptr || m_subscribeTickets.erase(ticket) == 0) return;
    // Compared before the ticket is deleted, because the pointer value may not be used afterwards.
    const bool wanted = ticket == m_wantedSubscription;
    if (wanted) m_wantedSubscription = nullptr;
    delete static_cast<char*>(ticket);
    m_logContext.debug("onSubscribe with routePathRole: %d routeHandle:%u subscriptionHandle:%u routeUid:%u",
                       routePathRole, static_cast<unsigned>(route), subscriptionHandle, uid.m_Uid);
    // Route 0 is refused explicitly, since m_RouteHandle is itself 0 after unSubscribeRoadBook and
    // would otherwise match.
    if (!wanted || route != m_RouteHandle || route == 0) {
        // A subscription given up before its confirmation (guidance stopped or started anew at
        // once, as at the end of a demo drive) is no error; another route than the one asked is.
        if (wanted) {
            m_logContext.error("BLManeuverDataHandler::onSubscribe The route handle is invalid: routeHandle: %u",
                               static_cast<unsigned>(route));
        } else {
            m_logContext.debug("BLManeuverDataHandler::onSubscribe The route handle is invalid: routeHandle: %u",
                               static_cast<unsigned>(route));
        }
        // Not wanted any more: the engine keeps no subscription nobody ends.
        if (m_roadBook != nullptr) m_roadBook->unsubscribe(subscriptionHandle, nullptr);
        return;
    }
    // Ends the subscription that this one replaces. With handle 7 held and 9 confirmed, 7 is given
    // back and 9 kept; if the engine returns the same handle again, it must not be ended.
    if (m_subscriptionHandle != 0 && m_subscriptionHandle != subscriptionHandle &&
        m_roadBook != nullptr) {
        m_roadBook->unsubscribe(m_subscriptionHandle, nullptr);
    }
    m_subscriptionHandle = subscriptionHandle;
    // Set before the progress is processed, because requestElements passes uid and watermark on to
    // the toll request.
    m_routeUid = uid;
    onRoadBookSubscribed();
    onRouteUidChanged(uid);
    // The progress that comes with the confirmation goes through the same gathering as later
    // notifications, so it may complete the first round by itself.
    processProgress(progress);
}

void BLManeuverDataHandler::onSubscribeError(Ticket ticket) {
    if (ticket == nullptr || m_subscribeTickets.erase(ticket) == 0) return;
    // Only the latest request clears the wanted mark; an error for an older one must not make the
    // newer confirmation look unwanted.
    if (ticket == m_wantedSubscription) m_wantedSubscription = nullptr;
    delete static_cast<char*>(ticket);
}

// Only traced: unSubscribeRoadBook has already reset the state without waiting for this answer.
void BLManeuverDataHandler::onUnsubscribe(Ticket ticket, std::uint32_t subscriptionHandle) {
    (void)ticket;
    (void)subscriptionHandle;
    m_logContext.debug("BLManeuverDataHandler::onUnsubscribe!");
}

void BLManeuverDataHandler::onUnsubscribeError(Ticket ticket) {
    (void)ticket;
    m_logContext.debug("BLManeuverDataHandler::onUnsubscribeError!");
}

// The route was calculated anew under the same subscription. The subscription handle stays valid,
// while the contents are dropped and gathered again from the progress to come. Updates that do not
// name our handle are for other subscribers.
void BLManeuverDataHandler::onSubscriptionUpdate(const std::vector<std::uint32_t>& subscriptionHandles,
                                                 std::uint8_t route, RoadBookRouteUid uid) {
    if (route != m_RouteHandle || m_subscriptionHandle == 0 ||
        std::find(subscriptionHandles.begin(), subscriptionHandles.end(), m_subscriptionHandle) ==
            subscriptionHandles.end()) {
        return;
    }
    m_logContext.debug("BLManeuverDataHandler::onSubscriptionUpdate ");
    // From here on, progress that still carries the former uid or watermark is refused by
    // onProgressNotification.
    m_routeUid = uid;
    onRouteUidChanged(uid);
    onRoadBookCleared();
    BLRoadBookData::getInstance().clearData();
    // What was gathered or asked belongs to the old calculation: the store never mixes two
    // road books.
    m_maneuverData.dropPending();
    m_pending.clear();
    // A new round begins with the same types. Those removed by a range of 0 stay removed, as only
    // reset restores them.
    m_tracker.setAll(false);
}

void BLManeuverDataHandler::onSubscriptionUpdateError() {
    m_logContext.warn("onSubscriptionUpdateError");
}

// Accepts progress only for the confirmed subscription and the present calculation; both uid and
// watermark must match, or elements of an outdated calculation would enter the store.
void BLManeuverDataHandler::onProgressNotification(std::uint8_t route, RoadBookRouteUid uid,
                                                   const std::vector<ProgressInformation>& progress) {
    if (route != m_RouteHandle || m_subscriptionHandle == 0 || uid.m_Uid != m_routeUid.m_Uid ||
        uid.m_Watermark != m_routeUid.m_Watermark) {
        return;
    }
    processProgress(progress);
}

void BLManeuverDataHandler::onProgressNotificationError() {
    m_logContext.warn("onProgressNotificationError");
}

// Gathers records until every awaited type has been seen, then requests the details of all of them
// together. A call that leaves a type open keeps its records in m_pending for the next one.
void BLManeuverDataHandler::processProgress(const std::vector<ProgressInformation>& progress) {
    for (const ProgressInformation& record : progress) {
        // Filtered by the subscribed types and not by the tracker, so records of a type the
        // tracker no longer waits for are still gathered.
        if (std::find(m_elementTypes.begin(), m_elementTypes.end(), record.m_ElementType) ==
            m_elementTypes.end()) {
            continue;
        }
        m_logContext.debug("BLManeuverDataHandler::progressNotification : m_ElementType %d m_CalculationRange %u citer->m_UpdateInformation size %zu",
                           record.m_ElementType, record.m_CalculationRange,
                           record.m_UpdateInformation.size());
        m_tracker.markReceived(record);
        m_pending.push_back(record);
    }
    if (!m_tracker.allReceived()) return;
    // Taken out of the member before any request is made. Waypoints are delivered to the observers
    // within requestElements, and an observer that subscribes or unsubscribes there clears
    // m_pending, which would break a loop over it.
    const std::vector<ProgressInformation> batch = std::move(m_pending);
    m_pending.clear();
    // The next round is opened before the requests go out, so each type has to be reported again
    // before another batch follows.
    m_tracker.setAll(false);
    for (const ProgressInformation& record : batch) requestElements(record);
}

// Builds the key that links items and answers. Both lists get one entry for each item in the same
// order: an item from 1200 to 3400 adds distance 1200 and the pair 1200, 3400. A record without
// items needs no request.
void BLManeuverDataHandler::requestElements(const ProgressInformation& record) {
    if (record.m_UpdateInformation.empty()) return;
    BLManeuverDataKey key;
    key.elementType = record.m_ElementType;
    for (const roadbook::UpdateInformation& item : record.m_UpdateInformation) {
        key.distances.push_back(item.StartOfEvent);
        key.valuePairs.emplace_back(item.StartOfEvent, item.EndOfEvent);
    }
    m_maneuverData.requestElementDetails(m_RouteHandle, m_routeUid.m_Uid, m_routeUid.m_Watermark,
                                         key, record.m_UpdateInformation);
}

// Receives the finished elements from the requester. They are stored before the distances are
// announced, so an observer can look them up in the store right away. For two-stage kinds this may
// run twice for the same distances.
void BLManeuverDataHandler::onRoadBookElements(const RoadBookElements& elements) {
    if (elements.empty()) return;
    std::vector<std::uint32_t> distances;
    for (const auto& entry : elements) distances.push_back(entry.first);
    BLRoadBookData::getInstance().addRoadBookData(elements);
    onRoadBookElementsAdded(distances);
}

void BLManeuverDataHandler::onRoadBookElementsAdded(const std::vector<std::uint32_t>& distances) {
    common::forEachLive(m_observers, [&](IBLRoadbookObserver* observer) { observer->onRoadBookElementsAdded(distances); });
}

void BLManeuverDataHandler::onRouteUidChanged(const RoadBookRouteUid& uid) {
    common::forEachLive(m_observers, [&](IBLRoadbookObserver* observer) { observer->onRouteUidChanged(uid); });
}

void BLManeuverDataHandler::onRoadBookSubscribed() {
    common::forEachLive(m_observers, [&](IBLRoadbookObserver* observer) { observer->onRoadBookSubscribed(); });
}

// Sent when a recalculation makes the shown road book obsolete, while the subscription itself goes
// on; unSubscribeRoadBook empties the store without this notice.
void BLManeuverDataHandler::onRoadBookCleared() {
    common::forEachLive(m_observers, [&](IBLRoadbookObserver* observer) { observer->onRoadBookCleared(); });
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
