// libqz_bl_sh.so as a host meets it: one export under its symbol version, and a real dlopen
// whose start gives the expected result and log line for each kind of failure, with stop
// releasing every engine-side object afterwards.

#include "qz_bl/PelliumBL.h"

#include "platformcontrol/Control.h"
#include "qztest/CaseName.h"
#include "qztest/TempDir.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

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

TEST_P(LoadedLibrary, StartGivesTheResultAndItsLogLineAndStopReleasesEverything) {
    const LoadedCase& c = GetParam();
    control::reset();
    c.prepare();

    void* handle = dlopen(QZ_BL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto factory = reinterpret_cast<qz::sdk::PelliumBL* (*)()>(
        dlvsym(handle, "qz_sdk_createPelliumBL", "QZ_BL_SH_1.0"));
    ASSERT_NE(factory, nullptr) << dlerror();
    qz::sdk::PelliumBL* bl = factory();
    ASSERT_NE(bl, nullptr);
    EXPECT_EQ(factory(), bl);

    const std::string script = *c.script ? qztest::testData(c.script) : std::string();
    // The log's console echo is written as each line is logged.
    bl->setArguments(Strings{"--bl.deploy=" + script, "--DLT.Output=D0F"});
    ::testing::internal::CaptureStdout();
    const int result = bl->start();
    EXPECT_EQ(control::callCount("PelliumClient", "start"), 1u);
    const int stopped = bl->stop();
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(stopped, 0);
    EXPECT_NE(log.find(c.line), std::string::npos) << c.line << "\n" << log;
    EXPECT_NE(log.find("<BL.StopBL done>"), std::string::npos);

    EXPECT_EQ(control::callCount("PelliumClient", "release"), 1u);
    EXPECT_EQ(control::callCount("WindowManager", "stop"), 1u);
    EXPECT_EQ(control::callCount("WindowManager", "release"), 1u);
    EXPECT_EQ(control::callCount("Positioning", "release"), c.positioningCreated ? 1u : 0u);
    EXPECT_EQ(bl->release(), 0);
    // The library stays loaded: its exit hooks run at process exit.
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
