// The NavDataUpdate facade over a fake connection; the generic suite covers calls, answers and
// subscriptions. The sign-outs below are the generic facade's, shared by every interface's.

#include "FacadeSuites.h"

#include "idl/jsonws/navigation/NavDataUpdateProvider.h"
#include "idl/testing/navigation/NavDataUpdate.h"
#include "log/Context.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

QZ_JSON_FACADE_TESTS(navigation, NavDataUpdate);

namespace qz::iface::adaptor::jsonws::test {
namespace {

namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
using Status = mgr::NavDataUpdate::UpdateStatusAttribute;

class NavDataUpdateFacadeTest : public FacadeWorld<NavDataUpdateFacadeKind> {
protected:
    NavDataUpdateFacadeTest()
        : FacadeWorld<NavDataUpdateFacadeKind>("com.quellor.navigation.NavDataUpdate") {}

    // The types of the messages the facade sent since the last call.
    std::vector<std::string> sentTypes() {
        std::vector<std::string> types;
        for (const Json::Value& message : sent()) types.push_back(message["type"].asString());
        return types;
    }
};

// Two sign-ins send one "register"; the first sign-out sends nothing, the second "unregister".
// A sign-out of a registration that is not in the emptied list still asks the transport to
// unregister, and the transport says it knows no such signal.
TEST_F(NavDataUpdateFacadeTest, TheLastSignOutUnregistersAlsoForARegistrationNotInTheList) {
    qztest::LogCapture log;
    connect();
    using Subscription = comm::Callback<Caller, core::ResourcesBinder>::Subscription<Status>;
    Subscription* subscriptions[2] = {nullptr, nullptr};
    runner.run([&] {
        for (Subscription*& subscription : subscriptions)
            subscription = caller.makeSubscription<Status>(proxy);
    });
    settle();
    ASSERT_NE(nullptr, subscriptions[0]);
    ASSERT_NE(nullptr, subscriptions[1]);
    EXPECT_EQ((std::vector<std::string>{"register"}), sentTypes());

    runner.run([&] { subscriptions[0]->signOut(); });
    settle();
    EXPECT_TRUE(sentTypes().empty());
    runner.run([&] { subscriptions[1]->signOut(); });
    settle();
    EXPECT_EQ((std::vector<std::string>{"unregister"}), sentTypes());
    EXPECT_FALSE(log.contains(base::log::LEVEL_ERROR, "unregisterSignal: signal not registered: "));

    mgr::NavDataUpdate::UpdateStatusRecord stray;
    runner.run([&] { facade->signOutUpdateStatus(&stray); });
    settle();
    EXPECT_TRUE(sentTypes().empty());
    EXPECT_TRUE(log.contains(base::log::LEVEL_ERROR,
                             "unregisterSignal: signal not registered: PelliumBL."
                             "com.quellor.navigation.NavDataUpdate.UpdateStatus"));
    caller.take();
}

}  // namespace
}  // namespace qz::iface::adaptor::jsonws::test
