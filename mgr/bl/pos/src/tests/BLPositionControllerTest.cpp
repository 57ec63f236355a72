// The Position interface of the position controller, called directly on the test's thread:
// answers, range checks and the values pushed to signed-in registrations.

#include "pos/BLPositionController.h"

#include "common/LogPrivacy.h"
#include "qztest/Agents.h"
#include "qztest/AttributeProbe.h"
#include "LoopbackClient.h"
#include "qztest/LogCapture.h"

#include "config/Configuration.h"
#include "core/Memory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using bl::mgr::pos::BLPositionController;
namespace navigation = qz::iface::mgr::com::quellor::navigation;
using Position = navigation::Position;
namespace infos = navigation::PositionInfos;

std::vector<int>& answers() {
    static std::vector<int> statuses;
    return statuses;
}
template <class Record>
void recordAnswer(Record& record) {
    answers().push_back(record.m_Status);
}

template <class Record>
using Probe = qztest::AttributeProbe<Record>;

class PositionControllerTest : public ::testing::Test {
protected:
    template <class Record>
    int answerOf(void (Position::*slot)(Position::Call<Record>), std::function<void(Record&)> fill = {},
                 Record* out = nullptr) {
        Record record;
        record.m_Routine = &recordAnswer<Record>;
        if (fill) fill(record);
        answers().clear();
        (static_cast<Position&>(controller).*slot)(Position::Call<Record>(&record));
        if (out != nullptr) *out = record;
        return answers().empty() ? -1 : answers().back();
    }

    BLPositionController controller{qz::core::ResourcesBinder(), nullptr, nullptr, nullptr, -1};
};

const int RESULT = Position::GetVersionRecord::STATUS_RESULT;
const int ERROR = Position::GetVersionRecord::STATUS_ERROR;

// The engine's position status as a test hands it in.
BLPositionController::PosStatus engineStatus(double latitude, double longitude, float heading,
                                             float speed = 0.0F, std::int32_t mode = 0) {
    BLPositionController::PosStatus status;
    status.m_Latitude = latitude;
    status.m_Longitude = longitude;
    status.m_Heading = heading;
    status.m_Speed = speed;
    status.m_PosMode = mode;
    return status;
}

// Out-of-range positions are answered with an error; valid ones are answered and go to the
// engine (none here): the published position stays the engine's.
TEST_F(PositionControllerTest, SettersCheckLatitudeLongitudeAndHeading) {
    Probe<Position::PositionStatusInfoRecord> status;
    controller.signInPositionStatusInfo(status.registration());
    ASSERT_EQ(1u, status.values().size());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double latitude, longitude, heading;
        int expected;
    };
    const Case cases[] = {{91.0, 9.0, 0.0, ERROR},   {48.0, -180.5, 0.0, ERROR},
                          {48.0, 9.0, nan, ERROR},   {nan, 9.0, 0.0, ERROR},
                          {-33.5, 151.25, 45.0, RESULT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.latitude << " " << c.longitude << " " << c.heading);
        EXPECT_EQ(c.expected, answerOf<Position::SetPositionByCoordinatesRecord>(
                                  &Position::SetPositionByCoordinates, [&](auto& r) {
                                      r.m_Argument.geoCoordinate.latitude = c.latitude;
                                      r.m_Argument.geoCoordinate.longitude = c.longitude;
                                      r.m_Argument.heading = c.heading;
                                  }));
        EXPECT_EQ(c.expected, answerOf<Position::SetDemoModePositionRecord>(
                                  &Position::SetDemoModePosition, [&](auto& r) {
                                      r.m_Argument.latitude = c.latitude;
                                      r.m_Argument.longitude = c.longitude;
                                      r.m_Argument.heading = c.heading;
                                  }));
    }
    controller.step(5.0);
    EXPECT_EQ(1u, status.values().size());
    EXPECT_EQ(0.0, controller.currentSample().latitude);
}

// Before any position status the steps take up the zeroed record: PositionStatusInfo stays the
// value of the sign-in (no information, 0/0, north, standing), the position and heading are
// not announced, and the external agent's position is 0/0.
TEST_F(PositionControllerTest, BeforeAnyPositionStatusTheZeroedRecordIsPublished) {
    using namespace bl::mgr::pos;
    using ExtAgent = navigation::NavigationExtAgent;
    struct Observer : IBLPositionObserver {
        void onUpdate(const TPositionPropertyIds& id) override { ids.push_back(id); }
        std::vector<TPositionPropertyIds> ids;
    } observer;
    controller.registerObserver(&observer, {POSITION_PROPERTY_CURRENT_POSITION, POSITION_PROPERTY_CURRENT_HEADING,
                                            POSITION_PROPERTY_POSITION_MODE});
    Probe<Position::PositionStatusInfoRecord> status;
    Probe<ExtAgent::positionRecord> agent;
    controller.signInPositionStatusInfo(status.registration());
    static_cast<ExtAgent&>(controller).signInPosition(agent.registration());
    agent.clear();
    for (int i = 0; i < 3; ++i) controller.step(5.0);
    ASSERT_EQ(1u, status.values().size());
    const infos::PositionStatusInfo p = status.values().back().positionStatusInfo;
    EXPECT_EQ(infos::PositionStatus::NO_INFO, p.positionStatusInfo);
    EXPECT_EQ(0.0, p.latitude);
    EXPECT_EQ(0.0, p.longitude);
    EXPECT_EQ(0.0, p.heading);
    EXPECT_EQ(0.0, p.speed);
    EXPECT_TRUE(observer.ids.empty());
    qz::nav::geo::GeoPos position(1.0, 1.0);
    controller.getCurrentPosition(position);
    EXPECT_EQ(qz::nav::geo::GeoPos(), position);
    EXPECT_EQ(0.0, controller.getCurrentHeading());
    ASSERT_EQ(3u, agent.values().size());
    EXPECT_EQ(0.0, agent.values().back().latitude);
    EXPECT_EQ(0.0, agent.values().back().longitude);

    // The first status is taken up by the next step, PositionStatusInfo by the five-second one.
    controller.onPosStatus(engineStatus(48.4, 9.99, 90.0F, 36.0F, 2));
    controller.step(1.0);
    EXPECT_EQ((std::vector<TPositionPropertyIds>{POSITION_PROPERTY_CURRENT_POSITION, POSITION_PROPERTY_CURRENT_HEADING,
                                                 POSITION_PROPERTY_POSITION_MODE}),
              observer.ids);
    EXPECT_EQ(48.4, agent.values().back().latitude);
    EXPECT_EQ(1u, status.values().size());
    controller.step(4.0);
    ASSERT_EQ(2u, status.values().size());
    EXPECT_EQ(infos::PositionStatus::ON_ROAD, status.values().back().positionStatusInfo.positionStatusInfo);
    EXPECT_EQ(36.0, status.values().back().positionStatusInfo.speed);
    controller.deregisterObserver(&observer);
    // The probes go before the fixture's controller, which would end a registration it still holds.
    static_cast<ExtAgent&>(controller).signOutPosition(&agent.record);
    controller.signOutPositionStatusInfo(&status.record);
}

// The five-second values are timed from the controller's construction: a status that came
// before the first step is published by the step five seconds on, not by the first.
TEST_F(PositionControllerTest, TheFirstFiveSecondStepComesFiveSecondsAfterConstruction) {
    Probe<Position::PositionStatusInfoRecord> status;
    controller.signInPositionStatusInfo(status.registration());
    controller.onPosStatus(engineStatus(48.4, 9.99, 90.0F, 36.0F, 2));
    for (int i = 0; i < 4; ++i) controller.step(1.0);
    EXPECT_EQ(1u, status.values().size());
    controller.step(1.0);
    ASSERT_EQ(2u, status.values().size());
    EXPECT_EQ(48.4, status.values().back().positionStatusInfo.latitude);
    controller.signOutPositionStatusInfo(&status.record);
}

// GnssDataInfo and the GNSS mode come from the engine's snapshot alone: positions handed in,
// steps and a CarInfoDisplayOption push nothing, and the mode stays NO_FIX; a snapshot with a
// fix is pushed and its mode announced once.
TEST_F(PositionControllerTest, GnssDataComesFromTheSnapshotOnly) {
    struct Observer : bl::mgr::pos::IBLPositionObserver {
        void onUpdate(const bl::mgr::pos::TPositionPropertyIds& id) override { ids.push_back(id); }
        std::vector<bl::mgr::pos::TPositionPropertyIds> ids;
    } observer;
    controller.registerObserver(&observer, {bl::mgr::pos::POSITION_PROPERTY_GNSS_MODE});
    Probe<Position::GnssDataInfoRecord> gnss;
    controller.signInGnssDataInfo(gnss.registration());
    ASSERT_EQ(1u, gnss.values().size());
    EXPECT_EQ(infos::GnssDataInfo(), gnss.values().back().gnssDataInfo);
    EXPECT_EQ(RESULT, answerOf<Position::SetPositionByCoordinatesRecord>(
                          &Position::SetPositionByCoordinates, [](auto& r) {
                              r.m_Argument.geoCoordinate.latitude = 48.1;
                              r.m_Argument.geoCoordinate.longitude = 9.0;
                          }));
    EXPECT_EQ(RESULT, answerOf<Position::SetDemoModePositionRecord>(&Position::SetDemoModePosition, [](auto& r) {
                  r.m_Argument.latitude = 48.2;
                  r.m_Argument.longitude = 9.0;
              }));
    EXPECT_EQ(RESULT, answerOf<Position::CarInfoDisplayOptionRecord>(
                          &Position::CarInfoDisplayOption, [](auto& r) { r.m_Argument.IsDisplay = true; }));
    controller.onPosStatus(engineStatus(48.4, 9.99, 90.0F, 36.0F, 2));
    controller.step(5.0);
    EXPECT_EQ(1u, gnss.values().size());
    EXPECT_TRUE(observer.ids.empty());
    EXPECT_EQ(static_cast<int>(infos::GnssMode::NO_FIX), controller.getCurrentGnssMode());

    const std::string text = R"({"Base": [{"date": "02.03.2026", "time": "10:20:30.0000",
        "latitude": 48.4, "longitude": 9.99, "fixtype": 3}], "Satinfo": [{"inview": 6, "inuse": 5}]})";
    const qz::sdk::com::quellor::pellium::Bytes bytes(text.begin(), text.end());
    for (int i = 0; i < 2; ++i)
        controller.onRead(static_cast<void*>(&controller), BLPositionController::GNSS_SNAPSHOT_REQUEST, bytes);
    ASSERT_EQ(3u, gnss.values().size());
    EXPECT_EQ(infos::GnssMode::Mode_3D_FIX, gnss.values().back().gnssDataInfo.gnssMode);
    EXPECT_EQ(5u, gnss.values().back().gnssDataInfo.numberOfUsedSatellites);
    EXPECT_EQ(std::vector<bl::mgr::pos::TPositionPropertyIds>{bl::mgr::pos::POSITION_PROPERTY_GNSS_MODE},
              observer.ids);
    EXPECT_EQ(static_cast<int>(infos::GnssMode::Mode_3D_FIX), controller.getCurrentGnssMode());
    // The steps after it push none of their own.
    controller.step(5.0);
    EXPECT_EQ(3u, gnss.values().size());
    controller.deregisterObserver(&observer);
}

// The engine's position, heading and position mode are announced by the steps, each once per
// change; PositionStatusInfo goes out at the five-second step, only when its numbers changed.
// The update region never changes (the engine reports none).
TEST_F(PositionControllerTest, StepsAnnounceEachChangeOfPositionHeadingAndPositionMode) {
    using namespace bl::mgr::pos;
    struct Observer : IBLPositionObserver {
        void onUpdate(const TPositionPropertyIds& id) override { ids.push_back(id); }
        std::vector<TPositionPropertyIds> ids;
    } observer;
    controller.registerObserver(&observer, {POSITION_PROPERTY_CURRENT_POSITION, POSITION_PROPERTY_CURRENT_HEADING,
                                            POSITION_PROPERTY_POSITION_MODE, POSITION_PROPERTY_UPDATE_REGION});
    Probe<Position::PositionStatusInfoRecord> status;
    controller.signInPositionStatusInfo(status.registration());
    status.clear();
    const auto engine = [this](double latitude, double longitude, float heading, std::int32_t mode) {
        return [=] { controller.onPosStatus(engineStatus(latitude, longitude, heading, 0.0F, mode)); };
    };
    const struct {
        std::function<void()> before;
        double seconds;
        std::vector<TPositionPropertyIds> announced;
        std::size_t statusValues;
    } steps[] = {
        {engine(-33.5, 151.25, 45.0F, 0), 5.0,
         {POSITION_PROPERTY_CURRENT_POSITION, POSITION_PROPERTY_CURRENT_HEADING}, 1},
        {nullptr, 5.0, {}, 1},
        {engine(-33.5, 151.25, 90.0F, 0), 1.0, {POSITION_PROPERTY_CURRENT_HEADING}, 1},
        {engine(-33.5, 151.25, 90.0F, 2), 3.0, {POSITION_PROPERTY_POSITION_MODE}, 1},
        {engine(-33.5, 151.25, 90.0F, 2), 1.0, {}, 2},
        {engine(-33.5, 151.25, 90.0F, 1), 5.0, {POSITION_PROPERTY_POSITION_MODE}, 3},
    };
    int index = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(index++);
        if (s.before) s.before();
        observer.ids.clear();
        controller.step(s.seconds);
        EXPECT_EQ(s.announced, observer.ids);
        EXPECT_EQ(s.statusValues, status.values().size());
    }
    const infos::PositionStatusInfo p = status.values().back().positionStatusInfo;
    EXPECT_EQ(-33.5, p.latitude);
    EXPECT_EQ(151.25, p.longitude);
    EXPECT_EQ(90.0, p.heading);
    // Plain texts of the numbers, signs included.
    EXPECT_EQ("-33.500000", p.latitudeAsString);
    EXPECT_EQ("151.250000", p.longitudeAsString);
    EXPECT_EQ("90.000000", p.headingAsString);
    qz::nav::geo::GeoPos position;
    controller.getCurrentPosition(position);
    EXPECT_EQ(qz::nav::geo::GeoPos(151.25, -33.5), position);
    EXPECT_EQ(90.0, controller.getCurrentHeading());
    EXPECT_EQ(1, controller.getCurrentPosMode());
    EXPECT_EQ(0, controller.getCurrentUpdateRegion());
    controller.deregisterObserver(&observer);
}

// The engine's position mode and highway flag give PositionStatusInfo its status, road class
// and road properties; the where-am-I address its country and state codes.
TEST_F(PositionControllerTest, PositionStatusInfoTellsTheEnginesModeRoadAndCodes) {
    namespace pellium = qz::sdk::com::quellor::pellium;
    Probe<Position::PositionStatusInfoRecord> status;
    controller.signInPositionStatusInfo(status.registration());
    controller.step(5.0);
    // No position status yet: no information.
    EXPECT_EQ(infos::PositionStatus::NO_INFO, status.values().back().positionStatusInfo.positionStatusInfo);

    const std::vector<pellium::location::WhereAmIElement> address{
        {1005, pellium::location::WhereAmIValue(std::string("DEU"))},
        {1009, pellium::location::WhereAmIValue(std::string("BW"))}};
    controller.onWhereAmIAddress(address);
    const struct {
        std::int32_t mode;
        std::uint32_t flags;
        infos::PositionStatus expected;
        infos::RoadClass roadClass;
        std::uint16_t mask1, mask2;
    } cases[] = {
        {0, 0, infos::PositionStatus::NO_INFO, infos::RoadClass::NONE, 0, 0},
        {1, 0, infos::PositionStatus::OFF_ROAD, infos::RoadClass::NONE, 0, 0},
        {2, pellium::pos::POS_STATUS_FLAG_ON_HIGHWAY, infos::PositionStatus::ON_ROAD, infos::RoadClass::HIGHWAY, 0, 0},
        {4, pellium::pos::POS_STATUS_FLAG_WRONG_WAY, infos::PositionStatus::ON_ROAD, infos::RoadClass::NONE, 0, 0},
        {5, 0, infos::PositionStatus::ON_ROAD, infos::RoadClass::NONE, 0x80, 0},
        {6, pellium::pos::POS_STATUS_FLAG_ON_HIGHWAY, infos::PositionStatus::ON_ROAD, infos::RoadClass::HIGHWAY, 0, 0x2},
        // An unknown mode keeps the default.
        {9, 0, infos::PositionStatus::NO_INFO, infos::RoadClass::NONE, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        BLPositionController::PosStatus engine;
        engine.m_Latitude = 48.4;
        engine.m_Longitude = 9.99;
        engine.m_PosMode = c.mode;
        engine.m_Flags = c.flags;
        controller.onPosStatus(engine);
        controller.step(5.0);
        const infos::PositionStatusInfo p = status.values().back().positionStatusInfo;
        EXPECT_EQ(c.expected, p.positionStatusInfo);
        EXPECT_EQ(c.roadClass, p.roadClass);
        EXPECT_EQ(c.mask1, p.roadProperties.roadPropertyMask1);
        EXPECT_EQ(c.mask2, p.roadProperties.roadPropertyMask2);
        EXPECT_EQ("DEU", p.countryCode);
        EXPECT_EQ("BW", p.stateCode);
        EXPECT_EQ(48.4, p.latitude);
    }
}

// The district of an address is read as it arrives: its text by size at VERBOSE under the key's
// name, then the controller's own line; of another kind, an error and no district line. The
// elements are taken in the address's order, the time zone among them.
TEST_F(PositionControllerTest, AnArrivingDistrictIsReadByTheKeysRule) {
    namespace location = qz::sdk::com::quellor::pellium::location;
    qz::base::config::Configuration::loadString("[DLT]\nOutput = 1f\n");  // VERBOSE and DEBUG on
    qztest::LogCapture log;
    {
        BLPositionController fresh{qz::core::ResourcesBinder(), nullptr, nullptr, nullptr, -1};
        fresh.onWhereAmIAddress({{17, location::WhereAmIValue(std::int32_t{60})},
                                 {173, location::WhereAmIValue(std::string("Mitte"))},
                                 {173, location::WhereAmIValue(7)}});
    }
    qz::base::config::Configuration::clear();
    std::vector<std::string> lines;
    for (const qztest::LogLine& line : log.lines()) {
        if (line.m_Text.find("GENIVI_DISTRICT") != std::string::npos ||
            line.m_Text.find("onWhereAmIAddress") != std::string::npos ||
            line.m_Text.find("setLocalTimezone") != std::string::npos)
            lines.push_back(std::to_string(line.m_Level) + " " + line.m_Text);
    }
    using namespace qz::base::log;
    const std::vector<std::string> expected{
        std::to_string(LEVEL_DEBUG) + " onWhereAmIAddress: 3 elements",
        std::to_string(LEVEL_DEBUG) + " setLocalTimezone - localTimezone = 1",
        std::to_string(LEVEL_VERBOSE) + " GENIVI_DISTRICT = " + bl::mgr::common::sizeOf("Mitte"),
        std::to_string(LEVEL_DEBUG) + " onWhereAmIAddress, district=" + bl::mgr::common::sizeOf("Mitte"),
        std::to_string(LEVEL_ERROR) + " GENIVI_DISTRICT: unexpected data type integer",
    };
    EXPECT_EQ(expected, lines);
}

// GetCurrentLocation pushes the where-am-I address at the vehicle's current position; before
// any address an empty location.
TEST_F(PositionControllerTest, TheCurrentLocationIsTheAddressAtTheCurrentPosition) {
    namespace location = qz::sdk::com::quellor::pellium::location;
    Probe<Position::CurrentLocationRecord> current;
    controller.signInCurrentLocation(current.registration());
    controller.onPosStatus(engineStatus(48.4, 9.99, 0.0F));
    controller.step(5.0);
    EXPECT_EQ(RESULT, answerOf<Position::GetCurrentLocationRecord>(&Position::GetCurrentLocation));
    ASSERT_FALSE(current.values().empty());
    EXPECT_EQ(infos::CurrentLocationInfo(), current.values().back().locationInfo);

    const std::vector<location::WhereAmIElement> address{
        {160, location::WhereAmIValue(1.0)},
        {161, location::WhereAmIValue(2.0)},
        {166, location::WhereAmIValue(std::string("Deutschland"))},
        {1005, location::WhereAmIValue(std::string("DEU"))},
        {167, location::WhereAmIValue(std::string("Baden-Württemberg"))},
        {1009, location::WhereAmIValue(std::string("BW"))},
        {168, location::WhereAmIValue(std::string("Ulm"))},
        {173, location::WhereAmIValue(std::string("Mitte"))},
        {170, location::WhereAmIValue(std::string("Münsterplatz"))},
        {171, location::WhereAmIValue(std::string("1"))},
        {1001, location::WhereAmIValue(std::string("A3"))},
        // Not of a location: the zip code and the time zone.
        {169, location::WhereAmIValue(std::string("89073"))},
        {17, location::WhereAmIValue(60)},
        // Of the wrong kind: left out, the earlier street stays.
        {170, location::WhereAmIValue(7)},
    };
    controller.onWhereAmIAddress(address);
    EXPECT_EQ(RESULT, answerOf<Position::GetCurrentLocationRecord>(&Position::GetCurrentLocation));
    const infos::CurrentLocationInfo l = current.values().back().locationInfo;
    EXPECT_EQ("Deutschland", l.currentCountry);
    EXPECT_EQ("DEU", l.currentCountryCode);
    EXPECT_EQ("Baden-Württemberg", l.currentState);
    EXPECT_EQ("BW", l.currentStateCode);
    EXPECT_EQ("Ulm", l.currentCity);
    EXPECT_EQ("Mitte", l.currentDistrict);
    EXPECT_EQ("Münsterplatz", l.currentStreet);
    EXPECT_EQ("1", l.currentHouseNumber);
    EXPECT_EQ("A3", l.currentBlockNumber);
    EXPECT_EQ("", l.currentZipCode);
    EXPECT_NEAR(48.4, l.currentLatitude, 1e-6);
    EXPECT_NEAR(9.99, l.currentLongitude, 1e-6);
}

// Demo mode: the flag is pushed and GetDemoMode reports it; the drive is the engine's simulation
// (none here), so the steps publish the engine's record and no moving state of their own.
TEST_F(PositionControllerTest, DemoModeIsTheEnginesSimulation) {
    Probe<Position::DemoModeActiveRecord> active;
    Probe<Position::VehicleMovingStateRecord> moving;
    Probe<Position::PositionStatusInfoRecord> status;
    controller.signInDemoModeActive(active.registration());
    controller.signInVehicleMovingState(moving.registration());
    controller.signInPositionStatusInfo(status.registration());
    EXPECT_EQ(RESULT, answerOf<Position::SetDemoModeRecord>(&Position::SetDemoMode, [](auto& r) {
                  r.m_Argument.demoModeState = infos::DemoModeState::ON;
              }));
    ASSERT_EQ(2u, active.values().size());
    EXPECT_TRUE(active.values().back().isDemoModeActive);
    Position::GetDemoModeRecord mode;
    EXPECT_EQ(RESULT, answerOf<Position::GetDemoModeRecord>(&Position::GetDemoMode, {}, &mode));
    EXPECT_TRUE(mode.m_Result.DemoMode);
    EXPECT_FALSE(controller.isDemoDriveActive());

    for (int i = 0; i < 3; ++i) controller.step(5.0);
    EXPECT_EQ(1u, status.values().size());
    EXPECT_EQ(0.0, controller.currentSample().latitude);
    ASSERT_EQ(1u, moving.values().size());
    EXPECT_EQ(infos::VehicleMovingStatus::UNKNOWN, moving.values().back().vehicleMovingStatus);
    // The engine's demo vehicle is the published position.
    controller.onPosStatus(engineStatus(48.2, 11.6, 30.0F, 40.0F, 2));
    controller.step(5.0);
    ASSERT_EQ(2u, status.values().size());
    EXPECT_EQ(48.2, status.values().back().positionStatusInfo.latitude);
    EXPECT_EQ(40.0, status.values().back().positionStatusInfo.speed);
    EXPECT_EQ(1u, moving.values().size());

    EXPECT_EQ(RESULT, answerOf<Position::SetDemoModeRecord>(&Position::SetDemoMode, [](auto& r) {
                  r.m_Argument.demoModeState = infos::DemoModeState::OFF;
              }));
    EXPECT_FALSE(active.values().back().isDemoModeActive);
    EXPECT_EQ(RESULT, answerOf<Position::GetDemoModeRecord>(&Position::GetDemoMode, {}, &mode));
    EXPECT_FALSE(mode.m_Result.DemoMode);
}

// A velocity from the link thread changes the moving state at once, not at the next step;
// the car information follows only once the HMI asked for it, at most once a second, with the
// velocity as reported (a negative one is reversing, so moving).
TEST(PositionControllerVelocity, MovingStateAndCarInformationFollowAtOnce) {
    qz::core::memory::DefaultModel model;
    qz::core::Agent main = qztest::startedAgent("BLMainManager");
    std::unique_ptr<BLPositionController> controller;
    Probe<Position::VehicleMovingStateRecord> moving;
    Probe<Position::CarInformationRecord> car;
    ASSERT_TRUE(qztest::runOnAgent(main, [&] {
        controller.reset(
            new BLPositionController(qz::core::ResourcesBinder(&model, main), nullptr, nullptr, nullptr, -1));
        controller->signInVehicleMovingState(moving.registration());
        controller->signInCarInformation(car.registration());
    }));
    car.clear();
    ASSERT_EQ(1u, moving.values().size());
    EXPECT_EQ(infos::VehicleMovingStatus::UNKNOWN, moving.values().back().vehicleMovingStatus);
    const auto lastMoving = [&] { return moving.values().back().vehicleMovingStatus; };

    std::thread link([&] { controller->setVelocity(42); });
    link.join();
    ASSERT_TRUE(qztest::settle(main));
    EXPECT_EQ(infos::VehicleMovingStatus::MOVING, lastMoving());
    // Not asked for yet.
    EXPECT_TRUE(car.values().empty());
    controller->setVelocity(40);
    ASSERT_TRUE(qztest::settle(main));
    EXPECT_EQ(2u, moving.values().size()) << "an unchanged state is not pushed again";

    ASSERT_TRUE(qztest::runOnAgent(main, [&] {
        Position& position = *controller;
        Position::SetCarGyroConfigRecord gyro;
        gyro.m_Argument.carBody = 1;
        position.SetCarGyroConfig(Position::Call<Position::SetCarGyroConfigRecord>(&gyro));
        Position::CarInfoDisplayOptionRecord display;
        display.m_Argument.IsDisplay = true;
        position.CarInfoDisplayOption(Position::Call<Position::CarInfoDisplayOptionRecord>(&display));
    }));
    const auto first = std::chrono::steady_clock::now();
    controller->setVelocity(-3);
    controller->setVelocity(0);
    ASSERT_TRUE(qztest::settle(main));
    const bool withinASecond = std::chrono::steady_clock::now() - first < std::chrono::seconds(1);
    ASSERT_FALSE(car.values().empty());
    // SetCarGyroConfig sends angles only: the car body is the head unit's, not reported yet.
    EXPECT_EQ("", car.values().front().carInfo.carbody);
    EXPECT_EQ(-3, car.values().front().carInfo.speed);
    if (withinASecond) {
        EXPECT_EQ(1u, car.values().size());
    }
    // -3 kept it moving, 0 stopped it.
    const auto states = moving.values();
    ASSERT_EQ(3u, states.size());
    EXPECT_EQ(infos::VehicleMovingStatus::NOT_MOVING, states.back().vehicleMovingStatus);

    // The periodic step leaves both alone.
    ASSERT_TRUE(qztest::runOnAgent(main, [&] { controller->step(1.0); }));
    EXPECT_EQ(3u, moving.values().size());

    ASSERT_TRUE(qztest::runOnAgent(main, [&] { controller.reset(); }));
    main.getImplementation()->stop();
}

TEST(PositionControllerSpeedSocket, MessagesAreTheVelocityInDecimal) {
    EXPECT_EQ("{\"class\":\"ATT\",\"speed\":0}", BLPositionController::speedMessage(0));
    EXPECT_EQ("{\"class\":\"ATT\",\"speed\":-5}", BLPositionController::speedMessage(-5));
    EXPECT_EQ(27u, BLPositionController::speedMessage(123).size());
}

// The speed socket carries the middleware's velocities unchanged; a step sends nothing of its
// own, in demo mode neither.
TEST(PositionControllerSpeedSocket, ClientsReadTheReportedVelocitiesOnly) {
    BLPositionController controller{qz::core::ResourcesBinder(), nullptr, nullptr, nullptr, 0};
    ASSERT_NE(0, controller.speedSocketPort());
    const int client = connectLoopback(controller.speedSocketPort());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (controller.speedSocketClientCount() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(1u, controller.speedSocketClientCount());

    const auto expectNext = [&](std::int32_t speed) {
        const std::string text = BLPositionController::speedMessage(speed);
        EXPECT_EQ(text, readLoopback(client, text.size())) << speed;
    };
    controller.setVelocity(-3);
    expectNext(-3);
    controller.step(1.0);
    controller.step(1.0);
    // Other controllers report it through the controller interface.
    bl::mgr::pos::IBLPositionController& asController = controller;
    asController.setVelocity(7);
    expectNext(7);

    Position& position = controller;
    Position::SetDemoModeRecord on;
    on.m_Argument.demoModeState = infos::DemoModeState::ON;
    position.SetDemoMode(Position::Call<Position::SetDemoModeRecord>(&on));
    controller.onPosStatus(engineStatus(48.2, 11.6, 30.0F, 50.0F, 2));
    controller.step(1.0);
    controller.step(5.0);
    controller.setVelocity(0);
    expectNext(0);
    ::close(client);
}

// Clients are told that the demo drive may have changed at StopDemo, ReplayDemo, every start of
// guidance and the destination of a demo drive, once each however often they registered, and
// while told they see the demo drive's state; switching demo mode tells nothing (the engine's
// simulation is no demo drive of the guided route); a deregistered client hears nothing.
TEST_F(PositionControllerTest, ClientsAreToldWhenTheDemoDriveMayHaveChanged) {
    struct Client : bl::mgr::pos::IPositionCtrlClient {
        void onDemoStateChanged() override { seen.push_back(position->isDemoDriveActive()); }
        bl::mgr::pos::IBLPositionController* position = nullptr;
        std::vector<bool> seen;
    } client, gone;
    client.position = gone.position = &controller;
    controller.registerPositionCtrlClient(&client);
    controller.registerPositionCtrlClient(&client);
    controller.registerPositionCtrlClient(&gone);
    controller.deregisterPositionCtrlClient(&gone);
    struct Step {
        const char* what;
        std::function<void()> call;
        std::size_t told;
    };
    const Step steps[] = {
        {"StartDemo", [&] { EXPECT_EQ(RESULT, answerOf<Position::StartDemoRecord>(&Position::StartDemo)); }, 0},
        {"ActivateDemoMode",
         [&] { EXPECT_EQ(RESULT, answerOf<Position::ActivateDemoModeRecord>(&Position::ActivateDemoMode)); }, 0},
        {"StopDemo", [&] { EXPECT_EQ(RESULT, answerOf<Position::StopDemoRecord>(&Position::StopDemo)); }, 1},
        {"ReplayDemo", [&] { EXPECT_EQ(RESULT, answerOf<Position::ReplayDemoRecord>(&Position::ReplayDemo)); }, 2},
        {"DeactivateDemoMode",
         [&] { EXPECT_EQ(RESULT, answerOf<Position::DeactivateDemoModeRecord>(&Position::DeactivateDemoMode)); }, 2},
        {"guidance started", [&] { controller.guidanceStarted(); }, 3},
        {"a waypoint", [&] { controller.demoDestinationReached(false); }, 3},
        {"the destination", [&] { controller.demoDestinationReached(true); }, 4},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.call();
        EXPECT_EQ(std::vector<bool>(step.told, false), client.seen);
    }
    EXPECT_TRUE(gone.seen.empty());
    controller.deregisterPositionCtrlClient(&client);
    controller.guidanceStarted();
    EXPECT_EQ(4u, client.seen.size());
}

// Operations the controller does not carry out write their line and answer with a default
// result, changing nothing.
TEST_F(PositionControllerTest, OperationsNotServedAnswerADefaultResult) {
    struct Case {
        const char* line;
        std::function<int()> call;
    };
    const Case cases[] = {
        {"ERROR: StartTripReplay not implemented",
         [&] { return answerOf<Position::StartTripReplayRecord>(&Position::StartTripReplay); }},
        {"ERROR: StopTripReplay not implemented",
         [&] { return answerOf<Position::StopTripReplayRecord>(&Position::StopTripReplay); }},
        {"ERROR: SeekTripReplay not implemented",
         [&] { return answerOf<Position::SeekTripReplayRecord>(&Position::SeekTripReplay); }},
        {"ERROR: SetTripReplayMode not implemented",
         [&] { return answerOf<Position::SetTripReplayModeRecord>(&Position::SetTripReplayMode); }},
        {"ERROR: WriteTripMarker not implemented",
         [&] { return answerOf<Position::WriteTripMarkerRecord>(&Position::WriteTripMarker); }},
        {"ERROR: SetPositionSimulationMode not implemented",
         [&] { return answerOf<Position::SetPositionSimulationModeRecord>(&Position::SetPositionSimulationMode); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        qztest::LogCapture log;
        EXPECT_EQ(RESULT, c.call());
        EXPECT_EQ(std::vector<std::string>{c.line}, log.texts(qz::base::log::LEVEL_DEBUG));
    }
}

}  // namespace
