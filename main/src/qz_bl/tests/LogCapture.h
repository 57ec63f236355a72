#pragma once

// Collects what the log system writes through a named log callback, so that a test can wait
// for a line's text. Start the BL with "--DLT.LogCallback=" + LogCapture::NAME. The logging
// keeps the callback for the rest of the process, so there is one capture per process.

#include "log/Logger.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace qztest_bl {

class LogCapture {
public:
    static constexpr const char* NAME = "bl_test_capture";

    static LogCapture& instance() {
        static LogCapture* capture = new LogCapture;  // the log system may call it until exit
        return *capture;
    }

    // True once the text has been logged; waits at most ten seconds for it.
    bool waitFor(const std::string& text) {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Changed.wait_for(lock, std::chrono::seconds(10),
                                  [&] { return m_Bytes.find(text) != std::string::npos; });
    }
    bool contains(const std::string& text) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Bytes.find(text) != std::string::npos;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Bytes.clear();
    }

private:
    LogCapture() {
        qz::base::log::Logger::registerCallback(NAME, [this](const uint8_t* data, uint32_t length) {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Bytes.append(reinterpret_cast<const char*>(data), length);
            m_Changed.notify_all();
        });
    }

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::string m_Bytes;
};

}  // namespace qztest_bl
