/*
 * Checks how the converter splits an announcement string into typed parts, and how its lookups
 * answer values outside their tables. The splitting tests build input from the converter's own tag
 * constants and pass the result through one helper, so that expectations can be written as plain
 * nested lists. Where a warning is expected, a log capture is set up before the converter is
 * called.
 */
#include "tts/TtsConverter.h"

#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

namespace bl {
namespace mgr {
namespace tts {
namespace {

std::string audioTag(const std::string& file) {
    return std::string(TtsConverter::AUDIO_TAG_OPEN) + file + TtsConverter::AUDIO_TAG_CLOSE;
}

// In the expectations below, type 0 carries spoken text and type 1 carries sound file names.
typedef std::vector<std::pair<std::uint32_t, std::vector<std::string>>> Parts;

Parts flatten(const std::deque<AnnouncementPart>& parts) {
    Parts out;
    for (const AnnouncementPart& part : parts) out.emplace_back(part.m_u32Type, part.contexts);
    return out;
}

TEST(TtsConverter, SplitsTextsAndRecordFiles) {
    const std::string katakana = "\xef\xbd\xb1";  // U+FF71
    const std::string marked = "\x1b/j" + katakana + "ABC" + "\x1b/j";
    // Adjacent files share one part: "Go ", two tags and "now" give three parts, not four. Empty
    // input gives no part at all.
    struct Case {
        const char* name;
        std::string text;
        Parts parts;
    } cases[] = {
        {"plain", "Turn left", {{0, {"Turn left"}}}},
        {"empty", "", {}},
        {"files back to back", "Go " + audioTag("a.wav") + audioTag("b.wav") + "now",
         {{0, {"Go "}}, {1, {"a.wav", "b.wav"}}, {0, {"now"}}}},
        {"tag first", audioTag("a.wav") + "then", {{1, {"a.wav"}}, {0, {"then"}}}},
        {"katakana first", katakana + "ABC", {{0, {marked}}}},
        {"katakana later", "A" + katakana, {{0, {"A" + katakana}}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.parts, flatten(TtsConverter().parseAnnouncement(c.text))) << c.name;
    }
}

TEST(TtsConverter, AnOpenTagWarnsAndKeepsTheRestAsFile) {
    qztest::LogCapture log;
    const Parts parts = flatten(TtsConverter().parseAnnouncement(
        std::string("Go ") + TtsConverter::AUDIO_TAG_OPEN + "rest"));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((Parts{{0, {"Go "}}, {1, {"rest"}}}), parts);
    EXPECT_TRUE(log.contains(qz::base::log::LEVEL_WARN, "Malformed announcement: Go |||rest"));
}

TEST(TtsConverter, NamesAndSoundFilesFallBackToTheFirstEntry) {
    qztest::LogCapture log;
    const TtsConverter converter("/voice/");
    EXPECT_EQ("NAVI_ANNOUNCEMENT_STATUS_ABORT_OK", converter.statusName(4));
    // 9 has no entry, so the name of the invalid status comes back, with a warning.
    EXPECT_EQ("NAVI_ANNOUNCEMENT_STATUS_INVALID", converter.statusName(9));
    EXPECT_EQ("DeviceState::SS_READY", converter.deviceStateName(2));
    EXPECT_EQ("DeviceState::SS_INVALID", converter.deviceStateName(-1));
    EXPECT_EQ("/voice/generic/PON_2.wav", converter.systemSoundFile(3));
    EXPECT_EQ("/voice/generic/PINPON_5.wav", converter.systemSoundFile(4));
    EXPECT_EQ("", converter.systemSoundFile(0));
    EXPECT_EQ("", converter.systemSoundFile(7));
    EXPECT_TRUE(log.has(qz::base::log::LEVEL_WARN, "Invalid SystemSound value: 7"));
    EXPECT_TRUE(log.has(qz::base::log::LEVEL_WARN, "Invalid announcement status value: 9"));
    // The separator follows the last entry too.
    EXPECT_EQ("a; b; ", TtsConverter::joinContexts({"a", "b"}));
    EXPECT_EQ("", TtsConverter::joinContexts({}));
}

}  // namespace
}  // namespace tts
}  // namespace mgr
}  // namespace bl
