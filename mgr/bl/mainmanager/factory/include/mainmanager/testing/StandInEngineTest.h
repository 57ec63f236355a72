#pragma once

// What the tests of a controller on the stand-in engine share: the engine client the test makes
// handed to the interface factory, the main manager's agent the controller runs on, and calls
// on that agent. A fixture derives from it:
//
//     void SetUp() override {
//         m_client = qz_sdk_createPelliumClient();
//         ASSERT_NO_FATAL_FAILURE(startEngine());
//         onMain([this] { m_controller.reset(new ...(qz::core::ResourcesBinder(&m_model, m_main))); });
//     }
//     void TearDown() override {
//         if (m_controller) onMain([this] { m_controller->stop(0); });
//         m_agents.stop();
//         m_controller.reset();
//         releaseEngine();
//     }

#include "core/Agents.h"
#include "core/Memory.h"
#include "mainmanager/CInterfaceFactory.h"
#include "pellium/Pellium.h"
#include "pellium/pos/PosInput.h"
#include "platformcontrol/Control.h"
#include "qztest/Agents.h"

#include <gtest/gtest.h>

#include <functional>

namespace bltest {

// Puts the stand-in engine's vehicle where the next route calculation starts (it stands at its
// fixed place in Ulm until then).
inline void placeVehicle(qz::sdk::PelliumClient& client, double latitude, double longitude) {
    qz::platform::control::setAvailability<qz::sdk::com::quellor::pellium::pos::PosInput>(
        qz::platform::control::Availability::AVAILABLE);
    client.getPosInput()->setRealPosition(longitude, latitude, 0.0, nullptr);
}

class StandInEngineTest : public ::testing::Test {
protected:
    // Hands m_client to the interface factory and starts the main manager's agent.
    void startEngine() {
        using bl::mgr::main::CInterfaceFactory;
        CInterfaceFactory::setPelliumClient(CInterfaceFactory::Handle<qz::sdk::PelliumClient>(
            m_client, &qz::core::memory::control::none::shared()));
        m_main = m_agents.getAgent("BLMainManager", 60000, 1);
        ASSERT_TRUE(m_agents.startAgents());
        ASSERT_TRUE(m_agents.releaseAgents());
    }
    // Once the agents are stopped and the controller is gone.
    void releaseEngine() {
        bl::mgr::main::CInterfaceFactory::setPelliumClient({});
        if (m_client != nullptr) m_client->release();
        qz::platform::control::reset();
    }

    void onMain(std::function<void()> function) { ASSERT_TRUE(qztest::runOnAgent(m_main, function)); }
    // Polls on the agent until the condition holds.
    bool waitOnMain(std::function<bool()> condition) { return qztest::waitOnAgent(m_main, condition); }

    qz::core::Agents m_agents;
    qz::core::Agent m_main;
    qz::sdk::PelliumClient* m_client = nullptr;
};

}  // namespace bltest
