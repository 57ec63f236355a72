// Speech on the wire: signal and request texts typed from the interface's JSON tables, against
// the provider on the whole road with a recording fake of the manager side.

#include "ProviderWorld.h"

#include "idl/jsonws/navigation/Speech.h"
#include "idl/jsonws/navigation/SpeechProvider.h"
#include "idl/testing/navigation/Speech.h"

#include <gtest/gtest.h>

#include <string>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {
namespace test {
namespace {

namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
namespace fake = ::qz::iface::testing::com::quellor::navigation;
using Provider = com::quellor::navigation::SpeechProvider;
using World = ProviderWorld<Provider, fake::SpeechFakeServer>;
using S = mgr::Speech;
namespace L = mgr::SdsLocationInfos;

std::string signal(const std::string& attribute, const std::string& args, bool invalid) {
    return R"({"type":"signal","component":"PelliumBL","signal":"com.quellor.navigation.Speech.)" +
           attribute + "\"" + (invalid ? ",\"invalid\":true" : "") + ",\"args\":" + args + "}";
}

TEST(SpeechWire, NameTableHoldsEveryOperationAndAttribute) {
    World world;
    world.expectNameTable<fake::SpeechWiring>(11, 9);
    EXPECT_EQ("com.quellor.navigation.Speech", world.provider->getInterface());
}

// A register with forceSend before any value: the default of each attribute, marked invalid.
TEST(SpeechWire, DefaultsBeforeAnyValue) {
    const struct {
        const char* attribute;
        const char* args;
    } cases[] = {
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
    };
    World world;
    auto queue = world.open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attribute);
        world.receive(queue, world.registration(c.attribute, true));
        const auto replies = World::taken(queue);
        ASSERT_EQ(1u, replies.size());
        EXPECT_EQ(parse(signal(c.attribute, c.args, true)), parse(replies[0]));
    }
}

TEST(SpeechWire, ValuesAreSignalledInTheirForms) {
    World world;
    auto queue = world.open();
    for (const char* attribute : {"SDSRefinementList", "SdsCountryAndSubCountryInfos",
                                  "SdsCityNamedObjectHasStreetInfos", "Announcements"})
        world.receive(queue, world.registration(attribute, false));
    S::SDSRefinementListStatus list;
    list.refinementWithIdInfos.listElements.resize(2);
    list.refinementWithIdInfos.listElements[0] = {"Ulm", 7, "2 km", mgr::InfoTypes::Direction::SIZE,
                                                  true};
    list.refinementWithIdInfos.listElements[1].data = "Neu-Ulm";
    world.server.push<S::SDSRefinementListAttribute>(list);
    L::SdsGlobalNamedObjectIdInfo germany;
    germany.sdsGlobalUpdateRegionInfo = {1, 2, 255};
    germany.namedObjectId = 10;
    L::SdsGlobalNamedObjectIdInfo bavaria = germany;
    bavaria.namedObjectId = 11;
    S::SdsCountryAndSubCountryInfosStatus countries;
    countries.sdsCountryAndSubCountryInfos.sdsCountryInfos = {germany};
    countries.sdsCountryAndSubCountryInfos.sdsSubCountryInfos.push_back(
        L::SdsSubCountryInfo{germany, {bavaria}});
    world.server.push<S::SdsCountryAndSubCountryInfosAttribute>(countries);
    S::SdsCityNamedObjectHasStreetInfosStatus cities;
    cities.sdsCityNamedObjectHasStreetInfos.push_back(
        L::SdsCityNamedObjectHasStreet{bavaria, true});
    world.server.push<S::SdsCityNamedObjectHasStreetInfosAttribute>(cities);
    world.server.push<S::AnnouncementsAttribute>(S::AnnouncementsStatus{
        true, mgr::CommonTypes::AnnouncementType::NAVI_ANNOUNCEMENT_TYPE_RECORD_FILE, {"a"}});
    world.settle();
    const auto replies = World::taken(queue);
    ASSERT_EQ(4u, replies.size());
    EXPECT_EQ(parse(signal("SDSRefinementList", R"({"refinementWithIdInfos":{"listElements":[
        {"data":"Ulm","id":7,"airDistance":"2 km","direction":"SIZE","directionValid":true},
        {"data":"Neu-Ulm","id":0,"airDistance":"","direction":"NORTH","directionValid":false}]}})",
                           false)),
              parse(replies[0]));
    const std::string g =
        R"({"sdsGlobalUpdateRegionInfo":{"updateRegionId":1,"productId":2,"supplierId":255},)";
    EXPECT_EQ(parse(signal("SdsCountryAndSubCountryInfos",
                           R"({"sdsCountryAndSubCountryInfos":{"sdsCountryInfos":[)" + g +
                               R"("namedObjectId":10}],"sdsSubCountryInfos":[{"sdsCountryInfo":)" +
                               g + R"("namedObjectId":10},"sdsSubCountryInfos":[)" + g +
                               R"("namedObjectId":11}]}]}})",
                           false)),
              parse(replies[1]));
    EXPECT_EQ(
        parse(signal("SdsCityNamedObjectHasStreetInfos",
                     R"({"sdsCityNamedObjectHasStreetInfos":[{"sdsGlobalNamedObjectIdInfo":)" + g +
                         R"("namedObjectId":11},"hasStreets":true}]})",
                     false)),
        parse(replies[2]));
    EXPECT_EQ(
        parse(signal(
            "Announcements",
            R"({"immediate":true,"announcementType":"NAVI_ANNOUNCEMENT_TYPE_RECORD_FILE","contexts":["a"]})",
            false)),
        parse(replies[3]));
}

const char* const kNamesArgs = R"({"sdsGlobalNamedObjectIdInfos":[{"sdsGlobalUpdateRegionInfo":
    {"updateRegionId":1,"productId":2,"supplierId":3},"namedObjectId":4}],
    "languageEntryInfos":[{"isoLanguageCode":"deu","isoCountryCode":"DEU","isoScriptCode":"Latn"}],
    "ndsFeatureType":"NAMED_OBJECT","stopOnFirstMatch":false})";

std::string namesWith(const std::string& from, const std::string& to) {
    std::string s = kNamesArgs;
    return s.replace(s.find(from), from.size(), to);
}

// Each request is either issued (and answered with a result) or refused with InvalidArguments
// before it reaches the manager side. An empty "rest" sends no "args" at all.
TEST(SpeechWire, RequestsAreReadOrRefused) {
    struct Case {
        const char* method;
        std::string args;  // empty: no "args" key
        bool issued;
    };
    const Case cases[] = {
        {"GetVersion", "", true},
        {"GetVersion", "null", true},
        {"GetVersion", R"({"x":1})", true},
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
    };
    World world;
    world.server.setAutoAnswer(1);
    auto queue = world.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.args);
        world.server.clearEvents();
        const std::string args = c.args.empty() ? std::string() : ",\"args\":" + c.args;
        world.receive(queue, world.request(c.method, args + ",\"token\":2"));
        const auto replies = World::taken(queue);
        ASSERT_EQ(1u, replies.size());
        const Json::Value reply = parse(replies[0]);
        const std::string method = std::string("com.quellor.navigation.Speech.") + c.method;
        if (c.issued) {
            EXPECT_EQ("result", reply["type"].asString());
            EXPECT_EQ(method, reply["method"].asString());
            EXPECT_EQ(2, reply["token"].asInt());
            EXPECT_EQ(1u, world.server.events().size());
        } else {
            EXPECT_EQ(parse(R"({"type":"error","component":"PelliumBL","method":")" + method +
                            R"(","token":2,"builtinError":"InvalidArguments"})"),
                      reply);
            EXPECT_TRUE(world.server.events().empty());
        }
    }
}

// The version is the one result with args; every other result carries none.
TEST(SpeechWire, OnlyTheVersionResultCarriesArgs) {
    World world;
    auto queue = world.open();
    world.receive(queue, world.request("GetVersion", R"(,"token":"v")"));
    world.receive(queue,
                  world.request("SdsCheckAddress",
                                R"(,"args":{"sdsAddress":{"addressElements":[]}},"token":3)"));
    EXPECT_TRUE(world.server.answer<S::GetVersionOperation>(1, [](S::GetVersionRecord& r) {
        r.m_Result.apiVersion.MajorNum = 1;
        r.m_Result.apiVersion.MinorNum = 2;
        r.m_Result.apiVersion.MicroNum = 3;
        r.m_Result.apiVersion.VersionString = "x";
        return true;
    }));
    EXPECT_TRUE(
        world.server.answer<S::SdsCheckAddressOperation>(1, [](S::SdsCheckAddressRecord& r) {
            return r.m_Argument.sdsAddress.addressElements.empty();
        }));
    world.settle();
    const auto replies = World::taken(queue);
    ASSERT_EQ(2u, replies.size());
    EXPECT_EQ(
        parse(
            R"({"type":"result","component":"PelliumBL","method":"com.quellor.navigation.Speech.GetVersion",
        "token":"v","args":{"apiVersion":{"MajorNum":1,"MinorNum":2,"MicroNum":3,"VersionString":"x"}}})"),
        parse(replies[0]));
    EXPECT_EQ(parse(R"({"type":"result","component":"PelliumBL",
        "method":"com.quellor.navigation.Speech.SdsCheckAddress","token":3})"),
              parse(replies[1]));
}

}  // namespace
}  // namespace test
}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
