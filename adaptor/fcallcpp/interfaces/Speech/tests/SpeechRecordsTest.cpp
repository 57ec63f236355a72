// The Speech records: defaults, the enumerator values the wire and the speech controller rely
// on, and conversion between the two sides down to the deepest list.

#include "idl/convert/navigation/Speech.h"
#include "idl/testing/navigation/Speech.h"

#include "fcallcpp/testing/RecordSuites.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Checks the Speech records by themselves, without a provider or server. The macro takes pairs of
// client and manager records for the generic round trip, static assertions tie down member names
// at compile time, and the tests cover field tables, defaults and one deeply nested record.
// Conversion goes through toSdk and toMgr. The sdk and mgr aliases of this file are declared only
// further down, so the names in these pairs must already resolve where the macro puts them.
QZ_RECORD_ROUND_TRIP_TESTS(
    navigation, Speech,
    RecordSides<sdk::SdsLocationInfos::SDSAddress, mgr::SdsLocationInfos::SDSAddress>,
    RecordSides<sdk::SdsLocationInfos::SDSAddressWithOptions,
                mgr::SdsLocationInfos::SDSAddressWithOptions>,
    RecordSides<sdk::SdsLocationInfos::RefinementWithIdInfos,
                mgr::SdsLocationInfos::RefinementWithIdInfos>,
    RecordSides<sdk::SdsLocationInfos::SdsHouseNumberPatternsInfos,
                mgr::SdsLocationInfos::SdsHouseNumberPatternsInfos>,
    RecordSides<sdk::SdsLocationInfos::SdsGlobalNamedObjectIdInfo,
                mgr::SdsLocationInfos::SdsGlobalNamedObjectIdInfo>,
    RecordSides<sdk::SdsLocationInfos::LanguageEntryInfo, mgr::SdsLocationInfos::LanguageEntryInfo>,
    RecordSides<sdk::SdsLocationInfos::SdsNdsIdStringInfo,
                mgr::SdsLocationInfos::SdsNdsIdStringInfo>,
    RecordSides<sdk::SdsLocationInfos::SdsCityNamedObjectHasStreet,
                mgr::SdsLocationInfos::SdsCityNamedObjectHasStreet>,
    RecordSides<sdk::SdsLocationInfos::SdsCountryAndSubCountryInfos,
                mgr::SdsLocationInfos::SdsCountryAndSubCountryInfos>,
    RecordSides<sdk::SdsLocationInfos::SdsGlobalDataInfo,
                mgr::SdsLocationInfos::SdsGlobalDataInfo>);

namespace {

namespace sdk = qz::sdk::com::quellor::navigation;
namespace mgr = qz::iface::mgr::com::quellor::navigation;
namespace L = mgr::SdsLocationInfos;

// The members of this interface's records are m_ and the field name on both sides, an optional
// field's flag too: a member named otherwise does not compile here.
template <typename R, typename M>
constexpr bool isMember(M R::*member) {
    // A pointer to an existing member is never null, so this yields true whenever it compiles. The
    // real check is the argument: &R::name is an error if R has no such member.
    return member != nullptr;
}
// Several fields are listed for both the manager and the client record, so renaming one side alone
// already breaks the build. An optional field has two members, the value and a flag with the
// suffix Valid, as with m_direction and m_directionValid.
static_assert(isMember(&L::SdsHouseNumberPatternsInfos::m_minimum) &&
              isMember(&sdk::SdsLocationInfos::SdsHouseNumberPatternsInfos::m_minimum) &&
              isMember(&L::SDSAddressElementOptions::m_isAmbiguous) &&
              isMember(&sdk::SdsLocationInfos::SDSAddressElementOptions::m_isAmbiguous) &&
              isMember(&L::RefinementListElement::m_direction) &&
              isMember(&sdk::SdsLocationInfos::RefinementListElement::m_directionValid) &&
              isMember(&L::SdsNdsIdStringInfo::m_sdsAddressElementTypeValid) &&
              isMember(&mgr::Speech::SelectSdsRefinementArg::m_id) &&
              isMember(&mgr::Speech::AnnouncementsStatus::m_immediate));

// Collects the names in table order, so the comparisons below check order as well as spelling. R
// must be given explicitly, as there is no argument to deduce it from.
template <typename R>
std::vector<std::string> fieldNames() {
    std::vector<std::string> names;
    // The lambda takes auto because the field descriptions may differ in type from one field to
    // the next.
    qz::gen::forEachField<R>([&](const auto& field) { names.emplace_back(field.name); });
    return names;
}

// The field tables keep the interface's field names: they are what printers show and the JSON
// keys the wire carries.
TEST(SpeechRecords, FieldTablesKeepTheFieldNames) {
    // The table drops the m_ prefix that the members have: m_directionValid is listed as
    // directionValid, a field of its own right after its value. The extra parentheses around the
    // vector are needed because the preprocessor would otherwise split the macro's arguments at
    // the commas inside the braces.
    EXPECT_EQ((std::vector<std::string>{"data", "id", "airDistance", "direction",
                                        "directionValid"}),
              fieldNames<sdk::SdsLocationInfos::RefinementListElement>());
    EXPECT_EQ((std::vector<std::string>{"minimum", "maximum", "patterns"}),
              fieldNames<L::SdsHouseNumberPatternsInfos>());
    EXPECT_EQ((std::vector<std::string>{"immediate", "announcementType", "contexts"}),
              fieldNames<mgr::Speech::AnnouncementsStatus>());
}

TEST(SpeechRecords, DefaultsAreEmptyAndZero) {
    // A const object without an initializer compiles only if its type sets up its own members, so
    // the declarations here also guard against a record that leaves plain members uninitialized.
    const L::SDSAddressWithOptions a;
    EXPECT_TRUE(a.m_address.m_addressElements.empty());
    EXPECT_TRUE(a.m_addressElementTypes.empty());
    const L::SDSAddressOptions& o = a.m_addressOptions;
    // One true flag among the six is enough to fail this; the message does not say which.
    EXPECT_FALSE(o.m_isNavigable || o.m_isAmbiguous || o.m_hasRemovedInvalidEntry ||
                 o.m_areMoreEntriesPossible || o.m_isHousenumberAvailable || o.m_isHousenumberValid);
    const L::RefinementListElement e;
    // NORTH is only the starting value. With m_directionValid false it says nothing about a real
    // direction, so readers have to look at the flag first. The address element type below behaves
    // the same way with COUNTRY.
    EXPECT_EQ(mgr::InfoTypes::Direction::NORTH, e.m_direction);
    EXPECT_FALSE(e.m_directionValid);
    const L::SdsNdsIdStringInfo s;
    EXPECT_EQ(L::SDSAddressElementType::COUNTRY, s.m_sdsAddressElementType);
    EXPECT_FALSE(s.m_sdsAddressElementTypeValid);
    const mgr::Speech::AnnouncementsStatus announcements;
    EXPECT_FALSE(announcements.m_immediate);
    EXPECT_EQ(mgr::CommonTypes::AnnouncementType::NAVI_ANNOUNCEMENT_TYPE_PURE_TEXT,
              announcements.m_announcementType);
    EXPECT_TRUE(announcements.m_contexts.empty());
    const mgr::Speech::GetVersionRes version;
    EXPECT_EQ(
        0, version.m_apiVersion.MajorNum + version.m_apiVersion.MinorNum + version.m_apiVersion.MicroNum);
    EXPECT_EQ("", version.m_apiVersion.VersionString);
}

// A global data record with two products, each several levels deep, comes back equal from the
// other side: counts, order and values at every level.
TEST(SpeechRecords, DeepGlobalDataSurvivesTheWayToTheClientAndBack) {
    // The record is built on the manager side with values that vary by product and region, so a
    // mixed-up or repeated entry does not compare equal by accident.
    L::SdsGlobalDataInfo info;
    info.m_deviceName = "sd0";
    info.m_datasetId = 4294967295u;
    info.m_persistentDatasetId = "P-1";
    for (std::uint8_t p = 0; p < 2; ++p) {
        L::SdsProductInfo product;
        // The addition is done in int and cast back to 8 bits. The two passes give 254 and 255,
        // the top of the range; a third product would wrap to 0.
        product.m_supplierId = static_cast<std::uint8_t>(254 + p);
        product.m_productId = 10u + p;
        for (std::uint16_t r = 0; r < 3; ++r) {
            L::SdsUpdateRegionInfo region;
            // The same pattern in 16 bits: r from 0 to 2 gives 65533, 65534 and 65535, and a
            // fourth region would wrap to 0.
            region.m_updateRegionId = static_cast<std::uint16_t>(65533 + r);
            // Block, region and product are declared inside their loops, so their lists start
            // empty on each pass and do not collect entries from the one before.
            L::SdsBuildingBlockInfo block;
            block.m_buildingBlockId = r;
            block.m_buildingBlockType = L::SdsBuildingBlockType::EXTENSION;
            block.m_uri = "bb" + std::to_string(r);
            block.m_sdsSpeechMetaDataInfo.m_hasPhonetic = true;
            block.m_sdsSpeechMetaDataInfo.m_sdsPhoneticTraMetaDataInfo.m_sdsPhoneticTranscriptionFormat =
                L::SdsPhoneticTranscriptionFormat::I_FLYTEC;
            block.m_sdsSpeechMetaDataInfo.m_sdsPhoneticTraMetaDataInfo.m_sdsLanguageVersionInfos
                .push_back(L::SdsLanguageVersionInfo{r, "2.4"});
            block.m_sdsSpeechMetaDataInfo.m_sdsPreRecordedVMetaDataInfo.m_sdsPreRecordedVoiceFormat =
                L::SdsPreRecordedVoiceFormat::MP3;
            // push_back stores a copy, so the block must be complete at this point, just as the
            // region must be before it joins the product. Later changes to the local would not
            // reach the list.
            region.m_sdsBuildingBlockInfos.push_back(block);
            region.m_sdsRegionMetaDataInfos.push_back(L::SdsRegionMetaDataInfo{r, "DEU", "BY"});
            product.m_sdsUpdateRegionInfos.push_back(region);
        }
        L::SdsLanguageInfo language;
        language.m_languageCode = 7;
        language.m_languageEntryInfo.m_isoLanguageCode = "deu";
        language.m_isDiacriticTransliterationOf = 65535;
        product.m_sdsLanguageInfos.push_back(language);
        info.m_sdsProductInfos.push_back(product);
    }
    // Four different numbers make members that change places in only one of the conversions
    // visible in the final comparison.
    info.m_updateRegionSpecifierRelationInfos.push_back(
        L::UpdateRegionSpecifierRelationInfo{1, 2, 3, 4});

    // The client record is checked directly as well, because a mistake made in one conversion and
    // undone in the other would pass a pure round trip. The sizes are asserted before indexing.
    // The entry inspected is the last one, p = 1 and r = 2, which gives supplier 255, region 65535
    // and "bb2".
    const sdk::SdsLocationInfos::SdsGlobalDataInfo client = toSdk(info);
    ASSERT_EQ(2u, client.m_sdsProductInfos.size());
    ASSERT_EQ(3u, client.m_sdsProductInfos[1].m_sdsUpdateRegionInfos.size());
    EXPECT_EQ(65535, client.m_sdsProductInfos[1].m_sdsUpdateRegionInfos[2].m_updateRegionId);
    EXPECT_EQ("bb2",
              client.m_sdsProductInfos[1].m_sdsUpdateRegionInfos[2].m_sdsBuildingBlockInfos[0].m_uri);
    EXPECT_EQ(255, client.m_sdsProductInfos[1].m_supplierId);
    // Comparing with == inside EXPECT_TRUE reports only that the records differ, not where; the
    // checks above help to narrow it down.
    EXPECT_TRUE(info == toMgr(client));
}

}  // namespace
