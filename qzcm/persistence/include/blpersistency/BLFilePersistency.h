#pragma once

// File-access half of the BL store (bl::mgr::persistency::FilePersistency): the path of the
// store's key and the reading, writing and deleting of that one file. Used only by its owner.

#include "log/Context.h"

#include <string>

namespace ByteVector {
class DataVector;
}  // namespace ByteVector

namespace bl {
namespace mgr {
namespace persistency {

class FilePersistency;

class BLFilePersistency {
public:
    BLFilePersistency(const std::string& key, FilePersistency* owner);

    // "<PersistencyPath>/<typeName>-<key>.persistency.bin"; false without key, type name or
    // configured directory. With create, a missing directory is made first.
    bool makePath(std::string& path, const std::string& typeName, bool create) const;

    // The message names the file by its type and is the container parsed or written.
    bool readMessage(ByteVector::DataVector& message) const;
    bool writeMessage(const ByteVector::DataVector& message) const;
    // Deletes the file and flushes the file systems; true when no file is left.
    bool clearFile(const ByteVector::DataVector& message) const;
    // Deletes the file if there is one; true when no file is left.
    bool removeFile(const ByteVector::DataVector& message) const;

private:
    qz::base::log::ContextStandard m_Log;
    FilePersistency* m_Owner;
    std::string m_Key;
};

}  // namespace persistency
}  // namespace mgr
}  // namespace bl
