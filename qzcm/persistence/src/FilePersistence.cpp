#include "persistency/FilePersistence.h"
#include "persistency/FilePersistency.h"

#include "StoreFiles.h"

#include <exception>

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
    return makePath(path, message.GetTypeName(), false) && detail::removeStoreFile(path);
}

}  // namespace persistency
}  // namespace base

namespace mgr {
namespace system {
namespace persistence {

namespace {

const base::log::ContextStandard& storeLog() {
    static const base::log::ContextStandard log(typeid(FilePersistence));
    return log;
}

}  // namespace

FilePersistence::FilePersistence(const std::string& key)
    : m_Log(storeLog()), m_Key(key), m_File(key, this) {}

std::string FilePersistence::digestOf(const Bytes& value) {
    return base::persistency::detail::digestOf(value.data(), value.size());
}

bool FilePersistence::read(Bytes& out) {
    try {
        bool wrongDigest = false;
        if (!m_File.readMessage(m_Container, &wrongDigest)) {
            if (wrongDigest) out.clear();
            return false;
        }
        // The read checked the digest; a file with neither field was set aside.
        const std::string& data = m_Container.data();
        const auto* first = reinterpret_cast<const std::uint8_t*>(data.data());
        out.assign(first, first + data.size());
        return true;
    } catch (const std::exception& e) {
        m_Log.error("read of '%s' failed: %s", m_Key.c_str(), e.what());
        return false;
    }
}

bool FilePersistence::write(const Bytes& value) {
    try {
        if (value.empty()) {
            m_Container.clear_data();
        } else {
            m_Container.set_data(value.data(), value.size());
        }
        m_Container.set_digest(digestOf(value));
        return m_File.writeMessage(m_Container);
    } catch (const std::exception& e) {
        m_Log.error("write of '%s' failed: %s", m_Key.c_str(), e.what());
        return false;
    }
}

bool FilePersistence::clear() {
    m_Container.Clear();
    return m_File.writeMessage(m_Container);
}

bool FilePersistence::remove() { return m_File.removeFile(m_Container); }

}  // namespace persistence
}  // namespace system
}  // namespace mgr
}  // namespace qz
