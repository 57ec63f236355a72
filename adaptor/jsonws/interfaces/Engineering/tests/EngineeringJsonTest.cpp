// Engineering over JSON against a recording fake of the manager-side interface: the argument
// shapes each request accepts and refuses, the capitalised result keys, and the placeholder a
// forced registration gets before the first value.

#include "ProviderCases.h"

#include "idl/jsonws/navigation/Engineering.h"
#include "idl/jsonws/navigation/EngineeringProvider.h"
#include "idl/testing/navigation/Engineering.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qz::iface::adaptor::jsonws::test {
namespace {

QZ_JSON_PROVIDER_CASES(navigation, Engineering);
using Eng = mgr::Engineering;

TEST(EngineeringJson, NameTableHoldsEveryOperationAndAttribute) {
    Cases::expectNameTable<fake::EngineeringWiring>(13, 3, "com.quellor.navigation.Engineering");
}

TEST(EngineeringJson, RequestArgumentsAreReadOrRefusedAsInvalid) {
    using Enter = Eng::EnterEngineeringMenuOperation;
    using Select = Eng::SelectEngineeringMenuEntryOperation;
    using Execute = Eng::ExecuteDebugCommandOperation;
    using Input = Eng::UpdateUserInputByValueOperation;
    Cases::expectRequests({
        {"no args", "EnterEngineeringMenu", "", Cases::answered<Enter>, "{}"},
        {"null args", "EnterEngineeringMenu", "null", Cases::answered<Enter>, "{}"},
        {"empty object", "EnterEngineeringMenu", "{}", Cases::answered<Enter>, "{}"},
        {"array args", "EnterEngineeringMenu", "[]", nullptr, ""},
        {"text args", "EnterEngineeringMenu", "\"x\"", nullptr, ""},
        {"number args", "EnterEngineeringMenu", "3", nullptr, ""},
        {"index 0", "SelectEngineeringMenuEntry", "{\"index\":0}",
         Cases::answered<Select>, "{index=0}"},
        {"largest index", "SelectEngineeringMenuEntry", "{\"index\":4294967295}",
         Cases::answered<Select>, "{index=4294967295}"},
        {"integral real", "SelectEngineeringMenuEntry", "{\"index\":2.0}",
         Cases::answered<Select>, "{index=2}"},
        {"negative", "SelectEngineeringMenuEntry", "{\"index\":-1}", nullptr, ""},
        {"too large", "SelectEngineeringMenuEntry", "{\"index\":4294967296}",
         nullptr, ""},
        {"fraction", "SelectEngineeringMenuEntry", "{\"index\":2.5}", nullptr, ""},
        {"digits as text", "SelectEngineeringMenuEntry", "{\"index\":\"2\"}",
         nullptr, ""},
        {"flag", "SelectEngineeringMenuEntry", "{\"index\":true}", nullptr, ""},
        {"missing index", "SelectEngineeringMenuEntry", "{}", nullptr, ""},
        {"typed value", "UpdateUserInputByValue", "{\"userInputValue\":\"42\"}",
         Cases::answered<Input>, "{userInputValue=\"42\"}"},
        {"typed value as number", "UpdateUserInputByValue", "{\"userInputValue\":42}",
         nullptr, ""},
        {"debug command", "ExecuteDebugCommand",
         "{\"debugInterface\":\"DEBUGINTERFACE_VICS\",\"id\":7,\"debugCommand\":\"d\"}",
         Cases::answered<Execute>, "{debugInterface=DEBUGINTERFACE_VICS, id=7, debugCommand=\"d\"}",
         "{\"debugCommandResult\":\"\"}"},
        {"interface in lower case", "ExecuteDebugCommand",
         "{\"debugInterface\":\"debuginterface_vics\",\"id\":7,\"debugCommand\":\"d\"}",
         nullptr, ""},
        {"interface as number", "ExecuteDebugCommand",
         "{\"debugInterface\":1,\"id\":7,\"debugCommand\":\"d\"}", nullptr, ""},
        {"command missing", "ExecuteDebugCommand",
         "{\"debugInterface\":\"DEBUGINTERFACE_VICS\",\"id\":7}", nullptr, ""},
    });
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
    EXPECT_EQ(Lines{Cases::done("GetSoftwareInfo", "{\"SoftwareInfoResult\":\"sw 1.0\"}")},
              answerWith("GetSoftwareInfo", Eng::GetSoftwareInfoOperation{},
                         [](Eng::GetSoftwareInfoRes& r) { r.SoftwareInfoResult = "sw 1.0"; }));
    EXPECT_EQ(Lines{Cases::done("GetDBInfo", "{\"DBInfoResult\":\"db\"}")},
              answerWith("GetDBInfo", Eng::GetDBInfoOperation{},
                         [](Eng::GetDBInfoRes& r) { r.DBInfoResult = "db"; }));
    EXPECT_EQ(Lines{Cases::done("ExecuteDebugCommand", "{\"debugCommandResult\":\"ok\"}")},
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
    EXPECT_EQ(Lines{Cases::done("ResetEngineeringMenu")},
              answerWith("ResetEngineeringMenu", Eng::ResetEngineeringMenuOperation{},
                         [](Eng::ResetEngineeringMenuRes&) {}));
}

TEST(EngineeringJson, ForcedRegistrationBeforeAnyValueGetsTheDefaultRecord) {
    World world;
    auto queue = world.open();
    Cases::expectPlaceholders(world, queue, {
        {"EngineeringInformation",
         "{\"engineeringInfos\":{\"isMenu\":false,\"isUserInput\":false,\"menuItems\":[],"
         "\"selectedMenuLevel\":0,\"title\":\"\",\"value\":\"\"}}"},
        {"TrafficDebugInformation", "{\"engineeringDebugInfos\":{\"component\":\"\",\"debugInformation\":[]}}"},
        {"NavigationDataVersionInfo", "{\"navDataVersionInfo\":{\"currentVersion\":\"\"}}"},
    });
    // The next value is sent without the flag; a page without items still has its array.
    mgr::EngineeringInfos::EngineeringInfos page;
    page.title = "Top";
    page.isMenu = true;
    page.value = "v";
    page.selectedMenuLevel = 1;
    world.server.push<Eng::EngineeringInformationAttribute>(Eng::EngineeringInformationStatus{page});
    world.settle();
    EXPECT_EQ(Lines{Cases::signal("EngineeringInformation",
                                  "{\"engineeringInfos\":{\"isMenu\":true,\"isUserInput\":false,\"menuItems\":[],"
                                  "\"selectedMenuLevel\":1,\"title\":\"Top\",\"value\":\"v\"}}",
                                  false)},
              World::taken(queue));
}

}  // namespace
}  // namespace qz::iface::adaptor::jsonws::test
