#pragma once

// The VICS FM frequency table: which FM stations carry VICS in which prefecture. A SQLite file
// (table "vics_frequencies") opened read-only on first need and kept open until close(); a
// failed open is tried again at the next need.

#include "common/BLLogContext.h"

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

namespace bl {
namespace mgr {
namespace vics {

class VicsFrequencyDatabase {
public:
    // The log context is borrowed; the database's lines are the controller's.
    explicit VicsFrequencyDatabase(common::BLLogContext& log) : m_log(log) {}
    ~VicsFrequencyDatabase() { close(); }
    VicsFrequencyDatabase(const VicsFrequencyDatabase&) = delete;
    VicsFrequencyDatabase& operator=(const VicsFrequencyDatabase&) = delete;

    // The file to open from now on (a held handle stays until close).
    void setPath(const std::string& path) { m_path = path; }
    const std::string& path() const { return m_path; }
    // False without a file: no table is what the configuration asked for, no fault.
    bool configured() const { return !m_path.empty(); }
    bool isOpen() const { return m_db != nullptr; }
    // True while a handle is held and it refuses writes.
    bool isReadOnly() const;
    bool open();
    void close();

    // The prefecture names in sub-country code order, Japanese or English, each cut at its first
    // ";"; empty without a database.
    std::vector<std::string> prefectureNames(bool english);

    // The stations (frequency x 10) and the region code of the rows whose code or names contain
    // the key; the key is matched as plain text. False without a database or statement.
    bool lookupStations(const std::string& key, std::vector<std::uint32_t>& stations,
                        std::uint32_t& regionCode);

    // "JP-" and the area index with two digits.
    static std::string subcountryCodeOfIndex(std::int32_t index);

private:
    common::BLLogContext& m_log;
    std::string m_path;
    sqlite3* m_db = nullptr;
};

}  // namespace vics
}  // namespace mgr
}  // namespace bl
