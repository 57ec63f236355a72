// WrapperPopupControl over JSON: the generic provider suite, and its records on the wire as peers
// expect them, checked against texts written down from the interface's JSON documentation.

#include "JsonProviderSuites.h"
#include "ProviderWorld.h"

#include "idl/jsonws/framework/WrapperPopupControl.h"
#include "idl/jsonws/framework/WrapperPopupControlProvider.h"
#include "idl/testing/framework/WrapperPopupControl.h"
#include "WireText.h"

#include <gtest/gtest.h>

#include <string>

QZ_JSON_PROVIDER_TESTS(framework, WrapperPopupControl);

namespace {

using namespace wiretext;
namespace mgr = ::qz::iface::mgr::com::quellor::framework;

using P = mgr::WrapperPopupControl;

TEST(WrapperPopupControlWire, ArgumentsAreReadStrictly) {
    P::RequestHidePopupArg hide;
    ASSERT_TRUE(fromJson(parse(R"({"clientSessionID": 4294967295, "handle": 3.0})"), hide));
    EXPECT_EQ(4294967295u, hide.clientSessionID);
    EXPECT_EQ(3u, hide.handle);
    for (const char* text : {R"({"clientSessionID": 4294967296, "handle": 1})",
                             R"({"clientSessionID": -1, "handle": 1})",
                             R"({"clientSessionID": 3.5, "handle": 1})",
                             R"({"clientSessionID": "3", "handle": 1})",
                             R"({"clientSessionID": true, "handle": 1})", "null"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(fromJson(parse(text), hide));
    }
    P::AddJSONPopupTimerArg timer;
    ASSERT_TRUE(fromJson(parse(R"({"timeoutCount": 65535})"), timer));
    EXPECT_EQ(65535, timer.timeoutCount);
    EXPECT_FALSE(fromJson(parse(R"({"timeoutCount": 65536})"), timer));
    P::AddJSONPopupCheckBoxArg box;
    EXPECT_FALSE(fromJson(parse(R"({"checkBoxText": "x", "isChecked": 1})"), box));
    ASSERT_TRUE(fromJson(parse(R"({"checkBoxText": "x", "isChecked": true, "extra": 0})"), box));
    EXPECT_TRUE(box.isChecked);

    const char* const show = R"({"clientSessionID": 1, "ePopupType": "%s",
        "ePopupSideType": "POPUP_SIDE_TYPE_NONE", "ePopupSize": "POPUP_SIZE_SMALL",
        "popupContext": "", "priority": 0})";
    auto withType = [&](const std::string& type) {
        std::string text(show);
        text.replace(text.find("%s"), 2, type);
        return parse(text);
    };
    P::RequestShowPopupArg popup;
    ASSERT_TRUE(fromJson(withType("POPUP_TYPE_NOTIFICATION"), popup));
    EXPECT_EQ(P::POPUP_TYPE::POPUP_TYPE_NOTIFICATION, popup.ePopupType);
    for (const char* type : {"popup_type_alert", "", "POPUP_SIZE_FULL"}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(fromJson(withType(type), popup));
    }
    P::RequestShowSpecialPopupArg special;
    ASSERT_TRUE(fromJson(parse(R"({"clientSessionID": 1, "eSpecialPopupType": "SPECIAL_POPUP_TYPE_MAX",
                                   "popupContext": "", "priority": 0})"), special));
    EXPECT_EQ(19, static_cast<int>(special.eSpecialPopupType));
}

TEST(WrapperPopupControlWire, ResultAndStatusesAsDocumented) {
    P::GetPopupContextRes context;
    context.popupContext = "{}";
    EXPECT_EQ(parse(R"({"popupContext": "{}"})"), written(context));
    EXPECT_TRUE(written(P::RequestShowPopupRes{}).isNull());
    EXPECT_EQ(parse(R"({"clientSessionID": 0, "handle": 0, "ePopupResult": "POPUP_RESULT_CLOSE",
                        "isChecked": false})"),
              written(P::NotifyPopupResultStatus{}));
    EXPECT_EQ(parse(R"({"clientSessionID": 0, "handle": 0, "ePopupResponse": "POPUP_RESPONSE_OK"})"),
              written(P::ResponseHidePopupStatus{}));
    P::NotifyStatusChangedStatus changed;
    changed.ePopupDisplayStatus = static_cast<P::POPUP_DISPLAY_STATUS>(3);
    EXPECT_EQ(parse(R"({"clientSessionID": 0, "handle": 0, "ePopupDisplayStatus": ""})"),
              written(changed));
}

}  // namespace
