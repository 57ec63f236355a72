// WrapperBluetoothControl over JSON: the generic provider suite, and its records on the wire as
// peers expect them, checked against texts written down from the interface's JSON documentation.

#include "JsonProviderSuites.h"
#include "JsonText.h"
#include "ProviderWorld.h"

#include "idl/jsonws/framework/WrapperBluetoothControl.h"
#include "idl/jsonws/framework/WrapperBluetoothControlProvider.h"
#include "idl/testing/framework/WrapperBluetoothControl.h"

#include <gtest/gtest.h>

QZ_JSON_PROVIDER_TESTS(framework, WrapperBluetoothControl);

namespace {

using jsontext::parse;
using jsontext::text;
namespace mgr = ::qz::iface::mgr::com::quellor::framework;
using qz::iface::adaptor::jsonws::fromJson;
using qz::iface::adaptor::jsonws::toJson;

template <class Record>
Json::Value written(const Record& record) {
    Json::Value value;
    EXPECT_TRUE(toJson(value, record));
    // Through the text, as a peer reads it: numbers compare by value, not by their C++ kind.
    return value.isNull() ? value : parse(text(value));
}

TEST(WrapperBluetoothControlWire, StatusesAndResultsAsDocumented) {
    EXPECT_EQ(parse(R"({"isConnected": false})"),
              written(mgr::WrapperBluetoothControl::ResponsePhoneConnectedStatus{}));
    mgr::WrapperBluetoothControl::ResponseDialPhoneStatus dial;
    dial.status = true;
    EXPECT_EQ(parse(R"({"status": true})"), written(dial));
    EXPECT_TRUE(written(mgr::WrapperBluetoothControl::RequestDialPhoneRes{}).isNull());
}

TEST(WrapperBluetoothControlWire, DialNeedsTheNumberAsAText) {
    mgr::WrapperBluetoothControl::RequestDialPhoneArg arg;
    ASSERT_TRUE(fromJson(parse(R"({"phoneNumber": "+4930123456"})"), arg));
    EXPECT_EQ("+4930123456", arg.phoneNumber);
    for (const char* text : {R"({"phoneNumber": 4930123456})", R"({})", R"(null)"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(fromJson(parse(text), arg));
    }
    mgr::WrapperBluetoothControl::RequestPhoneConnectedArg none;
    EXPECT_TRUE(fromJson(Json::Value(), none));
}

}  // namespace
