// The Speech records: defaults, the enumerator values the wire and the speech controller rely
// on, and conversion between the two sides down to the deepest list.

#include "idl/convert/navigation/Speech.h"
#include "idl/testing/navigation/Speech.h"

#include "fcallcpp/testing/RecordSuites.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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

TEST(SpeechRecords, DefaultsAreEmptyAndZero) {
    const L::SDSAddressWithOptions a;
    EXPECT_TRUE(a.address.addressElements.empty());
    EXPECT_TRUE(a.addressElementTypes.empty());
    const L::SDSAddressOptions& o = a.addressOptions;
    EXPECT_FALSE(o.isNavigable || o.isAmbiguous || o.hasRemovedInvalidEntry ||
                 o.areMoreEntriesPossible || o.isHousenumberAvailable || o.isHousenumberValid);
    const L::RefinementListElement e;
    EXPECT_EQ(mgr::InfoTypes::Direction::NORTH, e.direction);
    EXPECT_FALSE(e.directionValid);
    const L::SdsNdsIdStringInfo s;
    EXPECT_EQ(L::SDSAddressElementType::COUNTRY, s.sdsAddressElementType);
    EXPECT_FALSE(s.sdsAddressElementTypeValid);
    const mgr::Speech::AnnouncementsStatus announcements;
    EXPECT_FALSE(announcements.immediate);
    EXPECT_EQ(mgr::CommonTypes::AnnouncementType::NAVI_ANNOUNCEMENT_TYPE_PURE_TEXT,
              announcements.announcementType);
    EXPECT_TRUE(announcements.contexts.empty());
    const mgr::Speech::GetVersionRes version;
    EXPECT_EQ(
        0, version.apiVersion.MajorNum + version.apiVersion.MinorNum + version.apiVersion.MicroNum);
    EXPECT_EQ("", version.apiVersion.VersionString);
}

// A global data record with two products, each several levels deep, comes back equal from the
// other side: counts, order and values at every level.
TEST(SpeechRecords, DeepGlobalDataSurvivesTheWayToTheClientAndBack) {
    L::SdsGlobalDataInfo info;
    info.deviceName = "sd0";
    info.datasetId = 4294967295u;
    info.persistentDatasetId = "P-1";
    for (std::uint8_t p = 0; p < 2; ++p) {
        L::SdsProductInfo product;
        product.supplierId = static_cast<std::uint8_t>(254 + p);
        product.productId = 10u + p;
        for (std::uint16_t r = 0; r < 3; ++r) {
            L::SdsUpdateRegionInfo region;
            region.updateRegionId = static_cast<std::uint16_t>(65533 + r);
            L::SdsBuildingBlockInfo block;
            block.buildingBlockId = r;
            block.buildingBlockType = L::SdsBuildingBlockType::EXTENSION;
            block.uri = "bb" + std::to_string(r);
            block.sdsSpeechMetaDataInfo.hasPhonetic = true;
            block.sdsSpeechMetaDataInfo.sdsPhoneticTraMetaDataInfo.sdsPhoneticTranscriptionFormat =
                L::SdsPhoneticTranscriptionFormat::I_FLYTEC;
            block.sdsSpeechMetaDataInfo.sdsPhoneticTraMetaDataInfo.sdsLanguageVersionInfos
                .push_back(L::SdsLanguageVersionInfo{r, "2.4"});
            block.sdsSpeechMetaDataInfo.sdsPreRecordedVMetaDataInfo.sdsPreRecordedVoiceFormat =
                L::SdsPreRecordedVoiceFormat::MP3;
            region.sdsBuildingBlockInfos.push_back(block);
            region.sdsRegionMetaDataInfos.push_back(L::SdsRegionMetaDataInfo{r, "DEU", "BY"});
            product.sdsUpdateRegionInfos.push_back(region);
        }
        L::SdsLanguageInfo language;
        language.languageCode = 7;
        language.languageEntryInfo.isoLanguageCode = "deu";
        language.isDiacriticTransliterationOf = 65535;
        product.sdsLanguageInfos.push_back(language);
        info.sdsProductInfos.push_back(product);
    }
    info.updateRegionSpecifierRelationInfos.push_back(
        L::UpdateRegionSpecifierRelationInfo{1, 2, 3, 4});

    const sdk::SdsLocationInfos::SdsGlobalDataInfo client = toSdk(info);
    ASSERT_EQ(2u, client.sdsProductInfos.size());
    ASSERT_EQ(3u, client.sdsProductInfos[1].sdsUpdateRegionInfos.size());
    EXPECT_EQ(65535, client.sdsProductInfos[1].sdsUpdateRegionInfos[2].updateRegionId);
    EXPECT_EQ("bb2",
              client.sdsProductInfos[1].sdsUpdateRegionInfos[2].sdsBuildingBlockInfos[0].uri);
    EXPECT_EQ(255, client.sdsProductInfos[1].supplierId);
    EXPECT_TRUE(info == toMgr(client));
}

}  // namespace
