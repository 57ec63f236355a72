/*
 * Hooks tests into the configuration library's log and timing output and prepares inputs for its
 * loaders. Each capture class installs an observer in its constructor that appends to its own
 * vector, and its destructor passes nullptr, not an earlier observer, so captures of one kind
 * should not overlap.
 */
#include "ConfigTestSupport.h"

#include "ConfigLog.h"
#include "config/EncryptionFilterBase.h"
#include "config/IConfiguration.h"

namespace qz {
namespace base {
namespace config {
namespace test {

LogCapture::LogCapture() {
    // The callback holds this, so the object must keep its address while the observer is set.
    detail::setLogObserver([this](const std::string& context, int level, const std::string& text) {
        m_Lines.push_back(LogLine{context, level, text});
    });
}

LogCapture::~LogCapture() { detail::setLogObserver(nullptr); }

std::size_t LogCapture::count(int level, const std::string& fragment) const {
    std::size_t n = 0;
    for (const LogLine& line : m_Lines) {
        if (line.level == level && line.text.find(fragment) != std::string::npos) {
            ++n;
        }
    }
    return n;
}

std::size_t LogCapture::count(int level) const {
    std::size_t n = 0;
    for (const LogLine& line : m_Lines) {
        n += line.level == level ? 1 : 0;
    }
    return n;
}

std::string LogCapture::all() const {
    std::string text;
    for (const LogLine& line : m_Lines) {
        text += line.context + " [" + std::to_string(line.level) + "] " + line.text + "\n";
    }
    return text;
}

KpiCapture::KpiCapture() {
    detail::setKpiObserver(
        [this](const std::string& monitor, const std::string& event, const std::string&) {
            // Other events of a timing are ignored, so it counts as started even if it doesn't
            // finish.
            if (event == "start") {
                m_Started.push_back(monitor);
            }
        });
}

KpiCapture::~KpiCapture() { detail::setKpiObserver(nullptr); }

bool KpiCapture::started(const std::string& monitor) const {
    for (const std::string& name : m_Started) {
        if (name == monitor) {
            return true;
        }
    }
    return false;
}

Arguments::Arguments(std::vector<std::string> arguments) : m_Arguments(std::move(arguments)) {
    for (std::string& argument : m_Arguments) {
        // Points into the strings in m_Arguments, which must not be resized or replaced
        // afterwards.
        m_Pointers.push_back(&argument[0]);
    }
    // Closes the list with null as main's argv does; argc() subtracts this entry.
    m_Pointers.push_back(nullptr);
}

std::string scramble(const std::string& plain) {
    std::string body = plain;
    crypt::EncryptionFilterBase scrambler;
    // Encoding works in place. Empty text skips it and yields the marker alone.
    if (!body.empty()) {
        scrambler.encode(&body[0], body.size());
    }
    return std::string(reinterpret_cast<const char*>(crypt::SCRAMBLED_FILE_MARKER),
                       crypt::SCRAMBLED_FILE_MARKER_SIZE) +
           body;
}

std::vector<std::string> elementsOf(const IConfiguration& configuration, const std::string& section,
                                    const std::string& key) {
    const ISectionPtr& s = configuration.getSection(section);
    // Asked first because get() on an absent key returns an empty value, which would look like a
    // key without elements.
    if (!s->contains(key)) {
        return {"<missing>"};
    }
    std::vector<std::string> elements;
    const IValuePtr value = s->get(key);
    for (std::size_t i = 0; i < value->size(); ++i) {
        elements.push_back(value->get(i, ""));
    }
    return elements;
}

}  // namespace test
}  // namespace config
}  // namespace base
}  // namespace qz
