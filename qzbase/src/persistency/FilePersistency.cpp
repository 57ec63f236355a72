/*
 * Binds a key to the store: each operation turns the key and the message's type name into a path
 * and leaves the file work to the functions in detail. The path is worked out anew each time, and
 * different message types under one key use different files.
 */
#include "persistency/FilePersistency.h"
#include "persistency/StoreFiles.h"

#include "ByteVector.pb.h"

namespace qz {
namespace base {
namespace persistency {

namespace {

const log::ContextStandard& fileLog() {
    static const log::ContextStandard log(typeid(FilePersistency));
    return log;
}

}  // namespace

FilePersistency::FilePersistency(const std::string& key,
                                 mgr::system::persistence::FilePersistence* owner)
    : m_Log(fileLog()), m_Owner(owner), m_Key(key) {}

bool FilePersistency::makePath(std::string& path, const std::string& typeName,
                               bool create) const {
    return detail::makeStorePath(m_Log, m_Key, typeName, create, path);
}

bool FilePersistency::readMessage(ByteVector::DataVector& message, bool* wrongDigest) const {
    // Cleared first, so a failure to build the path still leaves the caller a defined value.
    if (wrongDigest != nullptr) *wrongDigest = false;
    std::string path;
    if (!makePath(path, message.GetTypeName(), false)) return false;
    const detail::ReadResult result = detail::readContainer(m_Log, path, message);
    if (wrongDigest != nullptr) *wrongDigest = result == detail::ReadResult::WRONG_DIGEST;
    return result == detail::ReadResult::READ;
}

bool FilePersistency::writeMessage(const ByteVector::DataVector& message) const {
    std::string path;
    return makePath(path, message.GetTypeName(), true) &&
           detail::writeContainer(m_Log, path, message);
}

bool FilePersistency::removeFile(const ByteVector::DataVector& message) const {
    std::string path;
    // A file that is already absent counts as removed.
    return makePath(path, message.GetTypeName(), false) && detail::removeStoreFile(path);
}

}  // namespace persistency
}  // namespace base
}  // namespace qz
