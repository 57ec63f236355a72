// The Speech types on the JSON wire, checked against texts written down from the interface's
// JSON tables: enumerations by their exact names, every key required (validity keys included),
// integer ranges per field, and values outside a table written as "" that do not read back.

#include "JsonText.h"
#include "idl/jsonws/navigation/Speech.h"
#include "WireNames.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace {

using jsontext::parse;
using jsontext::text;
namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
namespace sdk = ::qz::sdk::com::quellor::navigation;
namespace L = mgr::SdsLocationInfos;
using qz::iface::adaptor::jsonws::fromJson;
using qz::iface::adaptor::jsonws::toJson;

// Every name and number of the interface's own enumerations: SpeechWireTablesTest.cpp. The
// compass direction is shared with other interfaces (whole with FreeTextSearch's); here the names
// the refinement list relies on, "SIZE" among them.
const wirenames::WireEnum kEnums[] = {
    WIRE_ENUM(InfoTypes::Direction, {{"NORTH", 0}, {"NORTH_NORTH_WEST", 15}, {"SIZE", 16}}),
};

// Each table entry is checked under a trace with its type's name, so a failure tells which
// enumeration it belongs to.
TEST(SpeechJson, EnumerationsReadOnlyTheirExactNames) {
    for (const auto& e : kEnums) {
        SCOPED_TRACE(e.type);
        e.check();
    }
    // The wire name is POSTALDISRICT, exactly as the interface spells it. The usual spelling, the
    // lower-case form and the empty string must all be refused, so there is no lenient matching to
    // fall back on.
    L::SDSAddressElementType type{};
    for (const char* wrong : {"POSTALDISTRICT", "postaldisrict", ""}) {
        SCOPED_TRACE(wrong);
        EXPECT_FALSE(fromJson(Json::Value(wrong), type));
    }
    // A number is refused whatever it is: an enumeration is read from a string only.
    EXPECT_FALSE(fromJson(Json::Value(5), type));
}

// The two elements differ in isAmbiguous, and {"isAmbiguous":true} occurs only once, which lets a
// test replace that element's options alone. The fault cases search for pieces of this text, so
// its spacing must stay as it is.
const char* const kAddress = R"({"sdsAddressWithOptions":{
    "address":{"addressElements":[
        {"addressElementType":"PLACE","data":"Ulm","elementOptions":{"isAmbiguous":true}},
        {"addressElementType":"POSTALDISRICT","data":"89073","elementOptions":{"isAmbiguous":false}}]},
    "addressOptions":{"isNavigable":true,"isAmbiguous":false,"hasRemovedInvalidEntry":false,
        "areMoreEntriesPossible":true,"isHousenumberAvailable":false,"isHousenumberValid":false},
    "addressElementTypes":["ROAD","STATE"]}})";

// Reads the text, checks samples from each level and writes the value again. The samples catch a
// field stored in the wrong place, which a round trip alone would miss if reading and writing made
// the same mistake.
TEST(SpeechJson, AnAddressWithOptionsReadsAndWritesItsText) {
    mgr::Speech::CurrentSDSAddressWithOptionsStatus status;
    ASSERT_TRUE(fromJson(parse(kAddress), status));
    const L::SDSAddressWithOptions& a = status.m_sdsAddressWithOptions;
    ASSERT_EQ(2u, a.m_address.m_addressElements.size());
    EXPECT_EQ(L::SDSAddressElementType::POSTALDISRICT,
              a.m_address.m_addressElements[1].m_addressElementType);
    EXPECT_EQ("89073", a.m_address.m_addressElements[1].m_data);
    EXPECT_TRUE(a.m_address.m_addressElements[0].m_elementOptions.m_isAmbiguous);
    EXPECT_TRUE(a.m_addressOptions.m_isNavigable && a.m_addressOptions.m_areMoreEntriesPossible);
    ASSERT_EQ(2u, a.m_addressElementTypes.size());
    EXPECT_EQ(L::SDSAddressElementType::STATE, a.m_addressElementTypes[1]);
    Json::Value written;
    ASSERT_TRUE(toJson(written, status));
    // The expected text is parsed and written by the same text function as the result, so the
    // layout of the literal has no effect.
    EXPECT_EQ(text(parse(kAddress)), text(written));
}

// kAddress with one text replaced.
std::string addressWith(const std::string& from, const std::string& to) {
    std::string s = kAddress;
    // Only the first occurrence is replaced, so the piece must be long enough to point at the
    // intended place.
    const auto at = s.find(from);
    // A piece that is not found is reported here with its text. The replace below then throws
    // std::out_of_range for that position, so an outdated piece cannot pass as a fault that was
    // correctly refused.
    EXPECT_NE(std::string::npos, at) << from;
    return s.replace(at, from.size(), to);
}

TEST(SpeechJson, AnAddressWithOneFaultDoesNotRead) {
    // Each pair spoils one thing: a misspelt name, a boolean where a record belongs, a record
    // without its key, null for an array, one bad name among good ones, 0 for a boolean, and a
    // missing "data". A fault deep inside must fail the whole status.
    const std::pair<std::string, std::string> faults[] = {
        {R"("POSTALDISRICT")", R"("POSTALDISTRICT")"},
        {R"({"isAmbiguous":true})", "true"},
        {R"({"isAmbiguous":true})", "{}"},
        {R"(["ROAD","STATE"])", "null"},
        {R"(["ROAD","STATE"])", R"(["ROAD","state"])"},
        {R"("isHousenumberValid":false)", R"("isHousenumberValid":0)"},
        {R"("data":"Ulm",)", ""},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.first + " -> " + f.second);
        mgr::Speech::CurrentSDSAddressWithOptionsStatus status;
        EXPECT_FALSE(fromJson(parse(addressWith(f.first, f.second)), status));
    }
    // An empty array is a valid value and gives an empty vector, unlike the null refused above.
    mgr::Speech::CurrentSDSAddressWithOptionsStatus empty;
    EXPECT_TRUE(fromJson(parse(addressWith(R"(["ROAD","STATE"])", "[]")), empty));
    EXPECT_TRUE(empty.m_sdsAddressWithOptions.m_addressElementTypes.empty());
}

// Writing and reading are deliberately unequal here: toJson succeeds with a value that has no name
// and puts "" in its place, while fromJson refuses that "". Such a value therefore does not
// survive a round trip.
TEST(SpeechJson, AnElementTypeOutsideTheTableIsWrittenEmptyAndDoesNotReadBack) {
    mgr::Speech::CurrentSDSAddressWithOptionsStatus status;
    status.m_sdsAddressWithOptions.m_address.m_addressElements.resize(1);
    status.m_sdsAddressWithOptions.m_address.m_addressElements[0].m_addressElementType =
        static_cast<L::SDSAddressElementType>(10);
    Json::Value written;
    ASSERT_TRUE(toJson(written, status));
    EXPECT_EQ(
        Json::Value(""),
        written["sdsAddressWithOptions"]["address"]["addressElements"][0]["addressElementType"]);
    mgr::Speech::CurrentSDSAddressWithOptionsStatus back;
    EXPECT_FALSE(fromJson(written, back));

    // The same rule on a flat record. The members left alone also show their defaults: immediate
    // is false, and the unfilled contexts are written as [] and not as null.
    mgr::Speech::AnnouncementsStatus announcement;
    announcement.m_announcementType = static_cast<mgr::CommonTypes::AnnouncementType>(2);
    Json::Value announced;
    ASSERT_TRUE(toJson(announced, announcement));
    EXPECT_EQ(text(parse(R"({"immediate":false,"announcementType":"","contexts":[]})")),
              text(announced));
    EXPECT_FALSE(fromJson(announced, announcement));
}

TEST(SpeechJson, RefinementEntriesCarryTheirOptionalDirectionWhole) {
    // The id is the largest 32-bit value, and "SIZE" is accepted as a direction with number 16
    // just like a compass point.
    const Json::Value entry = parse(
        R"({"data":"Ulm","id":4294967295,"airDistance":"2 km","direction":"SIZE","directionValid":true})");
    L::RefinementListElement e;
    ASSERT_TRUE(fromJson(entry, e));
    EXPECT_EQ(16, static_cast<int>(e.m_direction));
    EXPECT_EQ(4294967295u, e.m_id);
    EXPECT_TRUE(e.m_directionValid);
    // One fault per text: airDistance as a number although it is a string, directionValid missing,
    // and an id of 4294967296, one above the range. The element e is reused because only the
    // returned false matters.
    for (
        const char* fault :
        {R"({"data":"Ulm","id":1,"airDistance":250,"direction":"NORTH","directionValid":true})",
         R"({"data":"Ulm","id":1,"airDistance":"","direction":"NORTH"})",
         R"({"data":"Ulm","id":4294967296,"airDistance":"","direction":"NORTH","directionValid":false})"}) {
        SCOPED_TRACE(fault);
        EXPECT_FALSE(fromJson(parse(fault), e));
    }
    // An entry nobody filled in still writes its direction, as NORTH, the name of number 0. Only
    // directionValid being false tells a reader that the direction is not set, so both keys are
    // needed.
    L::RefinementListElement unset;
    Json::Value written;
    ASSERT_TRUE(toJson(written, unset));
    EXPECT_EQ(
        text(parse(
            R"({"data":"","id":0,"airDistance":"","direction":"NORTH","directionValid":false})")),
        text(written));
}

// Here sdsAddressElementTypeValid is false, yet the type name must still be one from the table:
// the flag says whether to use the name and does not excuse a bad one.
TEST(SpeechJson, NameInfosNeedAValidTypeNameAndItsFlag) {
    const char* const info = R"({"sdsGlobalNamedObjectIdInfo":{"sdsGlobalUpdateRegionInfo":
        {"updateRegionId":1,"productId":2,"supplierId":3},"namedObjectId":4},
        "languageEntryInfo":{"isoLanguageCode":"deu","isoCountryCode":"DEU","isoScriptCode":"Latn"},
        "sdsAddressElementType":"COUNTRY","sdsAddressElementTypeValid":false,"sdsNamedStrings":["Ulm"]})";
    L::SdsNdsIdStringInfo s;
    ASSERT_TRUE(fromJson(parse(info), s));
    EXPECT_EQ(4u, s.m_sdsGlobalNamedObjectIdInfo.m_namedObjectId);
    EXPECT_EQ("Latn", s.m_languageEntryInfo.m_isoScriptCode);
    // This local string hides the jsontext::text function for the rest of the test, so text(...)
    // cannot be called below.
    const std::string text = info;
    // Works on a copy, so each fault starts from the good text. There is no check that the piece
    // was found: a missing one makes replace throw std::out_of_range.
    const auto without = [&](const std::string& from, const std::string& to) {
        std::string t = text;
        return t.replace(t.find(from), from.size(), to);
    };
    // The quotes belong to the piece. They keep the search on the value "COUNTRY" and away from
    // keys such as isoCountryCode.
    EXPECT_FALSE(fromJson(parse(without(R"("COUNTRY")", R"("")")), s));
    EXPECT_FALSE(fromJson(parse(without(R"(,"sdsAddressElementTypeValid":false)", "")), s));
}

// The three numbers have different widths: updateRegionId ends at 65535, productId at 4294967295
// and supplierId at 255. The first case takes all three at their top, and later ones go one past
// each.
TEST(SpeechJson, NumberFieldsTakeTheirRangesOnly) {
    struct Case {
        const char* region;
        bool reads;
    };
    const Case cases[] = {
        {R"({"updateRegionId":65535,"productId":4294967295,"supplierId":255})", true},
        {R"({"updateRegionId":0,"productId":0,"supplierId":7.0})", true},
        {R"({"updateRegionId":0,"productId":0,"supplierId":256})", false},
        {R"({"updateRegionId":0,"productId":0,"supplierId":-1})", false},
        {R"({"updateRegionId":65536,"productId":0,"supplierId":0})", false},
        {R"({"updateRegionId":0,"productId":4294967296,"supplierId":0})", false},
        {R"({"updateRegionId":0,"productId":0})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.region);
        L::SdsGlobalUpdateRegionInfo r;
        EXPECT_EQ(c.reads, fromJson(parse(c.region), r));
    }
    // Uses the second case by its index, so the table's order matters. Its supplierId is written
    // 7.0 and must be stored as 7.
    L::SdsGlobalUpdateRegionInfo seven;
    ASSERT_TRUE(fromJson(parse(cases[1].region), seven));
    EXPECT_EQ(7, seven.m_supplierId);
    // namedObjectId takes the full 32-bit range inside a nested record too: 4294967295 reads and
    // 4294967296 does not.
    L::SdsGlobalNamedObjectIdInfo id;
    EXPECT_TRUE(fromJson(parse(R"({"sdsGlobalUpdateRegionInfo":{"updateRegionId":0,"productId":0,
        "supplierId":0},"namedObjectId":4294967295})"),
                         id));
    EXPECT_FALSE(fromJson(parse(R"({"sdsGlobalUpdateRegionInfo":{"updateRegionId":0,"productId":0,
        "supplierId":0},"namedObjectId":4294967296})"),
                          id));
}

// One product, one region with one building block, one language and one specifier relation:
// every level of the global data as the SdsGlobalDataInfo signal carries it.
const char* const kGlobalData = R"({"sdsGlobalDataInfo":{"deviceName":"sd0","datasetId":12,
    "persistentDatasetId":"P-1",
    "sdsProductInfos":[{"supplierId":9,"productId":77,
        "sdsUpdateRegionInfos":[{"updateRegionId":5,
            "sdsBuildingBlockInfos":[{"buildingBlockId":3,"buildingBlockType":"EXTENSION","uri":"bb3",
                "encryptionId":4,"sdsSpeechMetaDataInfo":{"hasPhonetic":true,"hasPreRecorded":false,
                    "sdsPhoneticTraMetaDataInfo":{"sdsPhoneticTranscriptionFormat":"I_FLYTEC",
                        "sdsLanguageVersionInfos":[{"languageCode":65535,"specificationVersion":"2.4"}]},
                    "sdsPreRecordedVMetaDataInfo":{"sdsPreRecordedVoiceFormat":"MP3",
                        "sdsLanguageVersionInfos":[]}},
                "typeNdsDbSupplierId":255,"typeExtId":8}],
            "sdsRegionMetaDataInfos":[{"updateRegionId":5,"isoCountryCode":"DEU","isoSubCountryCode":"BY"}]}],
        "sdsLanguageInfos":[{"languageCode":1,"isoCountryCode":"DEU","isoLanguageCode":"deu",
            "isoScriptCode":"Latn","languageEntryInfo":{"isoLanguageCode":"deu","isoCountryCode":"DEU",
            "isoScriptCode":"Latn"},"isTransliterationOf":0,"isDiacriticTransliterationOf":2}]}],
    "updateRegionSpecifierRelationInfos":[{"updateRegionSpecifier":1,"supplierId":2,"productId":3,
        "updateRegionId":4}]}})";

// Follows one path down through product, region, building block and speech data, then writes
// everything back and compares it with the source text.
TEST(SpeechJson, GlobalDataReadsEveryLevelAndFailsOnADeepFault) {
    mgr::Speech::SdsGlobalDataInfoStatus status;
    ASSERT_TRUE(fromJson(parse(kGlobalData), status));
    const L::SdsGlobalDataInfo& g = status.m_sdsGlobalDataInfo;
    ASSERT_EQ(1u, g.m_sdsProductInfos.size());
    const L::SdsBuildingBlockInfo& block =
        g.m_sdsProductInfos[0].m_sdsUpdateRegionInfos[0].m_sdsBuildingBlockInfos[0];
    EXPECT_EQ(L::SdsBuildingBlockType::EXTENSION, block.m_buildingBlockType);
    EXPECT_EQ(
        L::SdsPhoneticTranscriptionFormat::I_FLYTEC,
        block.m_sdsSpeechMetaDataInfo.m_sdsPhoneticTraMetaDataInfo.m_sdsPhoneticTranscriptionFormat);
    // 65535 here and 255 for the supplier below are the tops of 16 and 8 bits, so a narrower or
    // signed member would change them.
    EXPECT_EQ(65535,
              block.m_sdsSpeechMetaDataInfo.m_sdsPhoneticTraMetaDataInfo.m_sdsLanguageVersionInfos[0]
                  .m_languageCode);
    EXPECT_EQ(255, block.m_typeNdsDbSupplierId);
    // Despite its prefix this member holds a number, 2, and not a yes or no.
    EXPECT_EQ(2, g.m_sdsProductInfos[0].m_sdsLanguageInfos[0].m_isDiacriticTransliterationOf);
    EXPECT_EQ(4, g.m_updateRegionSpecifierRelationInfos[0].m_updateRegionId);
    Json::Value written;
    ASSERT_TRUE(toJson(written, status));
    EXPECT_EQ(text(parse(kGlobalData)), text(written));

    std::string deep = kGlobalData;
    // The 5 is the length of "MP3" with its quotes. hasPreRecorded is false in this text, yet the
    // unknown format name still makes the whole signal unreadable: the record is read whatever the
    // flag says.
    deep.replace(deep.find(R"("MP3")"), 5, R"("WAV")");
    EXPECT_FALSE(fromJson(parse(deep), status));
}

// The argument is read straight from the args object, with its four keys at the top and no key
// wrapped around them.
TEST(SpeechJson, TheNamesRequestIsTheWholeArgsObject) {
    const char* const args = R"({"sdsGlobalNamedObjectIdInfos":[{"sdsGlobalUpdateRegionInfo":
        {"updateRegionId":1,"productId":2,"supplierId":3},"namedObjectId":4}],
        "languageEntryInfos":[{"isoLanguageCode":"jpn","isoCountryCode":"JPN","isoScriptCode":"Jpan"}],
        "ndsFeatureType":"POI_NAME","stopOnFirstMatch":true})";
    mgr::Speech::RequestNamesForNdsIdsArg arg;
    ASSERT_TRUE(fromJson(parse(args), arg));
    EXPECT_EQ(L::NdsFeatureType::POI_NAME, arg.m_ndsFeatureType);
    EXPECT_TRUE(arg.m_stopOnFirstMatch);
    ASSERT_EQ(1u, arg.m_languageEntryInfos.size());
    EXPECT_EQ("Jpan", arg.m_languageEntryInfos[0].m_isoScriptCode);
    // As in the name infos test, this string hides the text function from here on.
    const std::string text = args;
    const auto with = [&](const std::string& from, const std::string& to) {
        std::string t = text;
        return t.replace(t.find(from), from.size(), to);
    };
    // The three faults are a missing key, 1 for a boolean and a name cut short. The word true
    // occurs once in the text, so the second one can only hit stopOnFirstMatch.
    for (const std::string& fault : {with(R"(,"stopOnFirstMatch":true)", ""), with("true", "1"),
                                     with(R"("POI_NAME")", R"("POI")")}) {
        SCOPED_TRACE(fault);
        EXPECT_FALSE(fromJson(parse(fault), arg));
        // The phonemes request has to refuse the same three texts.
        mgr::Speech::RequestPhonemesForNdsIdsArg phonemes;
        EXPECT_FALSE(fromJson(parse(fault), phonemes));
    }
}

}  // namespace
