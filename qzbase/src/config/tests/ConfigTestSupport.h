#pragma once

// Helpers of the configuration tests: capture of the library's log lines and load timings,
// argument vectors, and scrambled files made with the library's own writer.

#include <string>
#include <vector>

namespace qz {
namespace base {
namespace config {

class IConfiguration;

namespace test {

struct LogLine {
    std::string context;
    int level;
    std::string text;
};

// Records every log line of the configuration library while it exists.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return m_Lines; }
    // Lines of that level whose text contains the fragment.
    std::size_t count(int level, const std::string& fragment) const;
    bool has(int level, const std::string& fragment) const { return count(level, fragment) > 0; }
    // Lines of that level.
    std::size_t count(int level) const;
    // Every text, one per line, for failure messages.
    std::string all() const;

private:
    std::vector<LogLine> m_Lines;
};

// Records the names of the load timings started while it exists.
class KpiCapture {
public:
    KpiCapture();
    ~KpiCapture();
    KpiCapture(const KpiCapture&) = delete;
    KpiCapture& operator=(const KpiCapture&) = delete;

    bool started(const std::string& monitor) const;

private:
    std::vector<std::string> m_Started;
};

// argv-style view of a list of arguments (program name first).
class Arguments {
public:
    explicit Arguments(std::vector<std::string> arguments);
    int argc() const { return static_cast<int>(m_Pointers.size()) - 1; }
    char** argv() { return m_Pointers.data(); }

private:
    std::vector<std::string> m_Arguments;
    std::vector<char*> m_Pointers;
};

// Every element of the key in the section, or {"<missing>"} without the key.
std::vector<std::string> elementsOf(const IConfiguration& configuration, const std::string& section,
                                    const std::string& key);

// The file marker followed by the scrambled text.
std::string scramble(const std::string& plain);

}  // namespace test
}  // namespace config
}  // namespace base
}  // namespace qz
