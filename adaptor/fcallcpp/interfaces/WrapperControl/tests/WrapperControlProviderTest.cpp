// WrapperControl in process against the recording fake of the framework side: the generic
// suites walk the eight operations and six attributes; here the request identifiers, the
// destination list with every text and coordinate in order, and the signed result type.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/ListeningTest.h"
#include "fcallcpp/testing/InProcessSuites.h"
#include "idl/convert/framework/WrapperControl.h"
#include "idl/fcallcpp/framework/WrapperControlProvider.h"
#include "idl/testing/framework/WrapperControl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

// Runs the generic suite, then checks the records by themselves and their way between client and
// fake framework side. The record tests need no World: they look at default values, constructor
// order and the conversion to the client-side type. The others send commands that the fake
// answers, or push attributes after the sign-in was seen. Since the listener's printout masks
// personal texts, the destination test registers a second listener that keeps the real ones, and
// it has to poll that one separately.
QZ_IN_PROCESS_PROVIDER_TESTS(framework, WrapperControl);

namespace {

QZ_IN_PROCESS_PROVIDER_CASES(framework, WrapperControl);

// The listener of world is registered by ListeningTest; a test adds only further listeners of its
// own.
class WrapperControlInProcess : public qz::iface::adaptor::fcallcpp::testing::ListeningTest<World> {};

// A status nobody filled in must not look like a real result. The casts compare the plain number
// behind the enumerator.
TEST(WrapperControlRecords, ResultTypeStartsInvalidAtMinusOne) {
    EXPECT_EQ(-1, static_cast<int>(mgr::WrapperControl::ShowSystemComponentResultStatus().ResultType));
    EXPECT_EQ(-1, static_cast<int>(mgr::WrapperControl::HideSystemComponentResultStatus().ResultType));
    EXPECT_EQ(0u, mgr::WrapperControl::ShowSystemComponentResultStatus().RequestID);
}

// An address is built from its fifteen texts in field order, on both sides, and the conversion
// between the sides builds it the same way.
TEST(WrapperControlRecords, AnAddressIsBuiltFromItsFifteenTextsInFieldOrder) {
    using SdkAddress = qz::sdk::com::quellor::framework::detail::IWrapperControl::AddressInfo;
    using MgrAddress = mgr::WrapperControl::AddressInfo;
    // Fails the build if the client-side constructor stops accepting fifteen texts.
    static_assert(std::is_constructible_v<SdkAddress, std::string, std::string, std::string,
                                          std::string, std::string, std::string, std::string,
                                          std::string, std::string, std::string, std::string,
                                          std::string, std::string, std::string, std::string>);
    // Every text is different, so two exchanged fields cannot go unnoticed.
    const MgrAddress address("as", "ac", "cc", "co", "sn", "sc", "ci", "cy", "pr", "zc", "di",
                             "st", "bn", "hn", "tel");
    // Reading the fields by name ties each constructor position to its field: texts[7] is county
    // and must hold "cy", the eighth argument.
    const std::string texts[] = {address.addressString, address.addressCode, address.countryCode,
                                 address.country,       address.stateName,   address.stateCode,
                                 address.city,          address.county,      address.province,
                                 address.zipCode,       address.district,    address.street,
                                 address.blockNumber,   address.houseNumber, address.telephone};
    const std::string expected[] = {"as", "ac", "cc", "co", "sn", "sc", "ci", "cy",
                                    "pr", "zc", "di", "st", "bn", "hn", "tel"};
    for (int i = 0; i < 15; ++i) EXPECT_EQ(expected[i], texts[i]) << "field " << i;
    // The expected value is built directly from the same texts, so the conversion has to agree
    // with the client-side constructor too.
    const SdkAddress converted = toSdk(address);
    EXPECT_EQ(SdkAddress("as", "ac", "cc", "co", "sn", "sc", "ci", "cy", "pr", "zc", "di", "st",
                         "bn", "hn", "tel"),
              converted);
}

// One command is answered as processed and one is not, and each callback must carry the token of
// its own request.
TEST_F(WrapperControlInProcess, SuspendCommandsCarryTheirRequestIdentifiers) {
    // The largest 32-bit unsigned identifier, to show that no bit is lost on the way.
    world.client->CmdReadyToSuspendSystem(4294967295u, token(1));
    world.client->CmdSuspendSystem(7u, token(2));
    using Ready = mgr::WrapperControl::CmdReadyToSuspendSystemOperation;
    using Suspend = mgr::WrapperControl::CmdSuspendSystemOperation;
    // The ready command was issued earlier, so it has arrived once the suspend command has.
    ASSERT_TRUE(world.server.waitForCalls<Suspend>(1));
    EXPECT_TRUE(world.server.answer<Ready>(
        1, [](mgr::WrapperControl::CmdReadyToSuspendSystemRecord& r) {
            return r.m_Argument.RequestID == 4294967295u;
        }));
    // The first argument decides the outcome: with 1 above the consumer hears a Result callback,
    // with 0 here it hears NotProcessed. The record can still be inspected in both cases.
    EXPECT_TRUE(world.server.answer<Suspend>(0, [](mgr::WrapperControl::CmdSuspendSystemRecord& r) {
        return r.m_Argument.RequestID == 7u;
    }));
    ASSERT_TRUE(world.listener.waitForEvents(2));
    const auto heard = world.listener.events();
    EXPECT_EQ("onCmdReadyToSuspendSystemResult", heard[0].name);
    EXPECT_EQ(token(1), heard[0].token);
    EXPECT_EQ("onCmdSuspendSystemNotProcessed", heard[1].name);
    EXPECT_EQ(token(2), heard[1].token);
}

// The entries' texts are personal: the recording listener's printout shows their names only, so
// a listener of the test's own keeps the texts that arrive.
class KeptDestinations : public qz::sdk::com::quellor::framework::WrapperControl::IListener {
public:
    // Flattens the list to 17 texts per entry, title and location name first and then the fifteen
    // address fields, so entry i starts at index 17 * i.
    void onSetDestinationListUpdate(
        const std::vector<qz::sdk::com::quellor::framework::WrapperControlTypes::DestinationInfo>& list)
        override {
        std::vector<std::string> texts;
        for (const auto& d : list) {
            const auto& a = d.address;
            // The pointers refer to the entry being visited; push_back copies the text, so nothing
            // kept depends on the list after the callback returns.
            for (const std::string* text :
                 {&d.favourityTitle, &d.locationName, &a.addressString, &a.addressCode, &a.countryCode,
                  &a.country, &a.stateName, &a.stateCode, &a.city, &a.county, &a.province, &a.zipCode,
                  &a.district, &a.street, &a.blockNumber, &a.houseNumber, &a.telephone}) {
                texts.push_back(*text);
            }
        }
        // The texts are gathered before the lock and moved in at once, so a reader sees either the
        // previous update or the complete new one, never a part.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_texts = std::move(texts);
    }
    // Returns a copy made under the lock, because the test may read while an update is arriving.
    std::vector<std::string> texts() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_texts;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_texts;
};

TEST_F(WrapperControlInProcess, DestinationListKeepsEveryEntryTextAndCoordinateInOrder) {
    using List = mgr::WrapperControl::SetDestinationListAttribute;
    KeptDestinations kept;
    ASSERT_TRUE(world.client->addListener(&kept));
    world.client->subscribeSetDestinationList();
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, List::INDEX));
    mgr::WrapperControl::SetDestinationListStatus status;
    // The second entry gets only a location name; its other fields show which defaults travel.
    status.destinationInfo.resize(2);
    auto& first = status.destinationInfo[0];
    first.serviceType = mgr::WrapperControl::NaviServiceType::NAVI_SERVICE_TYPE_ADD_WAYPOINT;
    first.waypointIndex = 3;
    first.favourityTitle = "fav";
    first.locationName = "loc";
    first.address = {"as", "ac", "cc", "co", "sn", "sc", "ci", "cy", "pr", "zc", "di", "st", "bn",
                     "hn", "tel"};
    // Latitude, longitude and altitude, chosen to print exactly; the negative longitude also
    // checks the sign.
    first.geo = {1.5, -2.25, 30.0};
    status.destinationInfo[1].locationName = "second";
    world.server.push<List>(status);
    ASSERT_TRUE(world.listener.waitFor("onSetDestinationListUpdate"));
    const std::string heard = world.listener.events("onSetDestinationListUpdate")[0].arguments;
    // Only the address, country and state codes are printed in clear. The other texts appear as
    // ***, set or not, so this comparison cannot prove that they arrived intact.
    EXPECT_EQ(
        "destinationInfo=[{serviceType=NAVI_SERVICE_TYPE_ADD_WAYPOINT, waypointIndex=3, "
        "favourityTitle=***, locationName=***, address={addressString=***, "
        "addressCode=\"ac\", countryCode=\"cc\", country=***, stateName=***, "
        "stateCode=\"sc\", city=***, county=***, province=***, zipCode=***, "
        "district=***, street=***, blockNumber=***, houseNumber=***, telephone=***}, "
        "geo={latitude=1.5, longitude=-2.25, altitude=30}}, "
        "{serviceType=NAVI_SERVICE_TYPE_GET_DESTINATION_LIST, waypointIndex=0, "
        "favourityTitle=***, locationName=***, address={addressString=***, "
        "addressCode=\"\", countryCode=\"\", country=***, stateName=***, stateCode=\"\", "
        "city=***, county=***, province=***, zipCode=***, district=***, street=***, "
        "blockNumber=***, houseNumber=***, telephone=***}, geo={latitude=0, longitude=0, "
        "altitude=0}}]",
        heard);
    // Two entries of 17 texts make 34. "second" stands at index 18: 17 for the first entry, plus 1
    // for the title ahead of the location name.
    const std::vector<std::string> expected = {
        "fav", "loc", "as", "ac", "cc", "co", "sn", "sc", "ci", "cy", "pr", "zc", "di", "st", "bn", "hn",
        "tel", "", "second", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""};
    // The recording listener having heard the update does not mean that kept has too, hence the
    // polling. After five seconds the loop gives up and the comparison fails instead of the test
    // hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (kept.texts().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(expected, kept.texts());
    // kept is a local and is destroyed before the fixture's world, so it must be unregistered
    // first.
    world.client->removeListener(&kept);
}

TEST_F(WrapperControlInProcess, ResultTypeReachesTheHostWithItsSign) {
    using Show = mgr::WrapperControl::ShowSystemComponentResultAttribute;
    world.client->subscribeShowSystemComponentResult();
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, Show::INDEX));
    mgr::WrapperControl::ShowSystemComponentResultStatus status;
    // ResultType is left at its default of -1, which the listener has to print as
    // REQ_RESULT_MSG_INVALID.
    status.RequestID = 12;
    world.server.push<Show>(status);
    ASSERT_TRUE(world.listener.waitFor("onShowSystemComponentResultUpdate"));
    EXPECT_EQ("RequestID=12, ResultType=REQ_RESULT_MSG_INVALID",
              world.listener.events("onShowSystemComponentResultUpdate")[0].arguments);
}

}  // namespace
