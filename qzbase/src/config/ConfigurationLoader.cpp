/*
 * Reads configuration text and writes its settings into a ConfigurationImpl. Files, streams,
 * strings and command line options all end in assign, which splits off the section, substitutes
 * placeholders, stores the value and, for a chain key in main, loads the named file through a
 * child Loader. Lines take effect in reading order, so references see only what was stored before
 * them. A file is first tried in memory and, if declined there, read through stream filters.
 * Parent and child loaders share the target and a record of open files that stops cycles and deep
 * nesting.
 */
#include "ConfigurationLoader.h"

#include "ConfigLog.h"
#include "DecryptionFilters.h"
#include "config/SecretSettings.h"
#include "os/File.h"
#include "os/Path.h"
#include "strings/StringUtils.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <vector>

namespace qz {
namespace base {
namespace config {

namespace {

const char* const BLANKS = " \t";
// Lines are split at the newline only, so the carriage return of a CRLF file is still there and
// has to be trimmed.
const char* const LINE_SPACE = " \t\r\n";
const std::string BOM(strings::UTF8_BOM);

// The status covers a whole value and never drops back, so one placeholder resolved later does not
// hide an earlier one that ranks higher.
void raise(ConfigurationImpl::Loader::SubstResult& status,
           ConfigurationImpl::Loader::SubstResult level) {
    status = std::max(status, level);
}

// Resolves links and dot segments so that two spellings of one file compare equal in the record of
// open files; falls back to the path as given when realpath fails.
std::string canonicalPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// Keeps a file on the record of open files while it is being loaded.
class OpenFileGuard {
public:
    // The caller must have checked that the path is not on record yet; otherwise the inner guard's
    // destructor would remove the entry of the outer one.
    OpenFileGuard(std::set<std::string>& openFiles, unsigned& depth, const std::string& path)
        : m_OpenFiles(openFiles), m_Depth(depth), m_Path(path) {
        m_OpenFiles.insert(m_Path);
        ++m_Depth;
    }
    ~OpenFileGuard() {
        m_OpenFiles.erase(m_Path);
        --m_Depth;
    }
    OpenFileGuard(const OpenFileGuard&) = delete;
    OpenFileGuard& operator=(const OpenFileGuard&) = delete;

private:
    std::set<std::string>& m_OpenFiles;
    unsigned& m_Depth;
    std::string m_Path;
};

}  // namespace

// Creating a loader also creates main in the target, even if nothing is read afterwards. Settings
// go there until a section heading appears.
ConfigurationImpl::Loader::Loader(ConfigurationImpl& target, bool replaceMissingWithEmpty,
                                  bool expandEnvironment)
    : m_Target(target),
      m_ReplaceMissingWithEmpty(replaceMissingWithEmpty),
      m_ExpandEnvironment(expandEnvironment),
      m_Current(target.getOrCreateSection("main")),
      m_Chain(std::make_shared<ChainState>()) {}

// Makes a loader for a chained file. It starts in main again, whatever section the parent is in,
// and the parent's current section is untouched by headings in the child. The file name is not
// taken over; loadFile sets it.
ConfigurationImpl::Loader::Loader(const Loader& parent)
    : m_Target(parent.m_Target),
      m_ReplaceMissingWithEmpty(parent.m_ReplaceMissingWithEmpty),
      m_ExpandEnvironment(parent.m_ExpandEnvironment),
      m_Current(parent.m_Target.getOrCreateSection("main")),
      m_Chain(parent.m_Chain) {}

void ConfigurationImpl::Loader::parseCommandLine(int argc, char* argv[]) {
    if (!argv) {
        return;
    }
    std::vector<std::string> arguments;
    for (int index = 1; index < argc; ++index) {
        // A null entry becomes an empty string and is not skipped, so that the indexes of
        // arguments and shown stay in step.
        arguments.push_back(argv[index] ? std::string(argv[index]) : std::string());
    }
    // The warnings show what a log may show of them.
    const std::vector<std::string> shown = maskedArguments(arguments);
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        m_Line = static_cast<int>(index) + 1;
        parseOption(arguments[index], shown[index]);
    }
}

// Uses the argument itself for the setting and shown only for the log. The first equals sign
// splits: --net.port=80 sets port in section net to 80, --a=b=c gives a the value b=c, and a bare
// --verbose is stored as true. The question marks of file lines have no meaning here, but a plus
// before the equals sign still appends.
void ConfigurationImpl::Loader::parseOption(const std::string& argument, const std::string& shown) {
    if (argument.empty()) {
        return;
    }
    if (argument.compare(0, 2, "--") != 0) {
        detail::configurationLog().warn("skipping invalid command line option: '%s'",
                                        shown.c_str());
        return;
    }
    const std::string option = argument.substr(2);
    const std::size_t equals = option.find('=');
    if (equals == std::string::npos) {
        assign(option, "true", true, true);
    } else {
        assign(option.substr(0, equals), option.substr(equals + 1), true, true);
    }
}

void ConfigurationImpl::Loader::parseStream(std::istream& in) {
    detail::KpiMonitor kpi(detail::loaderKpiLog(), "ProcessFile", 1000);
    kpi.start(m_FileName);
    m_FirstLine = true;
    std::string line;
    while (std::getline(in, line)) {
        ++m_Line;
        parseLine(std::move(line));
        // The string was moved from, so it is brought back to a known state before getline uses it
        // again.
        line.clear();
    }
    kpi.stop(m_FileName);
    kpi.report();
}

// Works on a buffer that need not end in a newline or a terminator. For "a=1\nb=2" with size 7 the
// first newline is at 3, the next line starts at 4, and as no other is found the second line runs
// to 7; start then becomes 8 and the loop ends.
void ConfigurationImpl::Loader::parseText(const char* data, std::size_t size) {
    detail::KpiMonitor kpi(detail::loaderKpiLog(), "ProcessFile", 1000);
    kpi.start(m_FileName);
    m_FirstLine = true;
    std::size_t start = 0;
    while (start < size) {
        const char* end = static_cast<const char*>(std::memchr(data + start, '\n', size - start));
        const std::size_t stop = end ? static_cast<std::size_t>(end - data) : size;
        ++m_Line;
        parseLine(std::string(data + start, stop - start));
        start = stop + 1;
    }
    kpi.stop(m_FileName);
    kpi.report();
}

void ConfigurationImpl::Loader::parseLine(std::string line) {
    if (m_FirstLine) {
        m_FirstLine = false;
        // Only the first line can carry the byte order mark; left in place it would become part of
        // the first key or hide a section heading.
        if (line.compare(0, BOM.size(), BOM) == 0) {
            line.erase(0, BOM.size());
        }
    }
    if (line.empty() || line[0] == '#' || line[0] == '\0' || line[0] == '\r' || line[0] == '\n') {
        return;
    }
    // The first # ends the line wherever it stands, so color=#fff leaves an empty value. A # can
    // still arrive through substitution, which happens later.
    const std::size_t comment = line.find('#');
    if (comment != std::string::npos) {
        line.erase(comment);
    }
    strings::trim(line, LINE_SPACE);
    if (line.empty()) {
        return;
    }
    // All brackets at both ends are removed, so [[net]] and [net] name the same section, and []
    // gives the empty name.
    if (line[0] == '[') {
        std::string name = line;
        name.erase(0, name.find_first_not_of('['));
        const std::size_t last = name.find_last_not_of(']');
        name.erase(last == std::string::npos ? 0 : last + 1);
        m_Current = m_Target.getOrCreateSection(name);
        return;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
        if (m_FileName.empty()) {
            detail::configurationLog().error("missing '=' sign in \"%s\"", line.c_str());
        } else {
            detail::configurationLog().error("missing '=' sign line %d file \"%s\"", m_Line,
                                             m_FileName.c_str());
        }
        return;
    }
    std::string key = line.substr(0, equals);
    std::string value = line.substr(equals + 1);
    bool overwrite = true;
    bool unconditional = true;
    // A question mark before the equals sign (key?=v) keeps an existing value; one directly after
    // it (key=?v) stores the value only if its placeholders resolve. The key is looked at first,
    // so in key?=?v the second mark stays part of the value.
    if (!key.empty() && key.back() == '?') {
        key.pop_back();
        overwrite = false;
    } else if (!value.empty() && value.front() == '?') {
        value.erase(0, 1);
        unconditional = false;
    }
    assign(std::move(key), std::move(value), overwrite, unconditional);
}

// Stores one setting. The order matters: the plus signs come off the end of the key before blanks
// are trimmed and the section is split off, and substitution runs before the decision whether a
// conditional line counts.
void ConfigurationImpl::Loader::assign(std::string key, std::string value, bool overwrite,
                                       bool unconditional) {
    bool append = false;
    while (!key.empty() && key.back() == '+') {
        key.pop_back();
        append = true;
    }
    strings::trimRight(key, BLANKS);

    ISectionPtr target = m_Current;
    // The last dot separates section and key, so a.b.c=1 sets c in section a.b. The section is
    // only used for this setting; m_Current does not change.
    const std::size_t dot = key.rfind('.');
    if (dot != std::string::npos) {
        std::string sectionName = key.substr(0, dot);
        strings::trim(sectionName, BLANKS);
        target = m_Target.getOrCreateSection(sectionName);
        key.erase(0, dot + 1);
    }

    strings::trimLeft(value, BLANKS);
    SubstResult status = SUBST_NONE;
    value = substitute(value, status);

    // An unconditional line is stored even when the value is empty or a placeholder was missing. A
    // conditional one needs text left over and no missing placeholder.
    const bool accepted = unconditional || (!value.empty() && status != SUBST_MISSING);
    if (accepted) {
        if (append) {
            target->append(key, value);
        } else {
            target->set(key, value, overwrite);
        }
    }

    // A conditional chain line whose path did not resolve must not load whatever the
    // unresolved path happens to name.
    if (accepted && target->getName() == "main" && isChainKey(key)) {
        // The chained file is read right here, before the next line of this one, so settings
        // further down can override what it brought in.
        chain(value, isBinaryChainKey(key));
    }
}

// Environment placeholders go first, so a variable whose text contains ${net.port} has that
// reference resolved in the second pass. The status reports on both passes together.
std::string ConfigurationImpl::Loader::substitute(const std::string& value, SubstResult& status) {
    std::string result = value;
    if (m_ExpandEnvironment) {
        result = strings::substitute(result, "%", "%", [&status](const std::string& placeholder) {
            std::string name = placeholder;
            strings::trimRight(name, BLANKS);
            const char* variable = std::getenv(name.c_str());
            // A variable that is set but empty counts as resolved. An unset one becomes empty text
            // whatever m_ReplaceMissingWithEmpty says; that flag governs only the ${ } references.
            if (variable) {
                raise(status, SUBST_DONE);
                return std::string(variable);
            }
            raise(status, SUBST_MISSING);
            return std::string();
        });
    }
    return strings::substitute(result, "${", "}", [this, &status](const std::string& name) {
        return resolveReference(name, status);
    });
}

// A name without a dot is looked up in the section being read, ${net.port} in section net. That
// section is created if it does not exist yet, so asking for it leaves an empty one in the target.
std::string ConfigurationImpl::Loader::resolveReference(const std::string& name,
                                                        SubstResult& status) {
    ISectionPtr section = m_Current;
    std::string key = name;
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos) {
        section = m_Target.getOrCreateSection(name.substr(0, dot));
        key = name.substr(dot + 1);
        raise(status, SUBST_DONE);
    }
    const IValuePtr value = section->get(key);
    // An existing key with an empty value is treated as missing; otherwise only the first element
    // is inserted, even if the value has several.
    if (value && !value->isEmpty()) {
        raise(status, SUBST_DONE);
        return value->first();
    }
    raise(status, SUBST_MISSING);
    return m_ReplaceMissingWithEmpty ? std::string() : name;
}

// A relative path is taken from the directory of the file that names it: net.cfg in
// /etc/qz/main.cfg means /etc/qz/net.cfg. Without a current file, as on the command line, it stays
// relative to the working directory.
void ConfigurationImpl::Loader::chain(const std::string& path, bool binary) {
    std::string resolved = path;
    if (!os::Path::isAbsolute(path) && !m_FileName.empty()) {
        std::string directory;
        std::string name;
        std::string extension;
        os::File::splitPath(m_FileName, directory, name, extension);
        if (!directory.empty()) {
            resolved = directory + path;
        }
    }
    Loader child(*this);
    child.loadFile(resolved, binary);
}

void ConfigurationImpl::Loader::loadFile(const std::string& path, bool binary) {
    const detail::LogContext& log = detail::configurationLog();
    // Only a regular file, read whole through a descriptor opened without waiting: a FIFO in a
    // configuration file's place would otherwise hold the start until a writer came.
    std::string bytes;
    const os::File::ReadResult read = os::File::readRegular(path, MAX_FILE_BYTES, bytes);
    if (!read.read()) {
        // A missing file gets only the general message below; other failures have their specific
        // problem logged first.
        if (read.outcome != os::File::ReadOutcome::MISSING) {
            log.error("configuration file '%s' %s", path.c_str(), read.problem().c_str());
        }
        if (read.outcome == os::File::ReadOutcome::FAILED) {
            log.error("Can't read configuration file '%s'", path.c_str());
        } else {
            log.error("Can't open configuration file '%s'", path.c_str());
        }
        return;
    }

    const std::string canonical = canonicalPath(path);
    // The record holds only files being loaded at this moment. A file may therefore be included
    // twice in a row, while one that leads back to itself through another is refused.
    if (m_Chain->openFiles.count(canonical) != 0) {
        log.error("configuration file '%s' includes itself, directly or through other files; "
                  "not loaded again",
                  path.c_str());
        return;
    }
    if (m_Chain->depth >= MAX_CHAIN_DEPTH) {
        log.error("configuration files nested deeper than %u levels; '%s' not loaded",
                  MAX_CHAIN_DEPTH, path.c_str());
        return;
    }
    // From here on each way out, exceptions included, takes the file off the record and lowers the
    // depth again.
    OpenFileGuard guard(m_Chain->openFiles, m_Chain->depth, canonical);
    // Keeps the path as given, not the canonical one, so relative includes of a linked file are
    // looked up beside the link.
    m_FileName = path;

    bool loaded = false;
    if (static_cast<std::streamoff>(bytes.size()) < BUFFERED_READ_LIMIT) {
        try {
            loaded = loadBuffered(bytes, binary);
        } catch (...) {
            log.warn("Buffered read of configuration file '%s' failed", path.c_str());
            // Lines parsed before the exception are already in the target, so the filters are not
            // tried; they would apply those lines a second time.
            return;
        }
    }
    if (!loaded) {
        try {
            loadFiltered(bytes, binary);
        } catch (...) {
            log.error("Can't read configuration file '%s'", path.c_str());
        }
    }
}

// Returning false means that no line has been parsed, which is what lets loadFile start again with
// loadFiltered. A plain file is parsed as stored, a marked one after decoding, and a binary load
// without the marker is declined.
bool ConfigurationImpl::Loader::loadBuffered(const std::string& bytes, bool binary) {
    detail::KpiMonitor kpi(detail::loaderKpiLog(), "load_buffered", 1000);
    kpi.start(m_FileName);
    // Stops and reports the timing on the early returns and on an exception from the parser as
    // well. It is declared after kpi, so it is destroyed while the monitor still exists.
    struct StopAtEnd {
        detail::KpiMonitor& kpi;
        const std::string& name;
        ~StopAtEnd() {
            kpi.stop(name);
            kpi.report();
        }
    } stopAtEnd{kpi, m_FileName};
    if (bytes.size() < 7) {
        return false;
    }

    // Descrambled in a copy: a file declined here is read again, as stored, by the filters.
    std::string buffer = bytes;
    const char* data = buffer.data();
    std::size_t length = buffer.size();
    if (std::memcmp(data, crypt::SCRAMBLED_FILE_MARKER, crypt::SCRAMBLED_FILE_MARKER_SIZE) == 0) {
        crypt::EncryptionFilterBase scrambler;
        if (!scrambler.decode(&buffer[crypt::SCRAMBLED_FILE_MARKER_SIZE],
                              length - crypt::SCRAMBLED_FILE_MARKER_SIZE)) {
            return false;
        }
        // The decoding worked in place, so data still points at the start of the marker and has to
        // be moved past it.
        data += crypt::SCRAMBLED_FILE_MARKER_SIZE;
        length -= crypt::SCRAMBLED_FILE_MARKER_SIZE;
    } else if (binary) {
        return false;
    }
    parseText(data, length);
    return true;
}

namespace {

// The file's bytes as the source of the stream filters, read in place.
class BytesStreamBuf : public std::streambuf {
public:
    // Copies nothing, so the string must outlive the buffer and stay unchanged. The cast is there
    // because setg takes non-const pointers; the area is only read.
    explicit BytesStreamBuf(const std::string& bytes) {
        char* begin = const_cast<char*>(bytes.data());
        setg(begin, begin, begin + bytes.size());
    }
};

}  // namespace

// Pulls the text through source, filter and stream into parseStream. The objects refer to one
// another, so they are declared in that order and destroyed in reverse.
void ConfigurationImpl::Loader::loadFiltered(const std::string& bytes, bool binary) {
    BytesStreamBuf source(bytes);
    if (binary) {
        BinaryDecryptionFilter filter(crypt::SCRAMBLED_FILE_MARKER,
                                      crypt::SCRAMBLED_FILE_MARKER_SIZE, crypt::SCRAMBLE_SEED);
        detail::FilteringStreamBuf<BinaryDecryptionFilter> buffer(source, filter);
        std::istream in(&buffer);
        // A stream normally swallows an exception from its buffer and only sets badbit. With this
        // mask getline throws it again, so a filter failure reaches the catch in loadFile and does
        // not pass for the end of the file.
        in.exceptions(std::ios::badbit);
        parseStream(in);
    } else {
        AutoDecryptionFilter filter(crypt::SCRAMBLED_FILE_MARKER, crypt::SCRAMBLED_FILE_MARKER_SIZE,
                                    crypt::SCRAMBLE_SEED);
        detail::FilteringStreamBuf<AutoDecryptionFilter> buffer(source, filter);
        std::istream in(&buffer);
        in.exceptions(std::ios::badbit);
        parseStream(in);
    }
}

}  // namespace config
}  // namespace base
}  // namespace qz
