// The generated JSON converters of DestinationMemory and the shared records: every record
// survives the trip through JSON text, keys and enumerations look as peers expect, readers
// refuse malformed objects, and images from peers carry neither an address nor shared memory.

#include "JsonText.h"
#include "idl/jsonws/navigation/DestinationMemory.h"
#include "idl/testing/navigation/DestinationMemory.h"
#include "qztest/CaseName.h"

#include <json/reader.h>
#include <json/writer.h>

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

namespace {

using jsontext::parse;
using jsontext::text;

namespace sdk = qz::sdk::com::quellor::navigation;
namespace mgr = qz::iface::mgr::com::quellor::navigation;
using qz::iface::adaptor::jsonws::fromJson;
using qz::iface::adaptor::jsonws::toJson;

// Images that peers may not send (shared memory) become data images, so that every sample reads.
void allowImages(Json::Value& value) {
    // Walks the whole tree depth first, because an image can sit at any depth, inside records or
    // vectors. Strings, numbers, booleans and null match neither branch and end the recursion.
    if (value.isObject()) {
        // The member check has to come first: operator[] on a non-const Json::Value adds a null
        // member for a key that is absent, so asking for "transfer" alone would add that key to
        // every object visited.
        if (value.isMember("imageDataPtr") && value["transfer"] == "SHM") {
            value["transfer"] = "BLOB";
        }
        // getMemberNames returns the keys as a separate list, so changing the members during the
        // loop does not disturb the iteration.
        for (const auto& key : value.getMemberNames()) {
            allowImages(value[key]);
        }
    } else if (value.isArray()) {
        // The reference matters: with a copy of each element, the change to "transfer" would be
        // lost.
        for (auto& element : value) {
            allowImages(element);
        }
    }
}

// Written, sent as text, read and written again: the second write must give the same JSON (a
// dropped, swapped or misread field shows). Without images the value itself comes back too.
template <class T>
void roundTrip(const T& original) {
    // A failed ASSERT returns from this function only, so the caller goes on with its next sample.
    // The macro also requires the function to return void.
    Json::Value written;
    ASSERT_TRUE(toJson(written, original));
    // Has to run before the text is made: the reader refuses "SHM", and the edited tree is also
    // the reference for the comparison of both writes below.
    allowImages(written);
    const Json::Value received = parse(text(written));
    T read{};
    ASSERT_TRUE(fromJson(received, read)) << text(received);
    Json::Value again;
    ASSERT_TRUE(toJson(again, read));
    // Holds for images too: the writer puts 0 for the address whatever the field holds, so a
    // dropped address makes no difference between the two texts.
    EXPECT_EQ(text(written), text(again));
    // With an image the values may rightly differ: an address of 99 in the original comes back as
    // 0, and a shared-memory transfer comes back as BLOB. Searching the text for the key finds an
    // image at any depth, while a record whose image vector is empty is still compared by value.
    if (text(written).find("imageDataPtr") == std::string::npos) {
        EXPECT_EQ(original, read);
    }
}

// The body of every table entry below. T must be default constructible and comparable, and needs
// overloads of fillSample, toJson and fromJson. A failure in one sample does not keep the later
// ones from running.
template <class T>
void roundTripDefaultAndSamples() {
    {
        // The enclosing block ends this trace before the loop, so that failures of the samples are
        // not also labelled "default".
        SCOPED_TRACE("default");
        roundTrip(T{});
    }
    for (int seed : {1, 2, 7}) {
        SCOPED_TRACE("sample " + std::to_string(seed));
        T sample{};
        fillSample(sample, seed);
        roundTrip(sample);
    }
}

// Hides the record type behind a plain function pointer, so that records of unrelated types fit in
// one array and run as parameters of a single test suite.
struct RecordCase {
    // Points to the literal that CASE makes from the type as spelled in the table, so it stays
    // valid in every copy of the case.
    const char* name;
    void (*run)();
};
QZ_CASE_PRINTS_NAME(RecordCase)

#define CASE(type) \
    RecordCase { #type, &roundTripDefaultAndSamples<type> }

const RecordCase kRecords[] = {
    CASE(mgr::DestinationMemory::GetVersionArg),
    CASE(mgr::DestinationMemory::GetVersionRes),
    CASE(mgr::DestinationMemory::StoreEntryAArg),
    CASE(mgr::DestinationMemory::StoreEntryARes),
    CASE(mgr::DestinationMemory::StoreEntryBArg),
    CASE(mgr::DestinationMemory::StoreEntryBRes),
    CASE(mgr::DestinationMemory::ReplaceEntryLocationArg),
    CASE(mgr::DestinationMemory::ReplaceEntryLocationRes),
    CASE(mgr::DestinationMemory::RequestEntryDetailsArg),
    CASE(mgr::DestinationMemory::RequestEntryDetailsRes),
    CASE(mgr::DestinationMemory::RequestEntryListArg),
    CASE(mgr::DestinationMemory::RequestEntryListRes),
    CASE(mgr::DestinationMemory::ModifyEntryAttributesArg),
    CASE(mgr::DestinationMemory::ModifyEntryAttributesRes),
    CASE(mgr::DestinationMemory::SetEntryPositionArg),
    CASE(mgr::DestinationMemory::SetEntryPositionRes),
    CASE(mgr::DestinationMemory::RemoveEntryArg),
    CASE(mgr::DestinationMemory::RemoveEntryRes),
    CASE(mgr::DestinationMemory::RemoveEntryByPoiIdArg),
    CASE(mgr::DestinationMemory::RemoveEntryByPoiIdRes),
    CASE(mgr::DestinationMemory::RemoveAllEntriesArg),
    CASE(mgr::DestinationMemory::RemoveAllEntriesRes),
    CASE(mgr::DestinationMemory::RequestLastDestinationListArg),
    CASE(mgr::DestinationMemory::RequestLastDestinationListRes),
    CASE(mgr::DestinationMemory::RemoveLastDestinationListItemsArg),
    CASE(mgr::DestinationMemory::RemoveLastDestinationListItemsRes),
    CASE(mgr::DestinationMemory::RemoveAllLastDestinationListItemsArg),
    CASE(mgr::DestinationMemory::RemoveAllLastDestinationListItemsRes),
    CASE(mgr::DestinationMemory::RequestLastDepartureArg),
    CASE(mgr::DestinationMemory::RequestLastDepartureRes),
    CASE(mgr::DestinationMemory::RemoveLastDepartureArg),
    CASE(mgr::DestinationMemory::RemoveLastDepartureRes),
    CASE(mgr::DestinationMemory::StoreRouteAArg),
    CASE(mgr::DestinationMemory::StoreRouteARes),
    CASE(mgr::DestinationMemory::StoreRouteBArg),
    CASE(mgr::DestinationMemory::StoreRouteBRes),
    CASE(mgr::DestinationMemory::RequestStoredRouteDetailsArg),
    CASE(mgr::DestinationMemory::RequestStoredRouteDetailsRes),
    CASE(mgr::DestinationMemory::RequestStoredRoutesArg),
    CASE(mgr::DestinationMemory::RequestStoredRoutesRes),
    CASE(mgr::DestinationMemory::RemoveRouteArg),
    CASE(mgr::DestinationMemory::RemoveRouteRes),
    CASE(mgr::DestinationMemory::RemoveRouteListArg),
    CASE(mgr::DestinationMemory::RemoveRouteListRes),
    CASE(mgr::DestinationMemory::RemoveAllRoutesArg),
    CASE(mgr::DestinationMemory::RemoveAllRoutesRes),
    CASE(mgr::DestinationMemory::ReplaceStoredRouteArg),
    CASE(mgr::DestinationMemory::ReplaceStoredRouteRes),
    CASE(mgr::DestinationMemory::RenameStoredRouteArg),
    CASE(mgr::DestinationMemory::RenameStoredRouteRes),
    CASE(mgr::DestinationMemory::StoreEntryStatusStatus),
    CASE(mgr::DestinationMemory::EntryDetailsStatus),
    CASE(mgr::DestinationMemory::EntryListStatus),
    CASE(mgr::DestinationMemory::DestinationMemoryStatusStatus),
    CASE(mgr::DestinationMemory::AddressbookMediaPathStatus),
    CASE(mgr::DestinationMemory::LastDestinationListStatus),
    CASE(mgr::DestinationMemory::ResumeDestinationListStatus),
    CASE(mgr::DestinationMemory::LastGuidedRouteNumberOfWaypointsReachedStatus),
    CASE(mgr::DestinationMemory::LastDepartureStatus),
    CASE(mgr::DestinationMemory::StoredRouteStatusStatus),
    CASE(mgr::DestinationMemory::StoredRouteInfoStatus),
    CASE(mgr::DestinationMemory::StoredRoutesStatus),
    CASE(sdk::DestinationMemoryInfos::DestinationMemoryDestinationDetails),
    CASE(sdk::DestinationMemoryInfos::DestinationMemoryDestination),
    CASE(sdk::DestinationMemoryInfos::DestinationAttributesInfo),
    CASE(sdk::DestinationMemoryInfos::DestinationMemoryEntry),
    CASE(sdk::DestinationMemoryInfos::DestinationMemoryWaypoint),
    CASE(sdk::DestinationMemoryInfos::DestinationMemoryRoute),
    CASE(sdk::DestinationMemoryInfos::DestinationMemoryItemId),
    CASE(sdk::DestinationMemoryInfos::DestinationMemoryItem),
    CASE(sdk::DestinationMemoryInfos::DestinationMemoryItemList),
    CASE(sdk::DestinationMemoryInfos::DestinationMemoryEntryList),
    CASE(sdk::DestinationMemoryInfos::DestinationMemoryRouteList),
    CASE(sdk::DestinationMemoryInfos::DepartureInfo),
    CASE(sdk::DestinationMemoryInfos::DestinationMemoryStatus),
    CASE(sdk::DestinationMemoryInfos::DestinationMemoryStoreEntryStatus),
    CASE(sdk::DestinationMemoryInfos::DestinationMemoryStoreRouteStatus),
    CASE(sdk::DestinationMemoryInfos::AddressbookMediaPathEntry),
    CASE(sdk::InfoTypes::Image),
    CASE(sdk::InfoTypes::GeoCoordinateDegree),
    CASE(sdk::InfoTypes::PoiId),
    CASE(sdk::InfoTypes::LocationDetailInfo),
    CASE(sdk::InfoTypes::DestinationMemoryAliasInfo),
    CASE(sdk::InfoTypes::LocationDetailInfos),
    CASE(sdk::CommonTypes::Version),
};

#undef CASE

// Needs no state of its own: the parameter's function builds all the values it uses. Every table
// entry becomes a test that can be filtered and reported separately.
class GeneratedJsonRoundTrip : public testing::TestWithParam<RecordCase> {};

TEST_P(GeneratedJsonRoundTrip, DefaultAndSampleComeBack) {
    GetParam().run();
}

// The last argument turns each case into the test's name suffix. GoogleTest requires these names
// to be unique within the suite, so listing the same type twice in kRecords would break the
// instantiation.
INSTANTIATE_TEST_SUITE_P(DestinationMemory, GeneratedJsonRoundTrip, testing::ValuesIn(kRecords),
                         [](const testing::TestParamInfo<RecordCase>& info) {
                             std::string name = info.param.name;
                             for (auto& c : name) {
                                 // GoogleTest accepts only letters, digits and underscores here,
                                 // so "sdk::InfoTypes::Image" becomes "sdk__InfoTypes__Image". The
                                 // cast is needed because isalnum is undefined for negative char
                                 // values.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

TEST(GeneratedJson, VersionKeysKeepTheirCapitals) {
    sdk::CommonTypes::Version version;
    version.MajorNum = 1;
    version.MinorNum = 2;
    version.MicroNum = 3;
    version.VersionString = "1.2.3";
    Json::Value written;
    ASSERT_TRUE(toJson(written, version));
    // Members come out sorted by key, not in the order of assignment, hence MicroNum before
    // MinorNum ('c' sorts before 'n').
    EXPECT_EQ(R"({"MajorNum":1,"MicroNum":3,"MinorNum":2,"VersionString":"1.2.3"})", text(written));

    sdk::CommonTypes::Version read;
    EXPECT_TRUE(fromJson(written, read));
    EXPECT_EQ(version, read);
    // Keys are matched with their case: each of these four differs from the expected one only in
    // its first letter, so the record counts as incomplete.
    EXPECT_FALSE(fromJson(
        parse(R"({"majorNum":1,"minorNum":2,"microNum":3,"versionString":"1.2.3"})"), read));

    mgr::DestinationMemory::GetVersionRes result;
    result.apiVersion.MajorNum = 4;
    Json::Value args;
    ASSERT_TRUE(toJson(args, result));
    // A nonzero number is needed here: a missing or misspelled key would yield null, and asInt
    // turns null into 0.
    EXPECT_EQ(4, args["apiVersion"]["MajorNum"].asInt());
}

TEST(GeneratedJson, ImageGoldenTextCarriesNoAddress) {
    sdk::InfoTypes::Image image;
    image.size = 3;
    image.imageDataBlob = {137, 80, 78};
    // Set to a nonzero value so that the 0 expected in the text shows that the writer replaced it,
    // not that the field happened to be empty.
    image.imageDataPtr = 0x7ffdeadbeef0ull;
    image.imageFilePath = "/icons/home.png";
    image.type = sdk::InfoTypes::ImageType::PNG;
    image.transfer = sdk::InfoTypes::ImageTransfer::FILE;
    image.id = 42;
    image.idValid = true;
    Json::Value written;
    ASSERT_TRUE(toJson(written, image));
    // Comparing the whole text also catches an additional or missing key. The blob is written as
    // an array of byte numbers, and both enumerations by name.
    EXPECT_EQ(R"({"id":42,"idValid":true,"imageDataBlob":[137,80,78],"imageDataPtr":0,)"
              R"("imageFilePath":"/icons/home.png","size":3,"transfer":"FILE","type":"PNG"})",
              text(written));
}

TEST(GeneratedJson, ImageFromPeerKeepsNoAddressAndNoSharedMemory) {
    // Stops right after "transfer": so that each case can append its own value and the closing
    // brace. The address is 2 to the power of 47, too large for 32 bits, and must still read as a
    // valid number before it is dropped.
    const std::string base =
        R"({"size":0,"imageDataBlob":[],"imageDataPtr":140737488355328,"imageFilePath":"",)"
        R"("type":"UNDEFINED","id":0,"idValid":false,"transfer":)";
    // The strings carry their own JSON quotes, which lets the last case be the bare number 2: an
    // enumeration is accepted by name only.
    const struct {
        const char* transfer;
        bool reads;
    } cases[] = {{"\"BLOB\"", true}, {"\"FILE\"", true}, {"\"SHM\"", false}, {"2", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.transfer);
        sdk::InfoTypes::Image image;
        // Starts from a nonzero value, so the 0 expected afterwards shows that the reader
        // overwrites the field and does not merely skip it.
        image.imageDataPtr = 99;
        EXPECT_EQ(c.reads, fromJson(parse(base + c.transfer + "}"), image));
        if (c.reads) {
            EXPECT_EQ(0u, image.imageDataPtr);
        }
    }
    // The key is still part of the record's form.
    sdk::InfoTypes::Image image;
    // Everything else in this object is readable, so the refusal comes from the absent
    // "imageDataPtr" alone, even though its value would be discarded.
    EXPECT_FALSE(fromJson(parse(R"({"size":0,"imageDataBlob":[],"imageFilePath":"",)"
                                R"("type":"PNG","transfer":"BLOB","id":0,"idValid":false})"),
                          image));
}

TEST(GeneratedJson, RecordReadersRequireEveryKeyInAnyOrder) {
    // The first three entries are readable forms of one record, with key order and unknown keys
    // making no difference. Each of the others departs from them in one respect. Enumeration names
    // must match exactly, without trimming or case folding.
    const struct {
        const char* what;
        const char* json;
        bool reads;
    } cases[] = {
        {"as written", R"({"name":"a","destinationMemoryEntryCategory":"WORK"})", true},
        {"other order", R"({"destinationMemoryEntryCategory":"WORK","name":"a"})", true},
        {"extra key", R"({"name":"a","x":[1],"destinationMemoryEntryCategory":"WORK"})", true},
        {"missing key", R"({"name":"a"})", false},
        {"null value", R"({"name":null,"destinationMemoryEntryCategory":"WORK"})", false},
        {"lower-case name", R"({"name":"a","destinationMemoryEntryCategory":"work"})", false},
        {"leading blank", R"({"name":"a","destinationMemoryEntryCategory":" WORK"})", false},
        {"other enumeration's name",
         R"({"name":"a","destinationMemoryEntryCategory":"POI"})", false},
        {"array", R"([{"name":"a","destinationMemoryEntryCategory":"WORK"}])", false},
        {"string", R"("a")", false},
        {"null", "null", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh record for each case, so that values read by an earlier one cannot satisfy the
        // checks below.
        sdk::InfoTypes::DestinationMemoryAliasInfo alias;
        EXPECT_EQ(c.reads, fromJson(parse(c.json), alias));
        // After a refusal only the return value is checked, so these tests promise nothing about
        // what the record then holds.
        if (c.reads) {
            EXPECT_EQ("a", alias.name);
            EXPECT_EQ(sdk::DestinationMemoryInfos::DestinationMemoryEntryCategory::WORK,
                      alias.destinationMemoryEntryCategory);
        }
    }
}

TEST(GeneratedJson, OptionalValueIsWrittenAndRequiredWhateverItsFlag) {
    sdk::InfoTypes::LocationDetailInfos location;
    // 48.5 has an exact binary form, so the comparison with == below is not subject to rounding.
    location.coordinate.latitude = 48.5;
    location.coordinateValid = false;
    Json::Value written;
    ASSERT_TRUE(toJson(written, location));
    EXPECT_EQ(48.5, written["coordinate"]["latitude"].asDouble());
    // Comparing with a JSON false is stricter than asBool, which would also give false for the
    // null of a missing key.
    EXPECT_EQ(Json::Value(false), written["coordinateValid"]);
    EXPECT_EQ(Json::Value(false), written["destinationMemoryAliasInfoValid"]);

    sdk::InfoTypes::LocationDetailInfos read;
    EXPECT_TRUE(fromJson(written, read));
    // The latitude of 48.5 comes back although its flag is false: the flag travels beside the
    // value and does not suppress it in either direction.
    EXPECT_EQ(location, read);

    // Each variant is a copy of the complete tree with one key removed, so the refusal can be put
    // down to that key.
    Json::Value withoutValue = written;
    withoutValue.removeMember("coordinate");
    EXPECT_FALSE(fromJson(withoutValue, read));
    Json::Value withoutFlag = written;
    withoutFlag.removeMember("coordinateValid");
    EXPECT_FALSE(fromJson(withoutFlag, read));
}

TEST(GeneratedJson, RecordsWithoutFieldsAreNull) {
    Json::Value written;
    ASSERT_TRUE(toJson(written, mgr::DestinationMemory::RemoveAllRoutesArg{}));
    EXPECT_TRUE(written.isNull());
    mgr::DestinationMemory::StoreEntryARes result;
    // Without fields there is nothing to look up, so null and an object with arbitrary keys both
    // read, but an array or a number is still refused.
    EXPECT_TRUE(fromJson(parse("null"), result));
    EXPECT_TRUE(fromJson(parse(R"({"anything":1})"), result));
    EXPECT_FALSE(fromJson(parse("[]"), result));
    EXPECT_FALSE(fromJson(parse("5"), result));
}

TEST(GeneratedJson, UnnamedEnumerationValueIsWrittenEmpty) {
    mgr::DestinationMemory::StoreEntryAArg arg;
    // 99 stands for a value outside the named ones. Writing still succeeds and gives "", which is
    // no name the reader accepts, so such a record can be sent but not read back.
    arg.category = static_cast<mgr::DestinationMemoryInfos::DestinationMemoryEntryCategory>(99);
    Json::Value written;
    EXPECT_TRUE(toJson(written, arg));
    EXPECT_EQ(Json::Value(""), written["category"]);
    // The other keys were just written by toJson, which leaves the empty "category" as the cause
    // of the refusal.
    EXPECT_FALSE(fromJson(written, arg));
}

}  // namespace
