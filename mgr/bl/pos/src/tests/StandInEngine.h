#pragma once

// For tests of the position controller against the stand-in engine: the engine client behind
// the interface factory, the configuration loaded from a text and a started main agent.

#include "config/Configuration.h"
#include "core/Memory.h"
#include "mainmanager/CInterfaceFactory.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"
#include "qztest/Agents.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// The journal names of the stand-in services that several of these tests watch.
inline const char* const DEMO = "pos::PositionDemoControl";
inline const char* const LOCATION = "location::Location";

// The requests a stand-in service received from the given one of its journal entries on, as
// "Operation arg ..." without the ticket; listener changes left out.
inline std::vector<std::string> requestTexts(const char* service, std::size_t from = 0) {
    std::vector<std::string> texts;
    const std::vector<qz::platform::control::Call> calls = qz::platform::control::calls(service);
    for (std::size_t i = from; i < calls.size(); ++i) {
        const qz::platform::control::Call& c = calls[i];
        if (c.operation == "addListener" || c.operation == "removeListener") continue;
        std::string text = c.operation;
        for (std::size_t a = 0; a + 1 < c.arguments.size(); ++a) text += " " + c.arguments[a];
        texts.push_back(text);
    }
    return texts;
}

class StandInEngineTest : public ::testing::Test {
protected:
    // The engine's services start unavailable; the test makes available what it needs.
    void startEngine(const char* configuration) {
        qz::platform::control::reset();
        qz::base::config::Configuration::loadString(configuration);
        m_client = qz_sdk_createPelliumClient();
        bl::mgr::main::CInterfaceFactory::setPelliumClient(
            bl::mgr::main::CInterfaceFactory::Handle<qz::sdk::PelliumClient>(
                m_client, &qz::core::memory::control::none::shared()));
        m_main = qztest::startedAgent("BLMainManager");
    }
    // After the objects on the agent are gone.
    void stopEngine() {
        if (m_main.isAvailable()) m_main.getImplementation()->stop();
        bl::mgr::main::CInterfaceFactory::setPelliumClient({});
        if (m_client != nullptr) m_client->release();
        m_client = nullptr;
        qz::platform::control::reset();
        qz::base::config::Configuration::clear();
    }
    void onMain(std::function<void()> f) { ASSERT_TRUE(qztest::runOnAgent(m_main, f)); }

    qz::core::memory::DefaultModel m_model;
    qz::core::Agent m_main;
    qz::sdk::PelliumClient* m_client = nullptr;
    bl::mgr::main::CInterfaceFactory m_factory;
};
