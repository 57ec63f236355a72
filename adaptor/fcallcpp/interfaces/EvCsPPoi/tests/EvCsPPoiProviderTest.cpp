// EvCsPPoi in process, end to end with real agents: a client object of the provider, the
// recording fake server behind the published interface, and a recording listener. The generic
// suites walk every operation and attribute; the tests here check what is particular.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/ListeningTest.h"
#include "fcallcpp/testing/InProcessSuites.h"
#include "idl/fcallcpp/navigation/EvCsPPoiProvider.h"
#include "idl/testing/navigation/EvCsPPoi.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

// Sends a charging station and a removal from world.client, answers both at world.server, and
// pushes a station list the other way to world.listener. Client and manager sides have separate
// types for the same station, so the tests compare them through their printed text. As elsewhere,
// the server must have recorded a call or a sign-in before the test answers or pushes.
QZ_IN_PROCESS_PROVIDER_TESTS(navigation, EvCsPPoi);

namespace {

QZ_IN_PROCESS_PROVIDER_CASES(navigation, EvCsPPoi);

// Gives the text of a record from either side. printValue is called unqualified, so the overload
// is picked by the type of the value when the template is used.
template <class T>
std::string printed(const T& value) {
    std::ostringstream os;
    printValue(os, value);
    return os.str();
}

class EvCsPPoiInProcess : public qz::iface::adaptor::fcallcpp::testing::ListeningTest<World> {};

// A station reaches the manager side with every field; the status code comes back as the result.
TEST_F(EvCsPPoiInProcess, AStationTravelsWholeAndTheStatusCodeComesBack) {
    sdk::EvCsPPoiTypes::EvCsPPoiInfo station;
    // Fills the station with sample content, so that the comparison is not one between two records
    // of defaults.
    sdk::EvCsPPoiTypes::fillSample(station, 3);
    world.client->AddEvCsPPoi(station, token(1));
    // 4294967295 is the largest unsigned 32-bit number; a signed 32-bit id would make it -1.
    world.client->RemoveEvCsPPoi(4294967295u, token(2));
    using Add = mgr::EvCsPPoi::AddEvCsPPoiOperation;
    using Remove = mgr::EvCsPPoi::RemoveEvCsPPoiOperation;
    ASSERT_TRUE(world.server.waitForCalls<Remove>(1));
    std::string arrived;
    // The lambda captures by reference and stores the text in arrived, which is read straight
    // after answer returns; it therefore has to run during that call.
    EXPECT_TRUE(world.server.answer<Add>(1, [&](mgr::EvCsPPoi::AddEvCsPPoiRecord& r) {
        arrived = printed(r.m_Argument.evCsPPoiInfo);
        r.m_Result.evCsPPoiStatusCode = mgr::EvCsPPoi::EvCsPPoiStatusCode::ERROR_MAX_NUM_OF_EVCSPPOIS_REACHED;
        return true;
    }));
    EXPECT_EQ(printed(station), arrived);
    // No status code is set here, so the SUCCESS expected further down is the default of the
    // result record.
    EXPECT_TRUE(world.server.answer<Remove>(
        1, [](mgr::EvCsPPoi::RemoveEvCsPPoiRecord& r) { return r.m_Argument.evCsPPoiUniqueId == 4294967295u; }));
    ASSERT_TRUE(world.listener.waitForEvents(2));
    world.settleAll();
    // Events are looked up by name, so the order of the two callbacks does not matter; the
    // settling before it lets the count of one catch a repeated callback.
    const auto added = world.listener.events("onAddEvCsPPoi");
    ASSERT_EQ(1u, added.size());
    EXPECT_EQ(token(1), added[0].token);
    EXPECT_EQ("evCsPPoiStatusCode=ERROR_MAX_NUM_OF_EVCSPPOIS_REACHED", added[0].arguments);
    EXPECT_EQ("evCsPPoiStatusCode=SUCCESS", world.listener.events("onRemoveEvCsPPoi").at(0).arguments);
}

TEST_F(EvCsPPoiInProcess, TheStationListIsPushedAndCancelled) {
    using Infos = mgr::EvCsPPoi::EvCsPPoiInfosAttribute;
    world.client->subscribeEvCsPPoiInfos();
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, Infos::INDEX));
    mgr::EvCsPPoi::EvCsPPoiInfosStatus status;
    // The first station stays at its defaults and the second gets an id and one charging spot,
    // which shows that list entries keep their own values and that a list inside a list arrives.
    status.evCsPPoiInfos.resize(2);
    status.evCsPPoiInfos[1].uniqueId = 7;
    status.evCsPPoiInfos[1].chargingSpotList.resize(1);
    status.evCsPPoiInfos[1].chargingSpotList[0].connectorType = mgr::EvCsPPoi::ConnectorType::CHADEMO;
    world.server.push<Infos>(status);
    ASSERT_TRUE(world.listener.waitFor("onEvCsPPoiInfos"));
    const std::string heard = world.listener.events("onEvCsPPoiInfos")[0].arguments;
    EXPECT_EQ(0u, heard.find("evCsPPoiInfos=[{uniqueId=0,")) << heard;
    // The comma after the number keeps a longer one such as 70 from matching.
    EXPECT_NE(std::string::npos, heard.find("uniqueId=7,")) << heard;
    EXPECT_NE(std::string::npos, heard.find("connectorType=CHADEMO")) << heard;
    world.server.cancelAll<Infos>();
    ASSERT_TRUE(world.listener.waitFor("onEvCsPPoiInfosCancelled"));
}

}  // namespace
