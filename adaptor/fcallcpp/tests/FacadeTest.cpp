// The generic facade: attachment of the outside implementation, availability of its proxies,
// the order in which unavailability ends the facade's subscriptions, and calls handed in without
// a call record.

#include "ProbeWorld.h"

#include "fcallcpp/SimpleFacade.h"
#include "fcallcpp/testing/FacadeWorld.h"
#include "idl/fcallcpp/fcallcpptest/ProbeFacade.h"
#include "log/Context.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace probe {
namespace {

// An outside implementation of the client-side interface that only records its listeners.
class Outside : public sdk::Probe {
public:
    void GetVersion(void*) override {}
    void Configure(std::uint8_t, const std::vector<std::string>&, void*) override {}
    void stopNavi(void*) override {}
    void subscribeSpeed() override {}
    void unsubscribeSpeed() override {}
    void subscribeClearTurnList() override {}
    void unsubscribeClearTurnList() override {}
    bool addListener(IListener* listener) override {
        listeners.push_back(listener);
        return true;
    }
    bool removeListener(IListener* listener) override {
        removed.push_back(listener);
        return true;
    }
    bool dispatchNext(IListener*) override { return ++dispatched < 3; }

    std::vector<IListener*> listeners, removed;
    int dispatched = 0;
};

class ProbeFacade : public qz::iface::adaptor::fcallcpp::SimpleFacade<mgr::Probe, sdk::Probe> {
public:
    using SimpleFacade::SimpleFacade;
    void GetVersion(Call<GetVersionRecord>) override {}
    void Configure(Call<ConfigureRecord>) override {}
    void stopNavi(Call<stopNaviRecord>) override {}
    void signInSpeed(Registration<SpeedRecord>) override {}
    void signOutSpeed(SpeedRecord*) override {}
    void signInClearTurnList(Registration<ClearTurnListRecord>) override {}
    void signOutClearTurnList(ClearTurnListRecord*) override {}

    // What the facade's proxies saw when its subscriptions were ended.
    std::vector<bool> availableWhenCancelled;

protected:
    void cancelSubscriptions() override {
        availableWhenCancelled.push_back(getMaster().isAvailable());
    }
};

TEST(SimpleFacade, AvailabilityFollowsTheAttachedImplementationOnly) {
    ProbeFacade facade{Agent()};
    qz::comm::LocalProxy<mgr::Probe> local(Agent(),
                                           qz::core::AutoPtr<mgr::Probe>(&facade, nullptr));
    Proxy proxy(local, &facade.getMaster());
    Outside first, second;

    facade.attachImplementation(&first);
    ASSERT_EQ(1u, first.listeners.size());
    EXPECT_FALSE(proxy.isAvailable());
    facade.onAvailable(&second);  // not the attached one
    EXPECT_FALSE(proxy.isAvailable());
    facade.onAvailable(&first);
    EXPECT_TRUE(proxy.isAvailable());

    // A second implementation is refused while one is attached.
    EXPECT_FALSE(facade.attachImplementation(&second));
    EXPECT_TRUE(second.listeners.empty());
    EXPECT_TRUE(proxy.isAvailable());

    EXPECT_TRUE(facade.attachImplementation(nullptr));
    EXPECT_EQ(1u, first.removed.size());
    EXPECT_FALSE(proxy.isAvailable());
    // Subscriptions end while the proxies still see the facade available.
    EXPECT_EQ(std::vector<bool>{true}, facade.availableWhenCancelled);

    EXPECT_TRUE(facade.attachImplementation(&second));
    facade.onAvailable(&first);  // the old one no longer counts
    EXPECT_FALSE(proxy.isAvailable());
    facade.onAvailable(&second);
    EXPECT_TRUE(proxy.isAvailable());
    facade.onUnavailable(&first);
    EXPECT_TRUE(proxy.isAvailable());
    facade.onUnavailable(&second);
    EXPECT_FALSE(proxy.isAvailable());
    facade.attachImplementation(nullptr);
    EXPECT_EQ(1u, second.removed.size());
}

TEST(SimpleFacade, NotifyPendingDrainsTheImplementationAtOnce) {
    ProbeFacade facade{Agent()};
    Outside outside;
    facade.attachImplementation(&outside);
    facade.notifyPending(&outside);
    EXPECT_EQ(3, outside.dispatched);
}

using GeneratedFacade = qz::iface::adaptor::fcallcpp::com::quellor::navigation::ProbeFacade;
using FacadeRoad = qz::iface::adaptor::fcallcpp::testing::FacadeWorld<
    GeneratedFacade, Provider, fake::ProbeFakeHost, fake::ProbeRecordingListener>;
template <class Record>
using EmptyCall = qz::comm::InterfaceBase::Call<Record>;

// A slot handed a handle without a call record. An operation without argument fields needs no
// record to be forwarded: the implementation is called, and its answer, or its going away, only
// ends the call. One with argument fields has nothing to forward: it is ignored with a WARN. With
// no implementation attached there is nobody to answer and nothing to say.
struct EmptyCallCase {
    const char* name;
    bool attached;                          // and available
    void (*call)(GeneratedFacade& facade);  // the slot with an empty handle
    const char* hostHears;                  // the implementation's method; null: nothing
    void (*end)(FacadeRoad& road, void* token);
    const char* logged;  // the WARN's record name; null: no WARN
};

void answerGetVersion(FacadeRoad& road, void* token) { road.host.listener()->onGetVersion(token, 7); }
void answerStopNaviError(FacadeRoad& road, void* token) {
    road.host.listener()->onStopNaviError(token);
}
void hostGoesAway(FacadeRoad& road, void*) { road.facade->onUnavailable(&road.host); }

const EmptyCallCase kEmptyCalls[] = {
    {"GetVersion answered", true,
     [](GeneratedFacade& f) { f.GetVersion(EmptyCall<mgr::Probe::GetVersionRecord>()); },
     "GetVersion", &answerGetVersion, nullptr},
    {"stopNavi answered with an error", true,
     [](GeneratedFacade& f) { f.stopNavi(EmptyCall<mgr::Probe::stopNaviRecord>()); }, "stopNavi",
     &answerStopNaviError, nullptr},
    {"stopNavi pending when the host goes away", true,
     [](GeneratedFacade& f) { f.stopNavi(EmptyCall<mgr::Probe::stopNaviRecord>()); }, "stopNavi",
     &hostGoesAway, nullptr},
    {"Configure", true,
     [](GeneratedFacade& f) { f.Configure(EmptyCall<mgr::Probe::ConfigureRecord>()); }, nullptr,
     nullptr, "ConfigureArg"},
    {"GetVersion detached", false,
     [](GeneratedFacade& f) { f.GetVersion(EmptyCall<mgr::Probe::GetVersionRecord>()); }, nullptr,
     nullptr, nullptr},
    {"Configure detached", false,
     [](GeneratedFacade& f) { f.Configure(EmptyCall<mgr::Probe::ConfigureRecord>()); }, nullptr,
     nullptr, nullptr},
};

TEST(SimpleFacade, ACallWithoutCallRecordIsForwardedOnlyWithoutArgumentFields) {
    for (const EmptyCallCase& c : kEmptyCalls) {
        SCOPED_TRACE(c.name);
        qztest::LogCapture log;
        FacadeRoad road(c.attached);
        if (c.attached) {
            ASSERT_TRUE(road.available());
        }
        c.call(*road.facade);

        const auto heard = road.host.events();
        if (c.hostHears == nullptr) {
            EXPECT_TRUE(heard.empty());
            EXPECT_EQ(0u, road.facade->pendingCalls());
        } else {
            ASSERT_EQ(1u, heard.size());
            EXPECT_EQ(c.hostHears, heard[0].name);
            EXPECT_EQ("", heard[0].arguments);
            EXPECT_EQ(1u, road.facade->pendingCalls());
            c.end(road, heard[0].token);
            EXPECT_EQ(0u, road.facade->pendingCalls());
        }
        road.settleAll();
        // Nobody called, so nobody is answered.
        for (const auto& event : road.listener.events()) {
            EXPECT_TRUE(event.name == "onAvailable" || event.name == "onUnavailable") << event.name;
        }

        std::vector<std::string> ignored;
        for (const std::string& text : log.texts(qz::base::log::LEVEL_WARN)) {
            EXPECT_EQ(std::string::npos, text.find("dropping an answer")) << text;
            if (text.find("without a call record") != std::string::npos) ignored.push_back(text);
        }
        if (c.logged == nullptr) {
            EXPECT_TRUE(ignored.empty());
        } else {
            ASSERT_EQ(1u, ignored.size());
            EXPECT_EQ(0u, ignored[0].find("ignoring a call of ")) << ignored[0];
            EXPECT_NE(std::string::npos, ignored[0].find(c.logged)) << ignored[0];
        }
    }
}

// A sign-in slot handed an empty handle has nobody to serve: nothing reaches the implementation,
// and the slot says so.
TEST(SimpleFacade, ASignInWithoutRegistrationIsIgnoredWithAWarn) {
    qztest::LogCapture log;
    FacadeRoad road(true);
    ASSERT_TRUE(road.available());
    road.facade->signInSpeed(qz::comm::InterfaceBase::Registration<mgr::Probe::SpeedRecord>());
    road.settleAll();
    EXPECT_TRUE(road.host.events().empty());
    const auto warned = log.texts(qz::base::log::LEVEL_WARN);
    ASSERT_EQ(1u, warned.size());
    EXPECT_EQ(0u, warned[0].find("ignoring a sign-in of ")) << warned[0];
    EXPECT_NE(std::string::npos, warned[0].find("Speed")) << warned[0];
}

}  // namespace
}  // namespace probe
