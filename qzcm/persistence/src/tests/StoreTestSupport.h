#pragma once

// Test support for the file stores: a log recorder that keeps every text line, and a fixture
// that points "main"/"PersistencyPath" at a fresh temporary directory.

#include "config/Configuration.h"
#include "log/Context.h"
#include "log/IMessageLogger.h"
#include "log/LogGlobals.h"
#include "qztest/TempDir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace persisttest {

struct LogLine {
    std::string context;
    int level;
    std::string text;
};

// Routes the process's log lines here while it lives.
class LogRecorder {
public:
    LogRecorder() : m_Logger(std::make_shared<Logger>()) {
        qz::base::log::setOutputMask(qz::base::log::DEFAULT_MASK &
                                     ~uint32_t(qz::base::log::OUTPUT_ECHO));
        qz::base::log::ensureGlobalContextLogging();
        qz::base::log::setMessageLogger(m_Logger);
    }
    ~LogRecorder() { qz::base::log::setMessageLogger(nullptr); }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    std::vector<LogLine> lines() const { return m_Logger->lines(); }

    std::vector<std::string> texts(int level) const {
        std::vector<std::string> out;
        for (const LogLine& line : lines()) {
            if (line.level == level) out.push_back(line.text);
        }
        return out;
    }

    bool has(int level, const std::string& text) const {
        const std::vector<std::string> all = texts(level);
        return std::find(all.begin(), all.end(), text) != all.end();
    }

    bool hasPart(int level, const std::string& part) const {
        for (const std::string& text : texts(level)) {
            if (text.find(part) != std::string::npos) return true;
        }
        return false;
    }

private:
    class Logger : public qz::base::log::IMessageLogger {
    public:
        bool registerContext(const std::shared_ptr<qz::base::log::Anchor>&, int, int) override {
            return true;
        }
        bool contextMessage(const std::shared_ptr<qz::base::log::Anchor>&, uint16_t,
                            const std::string&, uint32_t, const NDltTender::DltTender&) override {
            return true;
        }
        bool logText(const std::shared_ptr<qz::base::log::Anchor>& anchor,
                     const std::string& text, const std::string&, int level, uint32_t,
                     const NDltTender::DltTender&) override {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Lines.push_back({anchor ? anchor->name() : std::string(), level, text});
            return true;
        }
        bool logMessage(const std::shared_ptr<qz::base::log::Anchor>&, int,
                        const google::protobuf::MessageLite&,
                        const NDltTender::DltTender&) override {
            return true;
        }
        bool logBinary(const std::shared_ptr<qz::base::log::Anchor>&, uint32_t,
                       const std::string&, int, uint32_t, const NDltTender::DltTender&) override {
            return true;
        }
        std::vector<LogLine> lines() const {
            std::lock_guard<std::mutex> lock(m_Mutex);
            return m_Lines;
        }

    private:
        mutable std::mutex m_Mutex;
        std::vector<LogLine> m_Lines;
    };

    std::shared_ptr<Logger> m_Logger;
};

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
    LogRecorder m_Log;
};

}  // namespace persisttest
