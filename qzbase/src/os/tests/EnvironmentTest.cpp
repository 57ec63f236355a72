/*
 * Sets, reads and removes one variable through Environment, checking against getenv where get
 * cannot tell unset from empty.
 */
#include "os/Environment.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

using qz::base::os::Environment;

TEST(Environment, SetGetUnsetRoundTrip) {
    // The process id keeps parallel runs apart and makes it unlikely that the variable already
    // exists.
    const std::string name = "QZ_OS_TEST_" + std::to_string(::getpid());
    EXPECT_STREQ(Environment::get(name), "");

    ASSERT_TRUE(Environment::set(name, "first"));
    EXPECT_STREQ(Environment::get(name), "first");
    ASSERT_TRUE(Environment::set(name, "second"));
    EXPECT_STREQ(Environment::get(name), "second");
    ASSERT_TRUE(Environment::set(name, ""));
    EXPECT_STREQ(Environment::get(name), "");
    // get gives "" for an empty and for an unset variable, so only getenv shows that set kept it.
    EXPECT_NE(::getenv(name.c_str()), nullptr);

    EXPECT_TRUE(Environment::unset(name));
    EXPECT_EQ(::getenv(name.c_str()), nullptr);
    EXPECT_STREQ(Environment::get(name), "");
    // Removing a name that is already gone counts as success.
    EXPECT_TRUE(Environment::unset(name));
}

TEST(Environment, InvalidNamesAreRefused) {
    for (const char* name : {"", "A=B"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Environment::set(name, "x"));
        EXPECT_FALSE(Environment::unset(name));
        EXPECT_NE(Environment::get(name), nullptr);
    }
}
