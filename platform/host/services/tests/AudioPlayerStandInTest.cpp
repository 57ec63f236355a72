// The host's stand-in audio player as the BL's link sees it: frames in, one status per text
// out (played when its time is over, aborted by a stop or by the next text), and a journal of
// what it played.

#include "AudioPlayerStandIn.h"
#include "qztest/Loopback.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Builds one frame: the type and the payload size as 16-bit words, low byte first, then the
// payload. frame(1, " one") gives 01 00 04 00 followed by the four bytes of " one". The size word
// holds at most 65535, so payloads here have to stay below 64 KiB.
std::string frame(std::uint16_t type, const std::string& payload) {
    std::string out;
    for (std::uint16_t value : {type, static_cast<std::uint16_t>(payload.size())}) {
        out.push_back(static_cast<char>(value & 0xFF));
        out.push_back(static_cast<char>(value >> 8));
    }
    return out + payload;
}

class Link {
public:
    // A failed connect does not throw; it leaves `connected` false, which a caller has to check
    // before it sends or reads.
    explicit Link(std::uint16_t port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~Link() { ::close(m_fd); }
    // MSG_NOSIGNAL makes a send to a closed connection fail instead of ending the test process
    // with SIGPIPE. The result is not looked at: a lost send shows up as a missing status.
    void send(const std::string& bytes) { ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // The next status word, or 0 when none came within the bound.
    std::uint16_t status() {
        unsigned char bytes[2];
        std::size_t got = 0;
        // TCP may deliver the two bytes of a status separately, so reading goes on until both are
        // there. The 20 s bound holds for each wait, and a timeout, a closed connection and an
        // error all give 0, which is why no case may expect 0 as a status.
        while (got < 2) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20000) != 1) return 0;
            const ssize_t n = ::recv(m_fd, bytes + got, 2 - got, 0);
            if (n <= 0) return 0;
            got += static_cast<std::size_t>(n);
        }
        // Low byte first, as in frame(): the bytes 02 08 read as 0x0802.
        return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    }
    bool connected = false;

private:
    int m_fd = -1;
};

class AudioPlayerStandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time from sharing a
        // journal.
        m_journal = ::testing::TempDir() + "audio-journal-" + std::to_string(::getpid()) + ".txt";
        std::remove(m_journal.c_str());
        ::setenv("QZ_AUDIO_JOURNAL", m_journal.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("QZ_AUDIO_JOURNAL");
        std::remove(m_journal.c_str());
    }
    // A journal that was never written reads as an empty list, not as an error.
    std::vector<std::string> journal() {
        std::vector<std::string> lines;
        std::ifstream in(m_journal);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::string m_journal;
};

TEST_F(AudioPlayerStandInTest, EveryTextIsAnsweredPlayedOrAborted) {
    struct Case {
        const char* what;
        std::chrono::milliseconds playTime;
        std::vector<std::string> frames;
        std::vector<std::uint16_t> statuses;
        std::vector<std::string> journal;
    };
    // 0x0802 goes with "played" in the journal and 0x0804 with "aborted". The settings payload is
    // given its length because it contains zero bytes; its first two bytes 04 02 are 0x0204,
    // journaled as 516. The 60 s play time is longer than the 20 s wait in status(), so in that
    // case no text can end by itself: the first stop aborts "one", "three" aborts "two", and the
    // last stop aborts "three".
    const std::vector<Case> cases = {
        {"a text plays to its end", std::chrono::milliseconds(20),
         {frame(0, std::string("\x04\x02\x00\x00", 4)), frame(1, " Turn left")},
         {0x0802},
         {"settings 516", "speak Turn left", "played"}},
        {"a stop ends the text, the next one ends the one before", std::chrono::seconds(60),
         {frame(1, " one"), frame(2, ""), frame(1, " two"), frame(1, " three"), frame(2, "")},
         {0x0804, 0x0804, 0x0804},
         {"speak one", "stop", "aborted", "speak two", "aborted", "speak three", "stop",
          "aborted"}},
        {"a stop with nothing playing is not answered", std::chrono::milliseconds(20),
         {frame(2, ""), frame(1, " ding.wav")},
         {0x0802},
         {"stop", "speak ding.wav", "played"}},
    };
    for (const Case& c : cases) {
        // Each case has a journal and a player of its own, so lines of the case before cannot
        // enter the comparison.
        std::remove(m_journal.c_str());
        qzhost::AudioPlayerStandIn player(qztest::freePort(), c.playTime);
        ASSERT_TRUE(player.listening()) << c.what;
        Link link(player.port());
        ASSERT_TRUE(link.connected) << c.what;
        std::string bytes;
        for (const std::string& f : c.frames) bytes += f;
        // One write, split in the middle of a frame: the player reads frames, not writes.
        link.send(bytes.substr(0, 3));
        // A frame header is four bytes long, so the first three bytes end inside the size word and
        // the player cannot know the payload size yet.
        link.send(bytes.substr(3));
        // Reading the statuses is also the wait for the player: the journal is compared after the
        // last expected one. In the last case the first status read is the one of "ding.wav",
        // which shows that the stop before it sent none.
        for (std::uint16_t expected : c.statuses) EXPECT_EQ(expected, link.status()) << c.what;
        EXPECT_EQ(c.journal, journal()) << c.what;
    }
}

}  // namespace
