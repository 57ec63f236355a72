#pragma once

// Reader of the traffic-event icon table "TrafficEventInfos.csv" in the map viewer's icon
// folder (section "mapviewer", key "ti_icon_path", by default key "texture_path"). The VICS and
// TPEG controllers walk it once at start-up with the iterator and keep the icon file of each
// event code.
//
// The file has one record per line, up to 12 fields separated by ";" (more are ignored, missing
// ones are empty); a double quote toggles quoting (so a quoted ";" stays in its field) and is
// dropped. Numbers are decimal, leading blanks skipped and trailing characters ignored; a level
// that is no number is 0. Lines that are not records are skipped (logged at DEBUG) and the rest
// is read: an event code that is no positive 32-bit number (a header line), or text that is not
// UTF-8. A last line without line feed is a record like any other.

#include <cstdint>
#include <sstream>
#include <iterator>
#include <map>
#include <string>

#include "log/Context.h"

namespace qz {
namespace nav {
namespace traffic {

struct TrafficEventInfo {
    uint32_t eventCode = 0;  // column 0
    std::string text1;       // column 1 (column 2 is not kept)
    std::string text3;
    std::string text4;
    std::string iconFile;  // column 5: the icon the controllers show for the event code
    std::string text6;
    std::string text7;
    std::string text8;
    uint8_t level9 = 0;  // column 9, values above 255 held as 255
    std::string text10;
    std::string text11;
};

class TrafficEventInfosCSVParser {
public:
    // Walks the records in file order; a record is read again from the file only when the
    // parser has read another one since.
    class Iterator {
    public:
        typedef std::forward_iterator_tag iterator_category;
        typedef TrafficEventInfo value_type;
        typedef std::ptrdiff_t difference_type;
        typedef const TrafficEventInfo* pointer;
        typedef TrafficEventInfo reference;

        // The end iterator.
        Iterator() = default;

        // A copy of the record; an empty record when it can no longer be read.
        TrafficEventInfo operator*() const;
        Iterator& operator++();
        Iterator operator++(int);

        bool operator==(const Iterator& other) const;
        bool operator!=(const Iterator& other) const { return !(*this == other); }

    private:
        friend class TrafficEventInfosCSVParser;
        Iterator(TrafficEventInfosCSVParser* parser, std::streampos start, std::streampos next)
            : m_Parser(parser), m_Start(start), m_Next(next) {}

        TrafficEventInfosCSVParser* m_Parser = nullptr;
        std::streampos m_Start = 0;
        std::streampos m_Next = 0;
    };

    // Reads the table of the configured folder, only when it is a regular file of at most
    // MAX_TABLE_BYTES (anything else, a FIFO say, is named in a warning). A table that cannot be
    // read reads as empty.
    TrafficEventInfosCSVParser();
    TrafficEventInfosCSVParser(const TrafficEventInfosCSVParser&) = delete;
    // The table of this system takes a few hundred KB at most.
    static constexpr std::size_t MAX_TABLE_BYTES = 4 * 1024 * 1024;
    TrafficEventInfosCSVParser& operator=(const TrafficEventInfosCSVParser&) = delete;

    // The icon folder, with forward slashes.
    const std::string& getFolder() const { return m_Folder; }

    // Reads the first record at or after stream position start into the current record; next
    // is the position after it. False when no record is left.
    bool readRecord(std::streampos start, std::streampos& next);
    const TrafficEventInfo& getCurrent() const { return m_Current; }

    Iterator begin();
    Iterator end() { return Iterator(); }

private:
    enum class LineResult {
        RECORD,
        NOT_UTF8,
        NO_EVENT_CODE,
        EVENT_CODE_OUT_OF_RANGE,
    };
    // Makes the line the current record when it is one.
    LineResult parseLine(const std::string& line);
    static const char* describe(LineResult result);

    base::log::ContextStandard m_Log;
    std::string m_Folder;
    TrafficEventInfo m_Current;
    // The table's bytes, read whole at construction.
    std::istringstream m_Stream;
    bool m_Read = false;
    std::streampos m_CachedStart = 0;
    std::streampos m_CachedNext = 0;
    bool m_CacheValid = false;
};

// The icon file of each event code of the table (a later record of a code replaces an earlier one).
std::map<uint32_t, std::string> iconFilesByEventCode(TrafficEventInfosCSVParser& parser);

}  // namespace traffic
}  // namespace nav
}  // namespace qz
