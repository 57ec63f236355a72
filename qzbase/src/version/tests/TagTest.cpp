#include "version/Tag.h"

#include "log/Context.h"
#include "qztest/LogCapture.h"
#include "qztest/OwnProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using qz::base::version::Tag;
using qz::base::version::Version;

// Two tags besides the framework's own "qzbase", registered while the test program loads.
const Tag g_Application(Tag::Record(Tag::APPLICATION, "tag_test", "a1", ""));
const Tag g_Interface(Tag::Record(Tag::INTERFACE, "iface", "", "release"));

std::string stamp() { return std::string(Tag::buildDate()) + " " + Tag::buildTime(); }

TEST(VersionTag, TextFormsFollowTheFilledFields) {
    struct Case {
        Tag::Record record;
        const char* description;
        std::string shortText;
        std::string longText;
    } cases[] = {
        {Tag::Record(Tag::LIBRARY, "qzbase", "r1", "t1"), "", stamp() + " | Revision:r1 Tag:t1",
         "LIBRARY: qzbase | " + stamp() + " | Revision:r1 Tag:t1"},
        {Tag::Record(Tag::DLL, "x", "", ""), "", stamp(), "DLL: x | " + stamp()},
        {Tag::Record(Tag::FUNIT, "x", "", "t"), "", stamp() + " | Tag:t", "FUNIT: x | " + stamp() + " | Tag:t"},
        {Tag::Record(Tag::CLASS, "x", "r", ""), "about", stamp() + " | Revision:r | about",
         "CLASS: x | " + stamp() + " | Revision:r | about"},
        {Tag::Record(Tag::MANAGER, "x", "", ""), "about", stamp() + " | about",
         "MANAGER: x | " + stamp() + " | about"},
        {Tag::Record(12, "x", "", ""), "", stamp(), "UNKNOWN<12>: x | " + stamp()},
        {Tag::Record(-1, "x", "", ""), "", stamp(), "UNKNOWN<-1>: x | " + stamp()},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.longText);
        c.record.m_Description = c.description;
        EXPECT_EQ(c.shortText, Tag::shortText(c.record));
        EXPECT_EQ(c.longText, Tag::longText(c.record));
    }
}

TEST(VersionTag, BuildStampHasDateAndTimeShape) {
    EXPECT_EQ(11u, std::string(Tag::buildDate()).size());  // "Jun 23 2020"
    EXPECT_EQ(8u, std::string(Tag::buildTime()).size());   // "hh:mm:ss"
}

TEST(VersionTag, ListHoldsLoadTimeRegistrationsAndEmptyBeyond) {
    ASSERT_EQ(3u, Tag::count());
    std::vector<std::string> names;
    for (std::size_t i = 0; i < Tag::count(); ++i) names.push_back(Tag::at(i).m_Name);
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "qzbase"));
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "tag_test"));
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "iface"));

    const Tag::Record& beyond = Tag::at(Tag::count());
    EXPECT_EQ(Tag::UNDEFINED, beyond.m_Kind);
    EXPECT_TRUE(beyond.m_Name.empty());
    EXPECT_TRUE(beyond.m_Revision.empty());
}

TEST(VersionTag, DestroyingATagDiscardsTheList) {
    // The list is gone for the rest of the process.
    qztest::inOwnProcess([&] {
        {
            Tag local(Tag::Record(Tag::FILE, "local", "", ""));
            EXPECT_EQ(4u, Tag::count());
        }
        EXPECT_EQ(0u, Tag::count());
        EXPECT_EQ(Tag::UNDEFINED, Tag::at(0).m_Kind);
        Version::list();  // nothing to list, nothing to fail
    });
}

TEST(VersionTag, ListingWritesOneNumberedDebugLinePerTag) {
    qztest::LogCapture capture;
    Version::list();
    std::vector<std::string> lines;
    for (const qztest::LogLine& line : capture.lines()) {
        if (line.m_Context == "qz::base::version::Version" && line.m_Level == qz::base::log::LEVEL_DEBUG)
            lines.push_back(line.m_Text);
    }
    ASSERT_EQ(3u, lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const std::string prefix = "VERSION [" + std::to_string(i + 1) + "/3] ";
        EXPECT_EQ(prefix + Tag::longText(Tag::at(i)), lines[i]);
    }
}

// Static data are set up in link order, which varies with the build; the list does not.
TEST(VersionTag, ApplicationsComeFirstAndTheFrameworkLibrariesLast) {
    const Tag logging(Tag::Record(Tag::LIBRARY, "qz_logging", "", ""));
    const Tag plugin(Tag::Record(Tag::DLL, "plugin", "", ""));
    const Tag lateApplication(Tag::Record(Tag::APPLICATION, "late_app", "", ""));
    std::vector<std::string> names;
    for (std::size_t i = 0; i < Tag::count(); ++i) names.push_back(Tag::at(i).m_Name);
    // The load-time tags are there unless a test before this one in the same process took them.
    const bool loaded = names.size() == 6;
    const std::vector<std::string> expected =
        loaded ? std::vector<std::string>{"tag_test", "late_app", "iface", "plugin", "qzbase", "qz_logging"}
               : std::vector<std::string>{"late_app", "plugin", "qz_logging"};
    EXPECT_EQ(expected, names);
}

}  // namespace
