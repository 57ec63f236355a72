#pragma once

// Shared set-up of the fuzz targets: a log back end that formats nothing further and keeps
// nothing (so that millions of runs neither fill the start-up queue nor print), a private
// working directory, and a byte reader that splits one input into the parts a target needs.

#include "log/IMessageLogger.h"
#include "log/LogGlobals.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace qzfuzz {

class DiscardingLogger : public qz::base::log::IMessageLogger {
public:
    bool registerContext(const std::shared_ptr<qz::base::log::Anchor>&, int, int) override {
        return true;
    }
    bool contextMessage(const std::shared_ptr<qz::base::log::Anchor>&, uint16_t,
                        const std::string&, uint32_t, const NDltTender::DltTender&) override {
        return true;
    }
    bool logText(const std::shared_ptr<qz::base::log::Anchor>&, const std::string&,
                 const std::string&, int, uint32_t, const NDltTender::DltTender&) override {
        return true;
    }
    bool logMessage(const std::shared_ptr<qz::base::log::Anchor>&, int,
                    const google::protobuf::MessageLite&, const NDltTender::DltTender&) override {
        return true;
    }
    bool logBinary(const std::shared_ptr<qz::base::log::Anchor>&, uint32_t, const std::string&,
                   int, uint32_t, const NDltTender::DltTender&) override {
        return true;
    }
};

// Log lines are still formatted by the contexts (that code sees the fuzzed text too), then
// dropped. Echo to standard output is switched off.
inline void quietLogging() {
    qz::base::log::setOutputMask(qz::base::log::getOutputMask() &
                                 ~uint32_t(qz::base::log::OUTPUT_ECHO));
    qz::base::log::setMessageLogger(std::make_shared<DiscardingLogger>());
}

// A fresh directory under TMPDIR (or /tmp) that becomes the working directory, so that relative
// paths named by an input resolve inside it. Removed at exit only when empty: a target that
// writes files removes them itself after each run.
inline std::string enterWorkDirectory(const char* name) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + name + ".XXXXXX";
    if (::mkdtemp(&pattern[0]) == nullptr || ::chdir(pattern.c_str()) != 0) {
        std::perror("fuzz work directory");
        std::abort();
    }
    static std::string directory;
    directory = pattern;
    std::atexit([] { ::rmdir(directory.c_str()); });
    return pattern;
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Reads an input front to back; reads past the end give zeros and empty strings.
class Input {
public:
    Input(const uint8_t* data, std::size_t size) : m_Data(data), m_Size(size) {}

    uint8_t byte() { return m_At < m_Size ? m_Data[m_At++] : 0; }
    std::size_t left() const { return m_Size - m_At; }
    // The bytes up to the next occurrence of the separator (which is skipped), or the rest.
    std::string until(const std::string& separator) {
        const std::string rest = remaining();
        const std::size_t found = rest.find(separator);
        if (found == std::string::npos) {
            m_At = m_Size;
            return rest;
        }
        m_At += found + separator.size();
        return rest.substr(0, found);
    }
    std::string remaining() const {
        return std::string(reinterpret_cast<const char*>(m_Data) + m_At, m_Size - m_At);
    }

private:
    const uint8_t* m_Data;
    std::size_t m_Size;
    std::size_t m_At = 0;
};

}  // namespace qzfuzz
