// Speech's records and enumerations on the JSON wire, whole: each enumeration by exactly its
// names and numbers, each record by exactly its keys and the kinds of their values (validity
// keys included), and each request's, result's and signal's "args" by exactly its keys, as the
// interface's JSON tables list them (WireTables.h).

#include "idl/jsonws/navigation/Speech.h"
#include "WireTables.h"

#include <gtest/gtest.h>

namespace {
namespace speechtables {

namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
namespace sdk = ::qz::sdk::com::quellor::navigation;

// Pins the names, numbers, keys and value kinds that Speech puts on the JSON wire, so that a
// change to one of them fails here. Three static tables hold the expected rows: enumerations,
// records, and messages, which are the arguments, results and signal values. The tests share no
// changing state and may run in any order; each hands one table to wiretables::checkRows. An
// enumeration row pairs a name with its number, as in ROAD with 2, while a record row pairs a key
// with the kind of its value. A changed row usually means changed texts in SpeechWireTest.cpp as
// well.
const wiretables::Row kEnumerations[] = {
    WIRE_NAMES(SdsLocationInfos::SDSAddressElementType,
            {{"COUNTRY", 0}, {"PLACE", 1}, {"ROAD", 2}, {"CROSSROAD", 3}, {"HOUSENUMBER", 4},
             {"POSTALDISRICT", 5}, {"CITYDISTRICT", 6}, {"PLACEREFINEMENT", 7},
             {"ROADREFINEMENT", 8}, {"STATE", 9}}),
    WIRE_NAMES(SdsLocationInfos::NdsFeatureType,
            {{"NAMED_OBJECT", 0}, {"POI_NAME", 1}, {"POI_CATEGORY", 2}, {"POI_ATTRIBUTE", 3}}),
    WIRE_NAMES(SdsLocationInfos::SdsPhoneticTranscriptionFormat,
            {{"TA_IPA", 0}, {"STARREC_SAMPA", 1}, {"X_SAMPA", 2}, {"LH_PLUS", 3},
             {"NT_SAMPA", 4}, {"SVOX_PA", 5}, {"VFA", 6}, {"I_FLYTEC", 7}}),
    WIRE_NAMES(SdsLocationInfos::SdsPreRecordedVoiceFormat, {{"ADPCM", 0}, {"MP3", 1}}),
    WIRE_NAMES(SdsLocationInfos::SdsBuildingBlockType, {{"SPEECH", 0}, {"EXTENSION", 1}}),
    WIRE_NAMES(CommonTypes::AnnouncementType,
            {{"NAVI_ANNOUNCEMENT_TYPE_PURE_TEXT", 0}, {"NAVI_ANNOUNCEMENT_TYPE_RECORD_FILE", 1}}),
};

// Name marks an enumeration sent as text, Obj a nested record and Arr a list. Obj and Arr say
// nothing of what is inside, so a nested record needs a row of its own: sdsGlobalUpdateRegionInfo
// is just Obj here, and its three numbers are pinned by the row of SdsGlobalUpdateRegionInfo. The
// key sdsSubCountryInfos occurs in two records with different elements: in
// SdsCountryAndSubCountryInfos it lists SdsSubCountryInfo records, and inside each of those it
// lists plain object ids. Version alone starts its keys with a capital, and JSON keys are
// case-sensitive.
const wiretables::Row kRecords[] = {
    WIRE_KEYS(SdsLocationInfos::LanguageEntryInfo,
            {{"isoLanguageCode", Str}, {"isoCountryCode", Str}, {"isoScriptCode", Str}}),
    WIRE_KEYS(SdsLocationInfos::SdsGlobalUpdateRegionInfo,
            {{"updateRegionId", UInt}, {"productId", UInt}, {"supplierId", UInt}}),
    WIRE_KEYS(SdsLocationInfos::SdsGlobalNamedObjectIdInfo,
            {{"sdsGlobalUpdateRegionInfo", Obj}, {"namedObjectId", UInt}}),
    WIRE_KEYS(SdsLocationInfos::SDSAddressElementOptions, {{"isAmbiguous", Bool}}),
    WIRE_KEYS(SdsLocationInfos::SDSAddressElement,
            {{"addressElementType", Name}, {"data", Str}, {"elementOptions", Obj}}),
    WIRE_KEYS(SdsLocationInfos::SDSAddress, {{"addressElements", Arr}}),
    WIRE_KEYS(SdsLocationInfos::SDSAddressOptions,
            {{"isNavigable", Bool}, {"isAmbiguous", Bool}, {"hasRemovedInvalidEntry", Bool},
             {"areMoreEntriesPossible", Bool}, {"isHousenumberAvailable", Bool},
             {"isHousenumberValid", Bool}}),
    WIRE_KEYS(SdsLocationInfos::SDSAddressWithOptions,
            {{"address", Obj}, {"addressOptions", Obj}, {"addressElementTypes", Arr}}),
    WIRE_KEYS(SdsLocationInfos::RefinementListElement,
            {{"data", Str}, {"id", UInt}, {"airDistance", Str}, {"direction", Name},
             {"directionValid", Bool}}),
    WIRE_KEYS(SdsLocationInfos::RefinementWithIdInfos, {{"listElements", Arr}}),
    WIRE_KEYS(SdsLocationInfos::SdsHouseNumberPatternsInfos,
            {{"minimum", Str}, {"maximum", Str}, {"patterns", Arr}}),
    WIRE_KEYS(SdsLocationInfos::SdsNdsIdStringInfo,
            {{"sdsGlobalNamedObjectIdInfo", Obj}, {"languageEntryInfo", Obj},
             {"sdsAddressElementType", Name}, {"sdsAddressElementTypeValid", Bool},
             {"sdsNamedStrings", Arr}}),
    WIRE_KEYS(SdsLocationInfos::SdsCityNamedObjectHasStreet,
            {{"sdsGlobalNamedObjectIdInfo", Obj}, {"hasStreets", Bool}}),
    WIRE_KEYS(SdsLocationInfos::SdsSubCountryInfo,
            {{"sdsCountryInfo", Obj}, {"sdsSubCountryInfos", Arr}}),
    WIRE_KEYS(SdsLocationInfos::SdsCountryAndSubCountryInfos,
            {{"sdsCountryInfos", Arr}, {"sdsSubCountryInfos", Arr}}),
    WIRE_KEYS(SdsLocationInfos::SdsLanguageVersionInfo,
            {{"languageCode", UInt}, {"specificationVersion", Str}}),
    WIRE_KEYS(SdsLocationInfos::SdsPhoneticTraMetaDataInfo,
            {{"sdsPhoneticTranscriptionFormat", Name}, {"sdsLanguageVersionInfos", Arr}}),
    WIRE_KEYS(SdsLocationInfos::SdsPreRecordedVMetaDataInfo,
            {{"sdsPreRecordedVoiceFormat", Name}, {"sdsLanguageVersionInfos", Arr}}),
    WIRE_KEYS(SdsLocationInfos::SdsSpeechMetaDataInfo,
            {{"hasPhonetic", Bool}, {"hasPreRecorded", Bool}, {"sdsPhoneticTraMetaDataInfo", Obj},
             {"sdsPreRecordedVMetaDataInfo", Obj}}),
    WIRE_KEYS(SdsLocationInfos::SdsBuildingBlockInfo,
            {{"buildingBlockId", UInt}, {"buildingBlockType", Name}, {"uri", Str},
             {"encryptionId", UInt}, {"sdsSpeechMetaDataInfo", Obj},
             {"typeNdsDbSupplierId", UInt}, {"typeExtId", UInt}}),
    WIRE_KEYS(SdsLocationInfos::SdsRegionMetaDataInfo,
            {{"updateRegionId", UInt}, {"isoCountryCode", Str}, {"isoSubCountryCode", Str}}),
    WIRE_KEYS(SdsLocationInfos::SdsUpdateRegionInfo,
            {{"updateRegionId", UInt}, {"sdsBuildingBlockInfos", Arr},
             {"sdsRegionMetaDataInfos", Arr}}),
    WIRE_KEYS(SdsLocationInfos::SdsLanguageInfo,
            {{"languageCode", UInt}, {"isoCountryCode", Str}, {"isoLanguageCode", Str},
             {"isoScriptCode", Str}, {"languageEntryInfo", Obj}, {"isTransliterationOf", UInt},
             {"isDiacriticTransliterationOf", UInt}}),
    WIRE_KEYS(SdsLocationInfos::SdsProductInfo,
            {{"supplierId", UInt}, {"productId", UInt}, {"sdsUpdateRegionInfos", Arr},
             {"sdsLanguageInfos", Arr}}),
    WIRE_KEYS(SdsLocationInfos::UpdateRegionSpecifierRelationInfo,
            {{"updateRegionSpecifier", UInt}, {"supplierId", UInt}, {"productId", UInt},
             {"updateRegionId", UInt}}),
    WIRE_KEYS(SdsLocationInfos::SdsGlobalDataInfo,
            {{"deviceName", Str}, {"datasetId", UInt}, {"persistentDatasetId", Str},
             {"sdsProductInfos", Arr}, {"updateRegionSpecifierRelationInfos", Arr}}),
    WIRE_KEYS(CommonTypes::Version,
            {{"MajorNum", UInt}, {"MinorNum", UInt}, {"MicroNum", UInt}, {"VersionString", Str}}),
};

// The requests' arguments, the results and the signals' values, in the interface's order.
const wiretables::Row kMessages[] = {
    WIRE_KEYS_OF(mgr::Speech::GetVersionArg, {}),
    WIRE_KEYS_OF(mgr::Speech::SdsCheckAddressArg, {{"sdsAddress", Obj}}),
    WIRE_KEYS_OF(mgr::Speech::RequestSdsRefinementListArg, {}),
    WIRE_KEYS_OF(mgr::Speech::SelectSdsRefinementArg, {{"id", UInt}}),
    WIRE_KEYS_OF(mgr::Speech::RequestSdsHouseNumberPatternsArg, {}),
    WIRE_KEYS_OF(mgr::Speech::SetLocationWithSdsInputArg, {}),
    WIRE_KEYS_OF(mgr::Speech::RequestGlobalSdsDataArg, {}),
    WIRE_KEYS_OF(mgr::Speech::RequestIdListOfCountryAndSubCountryArg, {}),
    WIRE_KEYS_OF(mgr::Speech::RequestNamesForNdsIdsArg,
            {{"sdsGlobalNamedObjectIdInfos", Arr}, {"languageEntryInfos", Arr},
             {"ndsFeatureType", Name}, {"stopOnFirstMatch", Bool}}),
    WIRE_KEYS_OF(mgr::Speech::RequestPhonemesForNdsIdsArg,
            {{"sdsGlobalNamedObjectIdInfos", Arr}, {"languageEntryInfos", Arr},
             {"ndsFeatureType", Name}, {"stopOnFirstMatch", Bool}}),
    WIRE_KEYS_OF(mgr::Speech::RequestCityHasStreetsArg, {{"sdsGlobalNamedObjectIdInfos", Arr}}),

    WIRE_KEYS_OF(mgr::Speech::GetVersionRes, {{"apiVersion", Obj}}),
    WIRE_KEYS_OF(mgr::Speech::SdsCheckAddressRes, {}),
    WIRE_KEYS_OF(mgr::Speech::RequestSdsRefinementListRes, {}),
    WIRE_KEYS_OF(mgr::Speech::SelectSdsRefinementRes, {}),
    WIRE_KEYS_OF(mgr::Speech::RequestSdsHouseNumberPatternsRes, {}),
    WIRE_KEYS_OF(mgr::Speech::SetLocationWithSdsInputRes, {}),
    WIRE_KEYS_OF(mgr::Speech::RequestGlobalSdsDataRes, {}),
    WIRE_KEYS_OF(mgr::Speech::RequestIdListOfCountryAndSubCountryRes, {}),
    WIRE_KEYS_OF(mgr::Speech::RequestNamesForNdsIdsRes, {}),
    WIRE_KEYS_OF(mgr::Speech::RequestPhonemesForNdsIdsRes, {}),
    WIRE_KEYS_OF(mgr::Speech::RequestCityHasStreetsRes, {}),

    WIRE_KEYS_OF(mgr::Speech::CurrentSDSAddressWithOptionsStatus, {{"sdsAddressWithOptions", Obj}}),
    WIRE_KEYS_OF(mgr::Speech::SDSRefinementListStatus, {{"refinementWithIdInfos", Obj}}),
    WIRE_KEYS_OF(mgr::Speech::SdsHouseNumberPatternsInfoStatus,
            {{"sdsHouseNumberPatternsInfos", Obj}}),
    WIRE_KEYS_OF(mgr::Speech::SdsGlobalDataInfoStatus, {{"sdsGlobalDataInfo", Obj}}),
    WIRE_KEYS_OF(mgr::Speech::SdsCountryAndSubCountryInfosStatus,
            {{"sdsCountryAndSubCountryInfos", Obj}}),
    WIRE_KEYS_OF(mgr::Speech::SdsNdsIdNamedStringInfosStatus, {{"sdsNdsIdNamedStringInfos", Arr}}),
    WIRE_KEYS_OF(mgr::Speech::SdsNdsIdPhonemeStringInfosStatus,
            {{"sdsNdsIdPhonemeStringInfos", Arr}}),
    WIRE_KEYS_OF(mgr::Speech::SdsCityNamedObjectHasStreetInfosStatus,
            {{"sdsCityNamedObjectHasStreetInfos", Arr}}),
    WIRE_KEYS_OF(mgr::Speech::AnnouncementsStatus,
            {{"immediate", Bool}, {"announcementType", Name}, {"contexts", Arr}}),
};

// The numbers matter although names travel, because they tie each name to the C++ value behind it.
// If ROAD and CROSSROAD changed places, both names would still exist, but the value 2 would go out
// as CROSSROAD; the pair of ROAD and 2 catches that. Since a row is exact, an enumerator added to
// the interface needs its pair here too. The numbers in each row run from 0 without gaps, so a
// name inserted in the middle shifts those after it.
TEST(SpeechWireTables, EnumerationsTravelByExactlyTheirNames) {
    wiretables::checkRows(kEnumerations);
}

// Validity keys are ordinary keys here: RefinementListElement lists directionValid as Bool beside
// direction, and SdsNdsIdStringInfo lists sdsAddressElementTypeValid beside sdsAddressElementType.
// A value marked invalid is still written with both keys, as the second list element in
// SpeechWireTest.cpp shows, so neither may be dropped from a row. The kinds are checked as well:
// airDistance is Str, since it holds a ready text such as "2 km", while the id next to it is UInt.
TEST(SpeechWireTables, RecordsTravelByExactlyTheirKeys) {
    wiretables::checkRows(kRecords);
}

// The table falls into 11 argument rows, 11 result rows and 9 signal rows, matching the 11
// operations and 9 attributes that SpeechWireTest.cpp expects in the name table. A new operation
// therefore needs two rows and a new attribute one. An empty key list is a real expectation, that
// the message has no keys, and not a row left open. Among the results only GetVersionRes has a
// key. RequestNamesForNdsIdsArg and RequestPhonemesForNdsIdsArg list the same four keys, which
// lets SpeechWireTest.cpp use one text for both.
TEST(SpeechWireTables, ArgumentsResultsAndSignalsCarryExactlyTheirKeys) {
    wiretables::checkRows(kMessages);
}

}  // namespace speechtables
}  // namespace
