// The Engineering proxy: every operation and attribute like the other guarded proxies, and the
// debug command calls for the VICS service handed on to the VICS controller and those for DSSS
// to the safety controller, only while the system is Ready; the other debug commands stay with
// the engineering controller.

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

// A debug command's target: keeps the calls handed to it, answers them when told.
struct Target {
    std::vector<EngineeringControllerProxy::DebugCommandCall> calls;
    EngineeringControllerProxy::DebugCommandTarget route() {
        return [this](EngineeringControllerProxy::DebugCommandCall call) {
            calls.push_back(std::move(call));
        };
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> texts;
        for (const auto& call : calls) texts.push_back(call->m_Argument.debugCommand);
        return texts;
    }
};

// In Ready, a VICS command is handed to the VICS controller and a DSSS one to the safety
// controller, the call itself: the proxy answers nothing, the target does. Outside Ready both
// are rejected with the rejection line; ETC and Moravane go to the engineering controller in
// Ready and are answered with an error outside it, without that line (no controller is named).
TEST(EngineeringDebugCommands, VicsAndDsssCallsAreHandedOnOnlyWhenReady) {
    struct Case {
        DebugInterface debugInterface;
        std::int32_t systemState;
        bool toVics, toDsss, toController, rejectionLine;
    };
    const Case cases[] = {
        {DebugInterface::DEBUGINTERFACE_VICS, 3, true, false, false, false},
        {DebugInterface::DEBUGINTERFACE_VICS, 0, false, false, false, true},
        {DebugInterface::DEBUGINTERFACE_VICS, 6, false, false, false, true},
        {DebugInterface::DEBUGINTERFACE_DSSS, 3, false, true, false, false},
        {DebugInterface::DEBUGINTERFACE_DSSS, 0, false, false, false, true},
        {DebugInterface::DEBUGINTERFACE_ETC, 3, false, false, true, false},
        {DebugInterface::DEBUGINTERFACE_ETC, 6, false, false, false, false},
        {DebugInterface::DEBUGINTERFACE_MORAVANE, 0, false, false, false, false},
    };
    const std::vector<std::string> line{"SafeDrivingEvent 16"};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.debugInterface) * 10 + c.systemState);
        qztest::LogCapture log;
        fake::EngineeringFakeServer controller;
        EngineeringControllerProxy proxy(qz::core::ResourcesBinder::getDefault(), &controller);
        Target vics, dsss;
        proxy.routeVicsDebugCommands(vics.route());
        proxy.routeDsssDebugCommands(dsss.route());
        proxy.onSystemStateChanged(c.systemState);

        static int status;
        static std::string result;
        status = -1;
        result = "unset";
        Record record;
        record.m_Argument.debugInterface = c.debugInterface;
        record.m_Argument.id = 4;
        record.m_Argument.debugCommand = line.front();
        record.m_Routine = [](Record& r) {
            status = r.m_Status;
            result = r.m_Result.debugCommandResult;
        };
        proxy.ExecuteDebugCommand(navigation::Engineering::Call<Record>(&record));

        EXPECT_EQ(c.toVics ? line : std::vector<std::string>{}, vics.lines());
        EXPECT_EQ(c.toDsss ? line : std::vector<std::string>{}, dsss.lines());
        EXPECT_EQ(c.toController, !controller.events().empty());
        EXPECT_EQ(c.rejectionLine,
                  log.contains(qz::base::log::LEVEL_DEBUG, "EngineeringControllerProxy CallRejected"));
        if (c.toVics || c.toDsss) {
            // Handed on: unanswered until the target answers, then with its answer.
            EXPECT_EQ(-1, status);
            Target& target = c.toVics ? vics : dsss;
            Record::result_type answer;
            answer.debugCommandResult = "done";
            qz::comm::succeedCall(target.calls.front(), answer);
            EXPECT_EQ(Record::STATUS_RESULT, status);
            EXPECT_EQ("done", result);
            target.calls.clear();
        } else if (!c.toController) {
            EXPECT_EQ(Record::STATUS_ERROR, status);
        }
        controller.answerAll(0);
    }
}

// Without a route the VICS and DSSS commands are answered by the engineering controller.
TEST(EngineeringDebugCommands, WithoutARouteTheEngineeringControllerAnswers) {
    for (DebugInterface debugInterface :
         {DebugInterface::DEBUGINTERFACE_VICS, DebugInterface::DEBUGINTERFACE_DSSS}) {
        SCOPED_TRACE(static_cast<int>(debugInterface));
        fake::EngineeringFakeServer controller;
        EngineeringControllerProxy proxy(qz::core::ResourcesBinder::getDefault(), &controller);
        proxy.onSystemStateChanged(3);
        Record record;
        record.m_Argument.debugInterface = debugInterface;
        record.m_Argument.debugCommand = "SafeDrivingEvent 16";
        record.m_Routine = [](Record&) {};
        proxy.ExecuteDebugCommand(navigation::Engineering::Call<Record>(&record));
        EXPECT_FALSE(controller.events().empty());
        controller.answerAll(0);
    }
}

// A target gets no text over its bound: the call is refused as the controller's calls are.
TEST(EngineeringDebugCommands, CommandsOverTheirBoundReachNoLine) {
    const std::size_t saved = qz::gen::limit(qz::gen::LIMIT_TEXT);
    qz::gen::setLimit(qz::gen::LIMIT_TEXT, 8);
    for (DebugInterface debugInterface :
         {DebugInterface::DEBUGINTERFACE_VICS, DebugInterface::DEBUGINTERFACE_DSSS}) {
        SCOPED_TRACE(static_cast<int>(debugInterface));
        fake::EngineeringFakeServer controller;
        EngineeringControllerProxy proxy(qz::core::ResourcesBinder::getDefault(), &controller);
        Target target;
        proxy.routeVicsDebugCommands(target.route());
        proxy.routeDsssDebugCommands(target.route());
        proxy.onSystemStateChanged(3);
        static int status;
        status = -1;
        Record record;
        record.m_Argument.debugInterface = debugInterface;
        record.m_Argument.debugCommand = "ServiceAvailable 80 1";
        record.m_Routine = [](Record& r) { status = r.m_Status; };
        proxy.ExecuteDebugCommand(navigation::Engineering::Call<Record>(&record));
        EXPECT_TRUE(target.calls.empty());
        EXPECT_TRUE(controller.events().empty());
        EXPECT_EQ(Record::STATUS_ERROR, status);
    }
    qz::gen::setLimit(qz::gen::LIMIT_TEXT, saved);
}

}  // namespace
