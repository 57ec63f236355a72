/*
 * Tests a journal shared between threads: waiting for lines by text or total, counting matches,
 * draining it, and timing out.
 */
#include "qztest/Journal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

TEST(Journal, WaitsForLinesWrittenOnOtherThreadsAndCountsThoseWithAText) {
    qztest::Journal journal;
    std::thread writer([&] {
        for (const char* line : {"call Stop", "answer Stop 1", "call Start", "answer Start 2"})
            journal.add(line);
    });
    // Met by "answer Stop 1" and "answer Start 2"; the text need only occur within a line.
    EXPECT_TRUE(journal.waitFor("answer", 2));
    EXPECT_TRUE(journal.waitSize(4));
    writer.join();
    EXPECT_EQ(2u, journal.count("Stop"));
    EXPECT_EQ(0u, journal.count("Restart"));
    // Taking yields the lines in the order written and empties the journal, hence the size of 0
    // below.
    EXPECT_EQ((std::vector<std::string>{"call Stop", "answer Stop 1", "call Start",
                                        "answer Start 2"}),
              journal.take());
    EXPECT_EQ(0u, journal.size());
}

TEST(Journal, AWaitThatIsNeverMetEndsFalseAtItsBound) {
    qztest::Journal journal;
    journal.add("one");
    // One line is held and two are wanted, so the wait lasts until its 20 ms run out.
    EXPECT_FALSE(journal.waitSize(2, std::chrono::milliseconds(20)));
    EXPECT_FALSE(journal.waitFor("one", 2, std::chrono::milliseconds(20)));
    journal.clear();
    EXPECT_TRUE(journal.entries().empty());
}
