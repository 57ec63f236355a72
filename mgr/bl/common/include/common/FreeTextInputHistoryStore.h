#pragma once

// The free-text search input history as the search controller keeps it for its whole life:
// loaded from the file store when the store object is made, written back whole after every
// change, under "freeTextSearchInputHistory".

#include "BLLogContext.h"

#include "FreeTextInputHistory.pb.h"
#include "persistency/FilePersistence.h"

#include <cstdint>
#include <string>

namespace bl {
namespace mgr {
namespace common {

class FreeTextInputHistoryStore {
public:
    typedef proto::fts::inputhistory::FreeTextInputHistory History;

    // Reads the stored history; nothing stored, a failed read or bytes that do not decode leave
    // it empty (the latter two with a log line).
    FreeTextInputHistoryStore();

    // Counts the text (byte for byte, case included) stamped with the time value, then writes.
    void record(const std::string& text, int32_t timeValue);
    // Empties the history and writes it.
    void clear();

    const History& history() const { return m_history; }

private:
    void write();

    BLLogContext m_log;
    qz::mgr::system::persistence::FilePersistence m_file;
    History m_history;
};

}  // namespace common
}  // namespace mgr
}  // namespace bl
