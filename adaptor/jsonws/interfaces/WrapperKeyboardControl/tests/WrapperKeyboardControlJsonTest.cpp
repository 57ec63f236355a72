// WrapperKeyboardControl over JSON: the generic provider suite, and its records on the wire as peers
// expect them, checked against texts written down from the interface's JSON documentation.

#include "JsonProviderSuites.h"
#include "ProviderWorld.h"

#include "idl/jsonws/framework/WrapperKeyboardControl.h"
#include "idl/jsonws/framework/WrapperKeyboardControlProvider.h"
#include "idl/testing/framework/WrapperKeyboardControl.h"
#include "WireText.h"

#include <gtest/gtest.h>

QZ_JSON_PROVIDER_TESTS(framework, WrapperKeyboardControl);

namespace {

using namespace wiretext;
namespace mgr = ::qz::iface::mgr::com::quellor::framework;

using K = mgr::WrapperKeyboardControl;

TEST(WrapperKeyboardControlWire, ShowKeyboardReadsItsFourKeysStrictly) {
    K::RequestShowKeyboardArg arg;
    ASSERT_TRUE(fromJson(parse(R"({"eKeyboardType": "KEYBOARD_TYPE_QWERTY_NUMBER",
                                   "preFilledText": "", "defaultText": "", "maxLength": 32})"),
                         arg));
    EXPECT_EQ(1, static_cast<int>(arg.eKeyboardType));
    EXPECT_EQ(32u, arg.maxLength);
    ASSERT_TRUE(fromJson(parse(R"({"eKeyboardType": "KEYBOARD_TYPE_MAX", "preFilledText": "a",
                                   "defaultText": "b", "maxLength": 0})"), arg));
    EXPECT_EQ(2, static_cast<int>(arg.eKeyboardType));
    for (const char* text :
         {R"({"eKeyboardType": "KEYBOARD_TYPE_QWERTY", "preFilledText": "", "defaultText": ""})",
          R"({"eKeyboardType": "KEYBOARD_TYPE_QWERTY", "preFilledText": "", "defaultText": "", "maxLength": -1})",
          R"({"eKeyboardType": "KEYBOARD_TYPE_QWERTY", "preFilledText": "", "defaultText": "", "maxLength": 4294967296})",
          R"({"eKeyboardType": "KEYBOARD_TYPE_QWERTY", "preFilledText": "", "defaultText": "", "maxLength": 2.5})",
          R"({"eKeyboardType": "KEYBOARD_TYPE_QWERTY", "preFilledText": 1, "defaultText": "", "maxLength": 1})",
          R"({"eKeyboardType": "keyboard_type_qwerty", "preFilledText": "", "defaultText": "", "maxLength": 1})"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(fromJson(parse(text), arg));
    }
    K::AddJSONKeyboardCandidateData2Arg data;
    EXPECT_FALSE(fromJson(parse(R"({"text": "t"})"), data));
    EXPECT_TRUE(fromJson(parse(R"({"iconPath": "i", "text": "t"})"), data));
    K::AddJSONKeyboardCandidateDataTypeArg type;
    ASSERT_TRUE(fromJson(parse(R"({"candidateDataType": "E_KEYBOARD_CANDIDATE_DATA_TYPE_MAX"})"), type));
    EXPECT_EQ(2, static_cast<int>(type.candidateDataType));
}

TEST(WrapperKeyboardControlWire, ResultAndStatusesAsDocumented) {
    K::GetKeyboardContextRes result;
    result.keyboardContext = "ctx";
    EXPECT_EQ(parse(R"({"keyboardContext": "ctx"})"), written(result));
    EXPECT_TRUE(written(K::RequestShowKeyboardRes{}).isNull());
    EXPECT_EQ(parse(R"({"eKeyboardResponse": "KEYBOARD_RESPONSE_OK"})"),
              written(K::ResponseHideKeyboardStatus{}));
    EXPECT_EQ(parse(R"({"candidateSessionID": 0, "userInputText": "", "startIndex": 0, "endIndex": 0})"),
              written(K::RequestCandidateListStatus{}));
    K::NotifyKeyboardResultStatus done;
    done.eKeyboardResult = static_cast<K::KEYBOARD_RESULT>(5);
    done.userInputText = "Berlin";
    EXPECT_EQ(parse(R"({"eKeyboardResult": "", "userInputText": "Berlin"})"), written(done));
}

}  // namespace
