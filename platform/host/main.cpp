// qz_host: a small host process for the BL. It loads libqz_bl_sh.so, hands the BL its own
// command line (so --config+=FILE and --section.key=value work from the shell), starts it,
// serves until SIGINT or SIGTERM and stops it again.
//
// Exit status: 0 after a clean stop (and after --help), 1 when the library or its factory cannot
// be loaded, 2 when the BL did not start (no or an unreadable configuration among them), 3 when
// its stop failed, 4 when it stopped with settings it could not save.

#include "AudioPlayerStandIn.h"
#include "MiddlewareStandIn.h"
#include "HostServices.h"
#include "qz_bl/PelliumBL.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <malloc.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#ifndef QZ_BL_LIBRARY
#define QZ_BL_LIBRARY "libqz_bl_sh.so"
#endif

namespace {

const char* const CONFIG_PREFIXES[] = {"--config+=", "--config="};

const char USAGE[] =
    "usage: qz_host --config+=FILE [--config+=FILE...] [--section.key=value...]\n"
    "\n"
    "Loads the BL (libqz_bl_sh.so), starts it with these arguments and serves until SIGINT or\n"
    "SIGTERM.\n"
    "\n"
    "  --config+=FILE        a configuration file of the BL, read in order (the shipped one is\n"
    "                        etc/qz_vorel.ini; installed, etc/qz_bl/qz_vorel.ini); at least one\n"
    "  --section.key=value   overrides one key of the configuration, for example\n"
    "                        --interface.json_port=22530 or --DLT.Context='.* D0F'\n"
    "  --pellium.demo_speed=FACTOR\n"
    "                        how many times faster than real time the stand-in engine's\n"
    "                        simulated vehicle drives (default 10)\n"
    "  --IVI.audio_player_port=PORT, --IVI.middleware_port=PORT\n"
    "                        the ports of the host's audio player and head-unit middleware\n"
    "                        (default: 32440 and 22550 when they are free, else free ones;\n"
    "                        handed to the BL)\n"
    "  --IVI.speed_socket_port=PORT\n"
    "                        the BL's speed socket (21003 as shipped); a port in use is named\n"
    "                        at start with the option that gives another, as the JSON port is\n"
    "                        (--interface.json_port=PORT)\n"
    "  --help                this text\n"
    "\n"
    "The keys of the configuration are written up in the comments of etc/qz_vorel.ini and in\n"
    "the README (section \"Configuration\"); each area's keys in mgr/bl/<area>/README.md.\n"
    "\n"
    "Environment: QZ_PERSISTENCY_DIR (where settings persist; default\n"
    "$XDG_STATE_HOME/qz_bl or ~/.local/state/qz_bl), QZ_BL_LIBRARY (the library to load),\n"
    "QZ_AUDIO_PLAY_MS (how long the stand-in audio player takes per text, 150),\n"
    "QZ_ANNOUNCEMENT_STATUS=hall (the player's outcomes through the HALL), QZ_HOST_MEDIA=FOLDER\n"
    "(the removable medium the host announces). Request files, each read for the lines\n"
    "appended to it while the host runs: QZ_POS_REQUESTS (positioning: off_route,\n"
    "wrong_way on|off), QZ_TOUCH_REQUESTS (touches of the main map window),\n"
    "QZ_MIDDLEWARE_REQUESTS (the head unit: StartNavi, StopNavi, SetSystemLanguage N, ...),\n"
    "QZ_TTS_REQUESTS (the engine's speech output: announce TEXT, immediately TEXT, repeat).\n"
    "Journals: QZ_MAP_JOURNAL, QZ_TTS_JOURNAL, QZ_AUDIO_JOURNAL, QZ_MIDDLEWARE_JOURNAL.\n"
    "platform/README.md (\"The host's environment\") tells each file's lines.\n"
    "\n"
    "Exit status: 0 after a clean stop, 1 when the library cannot be loaded, 2 when the BL did\n"
    "not start, 3 when its stop failed, 4 when it stopped with settings it could not save.\n";

bool wantsHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    }
    return false;
}

// The configuration files on the command line, in order.
std::vector<std::string> configurationFiles(int argc, char** argv) {
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        for (const char* prefix : CONFIG_PREFIXES) {
            const std::size_t length = std::strlen(prefix);
            if (std::strncmp(argv[i], prefix, length) == 0) files.emplace_back(argv[i] + length);
        }
    }
    return files;
}

// Without a readable configuration the BL has no log and no deploy script, and its start fails
// with a bare number: say here what is missing.
bool configurationReadable(const std::vector<std::string>& files) {
    if (files.empty()) {
        std::fprintf(stderr,
                     "qz_host: no configuration: give one with --config+=FILE (the shipped one is "
                     "etc/qz_vorel.ini; qz_host --help tells more)\n");
        return false;
    }
    for (const std::string& file : files) {
        // Opened without waiting: a FIFO in the file's place would hold the host until a writer
        // came. The BL reads only a regular file; anything else is refused here already.
        const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            std::fprintf(stderr, "qz_host: cannot read the configuration file '%s': %s\n",
                         file.c_str(), std::strerror(errno));
            return false;
        }
        struct stat st {};
        const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        ::close(fd);
        if (!regular) {
            std::fprintf(stderr, "qz_host: cannot read the configuration file '%s': not a regular file\n",
                         file.c_str());
            return false;
        }
    }
    return true;
}

std::string joined(const std::vector<std::string>& files) {
    std::string text;
    for (const std::string& file : files) text += (text.empty() ? "'" : ", '") + file + "'";
    return text;
}

// The shipped configuration names its deploy script relative to itself through QZ_ETC_DIR: the
// folder of the last configuration file on the command line, unless the caller set it.
void exportConfigurationFolder(int argc, char** argv) {
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        for (const char* prefix : CONFIG_PREFIXES) {
            const std::size_t length = std::strlen(prefix);
            if (std::strncmp(argv[i], prefix, length) != 0) continue;
            char resolved[PATH_MAX];
            if (::realpath(argv[i] + length, resolved) == nullptr) continue;
            std::string path(resolved);
            const std::size_t slash = path.rfind('/');
            folder = slash == 0 ? std::string("/") : path.substr(0, slash);
        }
    }
    if (!folder.empty()) ::setenv("QZ_ETC_DIR", folder.c_str(), 0);
}

// The shipped configuration keeps settings in QZ_PERSISTENCY_DIR; a caller that set none (the
// main command sets one) gets the user's state folder.
void exportPersistencyFolder() {
    const char* set = std::getenv("QZ_PERSISTENCY_DIR");
    if (set != nullptr && *set != '\0') return;
    std::string folder;
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    if (state != nullptr && *state == '/') {
        folder = std::string(state) + "/qz_bl";
    } else if (home != nullptr && *home == '/') {
        folder = std::string(home) + "/.local/state/qz_bl";
    }
    if (!folder.empty()) ::setenv("QZ_PERSISTENCY_DIR", folder.c_str(), 1);
}

// The process runs about a hundred threads, most of them agents that wake now and then. glibc
// gives each thread that allocates an arena of its own, up to eight per core, and keeps what
// an arena once held: with 97 arenas the heap held nearly three times the memory in use. Four
// arenas keep the busy threads (the JSON loop, the main manager, the engine) apart and the
// rest shared; MALLOC_ARENA_MAX in the environment, which glibc reads itself, wins.
const int MALLOC_ARENAS = 4;

void limitMallocArenas() {
    const char* set = std::getenv("MALLOC_ARENA_MAX");
    if (set != nullptr && *set != '\0') return;
    ::mallopt(M_ARENA_MAX, MALLOC_ARENAS);
}

}  // namespace

int main(int argc, char** argv) {
    limitMallocArenas();
    // Blocked before the BL starts its threads, so that they inherit the mask and only sigwait
    // below receives the two signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    if (wantsHelp(argc, argv)) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    const std::vector<std::string> configuration = configurationFiles(argc, argv);
    if (!configurationReadable(configuration)) return 2;
    exportConfigurationFolder(argc, argv);
    exportPersistencyFolder();

    const char* library = std::getenv("QZ_BL_LIBRARY");
    if (library == nullptr || *library == '\0') library = QZ_BL_LIBRARY;
    void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
    std::string firstError = handle == nullptr ? ::dlerror() : "";
#ifdef QZ_BL_BUILD_LIBRARY
    // A sanitizer runtime that intercepts dlopen makes itself the caller, so the host's own run
    // path is not searched: fall back to the library the host was built with.
    if (handle == nullptr && std::strchr(library, '/') == nullptr) {
        handle = ::dlopen(QZ_BL_BUILD_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    }
#endif
    if (handle == nullptr) {
        std::fprintf(stderr, "qz_host: cannot load %s: %s\n", library, firstError.c_str());
        return 1;
    }
    using Factory = qz::sdk::PelliumBL* (*)();
    auto factory = reinterpret_cast<Factory>(::dlvsym(handle, "qz_sdk_createPelliumBL", "QZ_BL_SH_1.0"));
    if (factory == nullptr) {
        std::fprintf(stderr, "qz_host: %s has no qz_sdk_createPelliumBL@QZ_BL_SH_1.0\n", library);
        return 1;
    }
    qz::sdk::PelliumBL* bl = factory();
    if (bl == nullptr) {
        std::fprintf(stderr, "qz_host: qz_sdk_createPelliumBL returned nothing\n");
        return 1;
    }

    // The host's own services; the BL attaches them when its deployment is up.
    auto services = std::make_unique<qzhost::HostServices>(*bl);
    // The local audio player the BL speaks its announcements through; it outlives the BL,
    // which is told its port unless the command line names one.
    // With QZ_ANNOUNCEMENT_STATUS=hall the player's statuses reach the BL through the HALL's
    // announcement status instead of the player's connection; the relay forgets the services
    // before they go, since the player outlives them.
    struct StatusRelay {
        std::mutex mutex;
        qzhost::HostServices* services = nullptr;
    };
    auto relay = std::make_shared<StatusRelay>();
    relay->services = services.get();
    qzhost::AudioPlayerStandIn::StatusSink statusSink;
    if (const char* road = std::getenv("QZ_ANNOUNCEMENT_STATUS"); road != nullptr &&
                                                                std::string(road) == "hall") {
        statusSink = [relay](std::int32_t status) {
            std::lock_guard<std::mutex> lock(relay->mutex);
            if (relay->services != nullptr) relay->services->announceStatus(status);
        };
    }
    auto releaseServices = [&services, relay] {
        {
            std::lock_guard<std::mutex> lock(relay->mutex);
            relay->services = nullptr;
        }
        services.reset();
    };
    const std::uint16_t askedPort = qzhost::AudioPlayerStandIn::portFromArguments(argc, argv);
    // How long the stand-in player takes for one text (QZ_AUDIO_PLAY_MS, 150 ms unless set).
    long playMs = 150;
    if (const char* play = std::getenv("QZ_AUDIO_PLAY_MS"); play != nullptr) {
        char* end = nullptr;
        const long asked = std::strtol(play, &end, 10);
        if (end != play && *end == '\0' && asked >= 0 && asked <= 60000) playMs = asked;
    }
    qzhost::AudioPlayerStandIn audioPlayer(askedPort, std::chrono::milliseconds(playMs), statusSink);
    // The vector form takes every entry: the program name stays out.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (askedPort == 0 && audioPlayer.listening())
        arguments.push_back("--IVI.audio_player_port=" + std::to_string(audioPlayer.port()));
    // The head unit's middleware, likewise.
    const std::uint16_t middlewarePort = qzhost::MiddlewareStandIn::portFromArguments(argc, argv);
    qzhost::MiddlewareStandIn middleware(middlewarePort);
    if (middlewarePort == 0 && middleware.listening())
        arguments.push_back("--IVI.middleware_port=" + std::to_string(middleware.port()));
    bl->setArguments(arguments);
    int started = 2;
    try {
        started = bl->start();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qz_host: start failed: %s\n", e.what());
    }
    if (started != 0) {
        std::fprintf(stderr,
                     "qz_host: the BL did not start (%d) with the configuration %s; its log "
                     "(DLT) and the lines above tell why\n",
                     started, joined(configuration).c_str());
        bl->stop();
        releaseServices();
        bl->release();
        return 2;
    }
    std::fprintf(stderr, "qz_host: BL started; SIGINT or SIGTERM stops it\n");

    int received = 0;
    while (sigwait(&stopSignals, &received) != 0) {
    }
    std::fprintf(stderr, "qz_host: %s received, stopping\n", received == SIGINT ? "SIGINT" : "SIGTERM");
    int stopped = 0;
    try {
        stopped = bl->stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qz_host: stop failed: %s\n", e.what());
        releaseServices();
        bl->release();
        return 3;
    }
    releaseServices();
    bl->release();
    if (stopped != 0) {
        std::fprintf(stderr, "qz_host: stopped with settings that could not be saved (%d)\n", stopped);
        return 4;
    }
    // The library stays loaded: its exit hooks run at process exit.
    return 0;
}
