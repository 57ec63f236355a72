#pragma once

// The free-text search input history as the search controller keeps it for its whole life:
// loaded from the file store when the store object is made, written back whole after every
// change, under "freeTextSearchInputHistory". It holds at most maxEntries texts: a new text
// in a full history replaces the one entered longest ago, so the file and the work per keystroke
// stay small however long the system runs.

#include "BLLogContext.h"

#include "FreeTextInputHistory.pb.h"
#include "persistency/FilePersistence.h"

#include <cstdint>
#include <cstddef>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace common {

class FreeTextInputHistoryStore {
public:
    typedef proto::fts::inputhistory::FreeTextInputHistory History;

    static constexpr std::size_t kMaxEntries = 100;

    // Reads the stored history; nothing stored, a failed read or bytes that do not decode leave
    // it empty (the latter two with a log line). A stored history above the bound keeps its
    // latest entries.
    explicit FreeTextInputHistoryStore(std::size_t maxEntries = kMaxEntries);

    // Counts the text (byte for byte, case included) stamped with the time value, then writes.
    void record(const std::string& text, int32_t timeValue);
    // Empties the history and writes it.
    void clear();
    // The texts containing matchText, ASCII letters compared without case (an empty matchText
    // matches all), most often entered first, equal counts the latest entered first.
    std::vector<std::string> matching(const std::string& matchText) const;

    const History& history() const { return m_history; }

private:
    void write();
    // Drops the entries entered longest ago until at most `limit` remain.
    void trimTo(std::size_t limit);

    BLLogContext m_log;
    qz::mgr::system::persistence::FilePersistence m_file;
    History m_history;
    const std::size_t m_maxEntries;
};

}  // namespace common
}  // namespace mgr
}  // namespace bl
