#pragma once

// The head unit's local audio player as the stand-in host offers it: a TCP server on the
// loopback address that takes the BL's frames (uint16 type, uint16 payload size, payload,
// little-endian: 0 voice settings, 1 a text to speak, 2 stop), "plays" each text for a short
// while and answers one status word per text: 0x0802 (played) or, when a stop came first,
// 0x0804 (aborted). Nothing is heard; what it plays is written to standard error and, when
// QZ_AUDIO_JOURNAL names a file, appended to it one line each ("speak <text>", "settings
// <value>", "stop", "played", "aborted"). One connection at a time; a port in use is reported
// and the host goes on without a player; with no port asked for, a host takes the usual one
// when it is free and else any, so that hosts side by side each speak to their own.

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace qzhost {

class AudioPlayerStandIn {
public:
    static constexpr std::uint16_t DEFAULT_PORT = 32440;

    // Port 0: DEFAULT_PORT when it is free, else one the system picks.
    AudioPlayerStandIn(std::uint16_t port, std::chrono::milliseconds playTime);
    ~AudioPlayerStandIn();
    AudioPlayerStandIn(const AudioPlayerStandIn&) = delete;
    AudioPlayerStandIn& operator=(const AudioPlayerStandIn&) = delete;

    bool listening() const { return m_listen >= 0; }
    // Where it listens (0 when it does not).
    std::uint16_t port() const { return m_port; }

    // The port a host command line asks for ("--IVI.audio_player_port=N"), else 0.
    static std::uint16_t portFromArguments(int argc, char** argv);

private:
    void run();
    // False when the peer went away.
    bool serve(int client);
    bool listenOn(std::uint16_t port);
    void journal(const std::string& line);

    const std::chrono::milliseconds m_playTime;
    int m_listen = -1;
    std::uint16_t m_port = 0;
    // Written to stop the thread.
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::string m_journalFile;
    std::thread m_thread;
};

}  // namespace qzhost
