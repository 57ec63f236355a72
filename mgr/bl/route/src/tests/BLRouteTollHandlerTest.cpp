// The toll handler collects fees per route and tells its observers once the fees they wait
// for are complete; the fee text of the arrival information.

#include "route/BLRouteTollHandler.h"

#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using bl::mgr::route::BLRouteTollHandler;
using bl::mgr::route::RouteTollData;
using bl::mgr::route::RouteTollDataMap;

// Complete once the routes it waits for all have a fee.
struct Observer : bl::mgr::route::IBLRouteTollHandlerObserver {
    std::vector<std::uint32_t> simpleRoutes;
    std::vector<std::uint32_t> alternativeRoutes;
    int simpleNotified = 0;
    int alternativesNotified = 0;
    std::vector<std::size_t> askedSizes;
    // Both questions share this rule: complete means that every wanted handle has an entry,
    // whatever its fee. Waiting for {4, 5} with only 4 stored gives false; extra entries do no
    // harm.
    bool complete(const std::vector<std::uint32_t>& wanted, const RouteTollDataMap& data) {
        askedSizes.push_back(data.size());
        // Without this line an observer that waits for nothing would be complete at once. The
        // first test relies on it to keep the simple flag pending.
        if (wanted.empty()) return false;
        for (std::uint32_t handle : wanted) {
            if (data.count(handle) == 0) return false;
        }
        return true;
    }
    bool isRouteTollSimpleComplete(RouteTollDataMap data) override { return complete(simpleRoutes, data); }
    bool isRouteTollAlternativesComplete(RouteTollDataMap data) override {
        return complete(alternativeRoutes, data);
    }
    void onNotifyRouteTollSimple() override { ++simpleNotified; }
    void onNotifyRouteTollAlternatives() override { ++alternativesNotified; }
};

TEST(RouteTollHandler, FeesAreKeptPerRouteAndReplacedAndDeleted) {
    qztest::LogCapture capture;
    BLRouteTollHandler handler;
    Observer observer;
    handler.addTollHandlerObserver(&observer);
    handler.setSimpleRouteTollPending(true);
    // Setting the flag already asks the observer, so that question is cleared. The pending flag
    // then makes the check below mean something, since a stored fee would lead to a new question.
    observer.askedSizes.clear();

    // Handle 0 names no route: nothing stored, nobody asked.
    handler.addRouteTollAlternativeState(0, RouteTollData{500, "EUR"});
    EXPECT_TRUE(handler.tollData().empty());
    EXPECT_TRUE(observer.askedSizes.empty());

    handler.addRouteTollAlternativeState(3, RouteTollData{500, "EUR"});
    // The second fee for handle 3 replaces fee and currency together: 500 EUR becomes 720 JPY and
    // the map still has one entry.
    handler.addRouteTollAlternativeState(3, RouteTollData{720, "JPY"});
    ASSERT_EQ(handler.tollData().size(), 1u);
    EXPECT_EQ(handler.tollData().at(3).fee, 720u);
    EXPECT_EQ(handler.tollData().at(3).currency, "JPY");

    handler.deleteTollData(9);
    EXPECT_TRUE(capture.contains(qz::base::log::LEVEL_DEBUG, "deleteTollData Fail,There is no routeHandle=9"));
    EXPECT_EQ(handler.tollData().size(), 1u);
    handler.deleteTollData(3);
    EXPECT_TRUE(capture.contains(qz::base::log::LEVEL_DEBUG, "deleteTollData Success,routeHandle=3"));
    EXPECT_TRUE(handler.tollData().empty());
}

// Which observers hear of completeness, and when the pending flags clear.
TEST(RouteTollHandler, APendingFlagCompletesOnlyWhenTheLastObserverAsked) {
    struct Case {
        const char* name;
        int observers;  // 0, 1 or 2 registered
        bool secondSaysComplete;
        bool completes;
    };
    // In the third case the earlier observer is complete but is not notified either: the answer of
    // the one asked last decides for both.
    const std::vector<Case> cases = {
        {"no observer never completes", 0, false, false},
        {"one observer that is complete", 1, false, true},
        {"two observers, the later one in set order says no", 2, false, false},
        {"two observers, both complete", 2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qztest::LogCapture capture;
        BLRouteTollHandler handler;
        Observer observers[2];
        observers[0].simpleRoutes = observers[0].alternativeRoutes = {1};
        observers[1].simpleRoutes = observers[1].alternativeRoutes = {c.secondSaysComplete ? 1u : 2u};
        // Set order is by address: the later observer is asked last.
        Observer* first = &observers[0] < &observers[1] ? &observers[0] : &observers[1];
        Observer* last = first == &observers[0] ? &observers[1] : &observers[0];
        if (c.observers == 1) {
            handler.addTollHandlerObserver(&observers[0]);
            // Adding the observer again or adding null has to change nothing: the check for
            // exactly one notification below would fail if it were held twice.
            handler.addTollHandlerObserver(&observers[0]);
            handler.addTollHandlerObserver(nullptr);
        }
        if (c.observers == 2) {
            first->simpleRoutes = first->alternativeRoutes = {1};
            last->simpleRoutes = last->alternativeRoutes = {c.secondSaysComplete ? 1u : 2u};
            handler.addTollHandlerObserver(&observers[0]);
            handler.addTollHandlerObserver(&observers[1]);
        }
        // The fee is stored before either flag is set, so a complete case finishes inside the two
        // setter calls and needs no later fee.
        handler.addRouteTollAlternativeState(1, RouteTollData{100, "EUR"});
        handler.setSimpleRouteTollPending(true);
        handler.setMultiRouteTollPending(true);
        EXPECT_EQ(handler.simpleRouteTollPending(), !c.completes);
        EXPECT_EQ(handler.multiRouteTollPending(), !c.completes);
        int notified = 0;
        for (int i = 0; i < c.observers; ++i) {
            notified += observers[i].simpleNotified + observers[i].alternativesNotified;
            EXPECT_EQ(observers[i].simpleNotified, c.completes ? 1 : 0);
        }
        if (!c.completes) {
            EXPECT_EQ(notified, 0);
            EXPECT_TRUE(capture.contains(qz::base::log::LEVEL_DEBUG, "Simple route Toll not finish yet"));
            EXPECT_TRUE(capture.contains(qz::base::log::LEVEL_DEBUG, "Multi route Toll not finish yet"));
        }
    }
}

// A flag waits for later fees: the fee that completes it notifies once, and no later fee
// notifies again.
TEST(RouteTollHandler, ALaterFeeCompletesTheWaitOnce) {
    BLRouteTollHandler handler;
    Observer observer;
    observer.alternativeRoutes = {4, 5};
    handler.addTollHandlerObserver(&observer);
    handler.setMultiRouteTollPending(true);
    // A fee of 0 counts as known, since completeness looks for the handle and not the amount.
    handler.addRouteTollAlternativeState(4, RouteTollData{0, "EUR"});
    // Called without fee data, this does not complete route 5: only handle 4 satisfies the wait,
    // so the flag stays pending until the 300 below arrives.
    handler.addRouteTollAlternativeState(5);
    EXPECT_EQ(observer.alternativesNotified, 0);
    EXPECT_TRUE(handler.multiRouteTollPending());
    handler.addRouteTollAlternativeState(5, RouteTollData{300, "EUR"});
    EXPECT_EQ(observer.alternativesNotified, 1);
    EXPECT_FALSE(handler.multiRouteTollPending());
    // By now the flag is clear, so a changed fee for route 5 is not announced and the count stays
    // at 1.
    handler.addRouteTollAlternativeState(5, RouteTollData{310, "EUR"});
    EXPECT_EQ(observer.alternativesNotified, 1);
    // The simple route's wait is its own.
    EXPECT_EQ(observer.simpleNotified, 0);

    handler.removeTollHandlerObserver(&observer);
    // Fees for 4 and 5 are both stored, yet with the observer gone nobody can declare them
    // complete and the flag stays set.
    handler.setMultiRouteTollPending(true);
    EXPECT_TRUE(handler.multiRouteTollPending());
    EXPECT_EQ(observer.alternativesNotified, 1);
}

// Each walk takes the observers as they are then: one that leaves when told the alternatives
// are complete is not asked about the simple route in the same check.
TEST(RouteTollHandler, AnObserverThatLeavesIsNotAskedAgainInTheSameCheck) {
    BLRouteTollHandler handler;
    // Removes itself from inside the handler's own notification, so the handler's walk must
    // survive a change of its observer set.
    struct Leaver : Observer {
        BLRouteTollHandler* handler = nullptr;
        int simpleAsked = 0;
        bool isRouteTollSimpleComplete(RouteTollDataMap data) override {
            ++simpleAsked;
            return Observer::isRouteTollSimpleComplete(data);
        }
        void onNotifyRouteTollAlternatives() override {
            Observer::onNotifyRouteTollAlternatives();
            handler->removeTollHandlerObserver(this);
        }
    } leaver;
    leaver.handler = &handler;
    leaver.alternativeRoutes = {4};
    // Route 9 never gets a fee, so the simple wait stays pending and the later check would have
    // reason to ask again.
    leaver.simpleRoutes = {9};
    handler.addTollHandlerObserver(&leaver);
    handler.addRouteTollAlternativeState(4, RouteTollData{100, "EUR"});
    handler.setSimpleRouteTollPending(true);
    EXPECT_EQ(leaver.simpleAsked, 1);
    // Route 4 has its fee, so the alternatives complete here, the observer leaves, and the simple
    // question that follows finds it gone: simpleAsked stays at 1 from the call before.
    handler.setMultiRouteTollPending(true);
    EXPECT_EQ(leaver.alternativesNotified, 1);
    EXPECT_EQ(leaver.simpleAsked, 1);
}

TEST(RouteTollFee, TextOfTheArrivalInformation) {
    struct Case {
        float fee;
        const char* currency;
        std::string text;
    };
    // The fee is rounded to a whole number: 1234.6 gives 1235 and 12.3 gives 12. JPY is the one
    // code here not copied into the text, and an empty currency still leaves the space after the
    // number.
    const std::vector<Case> cases = {
        {1234.6f, "JPY", "1235 \xef\xbf\xa5"},
        {12.3f, "EUR", "12 EUR"},
        {0.0f, "EUR", "0 EUR"},
        {7.5f, "", "8 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(bl::mgr::route::formatTollFee(c.fee, c.currency), c.text);
    }
}

}  // namespace
