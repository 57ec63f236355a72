// The Engineering proxy: every operation and attribute like the other guarded proxies, and the
// debug commands for the VICS service taken to the VICS controller's command line and those for
// DSSS to the safety controller's, only while the system is Ready; the other debug commands
// stay with the engineering controller.

#include "mainmanager/EngineeringControllerProxy.h"

#include "GuardedProxyTests.h"
#include "idl/fcallcpp/navigation/EngineeringProvider.h"
#include "idl/testing/navigation/Engineering.h"
#include "qzgen/Bounds.h"

#include <string>
#include <vector>

namespace {

namespace fake = qz::iface::testing::com::quellor::navigation;
namespace navigation = qz::iface::mgr::com::quellor::navigation;
using bl::mgr::main::EngineeringControllerProxy;
using DebugInterface = navigation::EngineeringInfos::DebugInterface;
using Record = navigation::Engineering::ExecuteDebugCommandRecord;

QZ_GUARDED_PROXY_TESTS(Engineering,
                       qz::iface::adaptor::fcallcpp::com::quellor::navigation::EngineeringProvider,
                       fake::EngineeringFakeServer, fake::EngineeringRecordingListener,
                       fake::EngineeringWiring, EngineeringControllerProxy,
                       "EngineeringControllerProxy")

TEST(EngineeringDebugCommands, VicsCommandsReachTheVicsControllerOnlyWhenReady) {
    struct Case {
        DebugInterface debugInterface;
        std::int32_t systemState;
        bool toVics;
        bool toController;
        bool answered;
    };
    const Case cases[] = {
        {DebugInterface::DEBUGINTERFACE_VICS, 3, true, false, true},
        {DebugInterface::DEBUGINTERFACE_VICS, 0, false, false, false},
        {DebugInterface::DEBUGINTERFACE_VICS, 6, false, false, false},
        {DebugInterface::DEBUGINTERFACE_DSSS, 3, false, true, false},
        {DebugInterface::DEBUGINTERFACE_ETC, 3, false, true, false},
        {DebugInterface::DEBUGINTERFACE_MORAVANE, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.debugInterface) * 10 + c.systemState);
        fake::EngineeringFakeServer controller;
        EngineeringControllerProxy proxy(qz::core::ResourcesBinder::getDefault(), &controller);
        std::vector<std::string> lines;
        proxy.routeVicsDebugCommands([&](const std::string& line) { lines.push_back(line); });
        proxy.onSystemStateChanged(c.systemState);

        static int status;
        status = -1;
        Record record;
        record.m_Argument.debugInterface = c.debugInterface;
        record.m_Argument.id = 4;
        record.m_Argument.debugCommand = "setIRConnectionStatus 1";
        record.m_Routine = [](Record& r) { status = r.m_Status; };
        proxy.ExecuteDebugCommand(navigation::Engineering::Call<Record>(&record));

        EXPECT_EQ(c.toVics ? std::vector<std::string>{"setIRConnectionStatus 1"}
                           : std::vector<std::string>{},
                  lines);
        EXPECT_EQ(c.toController, !controller.events().empty());
        if (c.answered) {
            EXPECT_EQ(Record::STATUS_RESULT, status);
        }
        if (!c.toVics && !c.toController) {
            EXPECT_NE(Record::STATUS_RESULT, status);
        }
        controller.answerAll(0);
    }
}

// With both routes each command goes to its own line; a DSSS command outside Ready reaches
// neither line nor controller.
TEST(EngineeringDebugCommands, DsssCommandsReachTheSafetyControllerOnlyWhenReady) {
    struct Case {
        DebugInterface debugInterface;
        std::int32_t systemState;
        std::vector<std::string> vics, dsss;
        bool toController;
    };
    const std::vector<std::string> line{"ServiceAvailable 80 1"};
    const Case cases[] = {
        {DebugInterface::DEBUGINTERFACE_DSSS, 3, {}, line, false},
        {DebugInterface::DEBUGINTERFACE_DSSS, 0, {}, {}, false},
        {DebugInterface::DEBUGINTERFACE_VICS, 3, line, {}, false},
        {DebugInterface::DEBUGINTERFACE_ETC, 3, {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.debugInterface) * 10 + c.systemState);
        fake::EngineeringFakeServer controller;
        EngineeringControllerProxy proxy(qz::core::ResourcesBinder::getDefault(), &controller);
        std::vector<std::string> vics, dsss;
        proxy.routeVicsDebugCommands([&](const std::string& l) { vics.push_back(l); });
        proxy.routeDsssDebugCommands([&](const std::string& l) { dsss.push_back(l); });
        proxy.onSystemStateChanged(c.systemState);
        Record record;
        record.m_Argument.debugInterface = c.debugInterface;
        record.m_Argument.debugCommand = line.front();
        record.m_Routine = [](Record&) {};
        proxy.ExecuteDebugCommand(navigation::Engineering::Call<Record>(&record));
        EXPECT_EQ(c.vics, vics);
        EXPECT_EQ(c.dsss, dsss);
        EXPECT_EQ(c.toController, !controller.events().empty());
        controller.answerAll(0);
    }
}

// A command line gets no text over its bound: the call is refused as the controller's calls are.
TEST(EngineeringDebugCommands, CommandsOverTheirBoundReachNoLine) {
    const std::size_t saved = qz::gen::limit(qz::gen::LIMIT_TEXT);
    qz::gen::setLimit(qz::gen::LIMIT_TEXT, 8);
    for (DebugInterface debugInterface :
         {DebugInterface::DEBUGINTERFACE_VICS, DebugInterface::DEBUGINTERFACE_DSSS}) {
        SCOPED_TRACE(static_cast<int>(debugInterface));
        fake::EngineeringFakeServer controller;
        EngineeringControllerProxy proxy(qz::core::ResourcesBinder::getDefault(), &controller);
        std::vector<std::string> lines;
        proxy.routeVicsDebugCommands([&](const std::string& l) { lines.push_back(l); });
        proxy.routeDsssDebugCommands([&](const std::string& l) { lines.push_back(l); });
        proxy.onSystemStateChanged(3);
        static int status;
        status = -1;
        Record record;
        record.m_Argument.debugInterface = debugInterface;
        record.m_Argument.debugCommand = "ServiceAvailable 80 1";
        record.m_Routine = [](Record& r) { status = r.m_Status; };
        proxy.ExecuteDebugCommand(navigation::Engineering::Call<Record>(&record));
        EXPECT_TRUE(lines.empty());
        EXPECT_TRUE(controller.events().empty());
        EXPECT_EQ(Record::STATUS_ERROR, status);
    }
    qz::gen::setLimit(qz::gen::LIMIT_TEXT, saved);
}

}  // namespace
