#pragma once

// File-access half of the digest store (qz::mgr::system::persistence::FilePersistence): the
// path of the store's key and the reading, writing and deleting of that one file. The path rule
// is the BL store's, so either store reads what the other wrote.

#include "log/Context.h"

#include <string>

namespace ByteVector {
class DataVector;
}  // namespace ByteVector

namespace qz {
namespace mgr {
namespace system {
namespace persistence {
class FilePersistence;
}  // namespace persistence
}  // namespace system
}  // namespace mgr

namespace base {
namespace persistency {

class FilePersistency {
public:
    FilePersistency(const std::string& key, mgr::system::persistence::FilePersistence* owner);

    // "<PersistencyPath>/<typeName>-<key>.persistency.bin"; false without key, type name or
    // configured directory. With create, a missing directory is made first.
    bool makePath(std::string& path, const std::string& typeName, bool create) const;

    bool readMessage(ByteVector::DataVector& message) const;
    bool writeMessage(const ByteVector::DataVector& message) const;
    // Deletes the file if there is one; true when no file is left.
    bool removeFile(const ByteVector::DataVector& message) const;

    // Moves the store's file to "<file>.bad" for inspection and reports why.
    void keepAside(const ByteVector::DataVector& message, const char* reason) const;

private:
    log::ContextStandard m_Log;
    mgr::system::persistence::FilePersistence* m_Owner;
    std::string m_Key;
};

}  // namespace persistency
}  // namespace base
}  // namespace qz
