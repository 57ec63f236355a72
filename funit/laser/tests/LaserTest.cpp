#include "laser/Laser.h"

#include "common/BLLogContext.h"
#include "config/Configuration.h"
#include "qztest/LogCapture.h"
#include "qztest/OwnProcess.h"
#include "qztest/TempDir.h"
#include "strings/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qz {
namespace funit {
namespace laser {
namespace {

std::string scripts() { return qztest::testData(); }

// The locales the system language selects (language code to engine locale).
const char* const ENGLISH_LOCALES[] = {"eng_AUS", "eng_CAN", "eng_IND", "eng_GBR",
                                       "eng_USA", "eng_JPN", "eng_PRI"};
const char* const LOCALES[] = {"eng_AUS", "eng_CAN", "eng_IND", "eng_GBR", "eng_USA",
                               "eng_JPN", "eng_PRI", "jpn_JPN", "rus_RUS", "vie_VNM"};

LaserResult run(Laser& laser, const std::string& file, const std::string& function) {
    LaserResult result;
    if (laser.loadScript(file) != LS_READY) {
        result.failed = true;
        result.text = "not loaded";
        return result;
    }
    laser.pushStringField("Function", function.c_str());
    laser.pushIntegerField("current_speed", 57);
    laser.pushIntegerField("limited_speed", 50);
    laser.pushStringField("VoiceDataPath", "/voice/");
    laser.call(result);
    return result;
}

TEST(Laser, ScriptsBuildTextsWithTheirDirectorysModules) {
    Laser laser("main");
    laser.setScriptDirectory(scripts());
    LaserResult result = run(laser, "warnings_eng_USA.lua", "speed_limited");
    EXPECT_FALSE(result.failed);
    EXPECT_EQ("You are driving 57 miles per hour, the limit is 50.", result.text);
    result = run(laser, "warnings_eng_USA.lua", "railroad_crossing");
    EXPECT_EQ("\x1b\\audio=\"/voice/generic/PON_2.wav\"\\Railroad crossing ahead.", result.text);
}

// Every warning the controllers ask the shipped "warnings" scripts for has its words, in each
// English locale.
TEST(Laser, TheShippedWarningsWordEveryWarningInEachEnglishLocale) {
    struct Case {
        const char* function;
        const char* usa;  // the locales of British spelling differ only in "kilometres"
    };
    const Case cases[] = {
        {"speed_limited", "You are driving 57 kilometers per hour, the limit is 50."},
        {"saftye_camera", "Speed camera in 300 meters, the limit is 50."},
        {"railroad_crossing", "Railroad crossing ahead."},
        {"wrong_way", "You are driving the wrong way."},
        {"traffic_light", "Traffic light ahead."},
        {"stop_sign", "Stop sign ahead."},
        {"rear_end", "Watch the traffic ahead."},
        {"encounter_left", "Watch for traffic from the left."},
        {"encounter_right", "Watch for traffic from the right."},
    };
    for (const char* locale : ENGLISH_LOCALES) {
        Laser laser("main");
        laser.setScriptDirectory(QZ_SHIPPED_SCRIPTS);
        const bool american =
            std::set<std::string>{"eng_USA", "eng_JPN", "eng_PRI"}.count(locale) != 0;
        for (const Case& c : cases) {
            ASSERT_EQ(LS_READY, laser.loadScript(std::string("warnings_") + locale + ".lua")) << locale;
            laser.pushStringField("Function", c.function);
            laser.pushIntegerField("current_speed", 57);
            laser.pushIntegerField("limited_speed", 50);
            laser.pushIntegerField("current_distance", 300);
            LaserResult result;
            laser.call(result);
            std::string wanted = c.usa;
            if (!american && wanted.find("kilometers") != std::string::npos)
                wanted.replace(wanted.find("kilometers"), 10, "kilometres");
            EXPECT_FALSE(result.failed) << locale << " " << c.function << ": " << result.text;
            EXPECT_EQ(wanted, result.text) << locale << " " << c.function;
        }
    }
}

// Every traffic announcement the VICS controller asks the shipped "traffic" scripts for (the
// pages' sounds and the weather warnings) has its words, in each English locale.
TEST(Laser, TheShippedTrafficScriptsWordEveryAnnouncementInEachEnglishLocale) {
    const std::pair<const char*, const char*> cases[] = {
        {"emergency_info", "Emergency information."},
        {"warning_info", "Traffic warning."},
        {"sound_pinpon", "New traffic information."},
        {"sound_pi", "Traffic information."},
        {"heavy_snow", "Heavy snow warning."},
        {"blizzard", "Blizzard warning."},
        {"strong_winds", "Storm warning."},
        {"heavy_rain", "Heavy rain warning."},
        {"storm_surge", "Storm surge warning."},
        {"high_waves", "High waves warning."},
        {"tsunami", "Major tsunami warning."},
        {"volcanic_eruption", "Volcanic eruption warning."},
    };
    for (const char* locale : ENGLISH_LOCALES) {
        Laser laser("main");
        laser.setScriptDirectory(QZ_SHIPPED_SCRIPTS);
        for (const auto& c : cases) {
            ASSERT_EQ(LS_READY, laser.loadScript(std::string("traffic_") + locale + ".lua")) << locale;
            laser.pushStringField("Function", c.first);
            LaserResult result;
            laser.call(result);
            EXPECT_FALSE(result.failed) << locale << " " << c.first << ": " << result.text;
            EXPECT_EQ(c.second, result.text) << locale << " " << c.first;
        }
    }
}

// Each locale the system language selects has both shipped scripts, and they answer every
// announcement the controllers ask for (every argument that changes the words included) with a
// text of their own: well-formed UTF-8, holding the numbers it is given, each a different text, and in
// the other languages none left in English.
TEST(Laser, TheShippedScriptsAnswerEveryAnnouncementInEveryLocale) {
    struct Request {
        const char* script;
        const char* function;
        std::vector<std::pair<const char*, std::int32_t>> numbers;  // each one is spoken
        std::vector<const char*> flags;                           // each one set true
    };
    const Request requests[] = {
        {"warnings", "speed_limited", {{"current_speed", 57}, {"limited_speed", 50}}, {}},
        {"warnings", "saftye_camera",
         {{"current_distance", 300}, {"current_speed", 57}, {"limited_speed", 50}}, {}},
        {"warnings", "saftye_camera", {{"current_distance", 300}, {"red_light", 1}}, {}},
        {"warnings", "railroad_crossing", {}, {}},
        {"warnings", "wrong_way", {}, {}},
        {"warnings", "wrong_way", {}, {"repeated"}},
        {"warnings", "traffic_light", {}, {}},
        {"warnings", "traffic_light", {}, {"IsRearEnd"}},
        {"warnings", "stop_sign", {}, {}},
        {"warnings", "rear_end", {}, {}},
        {"warnings", "encounter_left", {}, {}},
        {"warnings", "encounter_right", {}, {}},
        {"traffic", "emergency_info", {}, {}},
        {"traffic", "warning_info", {}, {}},
        {"traffic", "sound_pinpon", {}, {}},
        {"traffic", "sound_pi", {}, {}},
        {"traffic", "heavy_snow", {}, {}},
        {"traffic", "blizzard", {}, {}},
        {"traffic", "strong_winds", {}, {}},
        {"traffic", "heavy_rain", {}, {}},
        {"traffic", "storm_surge", {}, {}},
        {"traffic", "high_waves", {}, {}},
        {"traffic", "tsunami", {}, {}},
        {"traffic", "volcanic_eruption", {}, {}},
    };
    // The speed a camera warning is given and its red-light mark are not spoken.
    const std::set<std::string> unspoken = {"saftye_camera current_speed",
                                            "saftye_camera red_light"};
    std::map<std::string, std::vector<std::string>> texts;  // by locale, in request order
    for (const char* locale : LOCALES) {
        Laser laser("main");
        laser.setScriptDirectory(QZ_SHIPPED_SCRIPTS);
        for (const Request& r : requests) {
            const std::string what = std::string(locale) + " " + r.script + " " + r.function;
            const std::string file = std::string(r.script) + "_" + locale + ".lua";
            if (laser.loadScript(file) != LS_READY) {
                ADD_FAILURE() << file << " is not shipped or does not load";
                texts[locale].push_back("");
                continue;
            }
            laser.pushStringField("VoiceDataPath", "/voice/");
            laser.pushStringField("Function", r.function);
            for (const auto& number : r.numbers)
                laser.pushIntegerField(number.first, number.second);
            for (const char* flag : r.flags) laser.pushBooleanField(flag, true);
            LaserResult result;
            laser.call(result);
            EXPECT_FALSE(result.failed) << what << ": " << result.text;
            EXPECT_FALSE(result.text.empty()) << what;
            EXPECT_TRUE(qz::base::strings::isWellFormedUtf8(result.text)) << what;
            for (const auto& number : r.numbers) {
                if (unspoken.count(std::string(r.function) + " " + number.first) != 0) continue;
                EXPECT_NE(std::string::npos, result.text.find(std::to_string(number.second)))
                    << what << " " << number.first << ": " << result.text;
            }
            texts[locale].push_back(result.text);
        }
        const std::vector<std::string>& own = texts[locale];
        EXPECT_EQ(own.size(), std::set<std::string>(own.begin(), own.end()).size())
            << locale << ": two announcements with one text";
    }
    for (const char* locale : {"jpn_JPN", "rus_RUS", "vie_VNM"})
        for (std::size_t i = 0; i < texts[locale].size(); ++i)
            EXPECT_NE(texts["eng_USA"][i], texts[locale][i])
                << locale << " " << requests[i].function << " is in English";
}

// Russian counts: the unit takes the form its number asks for.
TEST(Laser, TheRussianWarningsCountTheirUnits) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {1, "1 километр в час"},     {21, "21 километр в час"},
        {3, "3 километра в час"},    {104, "104 километра в час"},
        {5, "5 километров в час"},   {11, "11 километров в час"},
        {12, "12 километров в час"}, {112, "112 километров в час"},
        {60, "60 километров в час"},
    };
    Laser laser("main");
    laser.setScriptDirectory(QZ_SHIPPED_SCRIPTS);
    for (const auto& c : cases) {
        ASSERT_EQ(LS_READY, laser.loadScript("warnings_rus_RUS.lua"));
        laser.pushStringField("Function", "speed_limited");
        laser.pushIntegerField("current_speed", c.first);
        laser.pushIntegerField("limited_speed", 50);
        LaserResult result;
        laser.call(result);
        EXPECT_EQ(std::string("Вы едете со скоростью ") + c.second + ", ограничение скорости 50.",
                  result.text);
    }
    const std::pair<std::int32_t, const char*> distances[] = {
        {1, "1 метр"}, {2, "2 метра"}, {300, "300 метров"}, {13, "13 метров"}, {22, "22 метра"}};
    for (const auto& c : distances) {
        ASSERT_EQ(LS_READY, laser.loadScript("warnings_rus_RUS.lua"));
        laser.pushStringField("Function", "saftye_camera");
        laser.pushIntegerField("current_distance", c.first);
        laser.pushIntegerField("red_light", 1);
        LaserResult result;
        laser.call(result);
        EXPECT_EQ(std::string("Камера контроля проезда на красный свет через ") + c.second + ".",
                  result.text);
    }
}

TEST(Laser, TheSandboxHoldsNoFileOrSystemAccess) {
    Laser laser("main");
    laser.setScriptDirectory(scripts());
    const LaserResult result = run(laser, "escape_eng_USA.lua", "");
    EXPECT_FALSE(result.failed);
    EXPECT_EQ("found:", result.text);
    // Only a file of the directory itself is loaded.
    for (const char* file : {"../testdata/warnings_eng_USA.lua", "/etc/passwd", "..", ""})
        EXPECT_EQ(LS_ERROR, laser.loadScript(file)) << file;
}

TEST(Laser, FailingScriptsEndWithAnErrorAndTheRunnerGoesOn) {
    qztest::LogCapture log;
    Laser laser("main", 2u << 20, 1000000);
    laser.setScriptDirectory(scripts());
    struct Case {
        const char* file;
        const char* text;
    } cases[] = {
        {"broken_eng_USA.lua", "no text for x"},
        {"endless_eng_USA.lua", "instruction limit"},
        {"greedy_eng_USA.lua", "not enough memory"},
    };
    for (const Case& c : cases) {
        const LaserResult result = run(laser, c.file, "x");
        EXPECT_TRUE(result.failed) << c.file;
        EXPECT_NE(std::string::npos, result.text.find(c.text)) << c.file << ": " << result.text;
        EXPECT_LE(laser.memoryInUse(), std::size_t(2u << 20));
    }
    // A script without main does not run the main an earlier script defined.
    ASSERT_EQ(LS_READY, laser.loadScript("nomain_eng_USA.lua"));
    EXPECT_EQ(LS_NO_FUNCTION, laser.prepareCall());
    EXPECT_FALSE(run(laser, "warnings_eng_USA.lua", "wrong_way").failed);
    // Broken Lua and binary chunks do not load.
    qztest::TempDir dir;
    dir.write("syntax_eng_USA.lua", "function main( return");
    dir.write("binary_eng_USA.lua", std::string("\x1bLua\x52\x00", 6));
    laser.setScriptDirectory(dir.path());
    EXPECT_EQ(LS_ERROR, laser.loadScript("syntax_eng_USA.lua"));
    EXPECT_EQ(LS_ERROR, laser.loadScript("binary_eng_USA.lua"));
    EXPECT_EQ(LS_ERROR, laser.loadScript("missing_eng_USA.lua"));
    EXPECT_EQ(LS_ERROR, laser.loadScript("../missing_eng_USA.lua"));
    // Failures and refusals are traced only: the caller reports the unusable script.
    EXPECT_TRUE(log.contains(qz::base::log::LEVEL_DEBUG, "script missing_eng_USA.lua failed"));
    EXPECT_TRUE(log.contains(qz::base::log::LEVEL_DEBUG,
                             "script ../missing_eng_USA.lua refused: not a file of the script directory"));
    EXPECT_TRUE(log.texts(qz::base::log::LEVEL_ERROR, "qz::funit::laser").empty());
}

// A script that keeps its memory at the limit between calls: the arguments pushed for the next
// call outside any protected call must not be refused (that would end the process), and the call
// itself still ends as a script's failure or result.
TEST(Laser, ArgumentsPushedAtTheMemoryLimitDoNotEndTheProcess) {
    Laser laser("main", 256u << 10, 1000000);
    qztest::TempDir dir;
    dir.write("hoard_eng_USA.lua",
              "hoard = {}\n"
              "pcall(function() local i = 0 while true do i = i + 1 hoard[i] = string.rep('y', 64) .. i end end)\n"
              "function main(arguments) return 'ran ' .. #arguments.Text end\n");
    laser.setScriptDirectory(dir.path());
    ASSERT_EQ(LS_READY, laser.loadScript("hoard_eng_USA.lua"));
    const std::string text(20u << 10, 'k');
    laser.beginArguments();
    laser.pushStringField("Text", text.c_str());
    laser.pushIntegerField("current_speed", 57);
    laser.beginTable("Nested");
    laser.pushStringField("More", text.c_str());
    laser.endTable();
    LaserResult result;
    laser.call(result);
    if (result.failed)
        EXPECT_NE(std::string::npos, result.text.find("not enough memory")) << result.text;
    else
        EXPECT_EQ("ran 20480", result.text);
    // The runner goes on once the script is replaced.
    laser.restart();
    laser.setScriptDirectory(scripts());
    EXPECT_EQ("{Function=x,VoiceDataPath=/voice/,current_speed=57,limited_speed=50}",
              run(laser, "echo.lua", "x").text);
}

TEST(Laser, TheDirectoryEndsWithItsSeparator) {
    Laser laser("main");
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b", "/a/b/"}, {"/a/b/", "/a/b/"}, {"c:\\lua", "c:\\lua\\"}, {"", ""}};
    for (const auto& c : cases) {
        laser.setScriptDirectory(c.first);
        EXPECT_EQ(c.second, laser.scriptDirectory()) << c.first;
    }
}

TEST(Laser, LogOutputSplitsLongTextsAtSpaces) {
    qztest::LogCapture log;
    qztest::TempDir dir;
    dir.write("log_eng_USA.lua",
              "function main(a)\n"
              "  logOutput(string.rep('x', 2000))\n"
              "  local t = {}\n"
              "  for i = 1, 20 do t[i] = string.rep('y', 99) end\n"
              "  logOutput(string.rep('y', 100) .. ' ' .. table.concat(t, ' '))\n"
              "  return 'done'\n"
              "end\n");
    Laser laser("main");
    laser.setScriptDirectory(dir.path());
    ASSERT_EQ("done", run(laser, "log_eng_USA.lua", "").text);
    std::vector<std::size_t> sizes;
    for (const std::string& text : log.texts(qz::base::log::LEVEL_DEBUG, "qz::funit::laser"))
        if (text.compare(0, 6, "Laser ") == 0) sizes.push_back(text.size() - 6);
    // 2000 characters without a space are one line (which the log back end may shorten);
    // then 100 + 20 * 100 characters, a space every 100, are three.
    ASSERT_EQ(4u, sizes.size());
    EXPECT_GT(sizes[0], 1000u);
    EXPECT_EQ((std::vector<std::size_t>{800, 800, 500}),
              std::vector<std::size_t>(sizes.begin() + 1, sizes.end()));
}

// The runner's context keeps its own mask whatever output mask the BL's contexts are given:
// with DEBUG switched off for them, the scripts' lines are still written. In a process of its
// own, as the context is made once, on first use.
TEST(Laser, TheConfiguredOutputMaskLeavesTheRunnersContextAlone) {
    qztest::inOwnProcess([] {
        qz::base::config::Configuration::clear();
        qz::base::config::Configuration::loadString("[DLT]\nOutput = D0E\n");
        // The mask does reach a BL context.
        EXPECT_FALSE(bl::mgr::common::BLLogContext("bl::test::LaserNeighbour").isDebugEnabled());
        qztest::LogCapture log;
        qztest::TempDir dir;
        dir.write("say_eng_USA.lua", "function main(a) logOutput('hello') return 'done' end\n");
        Laser laser("main");
        laser.setScriptDirectory(dir.path());
        EXPECT_EQ("done", run(laser, "say_eng_USA.lua", "").text);
        EXPECT_EQ(LS_ERROR, laser.loadScript("missing_eng_USA.lua"));
        const std::vector<std::string> lines =
            log.texts(qz::base::log::LEVEL_DEBUG, "qz::funit::laser::Laser");
        EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "Laser hello"));
        EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(), [](const std::string& text) {
                      return text.rfind("script missing_eng_USA.lua failed", 0) == 0;
                  }));
        qz::base::config::Configuration::clear();
    });
}

// Nested tables and keyword groups reach the function as the script's "echo" shows them.
TEST(Laser, NestedTablesAndKeywordGroupsBuildTheArgumentTable) {
    Laser laser("main");
    laser.setScriptDirectory(scripts());
    ASSERT_EQ(LS_READY, laser.loadScript("echo.lua"));
    laser.beginArguments();
    laser.pushStringField("Function", "route");
    EXPECT_EQ(1, laser.beginTable("next"));
    laser.pushIntegerField("distance", 200);
    EXPECT_EQ(2, laser.beginTable("lane"));
    laser.pushBooleanField("left", true);
    EXPECT_EQ(1, laser.endTable());
    laser.pushStringField("road", "Main Street");
    EXPECT_EQ(0, laser.endTable());
    EXPECT_EQ(-1, laser.endTable());
    laser.pushKeywordGroups("keywords", {{"city", "Springfield", false},
                                         {"poi", "fuel", true},
                                         {"poi", "", true},
                                         {"street", "", false},
                                         {"poi", "parking", true}});
    LaserResult result;
    EXPECT_EQ(LS_READY, laser.call(result));
    EXPECT_FALSE(result.failed);
    // Grouped entries of one name make a table of true flags; a later group of the name
    // replaces an earlier one; an entry without value stands for "KeyWord".
    EXPECT_EQ("{Function=route,keywords={city=Springfield,poi={parking=true},street=KeyWord},"
              "next={distance=200,lane={left=true},road=Main Street}}",
              result.text);
}

TEST(Laser, TablesLeftOpenAreClosedAndReportedOnce) {
    struct Case {
        const char* what;
        bool beginArgumentsAgain;
        const char* text;
    } cases[] = {
        // The call closes them: what they held still arrives.
        {"at the call", false, "{outer={inner={x=1}}}"},
        // New arguments close them too; until the state is read nothing more is added.
        {"at new arguments", true, "{outer={inner={x=1}}}"},
    };
    for (const Case& c : cases) {
        Laser laser("main");
        laser.setScriptDirectory(scripts());
        ASSERT_EQ(LS_READY, laser.loadScript("echo.lua"));
        laser.beginTable("outer");
        laser.beginTable("inner");
        laser.pushIntegerField("x", 1);
        if (c.beginArgumentsAgain) {
            laser.beginArguments();
            laser.pushIntegerField("lost", 2);
        }
        LaserResult result;
        const LaserState state = laser.call(result);
        EXPECT_EQ(LS_TABLES_LEFT_OPEN, state) << c.what;
        EXPECT_EQ(c.text, result.text) << c.what;
        EXPECT_EQ(LS_TABLES_LEFT_OPEN, laser.getState()) << c.what;
        EXPECT_EQ(LS_READY, laser.getState()) << c.what;
    }
}

TEST(Laser, AnotherFunctionIsCalledByItsName) {
    Laser laser("main");
    laser.setScriptDirectory(scripts());
    ASSERT_EQ(LS_READY, laser.loadScript("echo.lua"));
    EXPECT_EQ(LS_READY, laser.setFunctionName("other"));
    laser.pushStringField("a", "b");
    LaserResult result;
    laser.call(result);
    EXPECT_EQ("other {a=b}", result.text);
    EXPECT_EQ(LS_NO_FUNCTION, laser.setFunctionName("missing"));
}

}  // namespace
}  // namespace laser
}  // namespace funit
}  // namespace qz
