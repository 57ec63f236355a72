#pragma once

// The road book of the subscribed route, kept for the whole process: elements by their
// distance to the end of the route (centimetres, ascending), at most one per distance, and the
// motorway-section ranges. The maneuver list reads windows of it; the conversion turns its
// elements into the maneuver-list entries of Guidance. Main manager's agent only.

#include "common/BLLogContext.h"
#include "idl/mgr/navigation/GuidanceInfos.h"
#include "pellium/guidance/Guidance.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace bl {
namespace mgr {
namespace guidance {

struct GuidanceManeuver {
    std::int32_t maneuverType = 0;
    std::uint32_t maneuverSymbol = 0;
    std::vector<::qz::iface::mgr::com::quellor::navigation::GuidanceInfos::LaneInfo> lanes;
};

struct PoiItemData {
    struct Attribute {
        std::string m_Name;
        std::uint32_t m_AttrId = 0;
        std::uint16_t m_Type = 0;
        // Only text values are passed on; other kinds leave the entry's text empty.
        std::variant<std::string, double, std::int64_t> m_Value;
    };
    std::string name;
    std::vector<Attribute> attributes;
    std::string iconPath;
    std::string brandIconPath;
    std::string categoryIconPath;
    bool onRoute = false;
};

struct TollBoothDecision {
    std::vector<std::vector<std::uint8_t>> locationIds;
    float amount = 0;
    std::string currency;
    std::uint8_t flag = 0;
    std::vector<::qz::iface::mgr::com::quellor::navigation::GuidanceInfos::LaneInfo> lanes;
};

// A decision point keeps the engine's record (its name and its lanes as the engine gave them).
typedef std::variant<std::uint64_t, GuidanceManeuver, PoiItemData, TollBoothDecision,
                     ::qz::sdk::com::quellor::pellium::guidance::DecisionPointInfo>
    RoadBookElementData;

// Engine element types the road book holds.
enum RoadBookElementType : std::int32_t {
    RB_WAYPOINT = 1,
    RB_MANEUVER = 2,
    RB_DECISION_POINT = 3,
    RB_POI_SERVICE_AREA = 1000,
    RB_POI_PARKING_AREA = 1001,
    RB_MOTORWAY_ENTRY = 1003,
    RB_MOTORWAY_EXIT = 1004,
    RB_MOTORWAY_JUNCTION = 1005,
    RB_MOTORWAY_SECTION = 1006,
    RB_TOLL_BOOTH = 1100,
    RB_FERRY = 2000,
};

struct RoadBookElement {
    std::int32_t elementType = 0;
    RoadBookElementData data;
    std::string name;
    double latitude = 0;
    double longitude = 0;
};

typedef std::map<std::uint32_t, RoadBookElement> RoadBookElements;

class BLRoadBookData {
public:
    struct FirstElementName {
        std::string name;
        std::int32_t value = 0;
    };

    static BLRoadBookData& getInstance();

    void setSubscriptionKind(std::int32_t kind) { m_subscriptionKind = kind; }
    std::int32_t getSubscriptionKind() const { return m_subscriptionKind; }
    std::uint32_t getElementCount() const { return static_cast<std::uint32_t>(m_elements.size()); }
    const RoadBookElements& elements() const { return m_elements; }

    // Elements and motorway sections go; the subscription kind stays.
    void clearData();
    // A stored maneuver gives way to a later element at its distance; any other stays.
    void addRoadBookData(const RoadBookElements& batch);
    void notifyRoadBookData(const RoadBookElementData& data) const;
    // The next elements of a list window ahead of `vehiclePosition`: from `startDistance` (0:
    // the nearest to the end) at most `count` candidates, the ones not yet in `shown` copied
    // out and appended to it. Already shown ones still count.
    bool selectElements(std::uint32_t vehiclePosition, std::uint32_t startDistance,
                        std::uint32_t count, std::vector<std::uint32_t>& shown,
                        RoadBookElements& out) const;
    void collectElements(const std::vector<std::uint32_t>& distances, RoadBookElements& out) const;
    bool getFirstElementName(FirstElementName& out) const;
    void addMotorwaySection(const std::pair<std::uint32_t, std::uint32_t>& range) {
        m_motorwaySections.push_back(range);
    }
    bool isInMotorwaySection(std::uint32_t distance) const;

private:
    BLRoadBookData();
    // The lane lines of a maneuver or, at verbose level, of a decision point.
    void logLanes(const std::vector<::qz::iface::mgr::com::quellor::navigation::GuidanceInfos::LaneInfo>& lanes,
                  bool decisionPoint) const;

    common::BLLogContext m_logContext;
    std::int32_t m_subscriptionKind = 0;
    RoadBookElements m_elements;
    // (start, end) with start >= end.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_motorwaySections;
};

// Road-book elements into maneuver-list entries.
class BLRoadBookDataConvert {
public:
    typedef ::qz::iface::mgr::com::quellor::navigation::GuidanceInfos::ManeuverInfo ManeuverInfo;
    typedef ::qz::iface::mgr::com::quellor::navigation::GuidanceInfos::ManeuverOpeType ManeuverOpeType;

    static BLRoadBookDataConvert& getInstance();
    virtual ~BLRoadBookDataConvert() = default;

    // One entry per element, in ascending distance, appended to `out`.
    void convertElements(ManeuverOpeType operation, const RoadBookElements& elements,
                         std::vector<ManeuverInfo>& out) const;

private:
    BLRoadBookDataConvert();
    common::BLLogContext m_logContext;
};

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
