// The navigation-cloud manager on an agent with the stand-in engine: every NaviCloud operation is
// answered at once, the login token reaches the next profile request, the profile request
// follows changes of the active user profile only while started, the manager is up once the
// destination storage is, and the cloud's destinations go into the destination memory.

#include "cloud/NaviCloudManager.h"

#include "cloud/NaviCloudNetworkManager.h"
#include "config/Configuration.h"
#include "core/Memory.h"
#include "destinationmemory/IBLDestinationMemory.h"
#include "lifecycle/FakeConfiguration.h"
#include "lifecycle/FakeLifecycle.h"
#include "log/Context.h"
#include "mainmanager/CInterfaceFactory.h"
#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"
#include "qztest/Agents.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace control = qz::platform::control;
namespace ds = qz::sdk::com::quellor::pellium::deststorage;
namespace navigation = qz::iface::mgr::com::quellor::navigation;
using bl::mgr::cloud::NaviCloudManager;
using bl::mgr::main::CInterfaceFactory;
using NaviCloud = navigation::NaviCloud;

const int DEBUG_LEVEL = qz::base::log::LEVEL_DEBUG;
// Has to match the line requestUserProfile() logs. The upload and the fuel-price search log other
// texts, so they do not count as profile requests.
const char* const PROFILE_REQUEST = "NaviCloudNetworkManager:: Request failed";
// The run-time type name.
const char* const CLIENT_NAME = "N2bl3mgr5cloud16NaviCloudManagerE";

// Keeps the home and favourite calls in one list, in call order, with a prefix for the kind.
// Coordinates are not recorded; the lookups answer that nothing was found.
class Destinations : public bl::mgr::dm::IBLDestinationMemory {
public:
    void storeLastDestination(const bl::mgr::common::BLLocation&) override {}
    void storeHomeDestination(const bl::mgr::common::BLLocation& location) override {
        stored.push_back("home " + location.getDescription());
    }
    void storeFavouriteDestination(const bl::mgr::common::BLLocation& location) override {
        stored.push_back("favourite " + location.getDescription());
    }
    void storeLastRoute(const std::vector<bl::mgr::common::BLLocation>&) override {}
    void storeLastRoute(const bl::mgr::common::BLRoute&) override {}
    void setNumberOfWaypointsReached(std::uint32_t) override {}
    bool getStoredDestination(std::uint64_t, bl::mgr::common::BLLocation&) override { return false; }
    bool getStoredRoutePoints(std::uint64_t, bl::mgr::common::BLRoute&, bl::mgr::route::LocalRouteSettings&,
                              bool) override {
        return false;
    }
    bool getLastDepartureLocation(qz::nav::geo::GeoPos&) const override { return false; }
    bool getAddressbookEntryByIndex(std::uint32_t, DestinationEntry&) override { return false; }
    bool getSound(std::uint64_t, navigation::DestinationMemoryInfos::DestinationMemorySound&,
                  std::string&) override {
        return false;
    }
    void requestMapIconList(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) override {}
    std::vector<std::string> stored;
};

// Completion routine that does nothing, since the tests read the outcome from the record itself.
template <class Record>
void ignore(Record&) {}

// Creates, uses and destroys the manager on its agent, as the manager requires. Creation does not
// start it; a test that needs it running calls start().
class NaviCloudManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        control::reset();
        qz::base::config::Configuration::clear();
        // The token has the three segments the network manager demands, and the address is https,
        // so profile requests are really composed. The "invalid" top-level domain is reserved and
        // never resolves.
        qz::base::config::Configuration::loadString(
            "[NaviCloud]\nbearer_token = aaa.bbb.ccc\nprofile_service_url = https://cloud.example.invalid\n");
        m_client = qz_sdk_createPelliumClient();
        // Set before any start(), so the connection can complete and the up state can follow.
        control::setAvailability<ds::Deststorage>(control::Availability::AVAILABLE);
        CInterfaceFactory::setPelliumClient(CInterfaceFactory::Handle<qz::sdk::PelliumClient>(
            m_client, &qz::core::memory::control::none::shared()));
        m_main = qztest::startedAgent("BLMainManager");
        // Differs from the initial 0 of m_profile, so a test can see that start() read it.
        m_lifecycle.profile = 2;
        onMain([this] {
            m_manager.reset(new NaviCloudManager(qz::core::ResourcesBinder(&m_model, m_main), &m_factory,
                                                 &m_destinations, &m_lifecycle, &m_configuration));
        });
    }
    // The order matters: the manager's destructor has to run on the agent, so the agent is stopped
    // and joined afterwards, and the client is released when neither uses it any more.
    void TearDown() override {
        onMain([this] { m_manager.reset(); });
        m_main.getImplementation()->stop();
        m_main.getImplementation()->join();
        CInterfaceFactory::setPelliumClient({});
        if (m_client != nullptr) m_client->release();
        control::reset();
        qz::base::config::Configuration::clear();
    }

    // Callers pass lambdas that capture locals by reference and read the results right after, so
    // the function must have finished on return. A failed assertion ends this helper, not the
    // calling test.
    void onMain(std::function<void()> function) { ASSERT_TRUE(qztest::runOnAgent(m_main, function)); }
    std::size_t profileRequests() const { return m_log.count(DEBUG_LEVEL, PROFILE_REQUEST); }
    // The profile as the lifecycle announces a change: first pending, then applied.
    void switchProfile(int32_t profile) {
        // At the first notice the manager still reads the old profile and does nothing; at the
        // second it reads the new one. A switch therefore gives one request at most.
        onMain([&] {
            m_configuration.notifyObservers(bl::mgr::CONFIGURATION_PROPERTY_USER_PROFILE);
            m_lifecycle.profile = profile;
            m_configuration.notifyObservers(bl::mgr::CONFIGURATION_PROPERTY_CONFIGURATION_INFOS);
        });
    }
    bool reported(int32_t state) {
        // Waits, because the connection may complete after start() has returned. The empty check
        // has to come first, since back() needs an element.
        return qztest::waitOnAgent(m_main, [&] {
            return !m_lifecycle.reports.empty() &&
                   m_lifecycle.reports.back() == std::make_pair(std::string(CLIENT_NAME), state);
        });
    }
    template <class Record>
    int answer(void (NaviCloud::*operation)(NaviCloud::Call<Record>), Record& record) {
        // Set before the call, because the manager completes the record inside the operation. The
        // member pointer belongs to the interface, but the call reaches the manager's override.
        record.m_Routine = &ignore<Record>;
        onMain([&] { (m_manager.get()->*operation)(NaviCloud::Call<Record>(&record)); });
        return record.m_Status;
    }

    qztest::LogCapture m_log;
    qz::sdk::PelliumClient* m_client = nullptr;
    qz::core::memory::DefaultModel m_model;
    qz::core::Agent m_main;
    CInterfaceFactory m_factory;
    FakeLifecycle m_lifecycle;
    FakeConfiguration m_configuration;
    Destinations m_destinations;
    // Declared last, so it would be destroyed before the objects it points to.
    std::unique_ptr<NaviCloudManager> m_manager;
};

// The manager is never started here, so the answers do not depend on start().
TEST_F(NaviCloudManagerTest, EveryOperationIsAnsweredAtOnceWithAResult) {
    NaviCloud::RequestFuelPricesRecord prices;
    EXPECT_EQ(NaviCloud::RequestFuelPricesRecord::STATUS_RESULT,
              answer(&NaviCloud::RequestFuelPrices, prices));
    NaviCloud::RequestFuelPricesPOIRecord poi;
    poi.m_Argument.coordinates = "35.6,139.7";
    // Filled in beforehand to show that the answer overwrites the result instead of leaving it.
    poi.m_Result.price = "stale";
    EXPECT_EQ(NaviCloud::RequestFuelPricesPOIRecord::STATUS_RESULT,
              answer(&NaviCloud::RequestFuelPricesPOI, poi));
    EXPECT_EQ("", poi.m_Result.price);
    NaviCloud::RequestUserprofileFromCloudRecord fetch;
    EXPECT_EQ(NaviCloud::RequestUserprofileFromCloudRecord::STATUS_RESULT,
              answer(&NaviCloud::RequestUserprofileFromCloud, fetch));
    NaviCloud::UpdateUserProfileToCloudRecord upload;
    // An entry to upload makes no difference: the call is answered and no request follows.
    upload.m_Argument.homeList.entryList.resize(1);
    EXPECT_EQ(NaviCloud::UpdateUserProfileToCloudRecord::STATUS_RESULT,
              answer(&NaviCloud::UpdateUserProfileToCloud, upload));
    NaviCloud::SetVehicleAuthTokenRecord token;
    token.m_Argument.token = "vehicle-secret";
    token.m_Argument.vin = "VIN-SECRET";
    EXPECT_EQ(NaviCloud::SetVehicleAuthTokenRecord::STATUS_RESULT,
              answer(&NaviCloud::SetVehicleAuthToken, token));
    // None of them asks the cloud.
    EXPECT_EQ(0u, profileRequests());
    // Looks through the captured lines of every level. Both spellings are needed, because the
    // token is in lower case and the vehicle number in upper case.
    for (const qztest::LogLine& line : m_log.lines()) {
        EXPECT_EQ(std::string::npos, line.m_Text.find("SECRET")) << line.m_Text;
        EXPECT_EQ(std::string::npos, line.m_Text.find("secret")) << line.m_Text;
    }
}

TEST_F(NaviCloudManagerTest, TheProfileIsAskedForWhenTheActiveProfileChanges) {
    EXPECT_EQ(0, m_manager->heldProfile());
    onMain([this] { m_manager->start(); });
    EXPECT_EQ(2, m_manager->heldProfile());
    // Taking over profile 2 at the start is not a change, so it asks for nothing.
    EXPECT_EQ(0u, profileRequests());

    NaviCloud::SetUserVehicleNumberRecord number;
    // Matches none of the profiles used below, and the next check shows that it does not count as
    // a switch.
    number.m_Argument.profileid = 7;
    number.m_Argument.tokeninfo = "login-1";
    answer(&NaviCloud::SetUserVehicleNumber, number);

    // Both notices arrive, but the profile is still the 2 read by start().
    switchProfile(2);
    EXPECT_EQ(0u, profileRequests());
    switchProfile(3);
    EXPECT_EQ(1u, profileRequests());
    // Index 3 is the authentication line. Had no request been prepared, the list would be empty
    // and at() would throw, failing the test.
    EXPECT_EQ("x-ci-authentication: login-1", m_manager->network().lastRequest().headers.at(3));
    EXPECT_EQ("https://cloud.example.invalid/v1/userprofile", m_manager->network().lastRequest().url);
    // The manager already holds 3, so the count stays at 1.
    switchProfile(3);
    EXPECT_EQ(1u, profileRequests());

    // A later login replaces the earlier one.
    number.m_Argument.tokeninfo = "login-2";
    answer(&NaviCloud::SetUserVehicleNumber, number);
    switchProfile(4);
    EXPECT_EQ(2u, profileRequests());
    EXPECT_EQ("x-ci-authentication: login-2", m_manager->network().lastRequest().headers.at(3));
    // Covers both logins, since "login-" begins either value.
    EXPECT_FALSE(m_log.contains(DEBUG_LEVEL, "login-"));

    // Stopped, it no longer listens.
    onMain([this] { m_manager->stop(0); });
    // The notices still go out, but stop() has deregistered the observer: the count stays at 2
    // although 5 is a new profile.
    switchProfile(5);
    EXPECT_EQ(2u, profileRequests());
}

TEST_F(NaviCloudManagerTest, ItIsUpOnceTheDestinationStorageIsAndDownWhenStopped) {
    ASSERT_FALSE(m_lifecycle.reports.empty());
    // The constructor reports this initial state, before any start().
    EXPECT_EQ(std::make_pair(std::string(CLIENT_NAME), 0), m_lifecycle.reports.front());
    EXPECT_EQ(1u, m_lifecycle.clients.size());
    onMain([this] { m_manager->start(); });
    // This report comes from onConnectionChanged(), once the destination storage is connected.
    EXPECT_TRUE(reported(3));
    onMain([this] { m_manager->stop(0); });
    EXPECT_TRUE(reported(7));
    // Only destruction removes the lifecycle client; stop() leaves it registered.
    onMain([this] { m_manager.reset(); });
    EXPECT_TRUE(m_lifecycle.clients.empty());
}

TEST_F(NaviCloudManagerTest, TheCloudsDestinationsGoIntoTheDestinationMemory) {
    // With no destinations held, nothing is stored, not even an empty home.
    onMain([this] { m_manager->storeCloudDestinations(); });
    EXPECT_TRUE(m_destinations.stored.empty());
    onMain([this] {
        m_manager->network().setHomeDestinations({{"Home", 35.5, 139.5}});
        // Deliberately not in alphabetical order, so the expected list proves that favourites keep
        // the order they were given in.
        m_manager->network().setFavouriteDestinations({{"Zoo", 35.1, 139.1}, {"Bakery", 35.2, 139.2}});
        m_manager->storeCloudDestinations();
    });
    EXPECT_EQ((std::vector<std::string>{"home Home", "favourite Zoo", "favourite Bakery"}),
              m_destinations.stored);
}

}  // namespace
