/*
 * Answers prefecture and station queries from the SQLite table vics_frequencies, which is opened
 * read-only. Both queries open the database on first need and share the one handle m_db, which
 * stays open until close. A failed open leaves m_db null, so the next query tries again. Station
 * lookups match a key as literal text anywhere in the subcountry code or the prefecture names.
 */
#include "vics/VicsFrequencyDatabase.h"

#include "os/File.h"

#include <sqlite3.h>

#include <cstdio>

namespace bl {
namespace mgr {
namespace vics {

namespace {

// GLOB has no escape character: a metacharacter stands for itself inside brackets.
std::string globLiteral(const std::string& text) {
    // Turns a*b into a[*]b, for example. A lone ] needs no brackets, as it has no special meaning
    // outside them.
    std::string out;
    for (char c : text) {
        if (c == '*' || c == '?' || c == '[') {
            out += '[';
            out += c;
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// Can be called repeatedly; an open database is kept. m_db is set only after full success, so a
// non-null handle is always usable.
bool VicsFrequencyDatabase::open() {
    if (m_db != nullptr) return true;
    // SQLite would open an empty name as a private temporary database.
    if (m_path.empty()) {
        m_log.debug("Can't open : no vics_frequency_table configured");
        return false;
    }
    // SQLite opens the file by its name and would wait on a FIFO for a writer: only a regular
    // file that can be read is handed to it.
    const qz::base::os::File::ReadResult found = qz::base::os::File::checkRegular(m_path);
    if (!found.read()) {
        // A missing file gets only the general error below; other outcomes also log their
        // particular problem.
        if (found.outcome != qz::base::os::File::ReadOutcome::MISSING)
            m_log.debug("vics_frequency_table '%s' %s", m_path.c_str(), found.problem().c_str());
        m_log.error("Can't open %s", m_path.c_str());
        return false;
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        m_log.error("Can't open %s", m_path.c_str());
        // SQLite usually hands out a handle even when opening fails, and it has to be closed to
        // free its memory.
        if (db != nullptr) sqlite3_close(db);
        return false;
    }
    m_db = db;
    return true;
}

// sqlite3_db_readonly gives 1 for read-only, 0 for writable and -1 for an unknown database name,
// hence the comparison with 1. A closed database gives false.
bool VicsFrequencyDatabase::isReadOnly() const {
    return m_db != nullptr && sqlite3_db_readonly(m_db, "main") == 1;
}

void VicsFrequencyDatabase::close() {
    if (m_db == nullptr) return;
    // SQLite refuses to close while a statement is still open, which is why both queries finalize
    // theirs on every path.
    if (sqlite3_close(m_db) != SQLITE_OK) m_log.error("Could not close database");
    // Forgotten either way: the next need opens the file again.
    m_db = nullptr;
}

std::vector<std::string> VicsFrequencyDatabase::prefectureNames(bool english) {
    std::vector<std::string> names;
    m_log.verbose("getPrefectureNameList. size=%zu", names.size());
    if (m_db == nullptr) open();
    if (m_db == nullptr) {
        // Logged as an error only when a database is configured; running without one is a normal
        // state.
        if (configured()) {
            m_log.error("prefectureNameListDbLookup lookup database has not been opened at startup!");
        } else {
            m_log.debug("prefectureNameListDbLookup lookup database has not been opened at startup!");
        }
        return names;
    }
    // A column name cannot be bound as a parameter, so it is put into the text, chosen from two
    // fixed names.
    const std::string sql = std::string("SELECT distinct ") + (english ? "pref_eng" : "pref_jpn") +
                            " FROM vics_frequencies ORDER BY iso_subcountry_code ASC;";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        m_log.error("Could not prepare sqlite statement for prefectureNam");
        sqlite3_finalize(statement);
        return names;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        // The text belongs to SQLite and lasts only until the next step, so it is copied. A NULL
        // column becomes an empty name and keeps its place in the list.
        std::string name = text != nullptr ? reinterpret_cast<const char*>(text) : "";
        const std::size_t cut = name.find(';');
        // Only the part before the first semicolon is kept, so A;B gives A. DISTINCT works on the
        // uncut text, so A;B and A;C would give A twice.
        if (cut != std::string::npos) name.erase(cut);
        names.push_back(name);
    }
    sqlite3_finalize(statement);
    return names;
}

// Appends to stations without clearing it. Returns false only if the database cannot be opened or
// queried; with no matching row it returns true and leaves both outputs untouched.
bool VicsFrequencyDatabase::lookupStations(const std::string& key,
                                           std::vector<std::uint32_t>& stations,
                                           std::uint32_t& regionCode) {
    if (m_db == nullptr) open();
    if (m_db == nullptr) {
        if (configured()) {
            m_log.error("prefectureInfoDbLookup lookup database has not been opened at startup!");
        } else {
            m_log.debug("prefectureInfoDbLookup lookup database has not been opened at startup!");
        }
        return false;
    }
    static const char* const sql =
        "SELECT freq, reg_code FROM vics_frequencies WHERE "
        "iso_subcountry_code || pref_jpn || pref_eng GLOB '*' || ?1 || '*';";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        m_log.error("Could not prepare sqlite statement for prefectureInfo: %s", key.c_str());
        sqlite3_finalize(statement);
        return false;
    }
    const std::string pattern = globLiteral(key);
    sqlite3_bind_text(statement, 1, pattern.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // The table value is scaled by 10, so 7950 becomes 79500. Every matching row adds a
        // station, while the region code is that of the last row read.
        stations.push_back(static_cast<std::uint32_t>(sqlite3_column_int64(statement, 0) * 10));
        regionCode = static_cast<std::uint32_t>(sqlite3_column_int64(statement, 1));
    }
    sqlite3_finalize(statement);
    return true;
}

// Pads to two digits: 1 gives JP-01 and 13 gives JP-13. Even the longest 32-bit value fits into
// the 16 bytes.
std::string VicsFrequencyDatabase::subcountryCodeOfIndex(std::int32_t index) {
    char text[16];
    std::snprintf(text, sizeof text, "JP-%02d", static_cast<int>(index));
    return text;
}

}  // namespace vics
}  // namespace mgr
}  // namespace bl
