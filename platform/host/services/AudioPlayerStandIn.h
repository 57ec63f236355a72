#pragma once

// The head unit's local audio player as the stand-in host offers it: a TCP server on the
// loopback address that takes the BL's frames (uint16 type, uint16 payload size, payload,
// little-endian: 0 voice settings, 1 a text to speak, 2 stop), "plays" each text for a short
// while and answers one status word per text: 0x0802 (played) or, when a stop came first,
// 0x0804 (aborted); given a status sink, it hands the status to the sink instead (the head
// unit's HALL then reports it). Nothing is heard; what it plays is written to standard error
// and, when QZ_AUDIO_JOURNAL names a file, appended to it one line each ("speak <text>",
// "settings <value>", "stop", "played", "aborted"). One connection at a time; a port in use is
// reported and the host goes on without a player; with no port asked for, a host takes the
// usual one when it is free and else any, so that hosts side by side each speak to their own.

#include "LoopbackStandIn.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace qzhost {

class AudioPlayerStandIn : public LoopbackStandIn {
public:
    static constexpr std::uint16_t DEFAULT_PORT = 32440;

    // Where the statuses go instead of the connection: the head unit's HALL reports them
    // (the status 0-4, on the player's thread).
    typedef std::function<void(std::int32_t)> StatusSink;

    // Port 0: DEFAULT_PORT when it is free, else one the system picks.
    AudioPlayerStandIn(std::uint16_t port, std::chrono::milliseconds playTime,
                       StatusSink statusSink = nullptr);
    ~AudioPlayerStandIn() override;

    // The port a host command line asks for ("--IVI.audio_player_port=N"), else 0.
    static constexpr const char* PORT_OPTION = "--IVI.audio_player_port=";
    static std::uint16_t portFromArguments(int argc, char** argv) {
        return LoopbackStandIn::portFromArguments(argc, argv, PORT_OPTION);
    }

private:
    bool serve(int client) override;
    // False when the peer went away.
    bool report(int client, std::uint16_t status);

    const std::chrono::milliseconds m_playTime;
    const StatusSink m_statusSink;
};

}  // namespace qzhost
