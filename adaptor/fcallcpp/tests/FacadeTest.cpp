// The generic facade: attachment of the outside implementation, availability of its proxies and
// the order in which unavailability ends the facade's subscriptions.

#include "ProbeWorld.h"

#include "fcallcpp/SimpleFacade.h"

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

}  // namespace
}  // namespace probe
