// LocationInput in process with real agents: what is particular to this interface. A picking
// result with its detail variant and the address element map travel from the client-side records
// to their manager-side twins whole, an enumeration attribute arrives bare, and the end of a
// subscription is on<Attr>Cancelled. The generic road is covered by the shared adaptor suites.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/ListeningTest.h"
#include "idl/fcallcpp/navigation/LocationInputProvider.h"
#include "idl/testing/navigation/LocationInput.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

QZ_IN_PROCESS_PROVIDER_CASES(navigation, LocationInput);
using Li = mgr::LocationInput;

template <class T>
std::string printed(const T& value) {
    std::ostringstream os;
    printValue(os, value);
    return os.str();
}

class LocationInputInProcess : public qz::iface::adaptor::fcallcpp::testing::ListeningTest<World> {};

// The printers of both families write the same text for equal fields.
TEST_F(LocationInputInProcess, PickingResultAndAddressElementsReachTheManagerSideWhole) {
    sdk::MapInfos::PickingResult picked;
    sdk::MapInfos::fillSample(picked, 2);
    sdk::MapInfos::PickingResultDetailWeatherIcon icon;
    icon.weatherDataInfo.weatherReportList.resize(2);
    sdk::WeatherInfos::fillSample(icon.weatherDataInfo.weatherReportList[1], 4);
    picked.pickingResultDetailData = icon;
    picked.airDistanceMeter = 5000000000ull;
    world.client->SetLocationWithPickingResult(picked, token(1));
    sdk::LocationInfos::LocationContext context;
    world.client->StartFormHierarchicalAddressInput(
        context, {{sdk::LocationInfos::AddressCategory::TOWN, "T"}, {sdk::LocationInfos::AddressCategory::COUNTRY, "C"}},
        token(2));
    ASSERT_TRUE(world.server.waitForCalls<Li::StartFormHierarchicalAddressInputOperation>(1));
    std::string arrived;
    EXPECT_TRUE(world.server.answer<Li::SetLocationWithPickingResultOperation>(
        1, [&](Li::SetLocationWithPickingResultRecord& r) {
            arrived = printed(r.m_Argument.pickingResult);
            return r.m_Argument.pickingResult.pickingResultDetailData.index() == 9;
        }));
    EXPECT_EQ(printed(picked), arrived);
    EXPECT_TRUE(world.server.answer<Li::StartFormHierarchicalAddressInputOperation>(
        1, [&](Li::StartFormHierarchicalAddressInputRecord& r) {
            arrived = printed(r.m_Argument);
            return true;
        }));
    EXPECT_NE(std::string::npos, arrived.find("addressElement={COUNTRY: \"C\", TOWN: \"T\"}")) << arrived;
    ASSERT_TRUE(world.listener.waitForEvents(2));
    EXPECT_EQ(token(1), world.listener.events("onSetLocationWithPickingResult").at(0).token);
}

TEST_F(LocationInputInProcess, ScopeArrivesBareAndACancelEndsTheSubscription) {
    using Scope = Li::FormBasedAddressInputScopeAttribute;
    world.client->subscribeFormBasedAddressInputScope();
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, Scope::INDEX));
    world.server.push<Scope>(Li::FormBasedAddressInputScopeStatus{mgr::LocationInfos::AddressCategory::PREFECTURE});
    ASSERT_TRUE(world.listener.waitFor("onFormBasedAddressInputScope"));
    EXPECT_EQ("addressCategory=PREFECTURE", world.listener.events("onFormBasedAddressInputScope")[0].arguments);
    world.server.cancelAll<Scope>();
    ASSERT_TRUE(world.listener.waitFor("onFormBasedAddressInputScopeCancelled"));
}

}  // namespace
