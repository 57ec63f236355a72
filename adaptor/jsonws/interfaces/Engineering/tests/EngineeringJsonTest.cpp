// Engineering over JSON against a recording fake of the manager-side interface: the argument
// shapes each request accepts and refuses, the capitalised result keys, and the placeholder a
// forced registration gets before the first value.

#include "ProviderWorld.h"

#include "idl/jsonws/navigation/Engineering.h"
#include "idl/jsonws/navigation/EngineeringProvider.h"
#include "idl/testing/navigation/Engineering.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {
namespace test {
namespace {

namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
namespace fake = ::qz::iface::testing::com::quellor::navigation;
using Provider = com::quellor::navigation::EngineeringProvider;
using World = ProviderWorld<Provider, fake::EngineeringFakeServer>;
using Lines = std::vector<std::string>;
using Eng = mgr::Engineering;

const std::string METHOD =
    "\"component\":\"PelliumBL\",\"method\":\"com.quellor.navigation.Engineering.";

std::string invalid(const std::string& op) {
    return "{\"builtinError\":\"InvalidArguments\"," + METHOD + op + "\",\"token\":1,\"type\":\"error\"}";
}
std::string done(const std::string& op, const std::string& args = "") {
    return "{" + (args.empty() ? "" : "\"args\":" + args + ",") + METHOD + op +
           "\",\"token\":1,\"type\":\"result\"}";
}

// Answers the pending call of Tag with success and gives its argument record as printed.
template <class Tag>
std::string answeredArgument(World& world) {
    std::ostringstream printed;
    const bool answered = world.server.answer<Tag>(1, [&](typename Tag::Record& record) {
        mgr::printValue(printed, record.m_Argument);
        return true;
    });
    return answered ? printed.str() : "(no call)";
}

TEST(EngineeringJson, NameTableHoldsEveryOperationAndAttribute) {
    World world;
    world.expectNameTable<fake::EngineeringWiring>(13, 3);
    EXPECT_EQ("com.quellor.navigation.Engineering", world.provider->getInterface());
}

struct RequestCase {
    const char* what;
    const char* method;
    std::string rest;  // members after "method"
    std::function<std::string(World&)> argument;  // null: the request must be refused
    std::string issuedWith;
    std::string resultArgs = "";  // of the result the fake's default answer gives
};

TEST(EngineeringJson, RequestArgumentsAreReadOrRefusedAsInvalid) {
    using Enter = Eng::EnterEngineeringMenuOperation;
    using Select = Eng::SelectEngineeringMenuEntryOperation;
    using Execute = Eng::ExecuteDebugCommandOperation;
    using Input = Eng::UpdateUserInputByValueOperation;
    const std::vector<RequestCase> cases = {
        {"no args", "EnterEngineeringMenu", ",\"token\":1", answeredArgument<Enter>, "{}"},
        {"null args", "EnterEngineeringMenu", ",\"args\":null,\"token\":1", answeredArgument<Enter>, "{}"},
        {"empty object", "EnterEngineeringMenu", ",\"args\":{},\"token\":1", answeredArgument<Enter>, "{}"},
        {"array args", "EnterEngineeringMenu", ",\"args\":[],\"token\":1", nullptr, ""},
        {"text args", "EnterEngineeringMenu", ",\"args\":\"x\",\"token\":1", nullptr, ""},
        {"number args", "EnterEngineeringMenu", ",\"args\":3,\"token\":1", nullptr, ""},
        {"index 0", "SelectEngineeringMenuEntry", ",\"args\":{\"index\":0},\"token\":1",
         answeredArgument<Select>, "{index=0}"},
        {"largest index", "SelectEngineeringMenuEntry", ",\"args\":{\"index\":4294967295},\"token\":1",
         answeredArgument<Select>, "{index=4294967295}"},
        {"integral real", "SelectEngineeringMenuEntry", ",\"args\":{\"index\":2.0},\"token\":1",
         answeredArgument<Select>, "{index=2}"},
        {"negative", "SelectEngineeringMenuEntry", ",\"args\":{\"index\":-1},\"token\":1", nullptr, ""},
        {"too large", "SelectEngineeringMenuEntry", ",\"args\":{\"index\":4294967296},\"token\":1",
         nullptr, ""},
        {"fraction", "SelectEngineeringMenuEntry", ",\"args\":{\"index\":2.5},\"token\":1", nullptr, ""},
        {"digits as text", "SelectEngineeringMenuEntry", ",\"args\":{\"index\":\"2\"},\"token\":1",
         nullptr, ""},
        {"flag", "SelectEngineeringMenuEntry", ",\"args\":{\"index\":true},\"token\":1", nullptr, ""},
        {"missing index", "SelectEngineeringMenuEntry", ",\"args\":{},\"token\":1", nullptr, ""},
        {"typed value", "UpdateUserInputByValue", ",\"args\":{\"userInputValue\":\"42\"},\"token\":1",
         answeredArgument<Input>, "{userInputValue=\"42\"}"},
        {"typed value as number", "UpdateUserInputByValue", ",\"args\":{\"userInputValue\":42},\"token\":1",
         nullptr, ""},
        {"debug command", "ExecuteDebugCommand",
         ",\"args\":{\"debugInterface\":\"DEBUGINTERFACE_VICS\",\"id\":7,\"debugCommand\":\"d\"},\"token\":1",
         answeredArgument<Execute>, "{debugInterface=DEBUGINTERFACE_VICS, id=7, debugCommand=\"d\"}",
         "{\"debugCommandResult\":\"\"}"},
        {"interface in lower case", "ExecuteDebugCommand",
         ",\"args\":{\"debugInterface\":\"debuginterface_vics\",\"id\":7,\"debugCommand\":\"d\"},\"token\":1",
         nullptr, ""},
        {"interface as number", "ExecuteDebugCommand",
         ",\"args\":{\"debugInterface\":1,\"id\":7,\"debugCommand\":\"d\"},\"token\":1", nullptr, ""},
        {"command missing", "ExecuteDebugCommand",
         ",\"args\":{\"debugInterface\":\"DEBUGINTERFACE_VICS\",\"id\":7},\"token\":1", nullptr, ""},
    };
    World world;
    auto queue = world.open();
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.what);
        world.server.clearEvents();
        world.receive(queue, world.request(c.method, c.rest));
        if (!c.argument) {
            EXPECT_EQ(Lines{invalid(c.method)}, World::taken(queue));
            EXPECT_TRUE(world.server.events().empty());
            continue;
        }
        EXPECT_EQ(c.issuedWith, c.argument(world));
        world.settle();
        EXPECT_EQ(Lines{done(c.method, c.resultArgs)}, World::taken(queue));
    }
}

TEST(EngineeringJson, ResultsCarryTheirKeysAsWritten) {
    World world;
    auto queue = world.open();
    const auto answerWith = [&](const char* method, auto tag, auto fill) {
        using Tag = decltype(tag);
        world.receive(queue, world.request(method, ",\"token\":1"));
        EXPECT_TRUE(world.server.answer<Tag>(1, [&](typename Tag::Record& record) {
            fill(record.m_Result);
            return true;
        }));
        world.settle();
        return World::taken(queue);
    };
    EXPECT_EQ(Lines{done("GetSoftwareInfo", "{\"SoftwareInfoResult\":\"sw 1.0\"}")},
              answerWith("GetSoftwareInfo", Eng::GetSoftwareInfoOperation{},
                         [](Eng::GetSoftwareInfoRes& r) { r.SoftwareInfoResult = "sw 1.0"; }));
    EXPECT_EQ(Lines{done("GetDBInfo", "{\"DBInfoResult\":\"db\"}")},
              answerWith("GetDBInfo", Eng::GetDBInfoOperation{},
                         [](Eng::GetDBInfoRes& r) { r.DBInfoResult = "db"; }));
    EXPECT_EQ(Lines{done("ExecuteDebugCommand", "{\"debugCommandResult\":\"ok\"}")},
              [&] {
                  world.receive(queue, world.request("ExecuteDebugCommand",
                                                     ",\"args\":{\"debugInterface\":\"DEBUGINTERFACE_DSSS\","
                                                     "\"id\":0,\"debugCommand\":\"\"},\"token\":1"));
                  EXPECT_TRUE(world.server.answer<Eng::ExecuteDebugCommandOperation>(
                      1, [](Eng::ExecuteDebugCommandRecord& r) {
                          r.m_Result.debugCommandResult = "ok";
                          return true;
                      }));
                  world.settle();
                  return World::taken(queue);
              }());
    // Without result fields the result has no "args".
    EXPECT_EQ(Lines{done("ResetEngineeringMenu")},
              answerWith("ResetEngineeringMenu", Eng::ResetEngineeringMenuOperation{},
                         [](Eng::ResetEngineeringMenuRes&) {}));
}

std::string signal(const char* name, const std::string& args, bool invalid) {
    return "{\"args\":" + args + ",\"component\":\"PelliumBL\"," + (invalid ? "\"invalid\":true," : "") +
           "\"signal\":\"com.quellor.navigation.Engineering." + name + "\",\"type\":\"signal\"}";
}

TEST(EngineeringJson, ForcedRegistrationBeforeAnyValueGetsTheDefaultRecord) {
    struct Case {
        const char* signal;
        std::string args;
    } cases[] = {
        {"EngineeringInformation",
         "{\"engineeringInfos\":{\"isMenu\":false,\"isUserInput\":false,\"menuItems\":[],"
         "\"selectedMenuLevel\":0,\"title\":\"\",\"value\":\"\"}}"},
        {"TrafficDebugInformation", "{\"engineeringDebugInfos\":{\"component\":\"\",\"debugInformation\":[]}}"},
        {"NavigationDataVersionInfo", "{\"navDataVersionInfo\":{\"currentVersion\":\"\"}}"},
    };
    World world;
    auto queue = world.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        world.receive(queue, world.registration(c.signal, true));
        EXPECT_EQ(Lines{signal(c.signal, c.args, true)}, World::taken(queue));
    }
    // The next value is sent without the flag; a page without items still has its array.
    mgr::EngineeringInfos::EngineeringInfos page;
    page.title = "Top";
    page.isMenu = true;
    page.value = "v";
    page.selectedMenuLevel = 1;
    world.server.push<Eng::EngineeringInformationAttribute>(Eng::EngineeringInformationStatus{page});
    world.settle();
    EXPECT_EQ(Lines{signal("EngineeringInformation",
                           "{\"engineeringInfos\":{\"isMenu\":true,\"isUserInput\":false,\"menuItems\":[],"
                           "\"selectedMenuLevel\":1,\"title\":\"Top\",\"value\":\"v\"}}",
                           false)},
              World::taken(queue));
}

}  // namespace
}  // namespace test
}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
