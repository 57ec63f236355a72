// The elements' locations resolved on the engine: the addresses and POIs their names are
// made of.

#include "guidance/BLRouteListHandler.h"
#include "RouteListHandlerTypes.h"

#include "common/LogPrivacy.h"
#include "guidance/BLGuidanceVocabulary.h"
#include "common/LocationRequestIds.h"

namespace bl {
namespace mgr {
namespace guidance {

using namespace routelisthandler;

namespace {
// The handler's location request ids, apart from the other location listeners'.
constexpr std::uint32_t RESOLVE_REQUEST_BASE = common::ROUTE_LIST_LOCATION_REQUEST_BASE;
}  // namespace

// Sends one location to the engine and notes which element or quarter is waiting for it.
// onResolveLocationId() or failLocationRequest() closes the request by its id. Without a location
// interface nothing is counted, so nothing waits for an answer that cannot come.
void BLRouteListHandler::resolveLocation(std::int32_t key, std::int32_t type,
                                         const std::vector<std::uint8_t>& locationId) {
    if (m_location == nullptr) return;
    m_logContext.debug("->PL ResolveLocationId, elementType: %s %d", elementTypeToString(type), key);
    // The counter fills the low 24 bits and the base marks the id as this handler's, so the base
    // must leave those bits free. The mask keeps a long-running counter out of the base: 0x1000001
    // becomes 1.
    const std::uint32_t requestId = RESOLVE_REQUEST_BASE | (++m_lastResolveRequest & 0xFFFFFFu);
    // Entered before the engine is called, so even an answer given from inside that call finds its
    // request.
    m_resolveRequests[requestId] = {key, 0, type};
    // Quarters have a list of their own, and a key there is unrelated to the same key among the
    // elements. Their open requests are therefore counted apart. A key's first request creates its
    // counter at zero.
    if (type == QUARTER) {
        ++m_quarterPending[key];
    } else {
        ++m_states[key].pending;
    }
    ++m_openRequests;
    m_location->resolveLocationId(locationId, requestId);
}

namespace {
// Turns the engine's answer into the handler's own form. An answer that is neither a POI nor an
// address gives an address without parts, so callers need no error case.
RouteListLocationData locationDataOf(const pellium::location::ResolvedLocation& answer) {
    if (const auto* poi = std::get_if<pellium::location::PoiItemEx>(&answer)) {
        RouteListPoi data;
        data.name = poi->name;
        data.iconPath = poi->iconName;
        for (const pellium::location::PoiIconEntry& icon : poi->iconEntries) data.icons.emplace_back(icon.kind, icon.path);
        return data;
    }
    RouteListAddress parts;
    if (const auto* address = std::get_if<pellium::location::AddressDetails>(&answer)) {
        for (const pellium::location::AddressAttribute& attribute : address->attributes) {
            // Only attributes that hold text can become part of a name; others are skipped.
            if (const std::string* text = std::get_if<std::string>(&attribute.value)) {
                parts.parts.emplace_back(static_cast<std::uint16_t>(attribute.code), *text);
            }
        }
    }
    return parts;
}

}  // namespace

// Matches the answer to its request, stores the data with the quarter or element and lowers the
// counts. Once the request is recognised, each path ends in checkElementStatus(), even when the
// data is dropped, because one request fewer is open.
void BLRouteListHandler::onResolveLocationId(std::uint32_t requestId, std::int32_t kind,
                                             const pellium::location::ResolvedLocation& answer) {
    const auto request = m_resolveRequests.find(requestId);
    // Another listener's request, or one for a road book thrown away since.
    if (request == m_resolveRequests.end()) {
        m_logContext.debug("onResolveLocationId: no ticket data");
        return;
    }
    // Copied, because the erase on the next line destroys the entry it came from.
    const Descriptor descriptor = request->second;
    m_resolveRequests.erase(request);
    if (m_openRequests > 0) --m_openRequests;
    const char* kindText = kind == 0 ? "UNDEFINED" : kind == 1 ? "LOCATION_ADDRESS" : kind == 2 ? "LOCATION_POI" : "";
    const char* typeText = elementTypeToString(descriptor.type);
    const auto snapshot = m_elements.snapshot();
    if (descriptor.type == QUARTER) {
        // The quarter may have left the list since the request was sent. Its answer is then
        // dropped instead of creating data for a key that no longer exists.
        if (snapshot.quarters->count(descriptor.key) == 0) {
            m_logContext.warn("onResolveLocationId: [%d,%s] type=%s ignoring m_quarterElementList result because index "
                              "out of range %zu",
                              descriptor.key, typeText, kindText, snapshot.quarters->size());
        } else {
            const RouteListLocationData data = locationDataOf(answer);
            std::uint32_t& pending = m_quarterPending[descriptor.key];
            // The counter is unsigned: lowering it at 0 would wrap to 4294967295, and the quarter
            // would look unfinished from then on.
            if (pending > 0) --pending;
            m_logContext.debug("onResolveLocationId: [%d,%s] type=%s, placeName:%s", descriptor.key, typeText, kindText,
                               addressTextOf(data, PLACE_NAME_PARTS).c_str());
            m_quarterLocations[descriptor.key] = data;
            m_elements.markChanged();
        }
        checkElementStatus();
        return;
    }
    const auto element = snapshot.elements->find(descriptor.key);
    const auto state = m_states.find(descriptor.key);
    // Both lookups must succeed, since the element and its state are kept in separate containers.
    // Using find on m_states avoids creating a state for an element that is gone.
    if (element == snapshot.elements->end() || state == m_states.end()) {
        m_logContext.warn("onResolveLocationId: [%d,%s] type=%s ignoring m_elementInformationList result because index "
                          "out of range %zu",
                          descriptor.key, typeText, kindText, snapshot.elements->size());
        checkElementStatus();
        return;
    }
    ElementState& target = state->second;
    // Stored by type, so an element with several kinds of location keeps them all; a new answer of
    // the same type replaces the old one.
    target.locationData[descriptor.type] = locationDataOf(answer);
    if (target.pending > 0) --target.pending;
    // The stored name was made without this answer, so it is discarded and has to be worked out
    // again.
    target.name.reset();
    m_elements.markChanged();
    // Collecting the texts and the name is work done for the log alone, so it is skipped when
    // debug output is off.
    if (m_logContext.isDebugEnabled()) {
        std::string found;
        if (element->second.holds(SERVICE_AREA) || element->second.holds(PARKING_AREA)) {
            // Lists the POIs of all types resolved so far, not just this answer's: two named A and
            // B give {A}{B}.
            for (const auto& data : target.locationData) {
                if (const auto* poi = std::get_if<RouteListPoi>(&data.second)) found += "{" + poi->name + "}";
            }
        } else {
            found = ", streetName:" + addressTextOf(target.locationData[descriptor.type], ROAD_NAME_PARTS);
        }
        // Worked out for the line only: the lists name the element when they show it.
        std::string roadInfo = routeListNameOf(element->second, target).name;
        // A waypoint's name is the user's place: only its size is written.
        if (element->second.holds(WAYPOINT)) roadInfo = common::sizeOf(roadInfo);
        m_logContext.debug("onResolveLocationId: [%d,%s] type=%s%s, openRequests=%d, roadInfo='%s'", descriptor.key,
                           typeText, kindText, found.c_str(), m_openRequests, roadInfo.c_str());
    }
    checkElementStatus();
}

void BLRouteListHandler::failLocationRequest(std::uint32_t requestId, const char* line) {
    // Erasing doubles as the ownership check: an id this handler does not know removes nothing,
    // and the failure is left to whoever sent it.
    if (m_resolveRequests.erase(requestId) == 0) return;
    if (m_openRequests > 0) --m_openRequests;
    m_logContext.error("%s", line);
    // Nothing waits for ever on an answer that will not come.
    clearRequestCount();
    checkElementStatus();
}

// An error and an unprocessed request are handled alike and differ only in the logged line.
void BLRouteListHandler::onResolveLocationIdError(std::uint32_t requestId) {
    failLocationRequest(requestId, "onResolveLocationIdError!");
}

void BLRouteListHandler::onResolveLocationIdNotProcessed(std::uint32_t requestId) {
    failLocationRequest(requestId, "onResolveLocationIdNotProcessed!");
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
