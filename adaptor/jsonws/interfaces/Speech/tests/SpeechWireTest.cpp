// Speech on the wire: signal and request texts typed from the interface's JSON tables, against
// the provider on the whole road with a recording fake of the manager side.

#include "JsonText.h"
#include "ProviderCases.h"

#include "idl/jsonws/navigation/Speech.h"
#include "idl/jsonws/navigation/SpeechProvider.h"
#include "idl/testing/navigation/Speech.h"

#include <gtest/gtest.h>

#include <string>

namespace qz::iface::adaptor::jsonws::test {
namespace {

// Drives the Speech provider from both ends: JSON texts go in and come out through a queue, while
// world.server plays the manager side. A case opens a World, registers for signals or sends
// requests, then pushes values or answers, settles, and takes the replies in order. Expected and
// actual texts are both parsed before they are compared, so line breaks and indentation in the raw
// strings do not count. The table-driven cases hand their rows to Cases instead.
QZ_JSON_PROVIDER_CASES(navigation, Speech);
using S = mgr::Speech;
namespace L = mgr::SdsLocationInfos;

// The 11 operations and 9 attributes match the argument and signal rows in
// SpeechWireTablesTest.cpp. Whatever the interface gains or loses has to change the number here
// too.
TEST(SpeechWire, NameTableHoldsEveryOperationAndAttribute) {
    Cases::expectNameTable<fake::SpeechWiring>(11, 9, "com.quellor.navigation.Speech");
}

// A register with forceSend before any value: the default of each attribute, marked invalid.
TEST(SpeechWire, DefaultsBeforeAnyValue) {
    // All nine attributes are listed. A value never set is still written whole: nested records
    // with their keys, lists as [] and not null, numbers as 0. An enumeration takes the name
    // numbered 0, which is why announcementType reads NAVI_ANNOUNCEMENT_TYPE_PURE_TEXT.
    Cases::expectParsedPlaceholders({
        {"CurrentSDSAddressWithOptions",
         R"({"sdsAddressWithOptions":{"address":{"addressElements":[]},
            "addressOptions":{"isNavigable":false,"isAmbiguous":false,"hasRemovedInvalidEntry":false,
            "areMoreEntriesPossible":false,"isHousenumberAvailable":false,"isHousenumberValid":false},
            "addressElementTypes":[]}})"},
        {"SDSRefinementList", R"({"refinementWithIdInfos":{"listElements":[]}})"},
        {"SdsHouseNumberPatternsInfo",
         R"({"sdsHouseNumberPatternsInfos":{"minimum":"","maximum":"","patterns":[]}})"},
        {"SdsGlobalDataInfo",
         R"({"sdsGlobalDataInfo":{"deviceName":"","datasetId":0,"persistentDatasetId":"",
            "sdsProductInfos":[],"updateRegionSpecifierRelationInfos":[]}})"},
        {"SdsCountryAndSubCountryInfos", R"({"sdsCountryAndSubCountryInfos":{"sdsCountryInfos":[],
            "sdsSubCountryInfos":[]}})"},
        {"SdsNdsIdNamedStringInfos", R"({"sdsNdsIdNamedStringInfos":[]})"},
        {"SdsNdsIdPhonemeStringInfos", R"({"sdsNdsIdPhonemeStringInfos":[]})"},
        {"SdsCityNamedObjectHasStreetInfos", R"({"sdsCityNamedObjectHasStreetInfos":[]})"},
        {"Announcements",
         R"({"immediate":false,"announcementType":"NAVI_ANNOUNCEMENT_TYPE_PURE_TEXT","contexts":[]})"},
    });
}

// Registers first and pushes afterwards. Four registrations and four pushes give exactly four
// replies, so registering with false puts nothing in the queue by itself. The replies come in push
// order, which the indexes 0 to 3 rely on.
TEST(SpeechWire, ValuesAreSignalledInTheirForms) {
    World world;
    auto queue = world.open();
    for (const char* attribute : {"SDSRefinementList", "SdsCountryAndSubCountryInfos",
                                  "SdsCityNamedObjectHasStreetInfos", "Announcements"})
        world.receive(queue, world.registration(attribute, false));
    S::SDSRefinementListStatus list;
    list.m_refinementWithIdInfos.m_listElements.resize(2);
    // SIZE has a wire name of its own like the other directions, so it goes out as "SIZE" and not
    // as an empty name.
    list.m_refinementWithIdInfos.m_listElements[0] = {"Ulm", 7, "2 km", mgr::InfoTypes::Direction::SIZE,
                                                  true};
    // Just the text is set, so the other keys must appear with their defaults: id 0, an empty
    // airDistance, and NORTH with directionValid false, which marks that NORTH as not usable.
    list.m_refinementWithIdInfos.m_listElements[1].m_data = "Neu-Ulm";
    world.server.push<S::SDSRefinementListAttribute>(list);
    L::SdsGlobalNamedObjectIdInfo germany;
    germany.m_sdsGlobalUpdateRegionInfo = {1, 2, 255};
    germany.m_namedObjectId = 10;
    // The copy keeps the region and changes namedObjectId from 10 to 11, so a country and
    // sub-country written in each other's place would show in the reply.
    L::SdsGlobalNamedObjectIdInfo bavaria = germany;
    bavaria.m_namedObjectId = 11;
    S::SdsCountryAndSubCountryInfosStatus countries;
    countries.m_sdsCountryAndSubCountryInfos.m_sdsCountryInfos = {germany};
    countries.m_sdsCountryAndSubCountryInfos.m_sdsSubCountryInfos.push_back(
        L::SdsSubCountryInfo{germany, {bavaria}});
    world.server.push<S::SdsCountryAndSubCountryInfosAttribute>(countries);
    S::SdsCityNamedObjectHasStreetInfosStatus cities;
    cities.m_sdsCityNamedObjectHasStreetInfos.push_back(
        L::SdsCityNamedObjectHasStreet{bavaria, true});
    world.server.push<S::SdsCityNamedObjectHasStreetInfosAttribute>(cities);
    world.server.push<S::AnnouncementsAttribute>(S::AnnouncementsStatus{
        true, mgr::CommonTypes::AnnouncementType::NAVI_ANNOUNCEMENT_TYPE_RECORD_FILE, {"a"}});
    world.settle();
    const auto replies = World::taken(queue);
    ASSERT_EQ(4u, replies.size());
    EXPECT_EQ(parse(Cases::signal("SDSRefinementList", R"({"refinementWithIdInfos":{"listElements":[
        {"data":"Ulm","id":7,"airDistance":"2 km","direction":"SIZE","directionValid":true},
        {"data":"Neu-Ulm","id":0,"airDistance":"","direction":"NORTH","directionValid":false}]}})",
                           false)),
              parse(replies[0]));
    // The shared start of an object id, left open after its comma. Each use adds namedObjectId and
    // the closing brace, so g followed by "namedObjectId":10} is one complete object.
    const std::string g =
        R"({"sdsGlobalUpdateRegionInfo":{"updateRegionId":1,"productId":2,"supplierId":255},)";
    EXPECT_EQ(parse(Cases::signal("SdsCountryAndSubCountryInfos",
                           R"({"sdsCountryAndSubCountryInfos":{"sdsCountryInfos":[)" + g +
                               R"("namedObjectId":10}],"sdsSubCountryInfos":[{"sdsCountryInfo":)" +
                               g + R"("namedObjectId":10},"sdsSubCountryInfos":[)" + g +
                               R"("namedObjectId":11}]}]}})",
                           false)),
              parse(replies[1]));
    EXPECT_EQ(
        parse(Cases::signal("SdsCityNamedObjectHasStreetInfos",
                     R"({"sdsCityNamedObjectHasStreetInfos":[{"sdsGlobalNamedObjectIdInfo":)" + g +
                         R"("namedObjectId":11},"hasStreets":true}]})",
                     false)),
        parse(replies[2]));
    EXPECT_EQ(
        parse(Cases::signal(
            "Announcements",
            R"({"immediate":true,"announcementType":"NAVI_ANNOUNCEMENT_TYPE_RECORD_FILE","contexts":["a"]})",
            false)),
        parse(replies[3]));
}

// A valid argument text for both the names and the phonemes request, as they take the same four
// keys. The refused cases differ from it in one place, so a refusal can be put down to that
// change.
const char* const kNamesArgs = R"({"sdsGlobalNamedObjectIdInfos":[{"sdsGlobalUpdateRegionInfo":
    {"updateRegionId":1,"productId":2,"supplierId":3},"namedObjectId":4}],
    "languageEntryInfos":[{"isoLanguageCode":"deu","isoCountryCode":"DEU","isoScriptCode":"Latn"}],
    "ndsFeatureType":"NAMED_OBJECT","stopOnFirstMatch":false})";

// The from text has to be spelt as in kNamesArgs. To drop a key it includes the comma before it,
// so the rest is still valid JSON and is refused for the missing key, not for its syntax.
std::string namesWith(const std::string& from, const std::string& to) { return replaced(kNamesArgs, from, to); }

// Each request is either issued (and answered with a result) or refused with InvalidArguments
// before it reaches the manager side. An empty "args" sends no "args" at all.
TEST(SpeechWire, RequestsAreReadOrRefused) {
    // An operation without arguments takes null or an object with unknown keys, but no array or
    // string. The id must fit 32 unsigned bits: 4294967296 is one more than the largest, and the
    // text "5" is not converted. Missing keys are refused inside nested records too, as the
    // address element without elementOptions shows, and enumeration names match by case. An empty
    // list is a value, null is not.
    Cases::expectIssuedOrRefused({
        {"GetVersion", "", true, Cases::DEFAULT_VERSION},
        {"GetVersion", "null", true, Cases::DEFAULT_VERSION},
        {"GetVersion", R"({"x":1})", true, Cases::DEFAULT_VERSION},
        {"GetVersion", "[]", false},
        {"GetVersion", R"("")", false},
        {"RequestSdsRefinementList", "", true},
        {"RequestSdsHouseNumberPatterns", "null", true},
        {"SetLocationWithSdsInput", "{}", true},
        {"RequestGlobalSdsData", "", true},
        {"RequestIdListOfCountryAndSubCountry", "", true},
        {"SelectSdsRefinement", R"({"id":0})", true},
        {"SelectSdsRefinement", R"({"id":-1})", false},
        {"SelectSdsRefinement", R"({"id":4294967296})", false},
        {"SelectSdsRefinement", R"({"id":"5"})", false},
        {"SdsCheckAddress",
         R"({"sdsAddress":{"addressElements":[{"addressElementType":"ROAD","data":"Main",
            "elementOptions":{"isAmbiguous":false}}]}})",
         true},
        {"SdsCheckAddress", "{}", false},
        {"SdsCheckAddress",
         R"({"sdsAddress":{"addressElements":[{"addressElementType":"ROAD","data":"Main"}]}})",
         false},
        {"RequestNamesForNdsIds", kNamesArgs, true},
        {"RequestNamesForNdsIds", namesWith(R"(,"stopOnFirstMatch":false)", ""), false},
        {"RequestNamesForNdsIds", namesWith(R"("NAMED_OBJECT")", R"("named_object")"), false},
        {"RequestPhonemesForNdsIds", kNamesArgs, true},
        {"RequestPhonemesForNdsIds", namesWith(R"(,"stopOnFirstMatch":false)", ""), false},
        {"RequestPhonemesForNdsIds", namesWith(R"("NAMED_OBJECT")", R"("POI")"), false},
        {"RequestCityHasStreets", R"({"sdsGlobalNamedObjectIdInfos":[]})", true},
        {"RequestCityHasStreets", R"({"sdsGlobalNamedObjectIdInfos":null})", false},
    });
}

// The version is the one result with args; every other result carries none.
TEST(SpeechWire, OnlyTheVersionResultCarriesArgs) {
    World world;
    auto queue = world.open();
    // The extra text begins with a comma because it continues the members of a request object. One
    // token is a text and the other a number, and each has to come back in the kind it was sent.
    world.receive(queue, world.request("GetVersion", R"(,"token":"v")"));
    world.receive(queue,
                  world.request("SdsCheckAddress",
                                R"(,"args":{"sdsAddress":{"addressElements":[]}},"token":3)"));
    EXPECT_TRUE(world.server.answer<S::GetVersionOperation>(1, [](S::GetVersionRecord& r) {
        r.m_Result.m_apiVersion.MajorNum = 1;
        r.m_Result.m_apiVersion.MinorNum = 2;
        r.m_Result.m_apiVersion.MicroNum = 3;
        r.m_Result.m_apiVersion.VersionString = "x";
        return true;
    }));
    EXPECT_TRUE(
        world.server.answer<S::SdsCheckAddressOperation>(1, [](S::SdsCheckAddressRecord& r) {
            return r.m_Argument.m_sdsAddress.m_addressElements.empty();
        }));
    world.settle();
    const auto replies = World::taken(queue);
    ASSERT_EQ(2u, replies.size());
    EXPECT_EQ(
        parse(
            R"({"type":"result","component":"PelliumBL","method":"com.quellor.navigation.Speech.GetVersion",
        "token":"v","args":{"apiVersion":{"MajorNum":1,"MinorNum":2,"MicroNum":3,"VersionString":"x"}}})"),
        parse(replies[0]));
    // The "args" key is absent altogether here, not present as an empty object.
    EXPECT_EQ(parse(R"({"type":"result","component":"PelliumBL",
        "method":"com.quellor.navigation.Speech.SdsCheckAddress","token":3})"),
              parse(replies[1]));
}

}  // namespace
}  // namespace qz::iface::adaptor::jsonws::test
