// The Location records: zero defaults, conversion between the two sides member by member with
// every bit kept, vectors in order, and the shapes of the two interface forms that the host is
// built against.

#include "idl/convert/navigation/Location.h"
#include "idl/testing/navigation/Location.h"

#include "fcallcpp/testing/RecordRoundTrip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

namespace sdk = qz::sdk::com::quellor::navigation;
namespace mgr = qz::iface::mgr::com::quellor::navigation;

// Reinterprets a value as another type of the same width by copying its bytes, which is defined
// behaviour where a pointer cast would not be. Comparing bits is needed because NaN never equals
// itself, while -0.0f equals 0.0f although its bits are 0x80000000 instead of 0.
template <class To, class From>
To bitsOf(From value) {
    static_assert(sizeof(To) == sizeof(From), "same width");
    To bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Carries no state; it exists so that each typed test runs once per entry of Records. Inside a
// test, TypeParam is one RecordSides pair, with the record's two forms as TypeParam::Sdk and
// TypeParam::Mgr.
template <class Pair>
class LocationRecord : public testing::Test {};

using qz::iface::adaptor::fcallcpp::testing::RecordSides;

// Pairs the two forms of a record under one name, so a list entry cannot join different records by
// mistake. It is needed only for the list and is undefined right after it.
#define QZ_SIDES(name) RecordSides<sdk::LocationTypes::name, mgr::LocationTypes::name>
using Records = testing::Types<
    QZ_SIDES(LOCSRV_GNSS_FIX), QZ_SIDES(LOCSRV_UTC_CONST), QZ_SIDES(LOCSRV_SV_INFO),
    QZ_SIDES(LOCSRV_ALL_SVS_INFO), QZ_SIDES(LOCSRV_POS_INFO), QZ_SIDES(LOCSRV_FIX_MODE_INFO),
    QZ_SIDES(LOCSRV_FW_INFO), QZ_SIDES(LOCSRV_RAW_DR), QZ_SIDES(LOCSRV_GYRO_MEAS),
    QZ_SIDES(LOCSRV_ACCEL_MEAS), QZ_SIDES(LOCSRV_ALT_FILTER), QZ_SIDES(LOCSRV_GYRO_MOUNT_INFO),
    QZ_SIDES(LOCSRV_ACCEL_PARAM_INFO), QZ_SIDES(LOCSRV_GYRO_PARAM_INFO),
    QZ_SIDES(LOCSRV_GNSSDR_HEALTH), QZ_SIDES(LOCSRV_MMFB), QZ_SIDES(LOCSRV_SET_GYRO_MOUNT),
    QZ_SIDES(LOCSRV_REPLAY_CMD)>;
#undef QZ_SIDES
// Supplies readable suffixes for the typed tests, so a failure names its record instead of a bare
// position.
struct RecordNames {
    template <class T>
    static std::string GetName(int index) {
        // Must match Records in order and in length: index 2 is LOCSRV_SV_INFO there and "SV_INFO"
        // here. A record added to the list without a name at the same position would shift the
        // labels or read past the end of the array.
        static const char* const names[] = {
            "GNSS_FIX",   "UTC_CONST",   "SV_INFO",          "ALL_SVS_INFO",     "POS_INFO",
            "FIX_MODE_INFO", "FW_INFO",  "RAW_DR",           "GYRO_MEAS",        "ACCEL_MEAS",
            "ALT_FILTER", "GYRO_MOUNT_INFO", "ACCEL_PARAM_INFO", "GYRO_PARAM_INFO", "GNSSDR_HEALTH",
            "MMFB",       "SET_GYRO_MOUNT", "REPLAY_CMD"};
        // googletest passes the position of the type in the list, counting from 0.
        return names[index];
    }
};
// The third argument plugs in the name generator; without it the instances would be numbered.
TYPED_TEST_SUITE(LocationRecord, Records, RecordNames);

// Runs for each record pair with three seeds, so a member that happens to match for one sample
// still has two more chances to differ.
TYPED_TEST(LocationRecord, EveryMemberSurvivesBothConversions) {
    qz::iface::adaptor::fcallcpp::testing::expectSamplesConvertBothWays<TypeParam>({1, 5, 250});
}

// Printed, a value-initialised record shows 0 or an empty list after every member name.
TYPED_TEST(LocationRecord, ValueInitialisationGivesZeroAndEmptyVectors) {
    // The parentheses matter: they value-initialise the record. Both forms are checked through
    // their printed text, so a member added to a record is covered without a change here, provided
    // it is printed.
    for (const std::string& text : {testing::PrintToString(typename TypeParam::Sdk()),
                                    testing::PrintToString(typename TypeParam::Mgr())}) {
        SCOPED_TRACE(text);
        std::size_t members = 0;
        // Every equals sign marks one member. For "{value1=0, bytes=[]}" the loop looks at "0,"
        // and then "[]", and ends with members at 2.
        for (std::size_t at = text.find('='); at != std::string::npos;
             at = text.find('=', at + 1), ++members) {
            // Two characters are enough: "0," is a zero followed by another member, "0}" a zero at
            // the end of a record. A value such as 0.5 or 07 fails because its second character is
            // neither. Since find returned a valid position, at + 1 is at most the length and
            // substr cannot throw.
            const std::string value = text.substr(at + 1, 2);
            // An opening brace is accepted for a nested record, whose own members are then checked
            // by the following rounds, as the search goes on just behind this sign.
            EXPECT_TRUE(value == "0," || value == "0}" || value == "[]" || value[0] == '{')
                << "at " << at;
        }
        // Text without any member would pass the loop unchecked, so at least one must have been
        // seen.
        EXPECT_GT(members, 0u);
    }
}

TEST(LocationRecords, SatellitesKeepTheirNumberAndOrder) {
    // Covers the empty list, a single entry, a few and many. The counts fit the 8-bit value1,
    // which travels independently of the vector's size.
    for (std::size_t count : {0u, 1u, 3u, 64u}) {
        SCOPED_TRACE(count);
        sdk::LocationTypes::LOCSRV_ALL_SVS_INFO all;
        all.value1 = static_cast<std::uint8_t>(count);
        for (std::size_t i = 0; i < count; ++i) {
            sdk::LocationTypes::LOCSRV_SV_INFO sv;
            // Seeds start at 1 and rise with the position, giving entry 0 seed 1 and entry 63 seed
            // 64, so entries that trade places no longer match.
            fillSample(sv, static_cast<int>(i) + 1);
            all.svInfos.push_back(sv);
        }
        const mgr::LocationTypes::LOCSRV_ALL_SVS_INFO converted = toMgr(all);
        // Has to stop the test on a mismatch, because the loop below indexes converted up to
        // count.
        ASSERT_EQ(count, converted.svInfos.size());
        for (std::size_t i = 0; i < count; ++i) {
            // The expected entry is filled directly in the mgr form instead of being converted, so
            // a mistake in toMgr cannot hide by appearing on both sides.
            mgr::LocationTypes::LOCSRV_SV_INFO expected;
            fillSample(expected, static_cast<int>(i) + 1);
            EXPECT_EQ(expected, converted.svInfos[i]) << "satellite " << i;
        }
        // The way back is compared as a whole, including value1.
        EXPECT_EQ(all, toSdk(converted));
    }
}

TEST(LocationRecords, ReplayBytesAreCopiedWhole) {
    // Sixteen rounds of all 256 byte values make 4096 bytes, so no byte value goes untested and
    // the length is well beyond a single round.
    std::vector<std::uint8_t> everyByte;
    for (int round = 0; round < 16; ++round)
        for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<std::uint8_t>(b));
    // The three zeros would be lost by a copy that treats a zero byte as the end, and the empty
    // list must remain empty.
    for (const std::vector<std::uint8_t>& bytes :
         {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{0, 0, 0}, everyByte}) {
        sdk::LocationTypes::LOCSRV_REPLAY_CMD command;
        command.value1 = 0xFF;
        command.bytes = bytes;
        const mgr::LocationTypes::LOCSRV_REPLAY_CMD converted = toMgr(command);
        EXPECT_EQ(0xFF, converted.value1);
        EXPECT_EQ(bytes, converted.bytes);
        EXPECT_EQ(command, toSdk(converted));
    }
}

// Extreme integers, NaN and infinities, and 64-bit patterns pass both conversions bit for bit.
TEST(LocationRecords, ExtremeMemberValuesPassBitForBit) {
    const float floats[] = {std::numeric_limits<float>::quiet_NaN(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::denorm_min(), -0.0f};
    // The float goes into one member while the integers stay at their limits, so each round also
    // repeats the integer checks.
    for (float f : floats) {
        sdk::LocationTypes::LOCSRV_RAW_DR raw;
        raw.value1 = std::numeric_limits<std::int32_t>::min();
        raw.value2 = 0xFF;
        raw.value14 = f;
        raw.value16 = -1;
        raw.value25 = std::numeric_limits<std::int16_t>::min();
        const sdk::LocationTypes::LOCSRV_RAW_DR back = toSdk(toMgr(raw));
        EXPECT_EQ(raw.value1, back.value1);
        EXPECT_EQ(0xFF, back.value2);
        // Compared as bits because the NaN round would fail with a plain comparison and a lost
        // sign on -0.0f would pass.
        EXPECT_EQ(bitsOf<std::uint32_t>(f), bitsOf<std::uint32_t>(back.value14));
        EXPECT_EQ(-1, back.value16);
        EXPECT_EQ(raw.value25, back.value25);
    }

    // As IEEE 754 doubles these are a NaN with every bit set, a signalling NaN, -0.0 and the
    // smallest subnormal, which are values that arithmetic or a detour through float could alter.
    const std::uint64_t patterns[] = {0xFFFFFFFFFFFFFFFFull, 0x7FF0000000000001ull,
                                      0x8000000000000000ull, 0x0000000000000001ull};
    for (std::uint64_t pattern : patterns) {
        mgr::LocationTypes::LOCSRV_ALT_FILTER filter;
        filter.value2 = bitsOf<double>(pattern);
        // The complement puts a different pattern next to the first, so a swap of value2 and
        // value3 is noticed: all ones in one member means all zeros in the other.
        filter.value3 = bitsOf<double>(~pattern);
        // This trip starts from the mgr form, opposite to the float trip above, so both conversion
        // orders are exercised.
        const mgr::LocationTypes::LOCSRV_ALT_FILTER back = toMgr(toSdk(filter));
        EXPECT_EQ(pattern, bitsOf<std::uint64_t>(back.value2));
        EXPECT_EQ(~pattern, bitsOf<std::uint64_t>(back.value3));
    }
}

// Mostly compile-time checks: a changed shape stops the build instead of failing at run time. Only
// the printed order and the copied result at the end are run.
TEST(LocationRecords, OperationAndAttributeRecordsHaveTheirShapes) {
    using L = mgr::Location;
    // Requests carry nothing and answer one unsigned 32-bit result; the full range is kept.
    static_assert(std::is_empty<L::RequestFwInfoDataArg>::value, "");
    static_assert(std::is_empty<L::RequestFixModeInfoDataArg>::value, "");
    static_assert(std::is_same<decltype(L::RequestPositionInfoDataRes::result), std::uint32_t>::value, "");
    static_assert(std::is_empty<L::NotifyMmfbDataRes>::value, "");
    static_assert(std::is_empty<L::ResponseCoordinateConvertFromWGS84ToGCJ02Res>::value, "");
    static_assert(std::is_same<decltype(L::NotifySetResetCmdDataArg::data), std::uint8_t>::value, "");
    static_assert(std::is_same<decltype(L::NotifySetGnssConstDataArg::data), std::uint32_t>::value, "");
    // The two parameter records have the same member types but stay apart.
    static_assert(!std::is_same<mgr::LocationTypes::LOCSRV_ACCEL_PARAM_INFO,
                                mgr::LocationTypes::LOCSRV_GYRO_PARAM_INFO>::value, "");
    // Ties each status to its own parameter record. Because the members have the same types,
    // mixing the two up would otherwise be hard to notice.
    static_assert(std::is_same<decltype(L::ResponseAccelParamInfoDataStatus::data),
                               mgr::LocationTypes::LOCSRV_ACCEL_PARAM_INFO>::value, "");
    static_assert(std::is_same<decltype(L::ResponseGyroParamInfoDataStatus::data),
                               mgr::LocationTypes::LOCSRV_GYRO_PARAM_INFO>::value, "");
    static_assert(std::is_same<decltype(L::RequestCoordinateConvertFromWGS84ToGCJ02Status::data),
                               mgr::LocationTypes::LOCSRV_RAW_DR>::value, "");
    // The counts and the two indexes shift when operations or attributes are added, removed or
    // moved, so such a change has to be made here as well.
    static_assert(L::OPERATION_COUNT == 14 && L::ATTRIBUTE_COUNT == 15, "");
    static_assert(L::NotifySetReplayCmdDataOperation::INDEX == 12, "");
    static_assert(L::RequestCoordinateConvertFromWGS84ToGCJ02Attribute::INDEX == 14, "");

    // A response status puts the result before the record.
    std::ostringstream text;
    PrintTo(L::ResponseFwInfoDataStatus(), &text);
    EXPECT_LT(text.str().find("result="), text.str().find("data=")) << text.str();

    L::RequestFwInfoDataRes res;
    // One above the largest signed 32-bit value, so a signed member on the way would show.
    res.result = 0x80000000u;
    L::RequestFwInfoDataRes copy = res;
    EXPECT_EQ(0x80000000u, copy.result);
}

// The host is built against these signatures: commands by const reference, even the numbers.
TEST(LocationRecords, ClientSideSignaturesTakeDataByConstReference) {
    using I = sdk::detail::ILocation;
    using T = sdk::LocationTypes::LOCSRV_RAW_DR;
    // Comparing member pointer types demands an exact match. Taking the number by value would
    // still compile at most call sites, but it gives a different type and breaks classes that
    // override the method.
    static_assert(std::is_same<decltype(&I::NotifySetGnssConstData),
                               void (I::*)(const std::uint32_t&, void*)>::value, "");
    static_assert(std::is_same<decltype(&I::NotifySetResetCmdData),
                               void (I::*)(const std::uint8_t&, void*)>::value, "");
    static_assert(std::is_same<decltype(&I::NotifySetLoggingCmdData),
                               void (I::*)(const std::uint8_t&, void*)>::value, "");
    static_assert(std::is_same<decltype(&I::NotifySetReplayCmdData),
                               void (I::*)(const sdk::LocationTypes::LOCSRV_REPLAY_CMD&, void*)>::value, "");
    static_assert(std::is_same<decltype(&I::ResponseCoordinateConvertFromWGS84ToGCJ02),
                               void (I::*)(const T&, void*)>::value, "");
    // A request without data takes the caller's token alone.
    static_assert(std::is_same<decltype(&I::RequestFwInfoData), void (I::*)(void*)>::value, "");

    using L = I::IListener;
    // Answers to a call name the token first and the result after it.
    static_assert(std::is_same<decltype(&L::onRequestFwInfoData),
                               void (L::*)(void*, std::uint32_t)>::value, "");
    static_assert(std::is_same<decltype(&L::onNotifyMmfbData), void (L::*)(void*)>::value, "");
    static_assert(std::is_same<decltype(&L::onNotifyMmfbDataError), void (L::*)(void*)>::value, "");
    // Attribute callbacks have no token, since they belong to a subscription and not to a single
    // call.
    static_assert(std::is_same<decltype(&L::onNotifyRawDrData), void (L::*)(const T&)>::value, "");
    static_assert(std::is_same<decltype(&L::onResponseFwInfoData),
                               void (L::*)(std::uint32_t,
                                           const sdk::LocationTypes::LOCSRV_FW_INFO&)>::value, "");
    static_assert(std::is_same<decltype(&L::onRequestCoordinateConvertFromWGS84ToGCJ02),
                               void (L::*)(const T&)>::value, "");
    // An attribute's error callback carries no arguments, whereas an operation's error callback
    // above still returns the token.
    static_assert(std::is_same<decltype(&L::onNotifyGyroMeasDataError), void (L::*)()>::value, "");
    // Nothing in this body is evaluated at run time; compiling it is the whole test.
    SUCCEED();
}

}  // namespace
