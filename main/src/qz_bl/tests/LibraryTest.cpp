// libqz_bl_sh.so as a host meets it: one export under its symbol version, and a real dlopen
// whose start gives the expected result and log line for each kind of failure, with stop
// releasing every engine-side object afterwards.

#include "qz_bl/PelliumBL.h"

#include "platformcontrol/Control.h"
#include "qztest/CaseName.h"
#include "qztest/TempDir.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace control = qz::platform::control;
using Strings = std::vector<std::string>;

// Lines of readelf's output as fields.
std::vector<Strings> readelf(const std::string& options) {
    const std::string command = std::string(QZ_READELF) + " " + options + " --wide '" + QZ_BL_LIBRARY + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::vector<Strings> lines;
    char line[4096];
    while (pipe && std::fgets(line, sizeof line, pipe.get()) != nullptr) {
        std::istringstream in(line);
        Strings fields;
        for (std::string f; in >> f;) fields.push_back(f);
        lines.push_back(fields);
    }
    return lines;
}

TEST(BLLibrary, ExportsOnlyTheFactoryUnderItsVersion) {
    Strings defined;
    for (const Strings& f : readelf("--dyn-syms")) {
        // Num: Value Size Type Bind Vis Ndx Name
        if (f.size() >= 8 && f[6] != "UND" && (f[4] == "GLOBAL" || f[4] == "WEAK")) defined.push_back(f[7]);
    }
    EXPECT_EQ(defined, (Strings{"qz_sdk_createPelliumBL@@QZ_BL_SH_1.0", "QZ_BL_SH_1.0"}));

    bool soname = false;
    for (const Strings& f : readelf("--dynamic")) {
        if (f.size() >= 5 && f[1] == "(SONAME)") soname = f[4] == "[libqz_bl_sh.so.1]";
    }
    EXPECT_TRUE(soname);
}

struct LoadedCase {
    const char* what;
    const char* script;  // below the test data, or empty for none
    void (*prepare)();
    int result;
    bool positioningCreated;
    const char* line;  // written during start
};
QZ_CASE_PRINTS_NAME(LoadedCase)

class LoadedLibrary : public ::testing::TestWithParam<LoadedCase> {};

// The loaded library's BL, started with the deploy script (below the test data, or none) and
// stopped again; the log of both, as echoed to the console.
struct Outcome {
    qz::sdk::PelliumBL* bl = nullptr;
    int result = -1;
    int stopped = -1;
    std::string log;
};

Outcome startAndStop(const std::string& script) {
    Outcome run;
    void* handle = dlopen(QZ_BL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle, nullptr) << dlerror();
    if (!handle) return run;
    auto factory = reinterpret_cast<qz::sdk::PelliumBL* (*)()>(
        dlvsym(handle, "qz_sdk_createPelliumBL", "QZ_BL_SH_1.0"));
    EXPECT_NE(factory, nullptr) << dlerror();
    if (!factory) return run;
    run.bl = factory();
    EXPECT_NE(run.bl, nullptr);
    if (!run.bl) return run;
    EXPECT_EQ(factory(), run.bl);

    const std::string path = script.empty() ? std::string() : qztest::testData(script);
    // The log's console echo is written as each line is logged.
    run.bl->setArguments(Strings{"--bl.deploy=" + path, "--DLT.Output=D0F"});
    ::testing::internal::CaptureStdout();
    run.result = run.bl->start();
    run.stopped = run.bl->stop();
    run.log = ::testing::internal::GetCapturedStdout();
    return run;
}

TEST_P(LoadedLibrary, StartGivesTheResultAndItsLogLineAndStopReleasesEverything) {
    const LoadedCase& c = GetParam();
    control::reset();
    c.prepare();

    const Outcome run = startAndStop(c.script);
    ASSERT_NE(run.bl, nullptr);
    EXPECT_EQ(control::callCount("PelliumClient", "start"), 1u);
    EXPECT_EQ(run.result, c.result);
    EXPECT_EQ(run.stopped, 0);
    EXPECT_NE(run.log.find(c.line), std::string::npos) << c.line << "\n" << run.log;
    EXPECT_NE(run.log.find("<BL.StopBL done>"), std::string::npos);

    EXPECT_EQ(control::callCount("PelliumClient", "release"), 1u);
    EXPECT_EQ(control::callCount("WindowManager", "stop"), 1u);
    EXPECT_EQ(control::callCount("WindowManager", "release"), 1u);
    EXPECT_EQ(control::callCount("Positioning", "release"), c.positioningCreated ? 1u : 0u);
    EXPECT_EQ(run.bl->release(), 0);
    // The library stays loaded: its exit hooks run at process exit.
}

// The information dump, written when the script deploys "LogFactories", lists the library's
// factories in registry order: the framework's own come in their order.
TEST(BLLibrary, InformationDumpListsTheFrameworkFactoriesInTheirOrder) {
    control::reset();
    const Outcome run = startAndStop("information-dump.json");
    ASSERT_NE(run.bl, nullptr);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.stopped, 0);
    EXPECT_EQ(run.bl->release(), 0);

    const Strings framework{"SystemInformationServer", "LogFactories", "TimerServiceManagerInstance",
                            "TimerManagerInstance"};
    // "<kind> instance[<i>/<n>] \"<name>\"..."
    Strings listed;
    int last = 0;
    for (std::size_t at = run.log.find(" instance["); at != std::string::npos;
         at = run.log.find(" instance[", at + 1)) {
        int index = 0, count = 0;
        char name[256] = {};
        if (std::sscanf(run.log.c_str() + at, " instance[%d/%d] \"%255[^\"]\"", &index, &count, name) != 3) continue;
        EXPECT_EQ(last + 1, index) << "one line per factory, in registry order";
        last = index;
        if (std::find(framework.begin(), framework.end(), name) != framework.end()) listed.push_back(name);
    }
    EXPECT_EQ(listed, framework) << run.log;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadedLibrary,
    ::testing::Values(
        LoadedCase{"good script", "good.json", [] {}, 0, true, "<BL.StartBL done>"},
        LoadedCase{"missing deploy script", "", [] {}, 14, true, "ERROR \"deploy script '' not loaded\""},
        LoadedCase{"invalid script", "invalid.json", [] {}, 14, true, "ERROR \"unable to start deployment\""},
        LoadedCase{"engine client refuses", "good.json",
                   [] { control::setResult(control::Operation::CLIENT_START, 7); }, 0, true,
                   "ERROR \"Pellium creation failed.\""},
        LoadedCase{"positioning missing", "good.json", [] { control::setPositioningAbsent(true); }, 0,
                   false, "ERROR \"Pellium POS start failed.\""}),
    qztest::caseName);

}  // namespace
