/*
 * Keeps one value per key in a file. FilePersistency turns bytes into a container message and
 * back; the BLFilePersistency inside it builds the path from the key and the message's type name
 * and passes the file work to the shared detail functions. A write puts the value and its digest
 * into the container before the file is replaced, while an empty value goes to clear() and deletes
 * the file. The container outlives each call, so a write after a read on the same object starts
 * from the message that was read.
 */
#include "blpersistency/BLFilePersistency.h"
#include "blpersistency/FilePersistency.h"

#include "persistency/StoreFiles.h"

#include <exception>

namespace bl {
namespace mgr {
namespace persistency {

namespace detail = qz::base::persistency::detail;

namespace {

// One implementation per class: store objects live for a single operation.
const qz::base::log::ContextStandard& storeLog() {
    static const qz::base::log::ContextStandard log(typeid(FilePersistency));
    return log;
}

const qz::base::log::ContextStandard& fileLog() {
    static const qz::base::log::ContextStandard log(typeid(BLFilePersistency));
    return log;
}

}  // namespace

BLFilePersistency::BLFilePersistency(const std::string& key, FilePersistency* owner)
    : m_Log(fileLog()), m_Owner(owner), m_Key(key) {}

bool BLFilePersistency::makePath(std::string& path, const std::string& typeName,
                                 bool create) const {
    return detail::makeStorePath(m_Log, m_Key, typeName, create, path);
}

bool BLFilePersistency::readMessage(ByteVector::DataVector& message) const {
    std::string path;
    return makePath(path, message.GetTypeName(), false) &&
           detail::readContainer(m_Log, path, message) == detail::ReadResult::READ;
}

bool BLFilePersistency::writeMessage(const ByteVector::DataVector& message) const {
    std::string path;
    return makePath(path, message.GetTypeName(), true) &&
           detail::writeContainer(m_Log, path, message);
}

bool BLFilePersistency::clearFile(const ByteVector::DataVector& message) const {
    std::string path;
    // With create true a missing directory is made first, and clearing fails when that can't be
    // done; removeFile() passes false and makes nothing.
    if (!makePath(path, message.GetTypeName(), true)) return false;
    // A file that could not be deleted would read back later: that is no success.
    const bool removed = detail::removeStoreFile(path);
    // syncAll() stands first so that it runs even after a failed deletion; with the operands
    // swapped, a false removed would skip it.
    return detail::syncAll() && removed;
}

bool BLFilePersistency::removeFile(const ByteVector::DataVector& message) const {
    std::string path;
    return makePath(path, message.GetTypeName(), false) && detail::removeStoreFile(path);
}

FilePersistency::FilePersistency(const std::string& key)
    : m_Log(storeLog()), m_Key(key), m_File(key, this) {}

bool FilePersistency::read(Bytes& out) {
    try {
        // A container without a data field counts as no value, but a present, empty one gives true
        // and an empty out. out is assigned only past this check, so a refused read leaves the
        // caller's bytes alone.
        if (!m_File.readMessage(m_Container) || !m_Container.has_data()) return false;
        const std::string& data = m_Container.data();
        const auto* first = reinterpret_cast<const std::uint8_t*>(data.data());
        out.assign(first, first + data.size());
        return true;
    } catch (const std::exception& e) {
        m_Log.error("read of '%s' failed: %s", m_Key.c_str(), e.what());
        return false;
    }
}

bool FilePersistency::write(const Bytes& value) {
    if (value.empty()) return clear();
    try {
        m_Container.set_data(value.data(), value.size());
        // Without a digest (no MD5 in the crypto library) the file has the form of old ones.
        const std::string digest = detail::digestOf(value.data(), value.size());
        // After a read the container may still hold the digest of the old value, which would not
        // match the new data.
        if (digest.empty()) {
            m_Container.clear_digest();
        } else {
            m_Container.set_digest(digest);
        }
        return m_File.writeMessage(m_Container);
    } catch (const std::exception& e) {
        m_Log.error("write of '%s' failed: %s", m_Key.c_str(), e.what());
        return false;
    }
}

bool FilePersistency::clear() {
    m_Container.Clear();
    return m_File.clearFile(m_Container);
}

bool FilePersistency::remove() { return m_File.removeFile(m_Container); }

std::size_t FilePersistency::removeStaleTemporaries() {
    std::string directory;
    if (!detail::storeDirectory(directory)) return 0;
    // Trailing slashes are stripped from the configured path, so a root directory arrives here as
    // an empty string and is spelled out again.
    return detail::removeStaleTemporaries(storeLog(), directory.empty() ? "/" : directory);
}

int FilePersistency::probeDirectory(std::string& directory) {
    if (!detail::storeDirectory(directory)) return 0;
    return detail::probeDirectory(directory);
}

bool FilePersistency::isTemporaryName(const std::string& name) {
    return detail::isTemporaryName(name);
}

bool FilePersistency::isAsideName(const std::string& name) { return detail::isAsideName(name); }

}  // namespace persistency
}  // namespace mgr
}  // namespace bl
