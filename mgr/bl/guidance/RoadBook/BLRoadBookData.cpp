// The process-wide road-book store and its conversion into maneuver-list entries.

#include "guidance/BLRoadBookData.h"

#include "guidance/BLManeuverConvert.h"

#include <algorithm>

namespace bl {
namespace mgr {
namespace guidance {

namespace {
namespace GuidanceInfos = ::qz::iface::mgr::com::quellor::navigation::GuidanceInfos;
namespace pellium = ::qz::sdk::com::quellor::pellium;
// Holds the process's road-book elements, keyed by distance, and answers which of them lie in a
// window ahead of the vehicle, which belong to given distances and whether a distance falls inside
// a motorway section. Incoming batches are merged into the store and their payloads logged. A
// separate converter turns stored elements into maneuver-list entries, choosing the payload by
// element type and asking the store for the motorway flag. Both are singletons, so a change to the
// store is seen by the next query from whichever user makes it.
const char* const kPrefix = "BLManeuverDataHandler::notifyRoadBookData ";
}  // namespace

BLRoadBookData& BLRoadBookData::getInstance() {
    // Never destroyed: users may still reach it while the process winds down.
    static BLRoadBookData* instance = new BLRoadBookData();
    return *instance;
}

BLRoadBookData::BLRoadBookData() : m_logContext("bl::mgr::guidance::BLRoadBookData") {}

// Both containers are emptied together because the sections are expressed in the same distances as
// the elements. Sections left behind would flag elements of the next road book.
void BLRoadBookData::clearData() {
    m_logContext.debug("BLRoadBookData::clearData");
    m_elements.clear();
    m_motorwaySections.clear();
}

// Keeps one element per distance. A free distance takes the new element, a stored RB_MANEUVER is
// replaced by whatever arrives, and any other stored kind stays. With a toll booth stored at 1200,
// a maneuver arriving for 1200 is not stored; the other way round, the toll booth takes over.
void BLRoadBookData::addRoadBookData(const RoadBookElements& batch) {
    for (const auto& entry : batch) {
        const auto stored = m_elements.find(entry.first);
        if (stored == m_elements.end()) {
            m_logContext.debug("BLRoadBookData::addRoadBookData m_ElementType%d Distance %u",
                               entry.second.elementType, entry.first);
            m_elements.emplace(entry.first, entry.second);
        } else if (stored->second.elementType == RB_MANEUVER) {
            stored->second = entry.second;
        }
        // Runs for each batch entry, including one that was not stored because its distance was
        // taken.
        notifyRoadBookData(entry.second.data);
    }
}

// Writes log lines and calls no observer. The alternative held by the payload variant picks the
// branch, and a payload of another type logs nothing.
void BLRoadBookData::notifyRoadBookData(const RoadBookElementData& data) const {
    if (const GuidanceManeuver* maneuver = std::get_if<GuidanceManeuver>(&data)) {
        m_logContext.debug("%sManeuverSymbol %u", kPrefix, maneuver->maneuverSymbol);
        logLanes(maneuver->lanes, false);
    } else if (const auto* point = std::get_if<pellium::guidance::DecisionPointInfo>(&data)) {
        m_logContext.debug("%sDecisionPointInfo  m_Name %s", kPrefix, point->intersectionName.c_str());
        std::vector<GuidanceInfos::LaneInfo> lanes;
        // Decision points carry their lanes in another form, so they are converted into a
        // temporary list for logging. The stored element is not changed.
        convertLanes(m_logContext, false, point->lanes, lanes, false);
        logLanes(lanes, true);
    } else if (const PoiItemData* poi = std::get_if<PoiItemData>(&data)) {
        m_logContext.debug("%sPoiItemEx  poiname: %s IconPath: %s BrandIconPath: %s CategoryIconPath: %s",
                           kPrefix, poi->name.c_str(), poi->iconPath.c_str(),
                           poi->brandIconPath.c_str(), poi->categoryIconPath.c_str());
        for (const PoiItemData::Attribute& attribute : poi->attributes) {
            // The same filter as in convertElements(). The value is a variant, so even a type 500
            // attribute is checked for text and logged as empty if it holds something else.
            if (attribute.m_Type != 500) continue;
            const std::string* text = std::get_if<std::string>(&attribute.m_Value);
            m_logContext.debug("%sPoiItemEx  m_AttrId: %u m_Name: %s m_Type: %u m_Value: %s",
                               kPrefix, attribute.m_AttrId, attribute.m_Name.c_str(),
                               static_cast<unsigned>(attribute.m_Type), text ? text->c_str() : "");
        }
    } else if (const TollBoothDecision* toll = std::get_if<TollBoothDecision>(&data)) {
        m_logContext.debug("%sToll  m_amount: %f m_currency: %s size: %zu", kPrefix,
                           static_cast<double>(toll->amount), toll->currency.c_str(),
                           toll->lanes.size());
    }
}

void BLRoadBookData::logLanes(const std::vector<GuidanceInfos::LaneInfo>& lanes, bool decisionPoint) const {
    // One loop serves both sources by choosing a set of complete texts. The first four are formats
    // with one %d for line(); the two toll texts have no placeholder and are passed as the
    // argument of a %s.
    struct Lines {
        const char* combined;
        const char* guided;
        const char* hov;
        const char* occupancy;
        const char* cash;
        const char* etc;
    };
    static const Lines maneuverLines{
        "BLManeuverDataHandler::notifyRoadBookData Lane info m_combinedFollowingLaneDirection: %d",
        "BLManeuverDataHandler::notifyRoadBookData Lane info m_guidedFollowingLaneDirection: %d",
        "BLManeuverDataHandler::notifyRoadBookData Lane info m_isHOVLane: %d",
        "BLManeuverDataHandler::notifyRoadBookData Lane info m_laneOccupancy: %d",
        "BLManeuverDataHandler::notifyRoadBookData Lane info LaneKind: TOLL_CASH ",
        "BLManeuverDataHandler::notifyRoadBookData Lane info LaneKind: TOLL_ETC "};
    static const Lines decisionPointLines{
        "BLManeuverDataHandler::notifyRoadBookData DecisionPointInfo Lane info m_combinedFollowingLaneDirection: %d",
        "BLManeuverDataHandler::notifyRoadBookData DecisionPointInfo Lane info m_guidedFollowingLaneDirection: %d",
        "BLManeuverDataHandler::notifyRoadBookData DecisionPointInfo Lane info m_isHOVLane: %d",
        "BLManeuverDataHandler::notifyRoadBookData DecisionPointInfo Lane info m_laneOccupancy: %d",
        "BLManeuverDataHandler::notifyRoadBookData DecisionPointInfo Lane info LaneKind: TOLL_CASH ",
        "BLManeuverDataHandler::notifyRoadBookData DecisionPointInfo Lane info LaneKind: TOLL_ETC "};
    const Lines& texts = decisionPoint ? decisionPointLines : maneuverLines;
    // A decision point's lanes at verbose level, a maneuver's at debug.
    const auto line = [&](const char* format, int value) {
        if (decisionPoint) {
            m_logContext.verbose(format, value);
        } else {
            m_logContext.debug(format, value);
        }
    };
    for (const GuidanceInfos::LaneInfo& lane : lanes) {
        line(texts.combined, static_cast<int>(lane.combinedFollowingLaneDirection));
        line(texts.guided, static_cast<int>(lane.guidedFollowingLaneDirection));
        line(texts.hov, lane.isHOVLane ? 1 : 0);
        line(texts.occupancy, static_cast<int>(lane.laneOccupancy));
        for (GuidanceInfos::LaneKind kind : lane.laneKinds) {
            const int value = static_cast<int>(kind);
            // A lane can list several kinds, so both toll lines may appear for it, and other
            // values log nothing. These lines are verbose for maneuvers too, unlike the four
            // above.
            if (value == 10) m_logContext.verbose("%s", texts.cash);
            if (value == 11) m_logContext.verbose("%s", texts.etc);
        }
    }
}

// Adds to `out` the window's elements that are not yet in `shown`, and appends their distances to
// `shown`. The caller must keep passing the same `shown` for this to work across calls.
bool BLRoadBookData::selectElements(std::uint32_t vehiclePosition, std::uint32_t startDistance,
                                    std::uint32_t count, std::vector<std::uint32_t>& shown,
                                    RoadBookElements& out) const {
    // A start other than 0 must be the exact distance of a stored element. An unknown one gives
    // end(), and nothing is selected.
    auto it = startDistance == 0 ? m_elements.begin() : m_elements.find(startDistance);
    std::uint32_t i = 0;
    for (; it != m_elements.end() && i < count; ++it) {
        // Elements behind the vehicle or exactly at it are skipped without using up the count, so
        // the window moves forward with the vehicle. At position 0 no element qualifies.
        if (it->first >= vehiclePosition) continue;
        if (std::find(shown.begin(), shown.end(), it->first) == shown.end()) {
            out.emplace(it->first, it->second);
            shown.push_back(it->first);
        }
        // Elements already shown count as well, which holds the window at `count` entries instead
        // of adding that many per call. At position 1000 with count 3, if the walk meets 900, 700
        // and 300 and the first two are shown, `out` receives 300 alone and the loop ends.
        ++i;
    }
    // Returned even if nothing was selected; the caller has to look at `out`.
    return true;
}

void BLRoadBookData::collectElements(const std::vector<std::uint32_t>& distances,
                                     RoadBookElements& out) const {
    for (std::uint32_t distance : distances) {
        const auto it = m_elements.find(distance);
        // A distance that is no longer stored is left out, so `out` can be smaller than the
        // request.
        if (it != m_elements.end()) out.emplace(distance, it->second);
    }
}

// Leaves `out` untouched when the store is empty, so check the result before reading it. First
// means first in the container's order, where selectElements() also begins for a start of 0.
bool BLRoadBookData::getFirstElementName(FirstElementName& out) const {
    if (m_elements.empty()) return false;
    out.name = m_elements.begin()->second.name;
    out.value = 100;
    return true;
}

bool BLRoadBookData::isInMotorwaySection(std::uint32_t distance) const {
    for (const auto& range : m_motorwaySections) {
        // The larger distance is in range.first, and both ends belong to the section. For 5000 and
        // 2000, the distances 5000 and 2000 are inside, 5001 and 1999 are not.
        if (range.second <= distance && distance <= range.first) return true;
    }
    return false;
}

BLRoadBookDataConvert& BLRoadBookDataConvert::getInstance() {
    // Left allocated like the store, so it can still be reached while the process ends.
    static BLRoadBookDataConvert* instance = new BLRoadBookDataConvert();
    return *instance;
}

BLRoadBookDataConvert::BLRoadBookDataConvert()
    : m_logContext("bl::mgr::guidance::BLRoadBookDataConvert") {}

// Appends one entry per element and does not clear `out`. An element whose payload does not fit
// its type still gets an entry with the common fields.
void BLRoadBookDataConvert::convertElements(ManeuverOpeType operation,
                                            const RoadBookElements& elements,
                                            std::vector<ManeuverInfo>& out) const {
    const BLRoadBookData& store = BLRoadBookData::getInstance();
    for (const auto& entry : elements) {
        const RoadBookElement& element = entry.second;
        ManeuverInfo info;
        info.Distance = entry.first;
        // The cast relies on both enumerations using the same numbers, so a kind added to one has
        // to be added to the other.
        info.ElementType = static_cast<GuidanceInfos::ManeuverElementType>(element.elementType);
        info.Name = element.name;
        info.geoCoordinate.latitude = element.latitude;
        info.geoCoordinate.longitude = element.longitude;
        info.ManeuverOpeType = operation;
        // Stays in place when no case below assigns a payload. A reader must therefore test which
        // alternative is held and not infer it from ElementType.
        info.ManeuverData = std::uint64_t{0};
        info.HighWay = store.isInMotorwaySection(entry.first);
        switch (element.elementType) {
            case RB_MANEUVER:
                if (const GuidanceManeuver* m = std::get_if<GuidanceManeuver>(&element.data)) {
                    // Hides the parameter `out` inside this block; the push_back after the switch
                    // uses the parameter again.
                    GuidanceInfos::GuidanceManeuver out;
                    out.ManeuverSymbol = static_cast<GuidanceInfos::ManeuverSymbol>(m->maneuverSymbol);
                    out.LaneInfos.LaneInfos = m->lanes;
                    info.ManeuverData = out;
                    // Overrides the kind set by the cast above, while the entry keeps its maneuver
                    // payload with symbol and lanes.
                    if (m->maneuverType == 38) {
                        info.ElementType = GuidanceInfos::ManeuverElementType::FERRY;
                    }
                }
                break;
            case RB_POI_SERVICE_AREA:
            case RB_POI_PARKING_AREA:
            case RB_MOTORWAY_ENTRY:
            case RB_MOTORWAY_EXIT:
                // Four element kinds share this payload and remain distinguishable by ElementType.
                if (const PoiItemData* p = std::get_if<PoiItemData>(&element.data)) {
                    GuidanceInfos::ManeuverPoi poi;
                    poi.Name = p->name;
                    for (const PoiItemData::Attribute& a : p->attributes) {
                        if (a.m_Type != 500) continue;
                        GuidanceInfos::PoiAttribute attribute;
                        attribute.Name = a.m_Name;
                        attribute.AttrId = a.m_AttrId;
                        attribute.Type = a.m_Type;
                        const std::string* text = std::get_if<std::string>(&a.m_Value);
                        // An attribute whose value is not text is kept with its name and id and an
                        // empty value.
                        attribute.Value = text ? *text : std::string();
                        poi.Attributes.push_back(attribute);
                    }
                    poi.IconPath = p->iconPath;
                    poi.BrandIconPath = p->brandIconPath;
                    poi.CategoryIconPath = p->categoryIconPath;
                    poi.onRoute = p->onRoute;
                    info.ManeuverData = poi;
                }
                break;
            case RB_TOLL_BOOTH:
                if (const TollBoothDecision* t = std::get_if<TollBoothDecision>(&element.data)) {
                    GuidanceInfos::TollBooth toll;
                    toll.MonetaryValue.amount = t->amount;
                    toll.MonetaryValue.currency = t->currency;
                    toll.LaneInfos.LaneInfos = t->lanes;
                    info.ManeuverData = toll;
                }
                break;
            default:
                break;
        }
        out.push_back(info);
    }
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
