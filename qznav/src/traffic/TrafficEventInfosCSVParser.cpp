/*
 * Loads a semicolon-separated table of traffic events from the configured folder and hands out its
 * usable lines as records through an iterator. The constructor copies the whole table into a
 * memory stream; begin() and ++ then go through readRecord, which skips unusable lines and caches
 * the last record with its offsets. Iterators hold just a parser pointer and two offsets, so they
 * must not outlive the parser, and iterators of one parser share its stream and cache.
 * iconFilesByEventCode walks the records once and builds a lookup map.
 */
#include "traffic/TrafficEventInfosCSVParser.h"

#include <array>
#include <cctype>
#include <limits>

#include "config/Configuration.h"
#include "os/File.h"
#include "os/Path.h"
#include "strings/Utf8.h"

namespace qz {
namespace nav {
namespace traffic {
namespace {

const char* const FILE_NAME = "TrafficEventInfos.csv";
const std::size_t FIELD_COUNT = 12;

// Splits at ";" outside quotes into at most 12 fields; fields the line lacks stay empty.
void splitFields(const std::string& line, std::array<std::string, FIELD_COUNT>& fields) {
    std::size_t index = 0;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && !quoted) {
            // The twelfth separator raises index to 12, so returning here keeps fields[12] from
            // being written.
            if (++index == FIELD_COUNT) return;
        } else {
            fields[index].push_back(c);
        }
    }
}

// A decimal number after optional blanks; what follows the digits is ignored. Values beyond
// 32 bits saturate so that the caller can tell them apart.
bool parseUnsigned(const std::string& text, uint64_t& value) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    const std::size_t digits = i;
    uint64_t parsed = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        parsed = parsed * 10 + static_cast<uint64_t>(text[i] - '0');
        if (parsed > std::numeric_limits<uint32_t>::max()) {
            // Pinning at 4294967296 keeps long inputs from overflowing 64 bits: one more digit
            // gives about ten times that, which is pinned again.
            parsed = uint64_t(std::numeric_limits<uint32_t>::max()) + 1;
        }
        ++i;
    }
    // Without a digit value stays untouched, which the level column relies on for its default of
    // 0.
    if (i == digits) return false;
    value = parsed;
    return true;
}

}  // namespace

const char* TrafficEventInfosCSVParser::describe(LineResult result) {
    switch (result) {
        case LineResult::RECORD:
            return "record";
        case LineResult::NOT_UTF8:
            return "not UTF-8 text";
        case LineResult::NO_EVENT_CODE:
            return "event code is not a number";
        case LineResult::EVENT_CODE_OUT_OF_RANGE:
            return "event code is 0 or too large";
    }
    return "?";
}

// Costs no parsing while this position is the cached one. After another iterator has moved the
// parser, the record is read again from m_Start. An end iterator yields a default record.
TrafficEventInfo TrafficEventInfosCSVParser::Iterator::operator*() const {
    std::streampos next = 0;
    if (m_Parser && m_Parser->readRecord(m_Start, next)) return m_Parser->getCurrent();
    return TrafficEventInfo();
}

TrafficEventInfosCSVParser::Iterator& TrafficEventInfosCSVParser::Iterator::operator++() {
    if (!m_Parser) return *this;
    // m_Start is the offset just after the previous record, so skipped lines may lie between it
    // and the record it stands for.
    m_Start = m_Next;
    if (!m_Parser->readRecord(m_Start, m_Next)) *this = Iterator();
    return *this;
}

TrafficEventInfosCSVParser::Iterator TrafficEventInfosCSVParser::Iterator::operator++(int) {
    const Iterator previous = *this;
    ++*this;
    return previous;
}

bool TrafficEventInfosCSVParser::Iterator::operator==(const Iterator& other) const {
    // An end iterator has no parser, so it equals just another end iterator.
    if (!m_Parser || !other.m_Parser) return m_Parser == other.m_Parser;
    return m_Parser == other.m_Parser && std::streamoff(m_Start) == std::streamoff(other.m_Start);
}

TrafficEventInfosCSVParser::TrafficEventInfosCSVParser()
    : m_Log(typeid(TrafficEventInfosCSVParser), nullptr, base::log::DEFAULT_MASK) {
    const base::config::Section& section = base::config::Configuration::getSection("mapviewer");
    const std::string texturePath = section.getString("texture_path", "");
    // ti_icon_path wins; texture_path is the fallback.
    m_Folder = section.getString("ti_icon_path", texturePath);
    base::os::Path::toForwardSlashes(m_Folder);
    // Only a regular file, read whole through a descriptor opened without waiting: a FIFO in
    // the table's place would otherwise hold the controller's start until a writer came.
    const std::string path = base::os::Path::combine(m_Folder, FILE_NAME);
    std::string table;
    const base::os::File::ReadResult read = base::os::File::readRegular(path, MAX_TABLE_BYTES, table);
    if (read.read()) {
        m_Stream.str(table);
        // Set only after a successful read; a missing or unopened table stays silent, while other
        // failures are named in the warning below.
        m_Read = true;
    } else if (read.outcome != base::os::File::ReadOutcome::MISSING &&
               read.outcome != base::os::File::ReadOutcome::UNOPENED) {
        m_Log.warn("'%s' %s: no traffic icons", path.c_str(), read.problem().c_str());
    }
}

TrafficEventInfosCSVParser::Iterator TrafficEventInfosCSVParser::begin() {
    std::streampos next = 0;
    if (!readRecord(0, next)) return Iterator();
    return Iterator(this, 0, next);
}

bool TrafficEventInfosCSVParser::readRecord(std::streampos start, std::streampos& next) {
    // m_Current still belongs to m_CachedStart here, because parseLine replaces it only on success
    // and the cache is renewed right after.
    if (m_CacheValid && std::streamoff(m_CachedStart) == std::streamoff(start)) {
        next = m_CachedNext;
        return true;
    }
    if (!m_Read) return false;
    m_CacheValid = false;
    // An earlier run to the end leaves fail bits set, and tellg and seekg would not work with
    // them.
    m_Stream.clear();
    if (m_Stream.tellg() != start) m_Stream.seekg(start);

    std::string line;
    for (;;) {
        const std::streamoff lineStart = m_Stream.tellg();
        if (!std::getline(m_Stream, line)) return false;
        // A last line without line feed ends at the end of the file.
        if (m_Stream.eof()) m_Stream.clear();
        // Needs the clear above: at end of file tellg would give -1 instead of an offset.
        const std::streampos after = m_Stream.tellg();

        while (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;

        const LineResult result = parseLine(line);
        if (result != LineResult::RECORD) {
            // A first line without a numeric code counts as the header; the same text further down
            // is logged as a skipped line.
            if (lineStart == 0 && result == LineResult::NO_EVENT_CODE) {
                m_Log.debug("%s: header line skipped", FILE_NAME);
            } else {
                m_Log.debug("%s/%s: line at byte %lld skipped: %s", m_Folder.c_str(), FILE_NAME,
                           static_cast<long long>(lineStart), describe(result));
            }
            continue;
        }
        // Keyed by the requested start, not by lineStart, so an iterator finds its record again
        // even when lines were skipped before it.
        m_CachedStart = start;
        m_CachedNext = after;
        m_CacheValid = true;
        next = after;
        return true;
    }
}

TrafficEventInfosCSVParser::LineResult TrafficEventInfosCSVParser::parseLine(
    const std::string& line) {
    // The zero byte is tested first because c_str() would end there and hide the bytes behind it
    // from the UTF-8 check.
    if (line.find('\0') != std::string::npos || !base::strings::isValidUtf8(line.c_str())) {
        return LineResult::NOT_UTF8;
    }
    std::array<std::string, FIELD_COUNT> fields;
    splitFields(line, fields);
    uint64_t eventCode = 0;
    if (fields[0].empty() || !parseUnsigned(fields[0], eventCode)) {
        return LineResult::NO_EVENT_CODE;
    }
    // 4294967296 is the saturated value from parseUnsigned; 4294967295 is still accepted.
    if (eventCode == 0 || eventCode > std::numeric_limits<uint32_t>::max()) {
        return LineResult::EVENT_CODE_OUT_OF_RANGE;
    }
    uint64_t level = 0;
    // A level that is no number stays 0.
    if (!fields[9].empty()) parseUnsigned(fields[9], level);

    TrafficEventInfo record;
    record.eventCode = static_cast<uint32_t>(eventCode);
    // The digits in the member names are field indexes. Field 2 is not kept.
    record.text1 = fields[1];
    record.text3 = fields[3];
    record.text4 = fields[4];
    record.iconFile = fields[5];
    record.text6 = fields[6];
    record.text7 = fields[7];
    record.text8 = fields[8];
    // Clamped before the cast, since 256 would otherwise wrap to 0.
    record.level9 = static_cast<uint8_t>(level > 255 ? 255 : level);
    record.text10 = fields[10];
    record.text11 = fields[11];
    m_Current = record;
    return LineResult::RECORD;
}

// When an event code occurs twice, the later line wins. The test for 0 passes over the default
// record that operator* returns when a read fails.
std::map<uint32_t, std::string> iconFilesByEventCode(TrafficEventInfosCSVParser& parser) {
    std::map<uint32_t, std::string> icons;
    for (auto it = parser.begin(); it != parser.end(); ++it) {
        const TrafficEventInfo info = *it;
        if (info.eventCode != 0) icons[info.eventCode] = info.iconFile;
    }
    return icons;
}

}  // namespace traffic
}  // namespace nav
}  // namespace qz
