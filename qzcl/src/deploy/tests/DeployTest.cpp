/*
 * Runs whole deployments from JSON scripts and checks the outcome through three windows: the
 * records the deployment keeps for its instances, the captured log, and a process-wide journal in
 * which the test managers note what happens to them. A fixture owns one deployment at a time;
 * starting another first stops and drops the previous one, so one case can run several scripts in
 * a row. Managers boot and work on agent threads, so results are polled with waitUntil or waitFor
 * before they are compared. Order is proved by comparing positions in the journal, which, like the
 * log, has to be cleared between scripts when counts or absences matter. The last part calls the
 * system-information interface from an agent of its own, once inside a deployment and once on a
 * bare server.
 */
#include "deploy/Deploy.h"

#include "DeployLog.pb.h"
#include "ManagerTestSupport.h"
#include "TestManagers.h"

#include "application/Common.h"
#include "config/Configuration.h"
#include "core/Agents.h"
#include "deploy/SystemInformationServer.h"
#include "qztest/TempDir.h"
#include "timer/TimerManagerLinux.h"

#include <gtest/gtest.h>

#include <json/json.h>

#include <algorithm>
#include <cstdio>

namespace qz {
namespace app {
namespace deploy {
namespace {

using base::log::LEVEL_DEBUG;
using base::log::LEVEL_ERROR;
using base::log::LEVEL_WARN;
using qztest::Journal;
using qztest::TestManager;
using qztest::waitUntil;
using Strings = std::vector<std::string>;

// These are the plain names by which desires and offers are matched. Role and taste are added
// around them, so role r and taste x turn SERVICE into "r::" + SERVICE + "#x".
const std::string SERVICE = manager::resourceName<qztest::ITestService>();
const std::string OTHER = manager::resourceName<qztest::ITestOther>();

// m_Deploy is null before the first start() and after release(). The helpers that read records
// dereference it unchecked, so they may be used only between those two calls; a start that
// returned false still leaves the records readable.
class Deployment : public testing::Test {
protected:
    // The recorder is installed before a deployment can exist, so it sees the log from the first
    // line on. Journal and configuration outlive a single test, and without clearing them entries
    // and keys of an earlier test would leak into this one.
    Deployment() : m_Recorder(qztest::LogRecorder::install()) {
        Journal::instance().clear();
        base::config::Configuration::clear();
    }
    // GoogleTest calls TearDown() before the destructor, so a deployment still running at the end
    // of the test body is stopped after the failure output was printed. The recorder is a member
    // and therefore still alive during that stop.
    ~Deployment() override { release(); }
    void TearDown() override {
        // A failed case shows what the deployment complained about.
        if (!HasFailure()) return;
        for (const qztest::LogLine& line : m_Recorder->lines())
            if (line.m_Level <= LEVEL_WARN) std::printf("  log %d: %s\n", line.m_Level, line.m_Text.c_str());
    }

    // The script is passed as text, so no file has to exist; the file argument is the name the
    // deployment reports, for example as script() in its log record. The old deployment goes
    // first, because two would share the journal and the recorder. The result is that of
    // Deploy::start(), and m_Deploy stays set even when it is false, which lets a test inspect
    // what a failed start left behind.
    bool start(const std::string& text, const std::string& file = "test.json") {
        release();
        qztest::resetStartupGate();
        m_Deploy = Deploy::create();
        return m_Deploy->start(file, text);
    }
    bool startFile(const std::string& name) { return start(qztest::readFile(qztest::testData(name)), name); }
    // Repeated calls are harmless because the pointer is reset after the stop. Pointers obtained
    // from record() or manager() must not be used afterwards, since stop() empties the instance
    // list.
    void release() {
        if (!m_Deploy) return;
        m_Deploy->stop();
        m_Deploy.reset();
    }

    // An instance without an explicit alias is found under its factory name. The result points
    // into the deployment's own list and is valid only while that list is unchanged.
    const DeployInfo* record(const std::string& alias) const {
        for (const DeployInfo& info : m_Deploy->getInstances())
            if (info.m_Alias == alias) return &info;
        return nullptr;
    }
    // Null has three possible causes: no such record, a record whose manager was not created, or a
    // manager that is not a TestManager. Tests that need to tell the first two apart look at
    // record() directly.
    TestManager* manager(const std::string& alias) const {
        const DeployInfo* info = record(alias);
        return info ? dynamic_cast<TestManager*>(info->m_Manager.get()) : nullptr;
    }
    // Records without a manager, such as missing optional or disabled ones, are skipped; otherwise
    // waiting for this condition could never end. A deployment with no managers counts as booted.
    bool allBooted() const {
        for (const DeployInfo& info : m_Deploy->getInstances())
            if (info.m_Manager && !info.m_Manager->isBooted()) return false;
        return true;
    }
    // Searches by the plain name and returns the name with role and taste. The alias must have a
    // record. The text for a missing desire cannot equal a real qualified name, so a comparison
    // against it fails visibly.
    std::string qualifiedDesire(const std::string& alias, const std::string& name) const {
        for (const auto& desire : record(alias)->m_Desires)
            if (desire->name() == name) return desire->qualifiedName();
        return "<none>";
    }
    // The source of the resolved entry of that name; empty when none.
    std::string source(const std::string& alias, const std::string& name) const {
        // m_Resolved and m_Sources run in parallel: the source at index i belongs to the resolved
        // entry at index i. The alias must have a record.
        const DeployInfo* info = record(alias);
        for (std::size_t i = 0; i < info->m_Resolved.size(); ++i)
            if (info->m_Resolved[i].first == name) return info->m_Sources[i];
        return std::string();
    }
    // The deployment records logged so far.
    std::vector<qztest::LogMessage> deployRecords() const {
        std::vector<qztest::LogMessage> out;
        for (const qztest::LogMessage& message : m_Recorder->messages())
            if (message.m_Type == "NDeployLog.DeployLog") out.push_back(message);
        return out;
    }
    // Gives the index of the first occurrence. An entry that is absent gives the number of
    // entries, so it ranks behind everything present: as the left side of a less-than check it
    // makes the check fail, as the right side it lets it pass.
    std::size_t position(const std::string& entry) const {
        const Strings entries = Journal::instance().entries();
        return std::find(entries.begin(), entries.end(), entry) - entries.begin();
    }

    std::shared_ptr<qztest::LogRecorder> m_Recorder;
    std::shared_ptr<Deploy> m_Deploy;
};

// Calls stop() directly instead of release(), because the deployment object must survive to show
// its emptied instance list. The fixture then stops it a second time in its destructor, so this
// also relies on stop() being repeatable.
TEST_F(Deployment, MinimalScriptRunsTheTimerManagerUntilTheStop) {
    ASSERT_TRUE(startFile("minimal.json"));
    ASSERT_EQ(1u, m_Deploy->getInstances().size());
    // The record holds the manager by its base type; the cast proves that the script produced the
    // Linux timer manager. The pointer is not used after the stop below.
    auto* timer = dynamic_cast<mgr::system::timer::TimerManagerLinux*>(
        m_Deploy->getInstances()[0].m_Manager.get());
    ASSERT_NE(nullptr, timer);
    ASSERT_TRUE(waitUntil([&] { return allBooted(); }));
    EXPECT_EQ(mgr::system::timer::TimerManagerLinux::RUNNING, timer->getState());
    EXPECT_TRUE(m_Deploy->isStarted());
    m_Deploy->stop();
    EXPECT_TRUE(m_Deploy->getInstances().empty());
    EXPECT_TRUE(m_Recorder->has(LEVEL_DEBUG, "finish ready after"));
    EXPECT_TRUE(m_Recorder->has(LEVEL_DEBUG, "drain ready after"));
}

TEST_F(Deployment, FullScriptCreatesWiresAndRunsEveryKindOfManager) {
    ASSERT_TRUE(startFile("full.json"));
    // Instances that were not created keep their place in the list: TestMissing and TestPlain
    // appear here although their records hold no manager.
    const Strings expected = {"SystemInformationServer", "TimerManagerInstance", "TimerServiceManagerInstance",
                              "sweets", "buyer", "x_TestOtherPublisher", "ticker", "TestMissing",
                              "TestPlain", "TestInternal"};
    Strings aliases;
    for (const DeployInfo& info : m_Deploy->getInstances()) aliases.push_back(info.m_Alias);
    EXPECT_EQ(expected, aliases);
    EXPECT_FALSE(record("TestMissing")->m_Manager) << "optional and missing";
    EXPECT_FALSE(record("TestPlain")->m_Manager) << "disabled by an absent configuration key";

    TestManager* buyer = manager("buyer");
    ASSERT_NE(nullptr, buyer);
    // The role "shop" stands before the name and the taste "sweet" behind it, while the lookup
    // still goes by the plain SERVICE name.
    EXPECT_EQ("shop::" + SERVICE + "#sweet", qualifiedDesire("buyer", SERVICE));
    // A source is the factory name of the provider, not its alias. Agents and plain values do not
    // come from another manager and carry the fixed sources AgentProvider and Deployment.
    EXPECT_EQ("TestSweetPublisher", source("buyer", SERVICE));
    EXPECT_EQ("AgentProvider", source("buyer", "TestWorker"));
    EXPECT_EQ("Deployment", source("buyer", "Colour"));
    EXPECT_EQ("red", buyer->colour());
    EXPECT_TRUE(buyer->hasOther());
    EXPECT_TRUE(buyer->hasDeploy());
    EXPECT_TRUE(buyer->worker().isAvailable());

    // The request below is sent only once all managers are booted. Its effect is observed through
    // the journal, because the service answers on its own agent.
    ASSERT_TRUE(waitUntil([&] { return allBooted(); }));
    ASSERT_NE(nullptr, buyer->makeRequest<qztest::ITestService::EchoOperation>(buyer->service(), "hi"));
    EXPECT_TRUE(Journal::instance().waitFor("echo sweets:hi"));
    EXPECT_TRUE(Journal::instance().waitFor("tick 3"));
    EXPECT_TRUE(Journal::instance().waitFor("time sources 3"));
    EXPECT_TRUE(Journal::instance().waitFor("time source CLOCK_REALTIME"));
    // This manager has no agent, so it counts as booted without a start entry in the journal.
    EXPECT_TRUE(record("TestInternal")->m_Manager->isBooted());
    EXPECT_FALSE(Journal::instance().contains("start TestInternal")) << "a manager without agent is not started";

    struct Timeouts {
        const char* agent;
        unsigned timeout;
    } timeouts[] = {
        {"shared", 7000},        // named under Agents: keeps its setting as a service agent
        {"TestConsumer", 5000},  // a service agent, named after the factory by default
        {"TestWorker", 6000},    // made for an agent desire
    };
    for (const Timeouts& t : timeouts) {
        SCOPED_TRACE(t.agent);
        // The lookup must find an agent that already exists; the time-out is then read back from
        // the recorder attached to it, which shows that the setting reached the agent and not
        // merely the record.
        const core::Agent agent = m_Deploy->getAgents().findAgent(t.agent);
        ASSERT_TRUE(agent.isAvailable());
        EXPECT_EQ(t.timeout, core::Agents::recorderOf(agent)->getTimeoutMs());
    }
    EXPECT_EQ(300u, core::Agents::recorderOf(m_Deploy->getAgents().findAgent("shared"))->getLogThresholdMs());

    // Released inside the test body, since the checks below need the journal and log entries that
    // the stop produces. The buyer pointer is dead from here on.
    release();
    EXPECT_TRUE(Journal::instance().contains("ticker signed out"));
    EXPECT_LT(position("destroy buyer"), position("destroy sweets")) << "released last to first";
    EXPECT_TRUE(m_Recorder->has(LEVEL_DEBUG, "Agent count:")) << "statistics are printed at the stop";
}

TEST_F(Deployment, QualifiedNamesDecideWhoMeets) {
    // publisher and consumer are the inner members of a JSON object without its braces; the loop
    // adds them. In the third row the consumer asks for "r::" + SERVICE while the publisher offers
    // plain SERVICE, so they do not meet and the start fails. In the row with "Nothing" the
    // pattern matches no interface, so neither side gets the role and they meet under the plain
    // name. The last row's "(" is not a valid regular expression: the rule has no effect, an error
    // is logged, and the start still succeeds.
    struct Case {
        const char* publisher;
        const char* consumer;
        bool started;
        std::string qualified;
    } cases[] = {
        {R"("Name": "TestPublisher")", R"("Name": "TestConsumer")", true, SERVICE},
        {R"("Name": "TestPublisher", "Export": [{"Rolename": "r"}])",
         R"("Name": "TestConsumer", "Import": [{"Rolename": "r"}])", true, "r::" + SERVICE},
        {R"("Name": "TestPublisher")", R"("Name": "TestConsumer", "Import": [{"Rolename": "r"}])", false,
         "r::" + SERVICE},
        {R"("Name": "TestPublisher", "Export": [{"Rolename": "r"}])", R"("Name": "TestConsumer")", false,
         SERVICE},
        {R"("Name": "TestSweetPublisher")", R"("Name": "TestSweetConsumer")", true, SERVICE + "#sweet"},
        {R"("Name": "TestPublisher")", R"("Name": "TestSweetConsumer")", false, SERVICE + "#sweet"},
        {R"("Name": "TestPublisher", "Export": [{"Rolename": "r", "Taste": "x"}])",
         R"("Name": "TestConsumer", "Import": [{"Rolename": "r", "Taste": "x"}])", true, "r::" + SERVICE + "#x"},
        {R"("Name": "TestPublisher", "Export": [{"Rolename": "r", "Interfaces": ["Nothing"]}])",
         R"("Name": "TestConsumer", "Import": [{"Rolename": "r", "Interfaces": ["Nothing"]}])", true, SERVICE},
        {R"("Name": "TestPublisher")", R"("Name": "TestConsumer", "Import": [{"Rolename": "r", "Interfaces": ["("]}])",
         true, SERVICE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.publisher) + " / " + c.consumer);
        const std::string text = std::string("{\"Instances\": [{") + c.publisher + "}, {" + c.consumer + "}]}";
        EXPECT_EQ(c.started, start(text));
        // A script names one of the two consumer factories, so the one without a record tells
        // which it is.
        const std::string consumer = record("TestConsumer") ? "TestConsumer" : "TestSweetConsumer";
        EXPECT_EQ(c.qualified, qualifiedDesire(consumer, SERVICE));
        // After a failed start the manager still exists, but its service proxy is unbound. That
        // makes the binding a second witness for the start result.
        EXPECT_EQ(c.started, manager(consumer)->service().isBound());
        if (!c.started) {
            EXPECT_TRUE(m_Recorder->has(LEVEL_ERROR, "assign incomplete: instance:" + consumer));
        }
        release();
    }
    // The recorder is not cleared in the loop, so the complaint about the invalid pattern can
    // still be found here.
    EXPECT_TRUE(m_Recorder->has(LEVEL_ERROR, "exception searching '" + SERVICE + "' with regex '(' "));
}

TEST_F(Deployment, AnAmbiguousDesireUsesTheFirstMatchCountsEveryMatchAndTheStartGoesOn) {
    EXPECT_TRUE(startFile("ambiguous.json"));
    const DeployInfo* consumer = record("TestConsumer");
    ASSERT_NE(nullptr, consumer);
    // The count includes the match that is used: two publishers give 2, not 1. Likewise there is
    // one error line per candidate, the chosen one included, in script order.
    EXPECT_EQ(2u, consumer->m_Ambiguous);
    EXPECT_TRUE(consumer->m_Wired);
    EXPECT_TRUE(manager("TestConsumer")->service().isBound());
    // Ambiguity is logged at error level but does not make the wiring incomplete, so the start
    // goes on.
    EXPECT_FALSE(m_Recorder->has(LEVEL_ERROR, "assign incomplete"));
    EXPECT_EQ("TestPublisher", source("TestConsumer", SERVICE));
    const Strings lines = m_Recorder->find(LEVEL_ERROR, "Desired 'instance:TestConsumer' PROXY '" + SERVICE + "' ambiguous");
    ASSERT_EQ(2u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("ambiguous 'instance:TestPublisher'"));
    EXPECT_NE(std::string::npos, lines[1].find("ambiguous 'instance:TestPublisherB'"));
}

TEST_F(Deployment, RecordsOfOneFactoryNeverWireToEachOther) {
    EXPECT_FALSE(start(R"({"Instances": [{"Name": "TestRelay", "Alias": "r1"}, {"Name": "TestRelay", "Alias": "r2"}]})"));
    // Two desires stay open, the optional Colour and the service, so 2 - 1 gives 1. The size is
    // unsigned: an empty list would wrap to a huge number and fail the check as well.
    EXPECT_EQ(1u, record("r1")->m_Unresolved.size() - 1) << "Colour and the service";
    EXPECT_EQ(1u, record("r2")->m_Unresolved.size() - 1);

    // With a publisher of a different factory added, both relays resolve to it, and neither the
    // other relay nor the relay itself is taken as the source.
    EXPECT_TRUE(start(R"({"Instances": [{"Name": "TestRelay", "Alias": "r1"}, {"Name": "TestRelay", "Alias": "r2"},
                                       {"Name": "TestPublisher"}]})"));
    EXPECT_EQ("TestPublisher", source("r1", SERVICE));
    EXPECT_EQ("TestPublisher", source("r2", SERVICE));
}

TEST_F(Deployment, MissingDesiresAreReportedByWhetherTheyAreRequired) {
    EXPECT_TRUE(start(R"({"Instances": [{"Name": "TestPublisher"}, {"Name": "TestConsumer"}]})"));
    EXPECT_TRUE(m_Recorder->has(LEVEL_WARN, "Desired 'instance:TestConsumer' PROXY '" + OTHER + "' not available"));
    EXPECT_TRUE(m_Recorder->has(LEVEL_WARN, "Desired 'instance:TestConsumer' STRING 'Colour' not available"));
    // The open desires keep the order in which the manager declares them, Colour before the other
    // service. The comparison below depends on that order.
    Strings unresolved;
    for (const auto& desire : record("TestConsumer")->m_Unresolved) unresolved.push_back(desire->name());
    EXPECT_EQ((Strings{"Colour", OTHER}), unresolved);

    // Without a publisher a required desire stays open, which turns the report into an error and
    // the result into false. The member "Colour" in the script answers the string desire of that
    // name, and the manager receives it although the wiring as a whole fails.
    EXPECT_FALSE(start(R"({"Instances": [{"Name": "TestConsumer", "Colour": "blue"}]})"));
    EXPECT_TRUE(m_Recorder->has(LEVEL_ERROR, "Desired 'instance:TestConsumer' PROXY '" + SERVICE + "' not available"));
    EXPECT_TRUE(m_Recorder->has(LEVEL_ERROR, "assign incomplete: instance:TestConsumer"));
    EXPECT_EQ("blue", manager("TestConsumer")->colour());
}

// Softening the log level changes neither the flag nor the bookkeeping: the desire remains in the
// unresolved list and is still marked as required, yet the start succeeds.
TEST_F(Deployment, ARequiredDesireWhoseAbsenceIsExpectedIsAWarningAndStaysRequired) {
    EXPECT_TRUE(start(R"({"Instances": [{"Name": "TestLonely"}]})"));
    const std::string line = "Desired 'instance:TestLonely' PROXY '" + OTHER + "' not available";
    EXPECT_TRUE(m_Recorder->has(LEVEL_WARN, line));
    EXPECT_FALSE(m_Recorder->has(LEVEL_ERROR, line));
    const auto& unresolved = record("TestLonely")->m_Unresolved;
    ASSERT_EQ(2u, unresolved.size()) << "Colour and the other service";
    EXPECT_EQ(OTHER, unresolved[1]->name());
    EXPECT_TRUE(unresolved[1]->isRequired());
}

TEST_F(Deployment, StartupDelaysAreKeptPerAgent) {
    // Both managers share one agent, which keeps a single delay. With 50 and 20 the later value
    // replaces the earlier one and the change is warned about. With 0 and 50 the zero does not
    // count as a delay, so 50 is taken silently. The key startup_delay_ plus alias in section main
    // overrides the script: p1 drops from 50 to 0, so p2's 30 meets no rival. If both end up as
    // zero, no delay line is logged.
    struct Case {
        unsigned first, second;
        const char* config;
        const char* delay;    // the delay line, or empty for none
        const char* warning;  // empty for none
    } cases[] = {
        {50, 20, "", "shared StartupDelay 20 over",
         "Startup delay ambiguous 'instance:TestPlain [ alias:p2 ]' reduce 50 to 20 for agent 'shared'"},
        {0, 50, "", "shared StartupDelay 50 over", ""},
        {50, 30, "[main]\nstartup_delay_p1 = 0\n", "shared StartupDelay 30 over", ""},
        {50, 0, "[main]\nstartup_delay_p1 = 0\n", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "/" + std::to_string(c.second) + " " + c.config);
        // Configuration, log and journal outlive the deployment of the previous case. The
        // configuration must be in place before the start that reads it, and stale log lines would
        // break the exact count of delay lines below.
        base::config::Configuration::clear();
        if (*c.config) base::config::Configuration::loadString(c.config);
        m_Recorder->clear();
        Journal::instance().clear();
        ASSERT_TRUE(start("{\"Instances\": [{\"Name\": \"TestPlain\", \"Alias\": \"p1\", \"ServiceAgent\": \"shared\", "
                          "\"StartupDelay\": " + std::to_string(c.first) +
                          "}, {\"Name\": \"TestPlain\", \"Alias\": \"p2\", \"ServiceAgent\": \"shared\", "
                          "\"StartupDelay\": " + std::to_string(c.second) + "}]}"));
        // The start jobs run on the shared agent, so the later entry is awaited before order and
        // log are compared.
        ASSERT_TRUE(Journal::instance().waitFor("start p2"));
        EXPECT_LT(position("start p1"), position("start p2"));
        const Strings delays = m_Recorder->find(LEVEL_DEBUG, "shared StartupDelay");
        if (*c.delay) {
            ASSERT_EQ(1u, delays.size());
            EXPECT_EQ(c.delay, delays[0]);
        } else {
            EXPECT_TRUE(delays.empty());
        }
        // Compares presence with expectation, so a case without an expected warning also fails if
        // one is logged.
        EXPECT_EQ(*c.warning != 0, m_Recorder->has(LEVEL_WARN, "Startup delay ambiguous"));
        if (*c.warning) {
            EXPECT_TRUE(m_Recorder->has(LEVEL_WARN, c.warning));
        }
        release();
    }
}

TEST_F(Deployment, AFailedStartIsReportedAndLeavesNothingRunning) {
    // Without a readable script the information dump is logged instead (it creates and
    // releases one manager of every factory, so there the releases are not compared).
    struct Case {
        // dump tells whether the factories are listed, which happens when the script itself cannot
        // be used. destroyed is the exact order of the releases during the stop, last created
        // first. also is a second error line, or empty for none.
        const char* file;
        const char* line;
        bool dump;
        Strings destroyed;
        const char* also;
    } cases[] = {
        {"invalid.json", "can't parse script '", true, {}, ""},
        {"no-instances.json", "missing any instance in script '", true, {}, ""},
        {"wrong-element.json", "exception while parse script '", true, {}, ""},
        {"unknown-factory.json", "create TestUnknown not existing", false, {"destroy TestPlain"},
         "create instances failed"},
        {"unresolved.json", "assign incomplete: instance:TestConsumer", false,
         {"destroy TestConsumer", "destroy TestPlain"}, ""},
        {"missing-then-disabled.json", "create TestUnknown not existing", false, {}, "create instances failed"},
    };
    // Taken before the first case, so a thread left over by a failed start shows up as a
    // difference after that case's release.
    const int baseline = qztest::steadyThreadCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Cleared per case, so that the expected error cannot come from an earlier script.
        m_Recorder->clear();
        Journal::instance().clear();
        EXPECT_FALSE(startFile(c.file));
        EXPECT_FALSE(m_Deploy->isStarted());
        EXPECT_TRUE(m_Recorder->has(LEVEL_ERROR, c.line));
        EXPECT_EQ(c.dump, m_Recorder->has(LEVEL_DEBUG, "manager factories in current binary:"));
        if (*c.also) {
            EXPECT_TRUE(m_Recorder->has(LEVEL_ERROR, c.also));
        }
        // The information dump has already released managers of its own during the start. Dropping
        // those entries leaves just the releases made by the stop.
        Journal::instance().clear();
        release();
        // Although nothing was started, the stop has to run: it releases the managers created
        // before the failure. Finish and drain are left out, which the empty journal searches
        // below confirm.
        EXPECT_TRUE(m_Recorder->has(
            LEVEL_WARN, "fast stop, no calling of power down, finish or drain because of unsuccessful startup"));
        EXPECT_TRUE(Journal::instance().starting("finish").empty());
        EXPECT_TRUE(Journal::instance().starting("drained?").empty());
        EXPECT_TRUE(Journal::instance().starting("start").empty()) << "no manager was started";
        EXPECT_EQ(c.destroyed, Journal::instance().starting("destroy"));
        EXPECT_EQ(baseline, qztest::threadCountSettlingAt(baseline)) << "every agent thread was joined";
    }
    // The log was last cleared at the beginning of the final case, so this line can only stem from
    // there.
    EXPECT_TRUE(m_Recorder->has(LEVEL_DEBUG, "create TestPlain disabled")) << "in the last case";
}

TEST_F(Deployment, StopFinishesDrainsAndReleasesTheLastFirst) {
    ASSERT_TRUE(start(R"({"Instances": [{"Name": "TestPlain", "Alias": "a"}, {"Name": "TestPlain", "Alias": "b"},
                                       {"Name": "TestPublisher"}]})"));
    ASSERT_TRUE(waitUntil([&] { return allBooted(); }));
    release();
    const Strings finishes = Journal::instance().starting("finish");
    EXPECT_EQ(3u, finishes.size());
    // Finishing is a phase of its own: the finish entries of all three managers must come before
    // manager a is asked whether it is drained.
    const std::size_t firstDrain = position("drained? a");
    for (const std::string& finish : finishes) EXPECT_LT(position(finish), firstDrain);
    // The exact reverse of the script order, so that a manager is gone before those listed ahead
    // of it.
    EXPECT_EQ((Strings{"destroy TestPublisher", "destroy b", "destroy a"}), Journal::instance().starting("destroy"));
    for (const char* line : {"start finish", "finish ready after", "check drain", "start drain", "drain ready after"})
        EXPECT_TRUE(m_Recorder->has(LEVEL_DEBUG, line)) << line;
}

TEST_F(Deployment, StopReportsWhatItWaitsForAndStillCompletes) {
    // waitBooted is false for the slow starter, because the stop has to meet it while it is still
    // starting; its finish job then never shows in the journal. The slow finisher is reported by
    // the drain phase, yet it is never asked whether it is drained. An empty absent means there is
    // nothing to exclude.
    struct Case {
        const char* script;
        bool waitBooted;
        const char* error;
        const char* absent;  // a journal entry that must not appear
    } cases[] = {
        {R"({"FinishTimeout": 50, "Instances": [{"Name": "TestSlowStart"}]})", false,
         "abort finish() after timeout: [ {TestSlowStart}]", "finish TestSlowStart"},
        {R"({"DrainTimeout": 50, "Instances": [{"Name": "TestNeverDrained"}]})", true,
         "abort drain() after timeout: [ {TestNeverDrained}]", ""},
        {R"({"DrainTimeout": 50, "Instances": [{"Name": "TestSlowFinish"}]})", true,
         "abort drain() after timeout: [ {TestSlowFinish}]", "drained? TestSlowFinish"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        m_Recorder->clear();
        Journal::instance().clear();
        ASSERT_TRUE(start(c.script));
        if (c.waitBooted) {
            ASSERT_TRUE(waitUntil([&] { return allBooted(); }));
        }
        release();
        EXPECT_TRUE(m_Recorder->has(LEVEL_ERROR, c.error));
        if (*c.absent) {
            EXPECT_FALSE(Journal::instance().contains(c.absent));
        }
        // Each script has one manager, so one destroy entry shows that the time-out delayed the
        // stop but did not prevent the release.
        EXPECT_EQ(1u, Journal::instance().starting("destroy").size()) << "the stop completed";
    }
    EXPECT_TRUE(m_Recorder->has(LEVEL_DEBUG, "finish ready after")) << "also after its time-out";
}

TEST_F(Deployment, AManagerWithoutAgentIsBootedAndFinishedWithoutItsJobs) {
    ASSERT_TRUE(start(R"({"Instances": [{"Name": "TestInternal"}]})"));
    // No waiting is needed: without an agent there is no start job to run, and the manager is
    // booted when start() returns. At the stop it is skipped for finishing but still asked whether
    // it is drained.
    EXPECT_TRUE(record("TestInternal")->m_Manager->isBooted());
    release();
    EXPECT_FALSE(Journal::instance().contains("start TestInternal"));
    EXPECT_FALSE(Journal::instance().contains("finish TestInternal"));
    EXPECT_TRUE(Journal::instance().contains("drained? TestInternal"));
}

TEST_F(Deployment, SavesRunOnTheSaversBeforeAnythingIsReleased) {
    ASSERT_TRUE(start(R"({"Instances": [{"Name": "TestSaver"}, {"Name": "TestPlain"}]})"));
    ASSERT_TRUE(waitUntil([&] { return allBooted(); }));
    // With true the call waits for the savers and returns the seconds it took, so the save entry
    // is already in the journal on the next line. With false it only schedules and returns exactly
    // 0.0; that second save may still be pending when the release begins.
    EXPECT_GE(m_Deploy->scheduleSavePersistency(true), 0.02);
    EXPECT_EQ(1u, Journal::instance().starting("save").size());
    EXPECT_EQ(0.0, m_Deploy->scheduleSavePersistency(false));
    release();
    EXPECT_EQ((Strings{"save TestSaver", "save TestSaver"}), Journal::instance().starting("save"));
    // TestPlain stands last in the script and is therefore released first. Adding 1 to the
    // position of the first save leaves room for the second one before that release.
    EXPECT_LT(position("save TestSaver") + 1, position("destroy TestPlain"));
}

TEST_F(Deployment, ALongSaveIsReportedWhileItIsAwaited) {
    ASSERT_TRUE(start(R"({"Instances": [{"Name": "TestLongSaver"}]})"));
    ASSERT_TRUE(waitUntil([&] { return allBooted(); }));
    // The save lasts longer than one second, so a progress warning naming the awaited manager
    // appears at 1.0 and a summary with the total follows. The second text is matched only up to
    // "1.1", which leaves the further digits open.
    EXPECT_GT(m_Deploy->scheduleSavePersistency(true), 1.0);
    EXPECT_TRUE(m_Recorder->has(LEVEL_WARN, "savePersistency() wait time=1.0 for 1(1) manager: {TestLongSaver}"));
    EXPECT_TRUE(m_Recorder->has(LEVEL_WARN, "savePersistency() need 1.1"));
}

// Waiting is requested here too, but with no saver there is nothing to wait for: the start of
// scheduling is logged and no warning follows.
TEST_F(Deployment, WithoutSaversTheSaveEndsAtOnce) {
    ASSERT_TRUE(start(R"({"Instances": [{"Name": "TestPlain"}]})"));
    EXPECT_LT(m_Deploy->scheduleSavePersistency(true), 0.5);
    EXPECT_TRUE(m_Recorder->has(LEVEL_DEBUG, "start schedule savePersistency"));
    EXPECT_FALSE(m_Recorder->has(LEVEL_WARN, "savePersistency()"));
}

TEST_F(Deployment, LogsOneRecordOfTheDeployment) {
    ASSERT_TRUE(start(R"({"Instances": [
        {"Name": "TestPublisher", "Alias": "pub", "StartupDelay": 5, "Export": [{"Rolename": "r", "Taste": "t"}]},
        {"Name": "TestConsumer", "Optional": true, "Import": [{"Rolename": "r", "Taste": "t"}]},
        {"Name": "TestMissing", "Optional": true}]})",
                      "record.json"));
    bool timed = false;
    for (const qztest::LogMessage& message : m_Recorder->messages())
        if (message.m_Type == "NPerfLog.PerfLog" && message.m_Context == "qz::app::deploy::Deploy::KPI")
            timed = message.m_Bytes.find("readScript") != std::string::npos;
    EXPECT_TRUE(timed) << "reading the script is timed";
    // The record need not have arrived when start() returns, so its arrival is awaited before
    // front() is called on the list.
    ASSERT_TRUE(waitUntil([&] { return !deployRecords().empty(); }));
    const qztest::LogMessage message = deployRecords().front();
    EXPECT_EQ("qz::app::deploy::Deploy", message.m_Context);
    NDeployLog::DeployLog log;
    ASSERT_TRUE(log.ParseFromString(message.m_Bytes));
    // Other tests in the same process may already have logged deployments, so just the lower bound
    // can be checked here. The exact step is checked with the second record below.
    EXPECT_GE(log.sequence(), 1u) << "the first record of a process has 1";
    EXPECT_EQ("record.json", log.script());
    EXPECT_TRUE(log.result());
    ASSERT_EQ(3, log.deployable_size());

    const NDeployLog::Deployable& publisher = log.deployable(0);
    EXPECT_EQ("TestPublisher", publisher.name());
    EXPECT_EQ("pub", publisher.alias());
    // The agent is named after the factory even though the instance has an alias.
    EXPECT_EQ("TestPublisher", publisher.agent());
    EXPECT_EQ(5u, publisher.startup_delay());
    // Options that were not given are left unset rather than logged as false, hence the check for
    // presence and not for the value.
    EXPECT_FALSE(publisher.has_is_optional());
    EXPECT_TRUE(publisher.created());
    EXPECT_TRUE(publisher.wired());
    EXPECT_TRUE(publisher.has_wire_time_ms());
    ASSERT_EQ(1, publisher.provided_size());
    EXPECT_EQ(NDeployLog::PROXY, publisher.provided(0).kind());
    EXPECT_EQ("r::" + SERVICE + "#t", publisher.provided(0).name());
    ASSERT_EQ(1, publisher.exports_size());
    // The script gives no Interfaces for this export, and the recorded pattern then covers every
    // name. The taste is recorded together with its leading "#".
    EXPECT_EQ(".*", publisher.exports(0).pattern());
    EXPECT_EQ("r", publisher.exports(0).role());
    EXPECT_EQ("#t", publisher.exports(0).taste());

    const NDeployLog::Deployable& consumer = log.deployable(1);
    EXPECT_FALSE(consumer.has_alias());
    EXPECT_TRUE(consumer.is_optional());
    EXPECT_EQ(0u, consumer.ambiguous());
    bool resolvedService = false;
    for (const auto& resolved : consumer.resolved())
        if (resolved.name() == SERVICE) {
            resolvedService = true;
            EXPECT_EQ(NDeployLog::PROXY, resolved.kind());
            EXPECT_EQ("TestPublisher", resolved.source());
        }
    EXPECT_TRUE(resolvedService);
    bool desiredService = false;
    for (const auto& desired : consumer.desired())
        if (desired.name() == "r::" + SERVICE + "#t") desiredService = desired.required();
    EXPECT_TRUE(desiredService);
    Strings unresolved;
    for (const auto& entry : consumer.unresolved()) {
        unresolved.push_back(entry.name());
        EXPECT_FALSE(entry.required());
    }
    EXPECT_EQ((Strings{"Colour", OTHER}), unresolved);
    EXPECT_EQ(NDeployLog::STRING, consumer.unresolved(0).kind());

    const NDeployLog::Deployable& missing = log.deployable(2);
    // For a factory that does not exist the fields for creation and wiring are unset, which keeps
    // "never attempted" distinct from "failed".
    EXPECT_FALSE(missing.has_created());
    EXPECT_FALSE(missing.has_wired());
    EXPECT_FALSE(missing.has_wire_time_ms());
    EXPECT_TRUE(missing.is_optional());

    m_Recorder->clear();
    // This start fails in wiring and must not use up a sequence number: the next successful
    // deployment is expected to have exactly the first number plus one.
    EXPECT_FALSE(start(R"({"Instances": [{"Name": "TestConsumer"}]})", "second.json"));
    release();
    qztest::resetStartupGate();
    ASSERT_TRUE(deployRecords().empty()) << "a failed wiring logs no record";
    ASSERT_TRUE(start(R"({"Instances": [{"Name": "TestPlain"}]})", "third.json"));
    ASSERT_TRUE(waitUntil([&] { return !deployRecords().empty(); }));
    NDeployLog::DeployLog next;
    ASSERT_TRUE(next.ParseFromString(deployRecords().front().m_Bytes));
    EXPECT_EQ(log.sequence() + 1, next.sequence());
    EXPECT_EQ("third.json", next.script());
}

TEST_F(Deployment, CreationFollowsConfigurationAndSurvivesFactoriesThatGiveNothing) {
    // The key is enable_ plus the alias. "off" is disabled by it, "on" is enabled against the
    // script's "Enabled": false, and "third" has no key and is created by default. That makes two
    // TestPlain managers, the count checked below.
    base::config::Configuration::loadString("[manager]\nenable_off = false\nenable_on = true\n");
    EXPECT_TRUE(start(R"({"Instances": [{"Name": "TestPlain", "Alias": "off"}, {"Name": "TestPlain", "Alias": "on", "Enabled": false},
        {"Name": "TestPlain", "Alias": "third"}, {"Name": "TestNoManager"}, {"Name": "TestThrowing"}]})"));
    EXPECT_FALSE(record("off")->m_Manager);
    EXPECT_TRUE(record("on")->m_Manager) << "configuration overrides the script";
    EXPECT_TRUE(record("third")->m_Manager);
    // Neither a factory that returns nothing nor one that throws stops the start. The record
    // remains without a manager, and the text of the exception goes into the error log.
    EXPECT_FALSE(record("TestNoManager")->m_Manager);
    EXPECT_FALSE(record("TestThrowing")->m_Manager);
    EXPECT_TRUE(m_Recorder->has(LEVEL_DEBUG, "create TestPlain disabled"));
    EXPECT_TRUE(m_Recorder->has(LEVEL_ERROR, "create TestThrowing failed: no manager today"));
    EXPECT_TRUE(m_Recorder->has(LEVEL_DEBUG, "instance:TestPlain count:2"));
    // Factories the script does not use are listed too, with a count of zero.
    EXPECT_TRUE(m_Recorder->has(LEVEL_DEBUG, "instance:TestPublisher count:0"));
    EXPECT_FALSE(m_Recorder->has(LEVEL_DEBUG, "instance:TestNoManager count:"));
    EXPECT_TRUE(m_Recorder->has(LEVEL_DEBUG, " instances:4"));
}

TEST_F(Deployment, RunTimeCommandsChangeExistingAgentsOnly) {
    ASSERT_TRUE(start(R"({"Instances": [{"Name": "TestPlain", "ServiceAgent": "A"}]})"));
    core::Agents& agents = m_Deploy->getAgents();
    // Command names are matched without regard to case, as the first row shows. A missing "Params"
    // and a "Command" that is no string are told apart from text that cannot be parsed, and an
    // array is valid JSON that fails at the "Command" check. An empty error belongs to a success.
    struct Case {
        const char* command;
        bool success;
        const char* error;
    } cases[] = {
        {R"({"Command": "watchdogtimeout", "Params": {"Agent": "A", "Time": 5000}})", true, ""},
        {R"({"Command": "AgentLogThreshold", "Params": {"Agent": "A", "Time": 70}})", true, ""},
        {R"({"Command": "WatchdogTimeout", "Params": {"Agent": "Nobody", "Time": 5}})", false, "failure"},
        {R"({"Command": "WatchdogTimeout"})", false, "\"Params\" does not denote an object"},
        {R"({"Command": 5, "Params": {}})", false, "\"Command\" does not denote a string"},
        {R"({"Command": "Reboot", "Params": {}})", false, "unknown command 'Reboot'\n"},
        {R"(not json)", false, "wrong json"},
        {R"({"Command": "x", "Params": )", false, "wrong json"},
        {R"([1, 2])", false, "\"Command\" does not denote a string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string answer = m_Deploy->runCommand(c.command);
        ASSERT_FALSE(answer.empty());
        EXPECT_EQ('\n', answer.back());
        Json::Value document;
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        ASSERT_TRUE(reader->parse(answer.data(), answer.data() + answer.size(), &document, nullptr));
        ASSERT_TRUE(document.isObject());
        // JsonCpp reads a missing member as null, which converts to false and to an empty string.
        // An answer without a result would therefore look like a failure with no error text and
        // fail the comparison in every row.
        EXPECT_EQ(c.success, document["Result"]["Success"].asBool());
        EXPECT_EQ(c.error, document["Result"]["Error"].asString());
        if (c.success) {
            EXPECT_TRUE(document.isMember("Command")) << "the command stays in the answer";
            EXPECT_NE(std::string::npos, answer.find("\n\t\"Result\"")) << answer;
        }
    }
    // Read after all commands have run, so this also shows that the rejected ones left the values
    // of agent A alone.
    EXPECT_EQ(5000u, core::Agents::recorderOf(agents.findAgent("A"))->getTimeoutMs());
    EXPECT_EQ(70u, core::Agents::recorderOf(agents.findAgent("A"))->getLogThresholdMs());
    EXPECT_FALSE(agents.findAgent("Nobody").isAvailable()) << "commands create no agent";

    Json::Value partial;
    // The text breaks off after "Params". The answer is valid JSON nevertheless, built from what
    // was parsed up to that point plus the result.
    const std::string answer = m_Deploy->runCommand(R"({"Command": "x", "Params": )");
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    ASSERT_TRUE(reader->parse(answer.data(), answer.data() + answer.size(), &partial, nullptr));
    EXPECT_EQ("x", partial["Command"].asString()) << "members read before the error stay";
}

TEST_F(Deployment, TheInformationDumpListsEveryFactory) {
    // Ordinary factories are instantiated in both modes, since their desires and offers can only
    // be listed from an instance; this is why the two faulty factories log errors even with false.
    // Internal factories get such a list with true only. The line breaks inside the expected texts
    // are part of a single log entry.
    struct Case {
        bool instantiate;
        std::string line;
        int level;
    } cases[] = {
        {false, "simple instance[", LEVEL_DEBUG},
        {false, "\"TestInternal\"", LEVEL_DEBUG},
        {false, "\"TestConsumer\" \ndesire(6):{1:STRING \"Alias\", 2:STRING \"Colour\", 3:PROXY \"" + SERVICE +
                    "\", 4:PROXY \"" + OTHER + "\", 5:AGENT \"TestWorker\", 6:POINTER \"N2qz3app6deploy6DeployE\"}",
         LEVEL_DEBUG},
        {false, "\"TestSweetPublisher\" \ndesire(2):{1:STRING \"Alias\", 2:STRING \"Colour\"} \npublish(1):{1:PROXY \"" +
                    SERVICE + "#sweet\"}",
         LEVEL_DEBUG},
        {false, "\"TestNoManager\" creation failed", LEVEL_ERROR},
        {false, "\"TestThrowing\" creation failed", LEVEL_ERROR},
        {true, "\"TestInternal\" \ndesire(2):{1:STRING \"Alias\", 2:STRING \"Colour\"}", LEVEL_DEBUG},
        {true, "\"LogFactories\"", LEVEL_DEBUG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        m_Recorder->clear();
        Deploy::informationDump(c.instantiate);
        EXPECT_TRUE(m_Recorder->has(LEVEL_DEBUG, "manager factories in current binary:"));
        EXPECT_TRUE(m_Recorder->has(c.level, c.line));
    }
    // The last case above dumped with instances. Without clearing, its desire list for
    // TestInternal would be found here.
    m_Recorder->clear();
    Deploy::informationDump(false);
    for (const std::string& line : m_Recorder->find(LEVEL_DEBUG, "\"TestInternal\""))
        EXPECT_EQ(std::string::npos, line.find("desire(")) << "internal factories are not instantiated";
    for (const std::string& line : m_Recorder->find(LEVEL_DEBUG, "\"LogFactories\""))
        EXPECT_EQ(0u, line.find("simple instance["));

    m_Recorder->clear();
    // Naming LogFactories as an instance triggers the dump during creation. The desire list of
    // TestInternal proves that it is the variant with instances.
    ASSERT_TRUE(start(R"({"Instances": [{"Name": "LogFactories"}]})"));
    EXPECT_TRUE(m_Recorder->has(LEVEL_DEBUG, "\"TestInternal\" \ndesire(2)")) << "its creation dumps with instances";
}

// A caller of the system-information interface, on an agent of its own.
class InformationCaller : public comm::Callback<InformationCaller, manager::Common> {
public:
    using Interface = manager::SystemInformationInterface;
    InformationCaller(core::memory::Model* model, const core::Agent& agent) : Callback(model, agent) {}

    void onResult(Request<Interface::CommandOperation>&, const std::string& answer) { add("command " + answer); }
    void onError(Request<Interface::CommandOperation>&) { add("command error"); }
    void onNotProcessed(Request<Interface::CommandOperation>&) { add("command not processed"); }
    void onResult(Request<Interface::SavePersistencyOperation>&, const Interface::SavePersistencyResult& result) {
        // Both values are written before the event is added. The mutex in add() then makes them
        // visible to a test that has seen "saved", so they can be read without a lock of their
        // own, but not earlier.
        m_Seconds = result.m_Seconds;
        m_SavedBeforeAnswer = Journal::instance().contains("save TestSaver");
        add("saved");
    }
    void onError(Request<Interface::SavePersistencyOperation>&) { add("save error"); }
    void onNotProcessed(Request<Interface::SavePersistencyOperation>&) { add("save not processed"); }

    Strings events() {
        // Returns a copy made under the lock, so the caller can go through it while further events
        // arrive.
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Events;
    }
    bool waitEvents(std::size_t n) {
        return waitUntil([&] { return events().size() >= n; });
    }
    // Negative until an answer arrives, so it cannot be mistaken for a measured time.
    double m_Seconds = -1;
    bool m_SavedBeforeAnswer = false;

private:
    void add(const std::string& event) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Events.push_back(event);
    }
    std::mutex m_Mutex;
    Strings m_Events;
};

TEST_F(Deployment, TheSystemInformationServerAnswersThroughItsInterface) {
    using Interface = manager::SystemInformationInterface;
    ASSERT_TRUE(start(R"({"Instances": [{"Name": "SystemInformationServer"}, {"Name": "TestSaver"}]})"));
    ASSERT_TRUE(waitUntil([&] { return allBooted(); }));
    const DeployInfo* server = record("SystemInformationServer");
    ASSERT_EQ(1u, server->m_Provided.size());
    EXPECT_EQ("N2qz3app7manager26SystemInformationInterfaceE", server->m_Provided[0].first);
    // Offers are stored under a common base type. The cast back to the interface's conjunction
    // gives access to the proxy through which requests are sent.
    auto* conjunction = dynamic_cast<manager::ProxyConjunction<Interface>*>(server->m_Provided[0].second.get());
    ASSERT_NE(nullptr, conjunction);
    EXPECT_EQ("AgentProvider", source("SystemInformationServer", "SystemInformationWorker"));

    // Declared before the caller that uses it and therefore destroyed after it. It counts what is
    // still allocated, which the last line of the test compares with zero.
    qztest::CountingModel model;
    const core::Agent agent = qztest::startedAgent("caller");
    InformationCaller caller(&model, agent);
    ASSERT_NE(nullptr, caller.makeRequest<Interface::CommandOperation>(
                           conjunction->getProxy(),
                           R"({"Command": "WatchdogTimeout", "Params": {"Agent": "SystemInformationWorker", "Time": 9}})"));
    // Sent without waiting for the first answer. The checks below expect the answers in the order
    // of the requests.
    ASSERT_NE(nullptr, caller.makeRequest<Interface::SavePersistencyOperation>(conjunction->getProxy(),
                                                                               Interface::SavePersistencyArg()));
    ASSERT_TRUE(caller.waitEvents(2));
    const Strings events = caller.events();
    EXPECT_EQ(0u, events[0].find("command {")) << events[0];
    EXPECT_NE(std::string::npos, events[0].find("\"Success\" : true"));
    EXPECT_EQ("saved", events[1]);
    // The wait starts once the jobs are posted, so a save already under way is not all in the seconds.
    EXPECT_GT(caller.m_Seconds, 0.0);
    EXPECT_LT(caller.m_Seconds, 30.0);
    EXPECT_TRUE(caller.m_SavedBeforeAnswer) << "answered before the save ended";
    EXPECT_EQ(9u, core::Agents::recorderOf(m_Deploy->getAgents().findAgent("SystemInformationWorker"))->getTimeoutMs());
    // The deployment stops first, then the calling agent, and the count is read last, when neither
    // side is processing messages any more.
    release();
    qztest::stopAgent(agent);
    EXPECT_EQ(0, model.live());
}

TEST(SystemInformationServer, AnswersWithAnErrorBeforeTheDeploymentIsHandedOver) {
    using Interface = manager::SystemInformationInterface;
    // The fixture's start() is not used here, so the gate has to be reset by hand before agents
    // are started.
    qztest::resetStartupGate();
    qztest::CountingModel model;
    const core::Agent serverAgent = qztest::startedAgent("server");
    const core::Agent callerAgent = qztest::startedAgent("caller");
    // Built directly on a started agent, with no deployment ever given to it. Both operations must
    // then end in onError, not in onNotProcessed and not in silence.
    SystemInformationServer server(core::ResourcesBinder(&model, serverAgent));
    manager::ConjunctionList resources;
    server.provideResources(resources);
    auto* conjunction = dynamic_cast<manager::ProxyConjunction<Interface>*>(resources.at(0).second.get());
    ASSERT_NE(nullptr, conjunction);
    InformationCaller caller(&model, callerAgent);
    // The content of the command does not matter, because the server has no deployment to pass it
    // to.
    caller.makeRequest<Interface::CommandOperation>(conjunction->getProxy(), "{}");
    caller.makeRequest<Interface::SavePersistencyOperation>(conjunction->getProxy(), Interface::SavePersistencyArg());
    ASSERT_TRUE(caller.waitEvents(2));
    EXPECT_EQ((Strings{"command error", "save error"}), caller.events());
    // Both agents are stopped before the server and the caller leave scope, so no agent thread can
    // reach an object that is already destroyed.
    qztest::stopAgent(serverAgent);
    qztest::stopAgent(callerAgent);
    EXPECT_EQ(0, model.live());
}

}  // namespace
}  // namespace deploy
}  // namespace app
}  // namespace qz
