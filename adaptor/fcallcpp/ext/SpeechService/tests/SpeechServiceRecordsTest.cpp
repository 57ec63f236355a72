// The SpeechService records and the shapes of the two interface forms that the host is built
// against: results travel unchanged, also outside the enumerators.

#include "idl/convert/navigation/SpeechService.h"
#include "idl/testing/navigation/SpeechService.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>

namespace {

namespace sdk = qz::sdk::com::quellor::navigation;
namespace mgr = qz::iface::mgr::com::quellor::navigation;

// Everything here but the last statement is checked at compile time, so a changed signature stops
// the build instead of failing at run time. Comparing member pointer types is exact: a different
// parameter order, integer width or constness no longer matches.
TEST(SpeechServiceRecords, ClientSideSignaturesFollowTheArgumentFields) {
    using I = sdk::detail::ISpeechService;
    // A request takes its argument fields first, strings by const reference, and the caller's
    // token last.
    static_assert(std::is_same<decltype(&I::Request_TtsPlay),
                               void (I::*)(std::int32_t, const std::string&, const std::string&,
                                           void*)>::value, "");
    static_assert(std::is_same<decltype(&I::Request_TtsPlayTextFile),
                               void (I::*)(std::int32_t, const std::string&, const std::string&,
                                           void*)>::value, "");
    static_assert(std::is_same<decltype(&I::Request_TtsResume),
                               void (I::*)(std::int32_t, std::int32_t, void*)>::value, "");
    // Subscribing takes no token, so the values and errors of an attribute arrive without one too.
    static_assert(std::is_same<decltype(&I::subscribeResponse_TtsEnd), void (I::*)()>::value, "");

    using L = I::IListener;
    // In answers the token moves to the front and the result values follow it.
    static_assert(std::is_same<decltype(&L::onRequest_TtsPlay),
                               void (L::*)(void*, std::uint32_t)>::value, "");
    static_assert(std::is_same<decltype(&L::onRequest_TtsStop), void (L::*)(void*)>::value, "");
    // With no error value to report, the token is the only parameter.
    static_assert(std::is_same<decltype(&L::onRequest_TtsPlayError), void (L::*)(void*)>::value, "");
    static_assert(std::is_same<decltype(&L::onResponse_TtsPlayTextFile),
                               void (L::*)(std::uint32_t,
                                           sdk::SpeechServiceTypes::TTS_PLAY_RESULT_E)>::value, "");
    static_assert(std::is_same<decltype(&L::onResponse_TtsPauseError), void (L::*)()>::value, "");

    using S = mgr::SpeechService;
    static_assert(S::OPERATION_COUNT == 5 && S::ATTRIBUTE_COUNT == 6, "");
    // An empty result record goes with onRequest_TtsStop above, which delivers nothing but the
    // token.
    static_assert(std::is_empty<S::Request_TtsStopRes>::value, "");
    // The two play attributes share an enumeration but keep their own status records.
    static_assert(!std::is_same<S::Response_TtsPlayStatus, S::Response_TtsPlayTextFileStatus>::value, "");
    static_assert(std::is_same<decltype(S::Response_TtsPlayTextFileStatus::result),
                               mgr::SpeechServiceTypes::TTS_PLAY_RESULT_E>::value, "");
    // Four bytes match the std::int32_t that the next test casts from and to.
    static_assert(sizeof(sdk::SpeechServiceTypes::TTS_END_RESULT_E) == 4, "");
    SUCCEED();
}

TEST(SpeechServiceRecords, ResultsConvertByNumberAlsoOutsideTheEnumerators) {
    // Mapping unknown numbers to a default would change 77; passing through an unsigned byte would
    // turn -1 into 255.
    for (std::int32_t value : {0, 1, 2, 77, -1}) {
        const auto end = static_cast<sdk::SpeechServiceTypes::TTS_END_RESULT_E>(value);
        EXPECT_EQ(value, static_cast<std::int32_t>(toMgr(end)));
        // The opposite direction, host side to client side, is checked with a different
        // enumeration.
        const auto resume = static_cast<mgr::SpeechServiceTypes::TTS_RESUME_RESULT_E>(value);
        EXPECT_EQ(value, static_cast<std::int32_t>(toSdk(resume)));
    }
}

}  // namespace
