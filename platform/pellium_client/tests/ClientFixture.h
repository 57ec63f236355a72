/*
 * Gives each test a new client between two journal resets. The first reset comes before creation,
 * so the factory call stays in the journal as its first entry.
 */
#pragma once

// The engine client made fresh for each test, with a clean control journal.

#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"

#include <gtest/gtest.h>

#include <vector>

namespace platformtest {

namespace control = qz::platform::control;

class PelliumClientStandIn : public ::testing::Test {
protected:
    void SetUp() override {
        control::reset();
        m_client = qz_sdk_createPelliumClient();
        ASSERT_NE(m_client, nullptr);
    }
    void TearDown() override {
        if (m_client != nullptr) {
            m_client->release();
        }
        control::reset();
    }

    // Falls back to a default-constructed call, since back() on an empty vector is undefined.
    const control::Call lastCall() {
        const std::vector<control::Call> calls = control::calls("PelliumClient");
        return calls.empty() ? control::Call() : calls.back();
    }

    qz::sdk::PelliumClient* m_client = nullptr;
};

}  // namespace platformtest
