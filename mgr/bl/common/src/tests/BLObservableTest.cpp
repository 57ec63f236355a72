#include "common/BLObservable.h"
#include "common/ObserverWalk.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace bl {
namespace mgr {
namespace common {
namespace {

enum class Property { A = 0, B = 1, C = 2 };

class Provider : public BLObservable<Property> {};

// Records each call; an optional action runs inside onUpdate.
class RecordingObserver : public BLObserver<Property> {
public:
    void onUpdate(const Property& id) override {
        m_calls.push_back(id);
        if (m_action) m_action(id);
    }
    std::vector<Property> m_calls;
    std::function<void(Property)> m_action;
};

TEST(BLObservableTest, AnnouncementsReachOnlyTheObserversOfThatProperty) {
    Provider provider;
    RecordingObserver first, second;
    provider.registerObserver(&first, {Property::A, Property::B});
    provider.registerObserver(&second, {Property::B});

    provider.notifyObservers(Property::A);
    provider.notifyObservers(Property::B);
    provider.notifyObservers(Property::C);

    EXPECT_EQ(first.m_calls, (std::vector<Property>{Property::A, Property::B}));
    EXPECT_EQ(second.m_calls, (std::vector<Property>{Property::B}));
}

TEST(BLObservableTest, RegistrationReportsAnnouncedPropertiesAtOnceInListOrder) {
    Provider provider;
    provider.notifyObservers(Property::C);  // nobody observes it yet: still counts as announced
    provider.notifyObservers(Property::A);

    RecordingObserver observer;
    provider.registerObserver(&observer, {Property::B, Property::C, Property::A});
    EXPECT_EQ(observer.m_calls, (std::vector<Property>{Property::C, Property::A}));
}

TEST(BLObservableTest, ImmediateReportRunsWithoutTheLockHeld) {
    Provider provider;
    provider.notifyObservers(Property::A);
    RecordingObserver other;
    RecordingObserver observer;
    // Registering another observer and announcing from inside onUpdate would deadlock if the
    // lock were still held.
    observer.m_action = [&](Property) {
        provider.registerObserver(&other, {Property::B});
        provider.notifyObservers(Property::B);
    };
    provider.registerObserver(&observer, {Property::A});
    EXPECT_EQ(observer.m_calls, (std::vector<Property>{Property::A}));
    EXPECT_EQ(other.m_calls, (std::vector<Property>{Property::B}));
}

TEST(BLObservableTest, RegisteringAgainReplacesTheEarlierList) {
    Provider provider;
    RecordingObserver observer;
    provider.registerObserver(&observer, {Property::A});
    provider.registerObserver(&observer, {Property::B});

    provider.notifyObservers(Property::A);
    provider.notifyObservers(Property::B);
    EXPECT_EQ(observer.m_calls, (std::vector<Property>{Property::B}));
}

TEST(BLObservableTest, AnIdNamedTwiceIsServedTwiceAndRemovedTwice) {
    Provider provider;
    RecordingObserver observer;
    provider.registerObserver(&observer, {Property::A, Property::A});
    provider.notifyObservers(Property::A);
    EXPECT_EQ(observer.m_calls, (std::vector<Property>{Property::A, Property::A}));

    // The announced id is reported once per listed occurrence, the old pair is gone.
    observer.m_calls.clear();
    provider.registerObserver(&observer, {Property::A});
    EXPECT_EQ(observer.m_calls, (std::vector<Property>{Property::A}));
    observer.m_calls.clear();
    provider.notifyObservers(Property::A);
    EXPECT_EQ(observer.m_calls, (std::vector<Property>{Property::A}));
}

TEST(BLObservableTest, DeregistrationEndsCallsAndUnknownObserversAreIgnored) {
    Provider provider;
    RecordingObserver observer, stranger, remaining;
    provider.registerObserver(&observer, {Property::A});
    provider.registerObserver(&remaining, {Property::A});
    provider.deregisterObserver(&stranger);
    provider.deregisterObserver(&observer);

    provider.notifyObservers(Property::A);
    EXPECT_TRUE(observer.m_calls.empty());
    EXPECT_EQ(remaining.m_calls, (std::vector<Property>{Property::A}));
}

TEST(BLObservableTest, AnAnnouncementWorksOnTheObserversRegisteredWhenItStarted) {
    Provider provider;
    RecordingObserver first, second, late;
    // The first observer removes the second and adds a third during one announcement: the
    // second is still called for it, the third only for the next.
    first.m_action = [&](Property) {
        if (first.m_calls.size() == 1) {
            provider.deregisterObserver(&second);
            provider.registerObserver(&late, {Property::B});
        }
    };
    provider.registerObserver(&first, {Property::A});
    provider.registerObserver(&second, {Property::A});

    provider.notifyObservers(Property::A);
    EXPECT_EQ(second.m_calls.size(), 1u);
    EXPECT_TRUE(late.m_calls.empty());

    provider.notifyObservers(Property::A);
    EXPECT_EQ(first.m_calls.size(), 2u);
    EXPECT_EQ(second.m_calls.size(), 1u);
}

TEST(BLObservableTest, ConcurrentRegistrationAndAnnouncementsStayConsistent) {
    Provider provider;
    RecordingObserver steady;
    provider.registerObserver(&steady, {Property::A});
    const int rounds = 2000;
    std::thread churn([&] {
        std::vector<RecordingObserver> transient(8);
        for (int i = 0; i < rounds; ++i) {
            RecordingObserver& observer = transient[static_cast<std::size_t>(i) % transient.size()];
            provider.registerObserver(&observer, {Property::B});
            provider.deregisterObserver(&observer);
        }
    });
    for (int i = 0; i < rounds; ++i) provider.notifyObservers(Property::A);
    churn.join();
    EXPECT_EQ(steady.m_calls.size(), static_cast<std::size_t>(rounds));
}

// A member that deregisters itself and the next one during a walk: the walk goes on over the
// copy, the one gone meanwhile is not told, and a later walk tells only who is left.
TEST(ObserverWalkTest, MembersGoneDuringTheWalkAreSkipped) {
    int a = 0, b = 0, c = 0;
    std::set<int*> live{&a, &b, &c};
    std::vector<int*> told;
    forEachLive(live, [&](int* member) {
        told.push_back(member);
        if (told.size() == 1) {
            live.erase(member);
            for (int* other : {&a, &b, &c}) {
                if (other != member && live.count(other) != 0) {
                    live.erase(other);
                    break;
                }
            }
        }
    });
    EXPECT_EQ(told.size(), 2u);
    EXPECT_EQ(live.size(), 1u);
    EXPECT_EQ(live.count(told.back()), 1u);
    told.clear();
    forEachLive(live, [&](int* member) { told.push_back(member); });
    EXPECT_EQ(told, std::vector<int*>(live.begin(), live.end()));
}

}  // namespace
}  // namespace common
}  // namespace mgr
}  // namespace bl
