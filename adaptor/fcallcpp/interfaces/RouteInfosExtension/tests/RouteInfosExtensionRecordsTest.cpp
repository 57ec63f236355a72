// The RouteInfosExtension records: enumerators whose zero is not "none",
// defaults, and the highway list with its images and lanes on both sides.

#include "idl/convert/navigation/RouteInfosExtension.h"
#include "idl/testing/navigation/RouteInfosExtension.h"

#include "fcallcpp/testing/RecordRoundTrip.h"

#include <gtest/gtest.h>

namespace {

namespace sdk = qz::sdk::com::quellor::navigation;
namespace mgr = qz::iface::mgr::com::quellor::navigation;
namespace Types = sdk::RouteInfosExtensionTypes;

// The two enumerations of a fresh element start out differently. elementType says INVALID, but
// turnIconType holds a real icon, since INVALID is 26 there and not the starting value. An icon
// read from an element nobody filled in therefore looks genuine.
TEST(RouteInfosExtensionRecords, ADefaultElementIsInvalidButItsTurnIconIsNot) {
    const Types::HighwayListElement element;
    EXPECT_EQ(Types::HighwayListElementType::INVALID, element.elementType);
    EXPECT_EQ(Types::TurnIconType::ROUNDABOUT_EXIT_STRAIGHT, element.turnIconType);
    EXPECT_EQ(26, static_cast<int>(Types::TurnIconType::INVALID));
    EXPECT_EQ(0, static_cast<int>(Types::GateType::ETC));
    EXPECT_EQ(1,
              static_cast<int>(
                  Types::HighwayInterchangeDirectionType::HIGHWAY_INTERCHANGE_DIRECTION_TYPE_EXIT));
    const mgr::RouteInfosExtension::HighwayListInfosStatus status;
    // Adding the two numbers lets one comparison cover both; a failure shows the sum, not which of
    // them was off.
    EXPECT_EQ(0u, status.highwayListInfos.totalNumberOfElements +
                      status.highwayListInfos.activeElementIndex);
    EXPECT_TRUE(status.highwayListInfos.highwayListElements.empty() &&
                status.highwayListInfos.totalToll.empty());
}

TEST(RouteInfosExtensionRecords, TheHighwayListConvertsDeeplyBothWays) {
    // The pair names the client record first and its manager counterpart second. Elements, images
    // and lanes are reached through the list record, so they need no pairs here.
    qz::iface::adaptor::fcallcpp::testing::expectSamplesConvertBothWays<
        qz::iface::adaptor::fcallcpp::testing::RecordSides<
            Types::HighwayListInfos, mgr::RouteInfosExtensionTypes::HighwayListInfos>>({1, 5, 250});
}

}  // namespace
