// The elements' locations resolved on the engine: the addresses and POIs their names are
// made of.

#include "guidance/BLRouteListHandler.h"
#include "RouteListHandlerTypes.h"

namespace bl {
namespace mgr {
namespace guidance {

using namespace routelisthandler;

namespace {
// The handler's location request ids, apart from the other location listeners'.
constexpr std::uint32_t RESOLVE_REQUEST_BASE = 0x7C000000u;
}  // namespace

void BLRouteListHandler::resolveLocation(std::int32_t key, std::int32_t type,
                                         const std::vector<std::uint8_t>& locationId) {
    if (m_location == nullptr) return;
    m_logContext.debug("->PL ResolveLocationId, elementType: %d %d", type, key);
    const std::uint32_t requestId = RESOLVE_REQUEST_BASE | (++m_lastResolveRequest & 0xFFFFFFu);
    m_resolveRequests[requestId] = {key, 0, type};
    ++m_states[key].pending;
    ++m_openRequests;
    m_location->resolveLocationId(locationId, requestId);
}

void BLRouteListHandler::onResolveLocationId(std::uint32_t requestId, std::int32_t kind,
                                             const pellium::location::ResolvedLocation& answer) {
    const auto request = m_resolveRequests.find(requestId);
    // Another listener's request, or one for a road book thrown away since.
    if (request == m_resolveRequests.end()) return;
    const Descriptor descriptor = request->second;
    m_resolveRequests.erase(request);
    if (m_openRequests > 0) --m_openRequests;
    const char* kindText = kind == 0 ? "UNDEFINED" : kind == 1 ? "LOCATION_ADDRESS" : kind == 2 ? "LOCATION_POI" : "";
    const auto snapshot = m_elements.snapshot();
    const auto element = snapshot.elements->find(descriptor.key);
    const auto state = m_states.find(descriptor.key);
    if (element == snapshot.elements->end() || state == m_states.end()) {
        m_logContext.warn("onResolveLocationId: [%d,%d] type=%s ignoring m_elementInformationList result because index "
                          "out of range %zu",
                          descriptor.key, descriptor.type, kindText, snapshot.elements->size());
        checkElementStatus();
        return;
    }
    ElementState& target = state->second;
    if (const auto* address = std::get_if<pellium::location::AddressDetails>(&answer)) {
        RouteListAddress parts;
        for (const pellium::location::AddressAttribute& attribute : address->attributes) {
            if (const std::string* text = std::get_if<std::string>(&attribute.value)) {
                parts.parts.emplace_back(static_cast<std::uint16_t>(attribute.code), *text);
            }
        }
        target.locationData[descriptor.type] = std::move(parts);
    } else if (const auto* poi = std::get_if<pellium::location::PoiItemEx>(&answer)) {
        RouteListPoi data;
        data.name = poi->name;
        data.iconPath = poi->iconName;
        for (const pellium::location::PoiIconEntry& icon : poi->iconEntries) data.icons.emplace_back(icon.kind, icon.path);
        target.locationData[descriptor.type] = std::move(data);
    }
    if (target.pending > 0) --target.pending;
    target.name.reset();
    m_elements.markChanged();
    m_logContext.debug("onResolveLocationId: [%d,%d] type=%s, openRequests=%d, roadInfo='%s'", descriptor.key,
                       descriptor.type, kindText, m_openRequests, nameOf(element->second, target).c_str());
    checkElementStatus();
}

void BLRouteListHandler::failLocationRequest(std::uint32_t requestId, const char* line) {
    if (m_resolveRequests.erase(requestId) == 0) return;
    if (m_openRequests > 0) --m_openRequests;
    m_logContext.error("%s", line);
    // Nothing waits for ever on an answer that will not come.
    clearRequestCount();
    checkElementStatus();
}

void BLRouteListHandler::onResolveLocationIdError(std::uint32_t requestId) {
    failLocationRequest(requestId, "onResolveLocationIdError!");
}

void BLRouteListHandler::onResolveLocationIdNotProcessed(std::uint32_t requestId) {
    failLocationRequest(requestId, "onResolveLocationIdNotProcessed!");
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
