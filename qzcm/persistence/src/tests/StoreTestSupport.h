#pragma once

// Test support for the file stores: a fixture that points "main"/"PersistencyPath" at a fresh
// temporary directory and captures the log lines of each test, and a small tmpfs that makes a
// folder full or read-only.

#include "config/Configuration.h"
#include "qztest/LogCapture.h"
#include "qztest/TempDir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace persisttest {

inline void setPersistencyPath(const std::string& directory) {
    qz::base::config::Configuration::clear();
    qz::base::config::Configuration::loadString("[main]\nPersistencyPath = " + directory + "\n");
}

// A temporary persistency directory "<tmp>/persist" (not created) configured for each test.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override { setPersistencyPath(directory()); }
    void TearDown() override { qz::base::config::Configuration::clear(); }

    std::string directory() const { return m_Temp.file("persist"); }
    std::string fileOf(const std::string& key) const {
        return directory() + "/ByteVector.DataVector-" + key + ".persistency.bin";
    }
    static std::vector<std::uint8_t> bytes(const std::string& text) {
        return std::vector<std::uint8_t>(text.begin(), text.end());
    }
    static bool exists(const std::string& path) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0;
    }
    static unsigned mode(const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777u) : 0u;
    }
    // The entries directly in a directory, sorted.
    static std::vector<std::string> entries(const std::string& directory) {
        std::vector<std::string> out;
        if (DIR* dir = ::opendir(directory.c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") out.push_back(name);
            }
            ::closedir(dir);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    qztest::TempDir m_Temp;
    qztest::LogCapture m_Log;
};

// A tmpfs of a few pages mounted on a directory (made when missing) for as long as the object
// lives, filled up or remounted read-only on request. The process takes a mount namespace of
// its own when it still can (while it has one thread), so that not even a crash leaves the
// mount behind; the destructor unmounts it in any case. Mounting needs root: without it the
// object is not mounted, and a test skips.
class SmallFolder {
public:
    explicit SmallFolder(const std::string& path, std::size_t bytes = 64 * 1024)
        : m_Path(path), m_Options("size=" + std::to_string(bytes) + ",mode=0700") {
        static const bool ownNamespace = ::unshare(CLONE_NEWNS) == 0 &&
                                         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        (void)ownNamespace;
        ::mkdir(path.c_str(), 0700);
        m_Mounted = ::mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, m_Options.c_str()) == 0;
        if (!m_Mounted) m_Error = std::strerror(errno);
    }
    ~SmallFolder() {
        if (m_Mounted) ::umount2(m_Path.c_str(), MNT_DETACH);
    }
    SmallFolder(const SmallFolder&) = delete;
    SmallFolder& operator=(const SmallFolder&) = delete;

    bool mounted() const { return m_Mounted; }
    // Why the mount failed; "" when it did not.
    const std::string& error() const { return m_Error; }
    static bool mayMount() { return ::geteuid() == 0; }

    // Takes every free page with a filler file; true when the folder is full.
    bool fill() {
        const int fd = ::open((m_Path + "/filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        const std::string page(4096, 'f');
        ssize_t put = 0;
        do {
            put = ::write(fd, page.data(), page.size());
        } while (put > 0);
        const bool full = put < 0 && errno == ENOSPC;
        ::close(fd);
        return full;
    }
    // Gives the filler's space back.
    bool makeRoom() { return ::unlink((m_Path + "/filler").c_str()) == 0; }
    bool setReadOnly(bool readOnly) {
        const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
        return ::mount(nullptr, m_Path.c_str(), nullptr, flags, m_Options.c_str()) == 0;
    }

private:
    std::string m_Path;
    std::string m_Options;
    bool m_Mounted = false;
    std::string m_Error;
};

// A SmallFolder on the path, or the test skips (without root) or fails (with it).
#define QZ_SMALL_FOLDER(name, path)                                                        \
    persisttest::SmallFolder name(path);                                                   \
    if (!name.mounted()) {                                                                 \
        if (!persisttest::SmallFolder::mayMount()) GTEST_SKIP() << "mounting needs root";  \
        FAIL() << "tmpfs mount on " << (path) << " failed: " << name.error();              \
    }

}  // namespace persisttest
