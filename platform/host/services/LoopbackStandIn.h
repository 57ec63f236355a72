#pragma once

// What the host's stand-ins for local TCP services of the head unit (the audio player, the
// middleware) share: a server on the loopback address that serves one connection at a time on
// a thread of its own, a journal of what it did (standard error and, when the environment
// variable the stand-in names holds a file name, one line each appended to that file), and the
// port choice: the one a host command line asks for, else the usual one when it is free and
// else any, so that hosts side by side each reach their own.

#include <cstdint>
#include <string>
#include <thread>

namespace qzhost {

class LoopbackStandIn {
public:
    LoopbackStandIn(const LoopbackStandIn&) = delete;
    LoopbackStandIn& operator=(const LoopbackStandIn&) = delete;

    bool listening() const { return m_listen >= 0; }
    // Where it listens (0 when it does not).
    std::uint16_t port() const { return m_port; }

    // The port a host command line asks for with the option ("--IVI.audio_player_port="), else 0.
    static std::uint16_t portFromArguments(int argc, char** argv, const char* option);

protected:
    // `what` names the stand-in in its lines ("audio player").
    LoopbackStandIn(const char* what, const char* journalVariable);
    // The derived stand-in calls end() first: its thread uses the derived object.
    virtual ~LoopbackStandIn();

    // Listens on the port (0: `usual` when free, else any) and starts serving; a refusal names
    // the host option that gives another port.
    void begin(std::uint16_t port, std::uint16_t usual, const char* option);
    // Stops the thread and waits for it.
    void end();
    // One connection; returns false when the host stops (the wake descriptor became readable),
    // true when the peer went away.
    virtual bool serve(int client) = 0;
    // Readable once the host stops.
    int wakeDescriptor() const { return m_wakeRead; }
    void journal(const std::string& line);

private:
    void run();
    bool listenOn(std::uint16_t port);

    const std::string m_what;
    std::string m_journalFile;
    int m_listen = -1;
    std::uint16_t m_port = 0;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::thread m_thread;
};

}  // namespace qzhost
