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

    // False unless the file was read and checked (see FilePersistence::read); *wrongDigest, when
    // given, tells that it was set aside because its value does not match its digest.
    bool readMessage(ByteVector::DataVector& message, bool* wrongDigest = nullptr) const;
    bool writeMessage(const ByteVector::DataVector& message) const;
    // Deletes the file if there is one; true when no file is left.
    bool removeFile(const ByteVector::DataVector& message) const;

private:
    log::ContextStandard m_Log;
    mgr::system::persistence::FilePersistence* m_Owner;
    std::string m_Key;
};

}  // namespace persistency
}  // namespace base
}  // namespace qz
