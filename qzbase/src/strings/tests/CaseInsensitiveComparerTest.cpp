/*
 * Checks that the comparer orders names by their lower-case bytes, and that a std::map built on it
 * treats spellings that differ only in case as one key.
 */
#include "strings/CaseInsensitiveComparer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace qz {
namespace base {
namespace strings {
namespace {

TEST(CaseInsensitiveComparer, OrdersByLowerCaseBytes) {
    struct Case {
        const char* a;
        const char* b;
        bool less;
    } cases[] = {
        {"abc", "ABD", true},
        {"ABD", "abc", false},
        {"Main", "mAIN", false},
        {"main", "MAIN", false},
        {"", "a", true},
        {"a", "", false},
        {"key", "KEY2", true},
        // Upper-case letters compare as their lower-case forms, so they sort after '_'.
        {"_", "A", true},
        {"A", "_", false},
    };
    // For two spellings of one name less must be false both ways round, which is how a map
    // recognises equal keys.
    const CaseInsensitiveComparer less;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " < " + c.b);
        EXPECT_EQ(c.less, less(c.a, c.b));
    }
}

TEST(CaseInsensitiveComparer, MapKeepsTheFirstSpellingOfAName) {
    std::map<std::string, int, CaseInsensitiveComparer> names;
    names.emplace("PersistencyPath", 1);
    // emplace changes nothing when an equal key exists, so the first spelling and its value 1 must
    // both remain.
    EXPECT_FALSE(names.emplace("PERSISTENCYPATH", 2).second);
    ASSERT_EQ(1u, names.size());
    EXPECT_EQ("PersistencyPath", names.begin()->first);
    // Lookup goes through the comparer too, so a third spelling finds the entry.
    EXPECT_EQ(1, names.at("persistencypath"));
}

}  // namespace
}  // namespace strings
}  // namespace base
}  // namespace qz
