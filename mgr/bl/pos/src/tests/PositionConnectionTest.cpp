// The position controller's engine connection: up (and subscribed to the where-am-I road) only
// once every engine service is available, stopped when one goes away while the system runs,
// left alone while the system is stopping.

#include "pos/BLPositionController.h"

#include "lifecycle/FakeLifecycle.h"

#include "StandInEngine.h"

#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using bl::mgr::pos::BLPositionController;
namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;

// The operation states as the controller reports them.
class Lifecycle : public FakeLifecycle {
public:
    void setClientOperationState(const std::string&, const int32_t& state) override { states.push_back(state); }

    std::vector<int32_t> states;
};

// One of the services the controller waits for.
struct Service {
    const char* name;
    std::function<void(control::Availability)> set;
};
template <class S>
Service service(const char* name) {
    return {name, [](control::Availability a) { control::setAvailability<S>(a); }};
}
const Service SERVICES[] = {service<pellium::pos::Positioning>("pos::Positioning"),
                            service<pellium::location::Location>(LOCATION),
                            service<pellium::mpd::MpdConsumer>("mpd::MpdConsumer"),
                            service<pellium::pos::PositionDemoControl>("pos::PositionDemoControl"),
                            service<pellium::pos::PosInput>("pos::PosInput")};

class PositionConnectionTest : public StandInEngineTest {
protected:
    // Every service available but the one named (none for nullptr).
    void start(const char* withheld) {
        startEngine("[IVI_REG_ENABLE]\npos = true\npos_location = true\n");
        for (const Service& s : SERVICES)
            if (withheld == nullptr || std::string(s.name) != withheld) s.set(control::Availability::AVAILABLE);
        onMain([this] {
            m_controller.reset(new BLPositionController(qz::core::ResourcesBinder(&m_model, m_main),
                                                        &m_factory, &m_lifecycle, nullptr, -1));
            m_controller->start();
        });
    }
    void TearDown() override {
        if (m_controller) onMain([this] {
            m_controller->stop(0);
            m_controller.reset();
        });
        stopEngine();
    }
    bool up() {
        return qztest::waitOnAgent(m_main, [this] {
            return std::count(m_lifecycle.states.begin(), m_lifecycle.states.end(), 3) == 1;
        });
    }

    qztest::LogCapture m_capture;
    Lifecycle m_lifecycle;
    std::unique_ptr<BLPositionController> m_controller;
};

// Started with one service missing (or none): up, and subscribed, once that one is there too.
// The position status is subscribed at the start and again at the full connection; the demo
// handler attaches to the engine's demo control only at the full connection.
class PositionConnectionWaits : public PositionConnectionTest,
                                public ::testing::WithParamInterface<const char*> {};

TEST_P(PositionConnectionWaits, ForEveryServiceBeforeItIsUp) {
    const char* name = GetParam();
    start(name);
    if (name != nullptr) {
        ASSERT_TRUE(qztest::settle(m_main));
        onMain([this] { EXPECT_EQ(std::count(m_lifecycle.states.begin(), m_lifecycle.states.end(), 3), 0); });
        EXPECT_EQ(0u, control::callCount(LOCATION, "SubscribeWhereAmIRoadAttributes"));
        EXPECT_EQ(1u, control::callCount("pos::Positioning", "SubscribePosStatus"));
        EXPECT_EQ(0u, control::callCount(DEMO, "Enable"));
        for (const Service& s : SERVICES)
            if (std::string(s.name) == name) s.set(control::Availability::AVAILABLE);
    }
    ASSERT_TRUE(up());
    EXPECT_EQ(1u, control::callCount(LOCATION, "SubscribeWhereAmIAddress"));
    EXPECT_EQ(1u, control::callCount(LOCATION, "SubscribeWhereAmIRoadAttributes"));
    EXPECT_EQ(1u, control::callCount(LOCATION, "SubscribeWhereAmISpeedLimit"));
    EXPECT_EQ(2u, control::callCount("pos::Positioning", "SubscribePosStatus"));
    EXPECT_EQ((std::vector<std::string>{"Enable 0"}), requestTexts(DEMO));
}

INSTANTIATE_TEST_SUITE_P(Withheld, PositionConnectionWaits,
                         ::testing::Values(nullptr, "pos::Positioning", LOCATION, "mpd::MpdConsumer",
                                           "pos::PositionDemoControl", "pos::PosInput"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param != nullptr ? info.param : "none";
                             name.erase(std::remove_if(name.begin(), name.end(),
                                                       [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }),
                                        name.end());
                             return name;
                         });

// A service lost while the system runs stops the controller (its subscriptions end, the read
// step with them); while the system is stopping the loss is left to the stop under way.
class PositionConnectionLoss : public PositionConnectionTest,
                               public ::testing::WithParamInterface<std::pair<int32_t, bool>> {};

TEST_P(PositionConnectionLoss, StopsTheControllerUnlessTheSystemIsStopping) {
    const int32_t systemState = GetParam().first;
    const bool stops = GetParam().second;
    start(nullptr);
    ASSERT_TRUE(up());
    onMain([&] {
        m_lifecycle.systemState = systemState;
        m_lifecycle.states.clear();
    });
    control::setAvailability<pellium::mpd::MpdConsumer>(control::Availability::UNAVAILABLE);
    const std::string line =
        "Pellium was disconnected during state: " + std::to_string(systemState) + " stopping controller now!";
    if (stops) {
        ASSERT_TRUE(qztest::waitOnAgent(m_main, [this] { return m_lifecycle.states.size() == 2; }));
        onMain([this] { EXPECT_EQ(m_lifecycle.states, (std::vector<int32_t>{6, 7})); });
        EXPECT_EQ(1u, control::callCount(LOCATION, "UnsubscribeWhereAmIAddress"));
        // Back again, the stopped controller does not come up by itself.
        control::setAvailability<pellium::mpd::MpdConsumer>(control::Availability::AVAILABLE);
    }
    ASSERT_TRUE(qztest::settle(m_main));
    onMain([&] {
        if (!stops) {
            EXPECT_TRUE(m_lifecycle.states.empty());
        }
        EXPECT_EQ(std::count(m_lifecycle.states.begin(), m_lifecycle.states.end(), 3), 0);
    });
    EXPECT_EQ(stops ? 1u : 0u, m_capture.count(qz::base::log::LEVEL_ERROR, line));
}

INSTANTIATE_TEST_SUITE_P(SystemState, PositionConnectionLoss,
                         ::testing::Values(std::make_pair(3, true), std::make_pair(0, true),
                                           std::make_pair(6, false)),
                         [](const ::testing::TestParamInfo<std::pair<int32_t, bool>>& info) {
                             switch (info.param.first) {
                                 case 3: return "Ready";
                                 case 0: return "Initial";
                                 default: return "Stopping";
                             }
                         });

// A start after a stop asks the engine client for its services again: the client may have
// been replaced meanwhile, and the old one's services are gone with it.
TEST_F(PositionConnectionTest, AStartAfterAStopTakesTheServicesOfTheCurrentEngineClient) {
    start(nullptr);
    ASSERT_TRUE(up());
    onMain([this] { m_controller->stop(0); });
    qz::sdk::PelliumClient* replacement = qz_sdk_createPelliumClient();
    bl::mgr::main::CInterfaceFactory::setPelliumClient(
        bl::mgr::main::CInterfaceFactory::Handle<qz::sdk::PelliumClient>(
            replacement, &qz::core::memory::control::none::shared()));
    m_client->release();
    m_client = replacement;
    onMain([this] { m_controller->start(); });
    EXPECT_TRUE(qztest::waitOnAgent(m_main, [this] {
        return std::count(m_lifecycle.states.begin(), m_lifecycle.states.end(), 3) == 2;
    }));
}

}  // namespace
