// The demo executor, stepped by hand (no timers): its offer in success and error mode, the
// reports of a whole run, a stop, and the errors it injects.

#include "dbu/DBUpdateExecutors.h"

#include "ProgressRecorder.h"

#include "core/Memory.h"
#include "core/ResourcesBinder.h"
#include "qztest/Agents.h"
#include "qztest/ManualTimers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace bl::mgr::dbu;
using E = IDBUpdateConsumer;

using dbutest::Recorder;

// Holds a demo executor together with the recorder that collects its reports. No timer manager is
// set here, so the run moves on only when a test calls step().
struct Demo {
    Demo(bool success, std::uint16_t count) : recorder(std::make_shared<Recorder>()) {
        environment.consumer = recorder;
        environment.binder = &qz::core::ResourcesBinder::getDefault();
        executor = std::make_unique<DBUpdateExecutorDemo>(environment, success, count);
    }
    infos::NavDataUpdateInfos selection(std::uint32_t id) {
        infos::NavDataUpdateInfos list = executor->getAvailableUpdates();
        // Overwrites the flag of each item, so an id that the offer does not contain leaves
        // nothing selected.
        for (auto& item : list.updateInfoList) item.selected = item.updateInfoId == id;
        return list;
    }
    // Steps until a step reports nothing new (at most n steps).
    void run(int n = 100) {
        // Makes all n calls without looking at the reports. Tests that compare a whole trail with
        // a generous n therefore also check that steps after the end add no report.
        for (int i = 0; i < n; ++i) executor->step();
    }
    // Writes each report as "status/progress", for example "7/10". Passing the number of reports
    // seen so far as from leaves out what an earlier request reported.
    std::vector<std::string> trail(std::size_t from = 0) const {
        std::vector<std::string> out;
        for (std::size_t i = from; i < recorder->reports.size(); ++i) {
            const UpdateProgress& r = recorder->reports[i];
            out.push_back(std::to_string(r.status) + "/" + std::to_string(r.progress));
        }
        return out;
    }

    // Members are destroyed in reverse order, so the executor goes first, while the environment
    // and the recorder still exist.
    std::shared_ptr<Recorder> recorder;
    ExecutorEnvironment environment;
    std::unique_ptr<DBUpdateExecutorDemo> executor;
};

TEST(DBUpdateExecutorDemo, OffersInventedEntriesOrOnePerErrorPhase) {
    // Nine entries are needed to see the region names start over: the entry at index 8 is UR-1
    // again, while its description goes on counting.
    Demo success(true, 9);
    const infos::NavDataUpdateInfos list = success.executor->getAvailableUpdates();
    ASSERT_EQ(list.updateInfoList.size(), 9u);
    EXPECT_EQ(list.numberOfAvailableUpdates, 9u);
    EXPECT_EQ(list.updateInfoList[1].regionName, "UR-2");
    EXPECT_EQ(list.updateInfoList[1].downloadSize, 20971520u);
    EXPECT_EQ(list.updateInfoList[8].regionName, "UR-1");
    EXPECT_EQ(list.updateInfoList[8].description, "IVI_JPN_master_8");

    // In error mode the requested count of 2 has no effect and the offer has eight entries. The
    // ids serve as error statuses: ErrorModeInjectsTheSelectedEntrysError picks 10, 15 and 28 and
    // sees exactly these statuses reported.
    Demo errors(false, 2);
    std::vector<std::uint32_t> ids;
    for (const auto& item : errors.executor->getAvailableUpdates().updateInfoList)
        ids.push_back(item.updateInfoId);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{3, 5, 10, 15, 20, 21, 26, 28}));

    // The overview counts the selected entries; the environment sums downloads and takes the
    // largest install.
    infos::NavDataUpdateInfos chosen = success.executor->getAvailableUpdates();
    chosen.updateInfoList[0].selected = true;
    chosen.updateInfoList[1].selected = true;
    const infos::NavDataUpdateOverviewInfo overview = success.executor->makeUpdateOverview(chosen);
    EXPECT_EQ(overview.selectedNumberOfUpdates, 2u);
    EXPECT_EQ(overview.dataSize, 10485760u + 20971520u);
    EXPECT_EQ(overview.estimatedTime, 360u);
    const UpdateEnvironment environment = success.executor->getUpdateEnvironment(chosen);
    EXPECT_EQ(environment.downloadSize, 10485760u + 20971520u);
    EXPECT_EQ(environment.requiredInstallSize, 20971520u);
}

TEST(DBUpdateExecutorDemo, ARunReportsEveryPhaseOfEachSelectedEntry) {
    Demo demo(true, 2);
    // With a count of 2 there is no id 7, so the list arrives with nothing selected. The refusal
    // must not leave a report behind, or the trail below would be shifted.
    EXPECT_FALSE(demo.executor->executeUpdate(demo.selection(7))) << "names no entry";
    EXPECT_TRUE(demo.recorder->reports.empty());

    ASSERT_TRUE(demo.executor->requestAvailableUpdates(UpdateSourceDevice()));
    // The whole search is reported during the call itself, with no step in between.
    EXPECT_EQ(demo.trail(), (std::vector<std::string>{"1/0", "2/50", "2/90", "4/100"}));
    const std::size_t start = demo.recorder->reports.size();
    ASSERT_TRUE(demo.executor->executeUpdate(demo.selection(1)));
    // More steps than the run needs. The 24 expected reports must come out the same, with nothing
    // after the closing 0/0.
    demo.run(40);
    std::vector<std::string> expected{"6/0"};
    for (int p = 10; p <= 90; p += 10) expected.push_back("7/" + std::to_string(p));
    expected.push_back("9/100");
    expected.push_back("11/0");
    for (int p = 10; p <= 90; p += 10) expected.push_back("12/" + std::to_string(p));
    expected.push_back("14/100");
    expected.push_back("25/100");
    expected.push_back("0/0");
    EXPECT_EQ(demo.trail(start), expected);
    EXPECT_EQ(demo.recorder->reports[start].updateInfoId, 1);
}

TEST(DBUpdateExecutorDemo, AStopEndsTheRunningPhaseAtTheNextStep) {
    Demo demo(true, 2);
    ASSERT_TRUE(demo.executor->executeUpdate(demo.selection(0)));
    demo.executor->step();
    // stop() itself reports nothing. The next step reports status 8 with the progress reached so
    // far, and the other four steps stay silent.
    demo.executor->stop();
    demo.run(5);
    EXPECT_EQ(demo.trail(), (std::vector<std::string>{"6/0", "7/10", "8/10"}));
}

// A stop that finds an entry's installation finished still starts the next entry's download,
// whose step then reports the stop; other stopped steps start no timer.
TEST(DBUpdateExecutorDemo, AStopBetweenTwoEntriesIsReportedByTheNextEntrysDownload) {
    using TimerMgr = qz::iface::mgr::system::timer::TimerMgr;
    qz::core::memory::DefaultModel model;
    qz::core::Agent agent = qztest::startedAgent("BLMainManager");
    qztest::ManualTimers timers;
    const qz::core::ResourcesBinder binder(&model, agent);
    std::unique_ptr<Demo> demo;
    std::size_t before = 0;
    // The executor is created, used and destroyed on the agent. A failing ASSERT inside the lambda
    // leaves only the lambda, not the test.
    ASSERT_TRUE(qztest::runOnAgent(agent, [&] {
        demo = std::make_unique<Demo>(true, 2);
        // The Demo constructor has already built an executor with the default binder, so it is
        // replaced by one made from the changed environment.
        demo->environment.binder = &binder;
        demo->executor = std::make_unique<DBUpdateExecutorDemo>(demo->environment, true, 2);
        demo->executor->setTimerMgr(qz::comm::DynamicProxy<TimerMgr>(
            qz::comm::LocalProxy<TimerMgr>(agent, qz::core::AutoPtr<TimerMgr>(&timers, nullptr))));
        infos::NavDataUpdateInfos both = demo->executor->getAvailableUpdates();
        for (auto& item : both.updateInfoList) item.selected = true;
        ASSERT_TRUE(demo->executor->executeUpdate(both));
        // Download and installation of the first entry, up to the step that finishes it.
        for (int i = 0; i < 22; ++i) demo->executor->step();
        ASSERT_EQ(demo->trail().back(), "12/90");
        demo->executor->stop();
    }));
    ASSERT_TRUE(qztest::settle(agent));
    // Counted only after the agent has settled, so that timer requests still on their way from the
    // 22 steps are not taken for new ones.
    before = timers.delays().size();
    ASSERT_TRUE(qztest::runOnAgent(agent, [&] { demo->executor->step(); }));
    ASSERT_TRUE(qztest::settle(agent));
    ASSERT_EQ(timers.delays().size(), before + 1);
    EXPECT_EQ(timers.delays().back(), 200000);
    ASSERT_TRUE(qztest::runOnAgent(agent, [&] {
        demo->executor->step();
        // The step that completes the first entry also starts the second one (14/100, then 6/0).
        // The step after it reports the stop without a preceding 7/10.
        const std::vector<std::string> trail = demo->trail();
        EXPECT_EQ(std::vector<std::string>(trail.end() - 3, trail.end()),
                  (std::vector<std::string>{"14/100", "6/0", "8/10"}));
    }));
    ASSERT_TRUE(qztest::settle(agent));
    EXPECT_EQ(timers.delays().size(), before + 1) << "a stopped download starts no timer";
    // Destroyed on the agent that used it, and before that agent is stopped.
    ASSERT_TRUE(qztest::runOnAgent(agent, [&] { demo.reset(); }));
    agent.getImplementation()->stop();
    agent.getImplementation()->join();
}

TEST(DBUpdateExecutorDemo, ErrorModeInjectsTheSelectedEntrysError) {
    const struct {
        std::uint32_t entry;
        std::vector<std::string> tail;  // the last reports of the run
    } cases[] = {
        {10, {"7/10", "10/0"}},
        {15, {"11/0", "15/0"}},
        {28, {"12/90", "28/0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        Demo demo(false, 0);
        // Starting succeeds even for an entry that is bound to fail, since the error is raised by
        // a later step.
        ASSERT_TRUE(demo.executor->executeUpdate(demo.selection(c.entry)));
        demo.run(60);
        const std::vector<std::string> trail = demo.trail();
        // Keeps the iterator arithmetic below inside the vector when the run reported less than
        // expected.
        ASSERT_GE(trail.size(), c.tail.size());
        EXPECT_EQ(std::vector<std::string>(trail.end() - static_cast<std::ptrdiff_t>(c.tail.size()),
                                           trail.end()),
                  c.tail);
        // The error report carries -1 instead of the id of the entry that failed.
        EXPECT_EQ(demo.recorder->reports.back().updateInfoId, -1);
    }
}

}  // namespace
