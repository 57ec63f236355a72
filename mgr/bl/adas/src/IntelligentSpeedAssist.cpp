/*
 * Turns guidance, position and horizon changes into small one-byte codes and sends them over a
 * proxy to a CAN message service. Each input path works out its code, compares it with the stored
 * member and stops if nothing changed. Otherwise it stores the code and sends it at once only in
 * READY. Both start() and setProxy() run updateState(), which moves CONNECTING to READY once the
 * proxy is usable and then sends the whole stored set through refresh(). The two calls may
 * therefore come in either order.
 */
#include "adas/IntelligentSpeedAssist.h"

namespace bl {
namespace mgr {
namespace adas {

namespace {

const char* trueFalse(std::uint8_t value) { return value != 0 ? "TRUE" : "FALSE"; }

// The window ahead in which a branch counts, in horizon units; one code step is 10 units.
constexpr double HORIZON_WINDOW = 620.0;

}  // namespace

IntelligentSpeedAssist::IntelligentSpeedAssist(const qz::core::ResourcesBinder& binder,
                                               guidance::IBLGuidanceController* guidanceController,
                                               pos::IBLPositionProvider* positionProvider)
    : Callback(binder.getModel(), binder.getAgent()),
      m_guidanceController(guidanceController),
      m_positionProvider(positionProvider),
      m_log("bl::mgr::adas::IntelligentSpeedAssist", 3343) {
    m_log.debug("Initializing");
}

// Deregisters through stop(), since this object handed out its own pointer as observer and client
// in start().
IntelligentSpeedAssist::~IntelligentSpeedAssist() { stop(); }

void IntelligentSpeedAssist::start() {
    if (m_positionProvider != nullptr) {
        m_positionProvider->registerObserver(
            this, {pos::POSITION_PROPERTY_POSITION_MODE, pos::POSITION_PROPERTY_ROAD_ATTRIBUTES,
                   pos::POSITION_PROPERTY_GNSS_MODE});
    }
    if (m_guidanceController != nullptr) {
        m_guidanceController->registerGuidanceCtrlClient(this);
        // Guidance may already run: its start was told to the clients before this one came.
        guidanceStateChanged(m_guidanceController->isGuidanceActive());
    }
    // Set only after the guidance query above: when starting from STOPPED, that call just stores
    // the flags, and they go out with the full refresh instead of in a message of their own.
    m_state = CONNECTING;
    updateState();
}

void IntelligentSpeedAssist::stop() {
    // Changed before deregistering, so a callback that still arrives updates the stored values but
    // sends nothing. The proxy is kept, so a later start() can become ready without a new
    // setProxy().
    m_state = STOPPED;
    if (m_positionProvider != nullptr) m_positionProvider->deregisterObserver(this);
    if (m_guidanceController != nullptr) m_guidanceController->deregisterGuidanceCtrlClient(this);
}

// A proxy that is unbound or unavailable is logged and not stored, so the previous one stays in
// place. In READY every call ends in a full refresh, which brings a newly connected service up to
// date.
void IntelligentSpeedAssist::setProxy(const qz::comm::DynamicProxy<ExtCanMsgService>& proxy) {
    if (proxy.isBound() && proxy.isAvailable()) {
        m_extCanMsgServiceProxy = proxy;
    } else {
        m_log.error(" Got invalid proxy");
    }
    updateState();
}

void IntelligentSpeedAssist::updateState() {
    switch (m_state) {
        case STOPPED:
            return;
        case CONNECTING:
            // Stays in CONNECTING until a later setProxy() or start() runs this check again.
            if (!m_extCanMsgServiceProxy.isBound() || !m_extCanMsgServiceProxy.isAvailable()) return;
            m_state = READY;
            break;
        case READY:
            break;
    }
    m_log.debug("Ready");
    refresh();
}

// Tag picks the service operation, and its Record supplies the argument type, so callers can pass
// a plain braced list.
template <class Tag>
void IntelligentSpeedAssist::send(const typename Tag::Record::argument_type& argument) {
    // Dropped while the service is away; the next refresh sends the value.
    if (!m_extCanMsgServiceProxy.isAvailable()) return;
    makeRequest<Tag>(m_extCanMsgServiceProxy, argument);
}

// Sends every stored value whether or not it changed. The change handlers send differences only,
// so this is where the service gets its starting values.
void IntelligentSpeedAssist::refresh() {
    m_log.debug("Updating matchingPlanRoad: %s", trueFalse(m_matchingPlanRoad));
    send<ExtCanMsgService::NaviMethRD1MatchingPlanRoadOperation>({m_matchingPlanRoad});
    sendRoadLinkType();
    sendRoutingFlag();
    sendDistDivergence();
    sendMatchingStatus();
    m_log.debug("Updating DistTollgate: %d", static_cast<int>(m_distTollgate));
    send<ExtCanMsgService::NaviMethDistTollgateOperation>({m_distTollgate});
    sendGpsPositionStatus();
    m_log.debug("Updating matchingResetFlag: %d", static_cast<int>(m_matchingResetFlag));
    send<ExtCanMsgService::NaviMethMatchingResetFlagOperation>({m_matchingResetFlag});
}

void IntelligentSpeedAssist::sendRoadLinkType() {
    m_log.debug("Updating Road Attributes: LinkType: %d RoadType:%d", static_cast<int>(m_linkType),
                static_cast<int>(m_roadType));
    // The list is filled by position, road type first, while the log line above names the link
    // type first.
    send<ExtCanMsgService::NaviMethRoadLinkTypeOperation>({m_roadType, m_linkType});
}

void IntelligentSpeedAssist::sendRoutingFlag() {
    m_log.debug("Updating routeGuidingFlag: %s Updating inGuidingRoute: %s",
                trueFalse(m_routeGuidingFlag), trueFalse(m_inGuidingRoute));
    // Here too the order differs from the log: the in-route flag comes before the guiding flag.
    send<ExtCanMsgService::NaviMethRoutingFlagOperation>({m_inGuidingRoute, m_routeGuidingFlag});
}

void IntelligentSpeedAssist::sendDistDivergence() {
    m_log.debug("Updating distDivergence: %d", static_cast<int>(m_distDivergence));
    send<ExtCanMsgService::NaviMethDistDivergenceOperation>({m_distDivergence});
}

void IntelligentSpeedAssist::sendDistTollgate() {
    m_log.debug("Updating distTollgate: %d", static_cast<int>(m_distTollgate));
    send<ExtCanMsgService::NaviMethDistTollgateOperation>({m_distTollgate});
}

void IntelligentSpeedAssist::sendMatchingStatus() {
    m_log.debug("Updating matchingStatus: %s", m_matchingStatus != 0 ? "Matched" : "not matched");
    send<ExtCanMsgService::NaviMethMatchingStatusOperation>({m_matchingStatus});
}

// The flag is inverted: 1 means the position is invalid, 0 that it is valid.
void IntelligentSpeedAssist::sendGpsPositionStatus() {
    m_log.debug("Updating gpsPositionStatus: %s", m_gpsPositionStatus != 0 ? "Invalid" : "Valid");
    send<ExtCanMsgService::NaviMethGPSPositionStatusOperation>({m_gpsPositionStatus});
}

// Guidance and position changes are kept in every state, so that the refresh on becoming
// ready sends what holds then; only in Ready is a change sent at once.
void IntelligentSpeedAssist::guidanceStateChanged(bool active) {
    const std::uint8_t value = active ? 1 : 0;
    // Both flags always take the same value here, so comparing one is enough.
    if (value == m_routeGuidingFlag) return;
    m_routeGuidingFlag = value;
    m_inGuidingRoute = value;
    if (m_state == READY) sendRoutingFlag();
}

// Looks only at the first branch in the list. An empty list leaves both stored distances as they
// are. Otherwise at most one of the two gets a code and the other falls back to NO_DISTANCE.
void IntelligentSpeedAssist::updateHorizon(const std::vector<Branch>& branches, double position) {
    if (branches.empty()) return;
    const Branch& first = branches.front();
    const double d = first.m_Offset - position;
    std::uint8_t divergence = NO_DISTANCE;
    std::uint8_t tollgate = NO_DISTANCE;
    // Also keeps the cast below in range: a branch already passed gives a negative distance and is
    // left out, and the largest code is 620 / 10 = 62.
    if (d >= 0.0 && d <= HORIZON_WINDOW) {
        // The fraction is cut off: offset 1259 at position 1000 gives 259 and code 25. Moving on
        // to 1008 gives 251, still 25, so nothing new is sent.
        const auto code = static_cast<std::uint8_t>(d / 10.0);
        if (first.m_Kind == ::qz::sdk::com::quellor::pellium::adas::BRANCH_KIND_ROAD) {
            // A road branch counts only if at least one direction flag is set; otherwise both
            // distances stay NO_DISTANCE.
            if (first.m_DirectionFlag1 != 0 || first.m_DirectionFlag2 != 0) divergence = code;
        } else if (first.m_Kind == ::qz::sdk::com::quellor::pellium::adas::BRANCH_KIND_TOLL_GATE) {
            tollgate = code;
        }
    }
    if (divergence != m_distDivergence) {
        m_distDivergence = divergence;
        if (m_state == READY) sendDistDivergence();
    }
    if (tollgate != m_distTollgate) {
        m_distTollgate = tollgate;
        if (m_state == READY) sendDistTollgate();
    }
}

std::uint8_t IntelligentSpeedAssist::roadTypeOf(const pos::RoadAttributes& attributes) {
    const std::uint32_t roadClass = attributes.words[0];
    // Shifts classes 1 to 7 down to codes 0 to 6, so class 3 becomes 2. Class 0 and anything above
    // 7 give NO_TYPE.
    return roadClass >= 1 && roadClass <= 7 ? static_cast<std::uint8_t>(roadClass - 1) : NO_TYPE;
}

std::uint8_t IntelligentSpeedAssist::linkTypeOf(const pos::RoadAttributes& attributes) {
    // Indexed by the kind in the second attribute word, so the order of the entries matters; kind
    // 6 gives 2.
    static const std::uint8_t LINK_TYPES[16] = {0, 3, 6, 0, 7, 0, 2, 7, 7, 7, 6, 4, 7, 7, 7, 1};
    const std::uint32_t kind = attributes.words[1];
    // The kind is unsigned, so this one comparison guards the whole table; 16 and above give
    // NO_TYPE.
    return kind < 16 ? LINK_TYPES[kind] : NO_TYPE;
}

// The notification carries only the property id; the current value is read back from the provider.
void IntelligentSpeedAssist::onUpdate(const pos::TPositionPropertyIds& propertyId) {
    if (m_positionProvider == nullptr) return;
    switch (propertyId) {
        case pos::POSITION_PROPERTY_POSITION_MODE: {
            m_log.verbose("onUpdate(IBLPositionProvider): PROPERTY_POSMODE");
            const std::uint8_t matched = m_positionProvider->getCurrentPosMode() == 2 ? 1 : 0;
            if (matched == m_matchingStatus) return;
            m_matchingStatus = matched;
            if (m_state == READY) sendMatchingStatus();
            return;
        }
        case pos::POSITION_PROPERTY_ROAD_ATTRIBUTES: {
            m_log.verbose("onUpdate(IBLPositionProvider): PROPERTY_ROADATTR");
            const pos::RoadAttributes attributes = m_positionProvider->getRoadAttributes();
            const std::uint8_t roadType = roadTypeOf(attributes);
            const std::uint8_t linkType = linkTypeOf(attributes);
            // Both codes share one message, so a change in either sends the pair.
            if (roadType == m_roadType && linkType == m_linkType) return;
            m_roadType = roadType;
            m_linkType = linkType;
            if (m_state == READY) sendRoadLinkType();
            return;
        }
        case pos::POSITION_PROPERTY_GNSS_MODE: {
            m_log.verbose("onUpdate(IBLPositionProvider): PROPERTY_GNSS_FIX");
            const std::int32_t mode = m_positionProvider->getCurrentGnssMode();
            // Modes 2 and 3 count as a valid position and give 0; any other mode gives 1.
            const std::uint8_t invalid = mode == 2 || mode == 3 ? 0 : 1;
            if (invalid == m_gpsPositionStatus) return;
            m_gpsPositionStatus = invalid;
            if (m_state == READY) sendGpsPositionStatus();
            return;
        }
        default:
            return;
    }
}

}  // namespace adas
}  // namespace mgr
}  // namespace bl
