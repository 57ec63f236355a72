#pragma once

// Test support for the file stores: a fixture that points "main"/"PersistencyPath" at a fresh
// temporary directory and captures the log lines of each test.

#include "config/Configuration.h"
#include "qztest/LogCapture.h"
#include "qztest/TempDir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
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

}  // namespace persisttest
