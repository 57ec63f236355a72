#include "application/Conjunction.h"
#include "application/DeployInfo.h"
#include "application/Desire.h"
#include "application/SystemInformation.h"
#include "comm/SimpleDynamicProxyMaster.h"
#include "core/Memory.h"

#include "../../core/tests/AgentTestSupport.h"

#include <gtest/gtest.h>

namespace qz {
namespace app {
namespace {

using core::Agent;
using core::AutoPtr;
using deploy::DeployInfo;
using deploy::RoleEntry;
using manager::AgentConjunction;
using manager::IConjunction;
using manager::PointerConjunction;
using manager::ProxyConjunction;
using manager::StringConjunction;

struct IFoo {
    virtual ~IFoo() = default;
};
struct Foo : IFoo {};
struct IBar {
    virtual ~IBar() = default;
};
struct Thing {
    int value = 3;
};

TEST(Conjunction, KindsTextsAndAliases) {
    Foo foo;
    auto proxy = std::make_shared<ProxyConjunction<IFoo>>(
        comm::LocalProxy<IFoo>(Agent(), AutoPtr<IFoo>(&foo, nullptr)), "t");
    auto pointer = std::make_shared<PointerConjunction<Thing>>(std::make_shared<Thing>());
    auto agent = std::make_shared<AgentConjunction>("Worker", Agent());
    auto text = std::make_shared<StringConjunction>("Alias", "value");
    struct Case {
        IConjunction* conjunction;
        int kind;
        const char* kindText;
        std::string name;
        const char* taste;
        bool keepsAlias;  // setAlias stores; otherwise the alias is the name
    } cases[] = {
        {proxy.get(), IConjunction::PROXY, "PROXY", typeid(IFoo).name(), "t", true},
        {pointer.get(), IConjunction::POINTER, "POINTER", typeid(Thing).name(), "", true},
        {agent.get(), IConjunction::AGENT, "AGENT", "Worker", "", false},
        {text.get(), IConjunction::STRING, "STRING", "Alias", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kindText);
        EXPECT_EQ(c.kind, c.conjunction->kind());
        EXPECT_EQ(c.kindText, c.conjunction->kindText());
        EXPECT_STREQ(c.kindText, IConjunction::kindName(c.kind));
        EXPECT_EQ(c.name, c.conjunction->name());
        EXPECT_EQ(c.taste, c.conjunction->taste());
        EXPECT_EQ(c.keepsAlias ? "" : c.name, c.conjunction->alias());
        c.conjunction->setAlias("role::x");
        EXPECT_EQ(c.keepsAlias ? "role::x" : c.name, c.conjunction->alias());
    }
    EXPECT_EQ("value", text->value());
    EXPECT_STREQ("", IConjunction::kindName(7));
}

TEST(Desire, NaturesAndTheHelpersThatAddThem) {
    manager::DesireList list;
    manager::Desire::addAgent(list, "SystemInformationWorker", 0);
    manager::Desire::addAgent(list, "Pool", manager::Desire::AgentNature::POOL);
    manager::Desire::addProxy<IFoo>(list);
    manager::Desire::addPointer<Thing>(list, "second", false);
    manager::Desire::addString(list, "Alias");
    ASSERT_EQ(5u, list.size());
    struct Case {
        const char* kindText;
        std::string name;
        const char* taste;
        bool required;
    } cases[] = {
        {"AGENT", "SystemInformationWorker", "", true}, {"AGENT", "Pool", "", true},
        {"PROXY", typeid(IFoo).name(), "", true},       {"POINTER", typeid(Thing).name(), "second", false},
        {"STRING", "Alias", "", true},
    };
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].kindText, list[i]->kindText());
        EXPECT_EQ(cases[i].name, list[i]->name());
        EXPECT_EQ(cases[i].taste, list[i]->taste());
        EXPECT_EQ(cases[i].required, list[i]->isRequired());
        EXPECT_EQ("", list[i]->qualifiedName());
    }
    auto* single = dynamic_cast<manager::Desire::AgentNature*>(list[0].get());
    auto* pool = dynamic_cast<manager::Desire::AgentNature*>(list[1].get());
    ASSERT_TRUE(single && pool);
    EXPECT_EQ(1u, single->threadCount());
    EXPECT_EQ(5u, pool->threadCount());
}

TEST(DeployInfo, DescriptionPlainAndDetailed) {
    struct Case {
        const char* alias;
        std::vector<RoleEntry> imports, exports;
        const char* detailed;
    } cases[] = {
        {"A", {}, {}, "instance:A"},
        {"B", {}, {}, "instance:A [ alias:B ]"},
        {"B", {{"P", "R", ""}}, {}, "instance:A [ alias:B import:[(R::P)] ]"},
        {"A", {}, {{"P1", "R1", "#t"}, {"P2", "", ""}}, "instance:A [ export:[(R1::P1), (::P2)] ]"},
        {"A", {{"I", "X", ""}}, {{"E", "Y", ""}}, "instance:A [ import:[(X::I)] export:[(Y::E)] ]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detailed);
        DeployInfo info;
        info.m_Name = "A";
        info.m_Alias = c.alias;
        info.m_Imports = c.imports;
        info.m_Exports = c.exports;
        EXPECT_EQ("A", info.description(false));
        EXPECT_EQ(c.detailed, info.description(true));
    }
}

TEST(DeployInfo, GetAgentFindsTheTagOrLeavesTheOutputAlone) {
    Agent worker = core::testsupport::makeAgent();
    Agent other = core::testsupport::makeAgent();
    DeployInfo info;
    info.m_Resolved.emplace_back("Worker", std::make_shared<AgentConjunction>("Worker", worker));
    Agent out = other;
    EXPECT_FALSE(info.getAgent("Missing", out));
    EXPECT_TRUE(out == other);
    EXPECT_TRUE(info.getAgent("Worker", out));
    EXPECT_TRUE(out == worker);
}

TEST(DeployInfo, GetProxyTakesTheFirstMatchAndFollowsItsKind) {
    Foo plainFoo, dynamicFoo;
    comm::SimpleDynamicProxyMaster master;
    master.setAvailable(true);
    comm::SimpleDynamicProxyMaster previous;
    const std::string fooName = typeid(IFoo).name();
    DeployInfo info;
    info.m_Resolved.emplace_back(typeid(IBar).name(), nullptr);
    info.m_Resolved.emplace_back(
        fooName, std::make_shared<ProxyConjunction<IFoo>>(
                     comm::LocalProxy<IFoo>(Agent(), AutoPtr<IFoo>(&plainFoo, nullptr)), "plain"));
    info.m_Resolved.emplace_back(
        fooName, std::make_shared<ProxyConjunction<IFoo>>(
                     comm::DynamicProxy<IFoo>(
                         comm::LocalProxy<IFoo>(Agent(), AutoPtr<IFoo>(&dynamicFoo, nullptr)), &master),
                     "dynamic"));

    struct Case {
        const char* instance;
        IFoo* target;
        comm::IDynamicProxyMaster* master;
    } cases[] = {
        {"", &plainFoo, nullptr},  // the first under the name, whatever its taste
        {"plain", &plainFoo, nullptr},
        {"dynamic", &dynamicFoo, &master},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instance);
        // The output starts attached to another master; a plain binding detaches it.
        comm::DynamicProxy<IFoo> out(comm::LocalProxy<IFoo>(), &previous);
        EXPECT_TRUE(info.getProxy(out, c.instance));
        EXPECT_EQ(c.target, out.getTarget());
        EXPECT_EQ(c.master, out.getMaster());
        EXPECT_EQ(0u, previous.attachedCount());
        EXPECT_TRUE(out.isAvailable());
    }
    comm::DynamicProxy<IFoo> none;
    EXPECT_FALSE(info.getProxy(none, "third"));
    EXPECT_FALSE(none.isBound());
    comm::DynamicProxy<IBar> wrongKind;
    EXPECT_FALSE(info.getProxy(wrongKind, ""));
}

TEST(DeployInfo, GetPointerAnswersWhetherItGotAnObject) {
    Thing owned;
    DeployInfo info;
    const std::string name = typeid(Thing).name();
    info.m_Resolved.emplace_back(name, PointerConjunction<Thing>::unowned(&owned, "first"));
    info.m_Resolved.emplace_back(name, std::make_shared<PointerConjunction<Thing>>(nullptr, "empty"));
    std::shared_ptr<Thing> out;
    EXPECT_TRUE(info.getPointer(out, ""));
    EXPECT_EQ(&owned, out.get());
    EXPECT_FALSE(info.getPointer(out, "empty"));
    EXPECT_FALSE(info.getPointer(out, "absent"));
    out.reset();  // the unowned object is not deleted
    EXPECT_EQ(3, owned.value);
}

TEST(SaveTracker, TokensCountWhileAliveAndTheReportListsPendingRecords) {
    core::memory::DefaultModel model;
    manager::SaveTracker tracker;
    DeployInfo a, b;
    a.m_Name = "A";
    b.m_Name = "B";
    {
        auto t1 = manager::SystemInformation::create(&model, &tracker);
        auto t2 = manager::SystemInformation::create(&model, &tracker);
        auto t3 = t2;
        auto t4 = manager::SystemInformation::create(&model, &tracker);
        tracker.add(&a);
        tracker.add(&b);
        EXPECT_EQ(3u, tracker.count());
        EXPECT_EQ("for 2(3) manager: {A} {B}", tracker.report());
        tracker.remove(&a);
        EXPECT_EQ("for 1(3) manager: {B}", tracker.report());
        EXPECT_EQ(0u, t1->getValue());
    }
    EXPECT_EQ(0u, tracker.count());
    EXPECT_EQ("for 1(0) manager: {B}", tracker.report());
}

}  // namespace
}  // namespace app
}  // namespace qz
