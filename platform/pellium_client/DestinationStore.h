#pragma once

// The seven storages of the destination storage stand-in, kept in a file so that they survive a
// restart of the host. The file is "$QZ_DESTSTORAGE_FILE", or "deststorage.db" in the
// persistency folder the client was started with (its last "--main.PersistencyPath=" argument),
// else in "$QZ_PERSISTENCY_DIR"; with none of them the storages live in memory only.
// Every change rewrites the file through a temporary file and a rename, so a process killed
// while storing leaves the previous list or the new one, never a part of either. A file that
// cannot be read is kept aside as "<file>.bad" and the storages start empty.

#include "pellium/deststorage/Deststorage.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qz::platform {

// The storages and their file; engine thread only.
class DestinationStore {
public:
    using DestinationEntry = sdk::com::quellor::pellium::deststorage::DestinationEntry;
    using Location = sdk::com::quellor::pellium::deststorage::Location;
    using StorageId = sdk::com::quellor::pellium::deststorage::StorageId;

    // Entries per storage; a store beyond it is refused.
    static constexpr std::size_t CAPACITY = 200;
    // Entries of a history storage (last destinations, last start, resume): a store beyond it
    // drops the oldest entry, as a list of the newest ones does. Every guidance start adds its
    // waypoints, so a refusing list would grow over every drive and then keep none of the new.
    // More than the BL's window of 20, so that its scan still reads more than one window.
    static constexpr std::size_t HISTORY_CAPACITY = 30;
    static bool historyStorage(StorageId storage) { return storage == 0 || storage == 3 || storage == 6; }

    // An empty path keeps the storages in memory.
    explicit DestinationStore(std::string path);

    // The file for the client's start arguments (see above).
    static std::string pathFor(const std::vector<std::string>& arguments);
    // Forgets the storages and takes those of the file at the path (empty: in memory).
    void relocate(std::string path);
    static bool validStorage(StorageId storage) {
        return storage >= 0 && storage < sdk::com::quellor::pellium::deststorage::STORAGE_COUNT;
    }

    std::vector<DestinationEntry> list(StorageId storage, int32_t sortOrder, uint32_t offset,
                                       uint32_t length) const;
    // 0 with the error code set when refused.
    uint32_t add(StorageId storage, DestinationEntry entry, int32_t& error);
    bool replace(StorageId storage, uint32_t destinationId, const DestinationEntry& entry,
                 int32_t& error);
    bool remove(StorageId storage, uint32_t destinationId);
    bool rename(StorageId storage, uint32_t destinationId, const std::string& name);
    void clear(StorageId storage);
    std::vector<DestinationEntry> find(const std::vector<StorageId>& storages,
                                       const Location& location) const;
    std::vector<DestinationEntry> findByIds(const std::vector<StorageId>& storages,
                                            const std::vector<uint32_t>& ids) const;
    uint32_t count(StorageId storage) const;
    // Why the file was not taken (empty when it was, or when there was none).
    const std::string& loadProblem() const { return m_loadProblem; }

    // The file's text of the storages, and back; false on a malformed text.
    static std::string encode(const std::array<std::vector<DestinationEntry>, 7>& storages,
                              const std::array<uint32_t, 7>& nextIds);
    static bool decode(const std::string& text,
                       std::array<std::vector<DestinationEntry>, 7>& storages,
                       std::array<uint32_t, 7>& nextIds);

private:
    void load();
    bool save();
    void renumber(StorageId storage);

    std::string m_path;
    std::array<std::vector<DestinationEntry>, 7> m_storages;
    // The next destination id per storage; ids are not reused while others are free.
    std::array<uint32_t, 7> m_nextIds{};
    std::string m_loadProblem;
};

}  // namespace qz::platform
