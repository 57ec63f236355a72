// Test helper: writes ever new values of one key until it is killed.
//   qzcm_persistence_writer <persistency directory> <bl|digest> <key>
// After its first completed write it writes one byte to standard output, so that the test
// kills it only once a file exists.

#include "TestValues.h"
#include "blpersistency/FilePersistency.h"
#include "config/Configuration.h"
#include "log/Context.h"
#include "log/LogGlobals.h"
#include "persistency/FilePersistence.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <directory> <bl|digest> <key>\n", argv[0]);
        return 2;
    }
    // Standard output is the test's signal: log lines written before logging starts (the
    // load's timing record among them) must not be echoed there.
    qz::base::log::setOutputMask(qz::base::log::DEFAULT_MASK & ~uint32_t(qz::base::log::OUTPUT_ECHO));
    qz::base::config::Configuration::loadString(std::string("[main]\nPersistencyPath = ") +
                                                argv[1] + "\n");
    const bool digest = std::strcmp(argv[2], "digest") == 0;
    const std::string key = argv[3];

    bool signalled = false;
    for (std::uint32_t seed = static_cast<std::uint32_t>(getpid());; ++seed) {
        // Sizes from a few bytes to about 300 KiB, so that kills land inside long writes too.
        const std::size_t length = 8 + (seed * 2654435761u) % (300 * 1024);
        const auto value = persisttest::makeValue(seed, length);
        const bool ok = digest ? qz::mgr::system::persistence::FilePersistence(key).write(value)
                               : bl::mgr::persistency::FilePersistency(key).write(value);
        if (!ok) return 1;
        if (!signalled) {
            signalled = ::write(STDOUT_FILENO, "w", 1) == 1;
            if (!signalled) return 1;
        }
    }
}
