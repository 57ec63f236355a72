// The application object before start: one object per process, its three argument lists and
// the operations that fill the BL's list.

#include "qz_bl/PelliumBLImpl.h"

#include "application/IManagerFactory.h"
#include "version/Tag.h"
#include "qztest/CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using qz::sdk::PelliumBLImpl;
using Strings = std::vector<std::string>;

// Checks the process-wide application object while nothing is started: its argument lists, its
// version text, and the null its getters answer. The object outlives a single test, so the fixture
// releases it after each one, and the next test begins with lists that hold just their program
// names. The two tests at the end need no object. They read the factory registry, which static
// registration has filled before main runs, and compare names and order.
class ApplicationObject : public ::testing::Test {
protected:
    // GoogleTest calls this even when a fatal ASSERT has ended the test body, so arguments
    // appended by a failed test do not reach the next one.
    void TearDown() override { PelliumBLImpl::instance()->release(); }
};

// Arguments serve as the mark that tells the old object from a new one. Comparing addresses after
// the release would prove nothing, since a new object may be given the same address.
TEST_F(ApplicationObject, FactoryReturnsOneObjectUntilReleased) {
    qz::sdk::PelliumBL* first = qz_sdk_createPelliumBL();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(qz_sdk_createPelliumBL(), first);

    first->setArguments(Strings{"--a.b=1"});
    EXPECT_EQ(first->release(), 0);

    // The argument getters are called on the implementation class, hence the downcast from the
    // interface pointer. The pointer in first is not used again after the release.
    auto* fresh = static_cast<PelliumBLImpl*>(qz_sdk_createPelliumBL());
    ASSERT_NE(fresh, nullptr);
    // Compares the whole list: an object that had survived the release would answer
    // "qz_pellium_bl" followed by "--a.b=1".
    EXPECT_EQ(fresh->getBlArguments(), Strings{"qz_pellium_bl"});
}

TEST_F(ApplicationObject, ListsStartWithTheirProgramNames) {
    PelliumBLImpl* bl = PelliumBLImpl::instance();
    EXPECT_EQ(bl->getBlArguments(), Strings{"qz_pellium_bl"});
    EXPECT_EQ(bl->getClientArguments(), Strings{"qz_pellium_client"});
    EXPECT_EQ(bl->getPosArguments(), Strings{"qz_pos"});
}

struct ArgumentCase {
    const char* what;
    // A plain function pointer, so a case's lambda must capture nothing. It gets the object as its
    // parameter instead.
    void (*apply)(PelliumBLImpl&);
    Strings expected;  // blArguments after the first entry
};

QZ_CASE_PRINTS_NAME(ArgumentCase)

class ArgumentLists : public ApplicationObject, public ::testing::WithParamInterface<ArgumentCase> {};

// Each case runs on its own object, because the fixture releases it in between. The program name
// is put in front of the case's entries, so the last case compares against "qz_pellium_bl",
// "--a=1", "--config+=f.ini", "--a=1".
TEST_P(ArgumentLists, AppendInCallOrder) {
    PelliumBLImpl* bl = PelliumBLImpl::instance();
    GetParam().apply(*bl);
    Strings expected{"qz_pellium_bl"};
    // GetParam() returns a reference to the one stored parameter, so both iterators belong to the
    // same vector.
    expected.insert(expected.end(), GetParam().expected.begin(), GetParam().expected.end());
    EXPECT_EQ(bl->getBlArguments(), expected);
    EXPECT_EQ(bl->getClientArguments(), Strings{"qz_pellium_client"}) << "only start fills it";
}

// Lets a string literal stand in a char* array shaped like main's argv. Writing through the result
// would be undefined behaviour, so it is only for callees that read the text.
char* text(const char* s) { return const_cast<char*>(s); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentLists,
    ::testing::Values(
        ArgumentCase{"argv with only the program name",
                     [](PelliumBLImpl& bl) {
                         // With argc 1 the only entry is the skipped program name, so nothing is
                         // left to append.
                         char* argv[] = {text("host")};
                         bl.setArguments(1, argv);
                     },
                     {}},
        ArgumentCase{"argv skips its program name",
                     [](PelliumBLImpl& bl) {
                         // Entry 0, "host", is dropped and entries 1 and 2 are appended. The
                         // overload that takes a vector of strings drops nothing, as a later case
                         // shows.
                         char* argv[] = {text("host"), text("--x.y=1"), text("--z")};
                         EXPECT_EQ(bl.setArguments(3, argv), 0);
                     },
                     {"--x.y=1", "--z"}},
        ArgumentCase{"argc 0 and a null vector append nothing",
                     [](PelliumBLImpl& bl) {
                         // Both calls act on the same object, so one empty expectation covers
                         // them. The second claims two entries but passes no array, so the count
                         // alone must not lead to a read.
                         bl.setArguments(0, nullptr);
                         bl.setArguments(2, nullptr);
                     },
                     {}},
        ArgumentCase{"a vector keeps its first entry",
                     [](PelliumBLImpl& bl) { EXPECT_EQ(bl.setArguments(Strings{"host", "--a=1"}), 0); },
                     {"host", "--a=1"}},
        ArgumentCase{"an empty vector appends nothing",
                     [](PelliumBLImpl& bl) { bl.setArguments(Strings{}); }, {}},
        ArgumentCase{"configuration text becomes a config entry",
                     [](PelliumBLImpl& bl) {
                         // Empty text is not skipped: it still adds an entry, the bare prefix
                         // "--config+=".
                         EXPECT_EQ(bl.addConfig(""), 0);
                         bl.addConfig("/etc/qz.ini");
                     },
                     {"--config+=", "--config+=/etc/qz.ini"}},
        ArgumentCase{"duplicates stay, in call order",
                     [](PelliumBLImpl& bl) {
                         // A later call neither replaces earlier entries nor removes equal ones.
                         // The two "--a=1" entries stay on either side of the config entry.
                         bl.setArguments(Strings{"--a=1"});
                         bl.addConfig("f.ini");
                         bl.setArguments(Strings{"--a=1"});
                     },
                     {"--a=1", "--config+=f.ini", "--a=1"}}),
    qztest::caseName);

TEST_F(ApplicationObject, VersionIsFixedAndAvailableBeforeStart) {
    PelliumBLImpl* bl = PelliumBLImpl::instance();
    const std::string version = bl->getVersion();
    EXPECT_NE(version.find("qz_bl"), std::string::npos) << version;
    EXPECT_EQ(bl->getVersion(), version);

    // The application's version tag, registered at load, carries the same text.
    int tags = 0;
    // The registry can hold tags of other units, so the loop looks at all of them and picks the
    // application's by name.
    for (std::size_t i = 0; i < qz::base::version::Tag::count(); ++i) {
        const auto& record = qz::base::version::Tag::at(i);
        if (record.m_Name != "qz_bl") continue;
        ++tags;
        EXPECT_EQ(record.m_Kind, qz::base::version::Tag::APPLICATION);
        EXPECT_EQ(record.m_Tag, version);
    }
    // Without this count the test would pass when no tag matched, because the expectations inside
    // the loop would never run.
    EXPECT_EQ(tags, 1);
}

// Pins what a host meets if it asks too early: null from these getters, and true from the three
// setters when they are handed null.
TEST_F(ApplicationObject, GettersAnswerNullAndSettersAcceptBeforeStart) {
    PelliumBLImpl* bl = PelliumBLImpl::instance();
    EXPECT_EQ(bl->getDestinationMemory(), nullptr);
    EXPECT_EQ(bl->getEngineering(), nullptr);
    EXPECT_EQ(bl->getFreeTextSearch(), nullptr);
    EXPECT_EQ(bl->getLifecycle(), nullptr);
    EXPECT_EQ(bl->getRouting(), nullptr);
    EXPECT_EQ(bl->getRouteInfosExtension(), nullptr);
    EXPECT_EQ(bl->getSafetyExtension(), nullptr);
    EXPECT_EQ(bl->getSpeech(), nullptr);
    EXPECT_EQ(bl->getLocationInput(), nullptr);
    EXPECT_EQ(bl->getMap(), nullptr);
    EXPECT_EQ(bl->getEtcExtension(), nullptr);
    EXPECT_EQ(bl->getEvCsPPoi(), nullptr);
    EXPECT_EQ(bl->getNavDataUpdate(), nullptr);
    EXPECT_EQ(bl->getPOI(), nullptr);
    EXPECT_EQ(bl->getGuidance(), nullptr);
    EXPECT_EQ(bl->getTraffic(), nullptr);
    EXPECT_EQ(bl->getTrafficInfoExtension(), nullptr);
    EXPECT_EQ(bl->getNaviCloud(), nullptr);
    EXPECT_EQ(bl->getNavMiddleware(), nullptr);
    EXPECT_EQ(bl->getCluster(), nullptr);
    EXPECT_TRUE(bl->setExtHall(nullptr));
    EXPECT_TRUE(bl->setLocation(nullptr));
    EXPECT_TRUE(bl->setSpeechService(nullptr));
}

// The framework's own factories, in their order, whatever the link order of their units.
TEST(FrameworkFactories, AreRegisteredAtLoadInTheirOrder) {
    const Strings framework{"SystemInformationServer", "LogFactories", "TimerServiceManagerInstance",
                            "TimerManagerInstance"};
    Strings names;
    for (const auto& factory : qz::app::manager::factoryRegistry()) {
        const std::string name = factory->getName();
        // Other factories may sit between these four, so only their relative order counts. A
        // missing name or one registered twice still makes the lists differ.
        if (std::find(framework.begin(), framework.end(), name) != framework.end()) names.push_back(name);
    }
    EXPECT_EQ(names, framework);
}

// Facades first, then providers, each in the order of the registration table, each once; none
// is internal.
TEST(InProcessFactories, AreRegisteredAtLoadInTableOrder) {
    Strings names;
    for (const auto& factory : qz::app::manager::factoryRegistry()) {
        const std::string name = factory->getName();
        // A prefix test: with start position 0, rfind can match only at the beginning of the name.
        if (name.rfind("FCallCpp", 0) != 0) continue;
        names.push_back(name);
        EXPECT_FALSE(factory->isInternal()) << name;
        EXPECT_EQ(factory->createShared(), nullptr) << name;
    }
    // The parentheses around the list are needed, since the preprocessor would otherwise split the
    // macro's arguments at the commas between the braces. A factory added to, removed from or
    // moved within the registration table needs the same change here.
    EXPECT_EQ(names, (Strings{"FCallCppFacadeVicsOnHorizon", "FCallCppFacadeExtCanMsgService",
                              "FCallCppFacadeExtHall", "FCallCppFacadeExtHallProperties",
                              "FCallCppFacadeNavigationExtAgent", "FCallCppFacadeLocation",
                              "FCallCppFacadeSpeechService", "FCallCppProviderDestinationMemory",
                              "FCallCppProviderEngineering",
                              "FCallCppProviderFreeTextSearch",
                              "FCallCppProviderGuidance",
                              "FCallCppProviderLifecycle",
                              "FCallCppProviderLocationInput",
                              "FCallCppProviderMap",
                              "FCallCppProviderNavDataUpdate",
                              "FCallCppProviderPOI",
                              "FCallCppProviderPosition",
                              "FCallCppProviderRouting",
                              "FCallCppProviderRouteInfosExtension",
                              "FCallCppProviderSafetyExtension",
                              "FCallCppProviderSpeech",
                              "FCallCppProviderTraffic",
                              "FCallCppProviderTrafficInfoExtension",
                              "FCallCppProviderNaviCloud",
                              "FCallCppProviderEtcExtension",
                              "FCallCppProviderEvCsPPoi",
                              "FCallCppProviderNavMiddleware",
                              "FCallCppProviderWrapperControl",
                              "FCallCppProviderWrapperKeyboardControl",
                              "FCallCppProviderWrapperPopupControl",
                              "FCallCppProviderWrapperBluetoothControl",
                              "FCallCppProviderWrapperCanControl",
                              "FCallCppProviderWrapperCcfControl",
                              "FCallCppProviderAdas",
                              "FCallCppProviderHomeTile",
                              "FCallCppProviderWrapperVicsFM",
                              "FCallCppProviderCluster"}));
}

}  // namespace
