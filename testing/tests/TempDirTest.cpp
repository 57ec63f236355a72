/*
 * Tests that a temporary directory creates nested files and deletes itself at scope end.
 */
#include "qztest/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(TempDir, WritesNestedFilesAndRemovesEverythingOnExit)
{
    std::string root;
    {
        qztest::TempDir dir;
        root = dir.path();
        // The explicit length 3 keeps the embedded NUL.
        const std::string file = dir.write("a/b/c.txt", std::string("x\0y", 3));
        EXPECT_EQ(qztest::readFile(file), std::string("x\0y", 3));
    }
    EXPECT_FALSE(std::filesystem::exists(root));
}
