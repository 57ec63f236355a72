// Speech in process, end to end with real agents: a client object of the provider, the recording
// fake server behind the published interface, and a recording listener. The generic suite walks
// every operation and attribute; the tests here check what is particular.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/ListeningTest.h"
#include "fcallcpp/testing/InProcessSuites.h"
#include "idl/fcallcpp/navigation/SpeechProvider.h"
#include "idl/testing/navigation/Speech.h"

#include <gtest/gtest.h>

#include <vector>

// Runs the Speech provider in process between a real client object and a fake server. A call
// travels from the client to the server, where the test inspects or fills the operation's record
// and answers it, and the answer comes back to a recording listener. Attributes run the other way:
// the client subscribes, the server sees a sign-in, and a pushed value reaches the listener. The
// tests wait for a call, sign-in or event before using it, because delivery is not finished when
// the client method returns.
QZ_IN_PROCESS_PROVIDER_TESTS(navigation, Speech);

namespace {

// The line below already needs mgr, so this has to come first and stay inside the unnamed
// namespace.
QZ_IN_PROCESS_PROVIDER_CASES(navigation, Speech);
using S = mgr::Speech;

// The base class supplies the world member, with the client, server and listener that the cases
// below share as their means of access.
class SpeechInProcess : public qz::iface::adaptor::fcallcpp::testing::ListeningTest<World> {};

TEST(SpeechWiring, TheTableHoldsTheOperationsAndAttributesInOrder) {
    const auto operations = fake::SpeechWiring::operations();
    const auto attributes = fake::SpeechWiring::attributes();
    // The sizes are asserted, not just expected, so a shorter table ends the test before
    // operations[8] or front() and back() could read past it.
    ASSERT_EQ(11u, operations.size());
    ASSERT_EQ(9u, attributes.size());
    EXPECT_EQ("GetVersion", operations.front().name);
    EXPECT_EQ("RequestNamesForNdsIds", operations[8].name);
    EXPECT_EQ("RequestCityHasStreets", operations.back().name);
    EXPECT_EQ("CurrentSDSAddressWithOptions", attributes.front().name);
    EXPECT_EQ("Announcements", attributes.back().name);
    EXPECT_EQ("onAnnouncementsCancelled", attributes.back().cancelledCallback);
}

// The version is the one result with data; every other operation is answered with the token
// alone.
TEST_F(SpeechInProcess, OnlyTheVersionCarriesAResult) {
    // Both calls are sent before either is answered, so each answer has to find its own call. The
    // tokens 1 and 2 differ to tell the two apart.
    world.client->GetVersion(token(1));
    world.client->SelectSdsRefinement(0, token(2));
    ASSERT_TRUE(world.server.waitForCalls<S::SelectSdsRefinementOperation>(1));
    // The callback works on the pending record: what it writes to m_Result is what the listener
    // later prints. It has no argument to check and returns true, while the next callback returns
    // its check of m_id.
    EXPECT_TRUE(world.server.answer<S::GetVersionOperation>(1, [](S::GetVersionRecord& r) {
        r.m_Result.m_apiVersion.MajorNum = 1;
        r.m_Result.m_apiVersion.MinorNum = 2;
        r.m_Result.m_apiVersion.MicroNum = 3;
        r.m_Result.m_apiVersion.VersionString = "x";
        return true;
    }));
    EXPECT_TRUE(world.server.answer<S::SelectSdsRefinementOperation>(
        1, [](S::SelectSdsRefinementRecord& r) { return r.m_Argument.m_id == 0u; }));
    ASSERT_TRUE(world.listener.waitForEvents(2));
    // Two events have arrived by now. Settling first gives a surplus third one the chance to be
    // recorded, so the exact count below means something.
    world.settleAll();
    const auto heard = world.listener.events();
    ASSERT_EQ(2u, heard.size());
    EXPECT_EQ("onGetVersion", heard[0].name);
    EXPECT_EQ(token(1), heard[0].token);
    EXPECT_EQ("apiVersion={MajorNum=1, MinorNum=2, MicroNum=3, VersionString=\"x\"}",
              heard[0].arguments);
    EXPECT_EQ("onSelectSdsRefinement", heard[1].name);
    EXPECT_EQ("", heard[1].arguments);
}

// The names request carries two lists, an enumeration and a flag; the lists keep their order.
TEST_F(SpeechInProcess, NamesRequestCarriesItsListsInOrder) {
    // The two entries differ, so swapped order is noticed. 4294967295, 255 and 65535 are the
    // largest values of 32, 8 and 16 unsigned bits and would not survive a narrower type on the
    // way.
    std::vector<sdk::SdsLocationInfos::SdsGlobalNamedObjectIdInfo> ids(2);
    ids[0].m_namedObjectId = 7;
    ids[0].m_sdsGlobalUpdateRegionInfo.m_supplierId = 255;
    ids[1].m_namedObjectId = 4294967295u;
    ids[1].m_sdsGlobalUpdateRegionInfo.m_updateRegionId = 65535;
    std::vector<sdk::SdsLocationInfos::LanguageEntryInfo> languages(1);
    languages[0].m_isoLanguageCode = "jpn";
    world.client->RequestPhonemesForNdsIds(
        ids, languages, sdk::SdsLocationInfos::NdsFeatureType::POI_ATTRIBUTE, true, token(3));
    ASSERT_TRUE(world.server.waitForCalls<S::RequestPhonemesForNdsIdsOperation>(1));
    EXPECT_TRUE(world.server.answer<S::RequestPhonemesForNdsIdsOperation>(
        1, [](S::RequestPhonemesForNdsIdsRecord& r) {
            // The list sizes come before the indexing in the same condition. The && stops at the
            // first false part, so a list that arrives too short fails the check and is not read
            // out of range. The feature type is compared by number, which also fixes POI_ATTRIBUTE
            // at 3.
            const auto& a = r.m_Argument;
            return a.m_sdsGlobalNamedObjectIdInfos.size() == 2u &&
                   a.m_sdsGlobalNamedObjectIdInfos[0].m_namedObjectId == 7u &&
                   a.m_sdsGlobalNamedObjectIdInfos[0].m_sdsGlobalUpdateRegionInfo.m_supplierId == 255 &&
                   a.m_sdsGlobalNamedObjectIdInfos[1].m_namedObjectId == 4294967295u &&
                   a.m_sdsGlobalNamedObjectIdInfos[1].m_sdsGlobalUpdateRegionInfo.m_updateRegionId ==
                       65535 &&
                   a.m_languageEntryInfos.size() == 1u &&
                   a.m_languageEntryInfos[0].m_isoLanguageCode == "jpn" &&
                   static_cast<int>(a.m_ndsFeatureType) == 3 && a.m_stopOnFirstMatch;
        }));
    ASSERT_TRUE(world.listener.waitFor("onRequestPhonemesForNdsIds"));
}

// An announcement reaches the listener as its three members.
TEST_F(SpeechInProcess, AnnouncementArrivesAsThreeArguments) {
    using Announcements = S::AnnouncementsAttribute;
    world.client->subscribeAnnouncements();
    // The push has to follow the sign-in, since until then the server has no subscriber to deliver
    // the value to.
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, Announcements::INDEX));
    world.server.push<Announcements>(S::AnnouncementsStatus{
        true, mgr::CommonTypes::AnnouncementType::NAVI_ANNOUNCEMENT_TYPE_RECORD_FILE, {"a", "b"}});
    ASSERT_TRUE(world.listener.waitFor("onAnnouncements"));
    // The listener records arguments as text: the enumerator appears by name, and the contexts
    // appear quoted and in their pushed order.
    EXPECT_EQ(
        "immediate=true, announcementType=NAVI_ANNOUNCEMENT_TYPE_RECORD_FILE, contexts=[\"a\", "
        "\"b\"]",
        world.listener.events("onAnnouncements")[0].arguments);
}

}  // namespace
