#pragma once

// The daemon as the DLT library of this process uses it: the process under test reaches it
// through DLT_PIPE_DIR, so the fixture must start before the first call into the DLT library.
// What the daemon forwards is read back with the DLT library's own file reader.

#include "qztest/DltDaemon.h"
#include "qztest/DltMessages.h"

#include <functional>
#include <string>
#include <vector>

namespace qztest {

class DltDaemonFixture : public DltDaemon {
public:
    // Needs no converter: the messages are read with the DLT library.
    static bool available() { return access(DAEMON, X_OK) == 0 && access(RECEIVER, X_OK) == 0; }

    bool start(std::string& error, bool withReceiver = true) {
        Setup setup;
        setup.extraConfig = "SendContextRegistration = 1\nTimeOutOnSend = 4\nRingbufferMinSize = 500000\n"
                            "RingbufferMaxSize = 10000000\nRingbufferStepSize = 500000\n";
        setup.waitForReceiver = false;
        if (!DltDaemon::start(error, setup, withReceiver)) return false;
        exportToLibrary();
        return true;
    }

    // Log messages received so far from the given application.
    std::vector<DltReceived> received(const std::string& application) const {
        return readDltMessages(output(), application);
    }

    // Waits (at most 20 s) until the messages received from application satisfy done.
    std::vector<DltReceived> waitFor(const std::string& application,
                                     const std::function<bool(const std::vector<DltReceived>&)>& done) const {
        std::vector<DltReceived> messages;
        waitUntil([&] {
            messages = received(application);
            return done(messages);
        }, std::chrono::seconds(20));
        return messages;
    }
};

}  // namespace qztest
