/*
 * Checks the traffic event table parser against real files in a temporary folder: field splitting,
 * number limits, skipped lines, line endings, unusual file types, iterator behaviour and the
 * choice of folder. The fixture points the global configuration at the folder, a test writes its
 * table, and then it constructs a parser. That order matters because the parser reads both the
 * configuration and the table in its constructor. Table-driven tests therefore build a new parser
 * for each case.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "config/Configuration.h"
#include "qztest/LogCapture.h"
#include "qztest/TempDir.h"
#include "traffic/TrafficEventInfosCSVParser.h"

namespace qz {
namespace nav {
namespace traffic {
namespace {

using base::config::Configuration;

// Twelve columns like a record, but the first is no number, so the parser skips the line.
const char* const kHeader = "code;name;x;a;b;icon;c;d;e;level;f;g\n";

// Gives each test its own folder and a configuration that names it as ti_icon_path.
class TrafficEventInfosCSV : public ::testing::Test {
protected:
    void SetUp() override {
        // The configuration is shared by the whole process, so it is emptied before and after a
        // test to keep settings from leaking into the next one.
        Configuration::clear();
        Configuration::loadString("[mapviewer]\nti_icon_path = " + m_Dir.path() + "\n");
    }
    void TearDown() override { Configuration::clear(); }

    // Call it before constructing the parser; a table written later is not seen by that parser.
    void writeTable(const std::string& content) { m_Dir.write("TrafficEventInfos.csv", content); }

    // Goes through the public iterator, so it covers begin, comparison, increment and dereference
    // together.
    static std::vector<TrafficEventInfo> readAll(TrafficEventInfosCSVParser& parser) {
        std::vector<TrafficEventInfo> records;
        for (auto it = parser.begin(); it != parser.end(); ++it) records.push_back(*it);
        return records;
    }

    // Reduces records to their codes, so that one comparison checks the number of records and
    // their order.
    static std::vector<uint32_t> codesOf(const std::vector<TrafficEventInfo>& records) {
        std::vector<uint32_t> codes;
        for (const TrafficEventInfo& record : records) codes.push_back(record.eventCode);
        return codes;
    }

    qztest::TempDir m_Dir;
};

// Each column has its own text, so a shifted index would show. The third column, b, is not part of
// a record, and level 300 is clamped to 255.
TEST_F(TrafficEventInfosCSV, ReadsTheKeptColumnsOfARecord) {
    writeTable(std::string(kHeader) + "5;a;b;c;d;icon.png;e;f;g;300;h;i\n");
    TrafficEventInfosCSVParser parser;
    const std::vector<TrafficEventInfo> records = readAll(parser);
    ASSERT_EQ(1u, records.size());
    const TrafficEventInfo& r = records[0];
    EXPECT_EQ(5u, r.eventCode);
    EXPECT_EQ("a", r.text1);
    EXPECT_EQ("c", r.text3);
    EXPECT_EQ("d", r.text4);
    EXPECT_EQ("icon.png", r.iconFile);
    EXPECT_EQ("e", r.text6);
    EXPECT_EQ("f", r.text7);
    EXPECT_EQ("g", r.text8);
    EXPECT_EQ(255u, r.level9);
    EXPECT_EQ("h", r.text10);
    EXPECT_EQ("i", r.text11);
}

// The pointer to member selects which field of the record a case compares.
struct FieldCase {
    const char* name;
    const char* line;
    std::string TrafficEventInfo::*field;
    const char* expected;
};

// A quote flips the splitting state wherever it stands and is itself dropped: in a"b;c"d the
// semicolon falls between two quotes, so the field becomes ab;cd and the next column starts after
// d.
TEST_F(TrafficEventInfosCSV, SplitsFieldsAtSemicolonsOutsideQuotes) {
    const FieldCase cases[] = {
        {"quoted semicolon stays", "7;\"x;y\";z;c;d;i.png;e;f;g;1;h;k", &TrafficEventInfo::text1,
         "x;y"},
        {"column after the quoted one", "7;\"x;y\";z;c;d;i.png;e;f;g;1;h;k",
         &TrafficEventInfo::text3, "c"},
        {"quotes inside a field toggle too", "7;a\"b;c\"d;z;c;d;i.png;e;f;g;1;h;k",
         &TrafficEventInfo::text1, "ab;cd"},
        {"empty quoted field", "7;\"\";z;c;d;i.png;e;f;g;1;h;k", &TrafficEventInfo::text1, ""},
        {"fields beyond the twelfth are ignored", "7;a;b;c;d;i.png;e;f;g;1;h;k;extra;more",
         &TrafficEventInfo::text11, "k"},
        {"an empty last field counts", "7;a;b;c;d;i.png;e;f;g;1;h;", &TrafficEventInfo::text11, ""},
        {"blanks are kept", "7; a b ;b;c;d;i.png;e;f;g;1;h;k", &TrafficEventInfo::text1, " a b "},
        {"UTF-8 text", "7;\xE6\xB8\x8B\xE6\xBB\x9E;b;c;d;i.png;e;f;g;1;h;k",
         &TrafficEventInfo::text1, "\xE6\xB8\x8B\xE6\xBB\x9E"},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeTable(std::string(c.line) + "\n");
        TrafficEventInfosCSVParser parser;
        const std::vector<TrafficEventInfo> records = readAll(parser);
        // Stops before records[0] is touched if the line gave no record.
        ASSERT_EQ(1u, records.size());
        EXPECT_EQ(7u, records[0].eventCode);
        EXPECT_EQ(c.expected, records[0].*c.field);
    }
}

// The level is kept as text so that a case can hold blanks, nothing at all or more digits than an
// integer type takes.
struct LevelCase {
    const char* level;
    unsigned expected;
};

// The twenty-digit level exceeds even 64 bits; it saturates while being parsed and then ends at
// 255. In the 42 case the leading blank is skipped and the trailing one ends the number.
TEST_F(TrafficEventInfosCSV, LevelIsClampedTo255AndEmptyMeansZero) {
    const LevelCase cases[] = {{"", 0},      {"0", 0},     {" 42 ", 42},
                               {"255", 255}, {"256", 255}, {"99999999999999999999", 255}};
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.level);
        writeTable(std::string("3;a;b;c;d;i.png;e;f;g;") + c.level + ";h;k\n");
        TrafficEventInfosCSVParser parser;
        const std::vector<TrafficEventInfo> records = readAll(parser);
        ASSERT_EQ(1u, records.size());
        EXPECT_EQ(c.expected, records[0].level9);
    }
}

struct LineCase {
    const char* name;
    // A std::string with an explicit length, because one case holds a zero byte: 27 characters,
    // the zero byte and the z make 29.
    std::string line;
    // The record the line gives between records 1 and 2, or code 0 when it is skipped.
    uint32_t code;
    // This and the members below are compared only when code is not 0.
    const char* text1;
    const char* iconFile;
    unsigned level;
    const char* text11;
};

// Places each line between two good records, so a case also shows that its neighbours survive. The
// unclosed quote is the telling one: the quote state starts afresh with each line, so record 2 is
// still read.
TEST_F(TrafficEventInfosCSV, ReadsEveryLineWithAPositiveEventCodeAndSkipsTheRest) {
    const LineCase cases[] = {
        // Skipped: no positive event code in the first field (a header among them).
        {"a header in the middle", "code;name;x;a;b;icon;c;d;e;level;f;g", 0, "", "", 0, ""},
        {"event code 0", "0;a;b;c;d;i.png;e;f;g;1;h;k", 0, "", "", 0, ""},
        {"negative event code", "-4;a;b;c;d;i.png;e;f;g;1;h;k", 0, "", "", 0, ""},
        {"event code beyond 32 bits", "4294967296;a;b;c;d;i.png;e;f;g;1;h;k", 0, "", "", 0, ""},
        {"empty event code", ";a;b;c;d;i.png;e;f;g;1;h;k", 0, "", "", 0, ""},
        {"separators only", ";;;;;;;;;;;", 0, "", "", 0, ""},
        {"empty line", "", 0, "", "", 0, ""},
        {"invalid UTF-8", "4;a\xFF;b;c;d;i.png;e;f;g;1;h;k", 0, "", "", 0, ""},
        {"truncated UTF-8", "4;a;b;c;d;i\xE6\xB8.png;e;f;g;1;h;k", 0, "", "", 0, ""},
        {"embedded zero byte", std::string("4;a;b;c;d;i.png;e;f;g;1;h;k\0z", 29), 0, "", "", 0, ""},
        // Read: what follows a number's digits is ignored, missing fields are empty.
        {"event code with trailing text", "12x;a;b;c;d;i.png;e;f;g;1;h;k", 12, "a", "i.png", 1,
         "k"},
        {"event code after blanks", "  12 ;a;b;c;d;i.png;e;f;g;1;h;k", 12, "a", "i.png", 1, "k"},
        {"level that is not a number", "4;a;b;c;d;i.png;e;f;g;high;h;k", 4, "a", "i.png", 0, "k"},
        {"level with trailing text", "4;a;b;c;d;i.png;e;f;g;7 km;h;k", 4, "a", "i.png", 7, "k"},
        {"eleven fields", "4;a;b;c;d;i.png;e;f;g;1;h", 4, "a", "i.png", 1, ""},
        {"only three fields", "7;\"x;y\";z", 7, "x;y", "", 0, ""},
        {"the code alone", "9", 9, "", "", 0, ""},
        {"an unclosed quote takes the rest into its field", "4;\"a;b;c;d;i.png;e;f;g;1;h;k", 4,
         "a;b;c;d;i.png;e;f;g;1;h;k", "", 0, ""},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeTable(std::string(kHeader) + "1;a;b;c;d;one.png;e;f;g;1;h;k\n" + c.line +
                   "\n2;a;b;c;d;two.png;e;f;g;2;h;k\n");
        TrafficEventInfosCSVParser parser;
        const std::vector<TrafficEventInfo> records = readAll(parser);
        // A skipped line must leave exactly the two surrounding records.
        if (c.code == 0) {
            EXPECT_EQ((std::vector<uint32_t>{1, 2}), codesOf(records));
            continue;
        }
        // Has to hold before records[1] is used; the code list also proves that the line was read
        // in its place.
        ASSERT_EQ((std::vector<uint32_t>{1, c.code, 2}), codesOf(records));
        const TrafficEventInfo& r = records[1];
        EXPECT_EQ(c.text1, r.text1);
        EXPECT_EQ(c.iconFile, r.iconFile);
        EXPECT_EQ(c.level, r.level9);
        EXPECT_EQ(c.text11, r.text11);
    }
}

// Covers line feeds, carriage return pairs, a doubled carriage return with no final line feed, and
// a blank line with a lone carriage return at the very end.
TEST_F(TrafficEventInfosCSV, LineEndingsDoNotMatterAndTheLastLineNeedsNoLineFeed) {
    const std::string lines[] = {
        "1;a;b;c;d;one.png;e;f;g;1;h;k\n2;a;b;c;d;two.png;e;f;g;2;h;k\n",
        "1;a;b;c;d;one.png;e;f;g;1;h;k\r\n2;a;b;c;d;two.png;e;f;g;2;h;k\r\n",
        "1;a;b;c;d;one.png;e;f;g;1;h;k\r\r\n2;a;b;c;d;two.png;e;f;g;2;h;k",
        "1;a;b;c;d;one.png;e;f;g;1;h;k\n\n2;a;b;c;d;two.png;e;f;g;2;h;k\r",
    };
    for (const std::string& content : lines) {
        SCOPED_TRACE(content);
        writeTable(content);
        TrafficEventInfosCSVParser parser;
        const std::vector<TrafficEventInfo> records = readAll(parser);
        ASSERT_EQ((std::vector<uint32_t>{1, 2}), codesOf(records));
        // The last column is the one a leftover carriage return would stick to.
        EXPECT_EQ("k", records[0].text11);
        EXPECT_EQ("k", records[1].text11);
        EXPECT_EQ("two.png", records[1].iconFile);
    }
}

// Nothing, a header alone, blank lines alone and a line with code 0 all lead begin() to the end of
// the table without a record, so it returns an end iterator.
TEST_F(TrafficEventInfosCSV, TablesWithoutRecordsIterateAsEmpty) {
    const char* const contents[] = {"", kHeader, "\n\n", "0;a;b;c;d;i.png;e;f;g;1;h;k\n"};
    for (const char* content : contents) {
        SCOPED_TRACE(content);
        writeTable(content);
        TrafficEventInfosCSVParser parser;
        EXPECT_TRUE(parser.begin() == parser.end());
    }
}

// No table is written here. readRecord is also called directly, since it has to refuse without a
// loaded table and not just through begin().
TEST_F(TrafficEventInfosCSV, MissingFileIteratesAsEmpty) {
    TrafficEventInfosCSVParser parser;
    EXPECT_TRUE(parser.begin() == parser.end());
    std::streampos next = 0;
    EXPECT_FALSE(parser.readRecord(0, next));
}

// Whatever stands in the table's place, the parser is made at once: only a regular file within
// the bound is read (also through a link); anything else is named in a warning and reads as
// empty, as a missing table does.
TEST_F(TrafficEventInfosCSV, OnlyARegularTableWithinTheBoundIsReadAndNothingElseHoldsTheStart) {
    // The place where the parser looks; each case puts something different there.
    const std::string table = m_Dir.file("TrafficEventInfos.csv");
    const std::string elsewhere = m_Dir.write("elsewhere.csv", "7;a;b;c;d;seven.png;e;f;g;1;h;k\n");
    const struct {
        const char* name;
        // Returns void because the ASSERT macros used in the lambdas need a function without a
        // result.
        std::function<void()> make;
        std::vector<uint32_t> codes;
        const char* problem;  // null: no warning
    } cases[] = {
        {"a link to a table", [&] { ASSERT_EQ(::symlink(elsewhere.c_str(), table.c_str()), 0); }, {7}, nullptr},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(table.c_str(), 0600), 0); }, {}, "is a FIFO, not a regular file"},
        {"a directory", [&] { ASSERT_EQ(::mkdir(table.c_str(), 0700), 0); }, {}, "is a directory, not a regular file"},
        {"a sparse gigabyte",
         [&] {
             const int fd = ::open(table.c_str(), O_WRONLY | O_CREAT, 0600);
             ASSERT_GE(fd, 0);
             // Sets the length to 1073741824 bytes without writing any data, far above the bound
             // of 4194304 bytes named in the expected warning.
             ASSERT_EQ(::ftruncate(fd, 1 << 30), 0);
             ::close(fd);
         },
         {},
         "is larger than 4194304 bytes (1073741824)"},
    };
    for (const auto& c : cases) {
        // Of the two removals below, unlink clears a link, FIFO or file and rmdir a directory; the
        // one that does not fit fails and its result is ignored. Removing the link leaves its
        // target in place.
        SCOPED_TRACE(c.name);
        ::unlink(table.c_str());
        ::rmdir(table.c_str());
        c.make();
        // Must exist before the parser, because the warning comes from the constructor.
        qztest::LogCapture log;
        TrafficEventInfosCSVParser parser;
        EXPECT_EQ(c.codes, codesOf(readAll(parser)));
        const auto warnings = log.texts(base::log::LEVEL_WARN);
        if (c.problem == nullptr) {
            EXPECT_TRUE(warnings.empty());
        } else {
            // Compares the complete list, so a second warning would fail the test too.
            EXPECT_EQ(warnings, (std::vector<std::string>{"'" + table + "' " + c.problem + ": no traffic icons"}));
        }
    }
}

// Uses two parsers on the same table, so that positions match while the parsers differ.
TEST_F(TrafficEventInfosCSV, IteratorsCompareByParserAndPosition) {
    writeTable(std::string(kHeader) +
               "1;a;b;c;d;one.png;e;f;g;1;h;k\n2;a;b;c;d;two.png;e;f;g;2;h;k\n");
    TrafficEventInfosCSVParser parser;
    TrafficEventInfosCSVParser other;
    auto first = parser.begin();
    auto second = parser.begin();
    EXPECT_TRUE(first == second);
    // Both stand at offset 0 of equal tables; the parser pointer alone makes them different.
    EXPECT_FALSE(first == other.begin());
    EXPECT_FALSE(first == parser.end());

    // The copy returned by the postfix form keeps the old position while second moves on.
    const auto previous = second++;
    EXPECT_TRUE(previous == first);
    EXPECT_FALSE(second == first);
    EXPECT_EQ(2u, (*second).eventCode);
    // Reading second left its record in the shared cache, so this has to go back to offset 0 and
    // parse again, past the header.
    EXPECT_EQ(1u, (*first).eventCode);
    // Continues from the offset held in the iterator itself, so the detour through first does not
    // disturb it.
    ++second;
    EXPECT_TRUE(second == parser.end());
    EXPECT_TRUE(TrafficEventInfosCSVParser::Iterator() == parser.end());
    // Dereferencing the end is allowed and gives a default record with code 0.
    EXPECT_EQ(0u, (*parser.end()).eventCode);
}

// Changes the file between two reads of one iterator; the parser works from its copy in memory and
// its cached record, so the new content must not appear.
TEST_F(TrafficEventInfosCSV, DereferencingAgainUsesTheRecordReadLast) {
    writeTable("1;a;b;c;d;one.png;e;f;g;1;h;k\n");
    TrafficEventInfosCSVParser parser;
    const auto it = parser.begin();
    ASSERT_EQ("one.png", (*it).iconFile);
    // The same file, rewritten: a read from the file would now see another record.
    {
        std::ofstream rewrite(m_Dir.file("TrafficEventInfos.csv"),
                              std::ios::binary | std::ios::trunc);
        rewrite << "9;a;b;c;d;nine.png;e;f;g;1;h;k\n";
    }
    EXPECT_EQ("one.png", (*it).iconFile);
    EXPECT_EQ(1u, (*it).eventCode);
}

// First texture_path alone, then both settings together, where ti_icon_path has to win.
TEST_F(TrafficEventInfosCSV, FolderComesFromTheMapViewerSection) {
    // Drops the ti_icon_path from SetUp, which would otherwise hide the fallback.
    Configuration::clear();
    Configuration::loadString("[mapviewer]\ntexture_path = " + m_Dir.path() + "\n");
    writeTable("1;a;b;c;d;one.png;e;f;g;1;h;k\n");
    {
        TrafficEventInfosCSVParser parser;
        EXPECT_EQ(m_Dir.path(), parser.getFolder());
        EXPECT_EQ(1u, (*parser.begin()).eventCode);
    }
    Configuration::clear();
    Configuration::loadString(
        "[mapviewer]\ntexture_path = /elsewhere\nti_icon_path = C:\\maps\\icons\\\n");
    TrafficEventInfosCSVParser parser;
    EXPECT_EQ(std::string::npos, parser.getFolder().find('\\'));
    // Every backslash becomes a slash, and the one at the end is kept as a slash.
    EXPECT_EQ("C:/maps/icons/", parser.getFolder());
    EXPECT_TRUE(parser.begin() == parser.end());
}

}  // namespace
}  // namespace traffic
}  // namespace nav
}  // namespace qz
