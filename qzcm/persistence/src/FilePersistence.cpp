#include "persistency/FilePersistence.h"
#include "persistency/FilePersistency.h"
#include "persistency/MD5DigestProvider.h"

#include "StoreFiles.h"
#include "strings/StringUtils.h"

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

bool FilePersistency::readMessage(ByteVector::DataVector& message) const {
    std::string path;
    return makePath(path, message.GetTypeName(), false) &&
           detail::readContainer(m_Log, path, message);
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

void FilePersistency::keepAside(const ByteVector::DataVector& message, const char* reason) const {
    std::string path;
    if (makePath(path, message.GetTypeName(), false)) detail::keepAside(m_Log, path, reason);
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

std::string digestText(const void* data, std::size_t length) {
    base::basics::MD5DigestProvider provider;
    base::basics::MD5DigestProvider::Digest digest;
    if (!provider.create() || !provider.compute(data, length, &digest)) return std::string();
    return base::strings::toHex(digest.bytes(), digest.size(), false);
}

}  // namespace

FilePersistence::FilePersistence(const std::string& key)
    : m_Log(storeLog()), m_Key(key), m_File(key, this) {}

std::string FilePersistence::digestOf(const Bytes& value) {
    return digestText(value.data(), value.size());
}

bool FilePersistence::matchesDigest(const std::string& data) {
    const std::string expected = digestText(data.data(), data.size());
    if (expected == m_Container.digest()) return true;
    m_File.keepAside(m_Container, "does not match its digest");
    return false;
}

bool FilePersistence::read(Bytes& out) {
    try {
        if (!m_File.readMessage(m_Container)) return false;
        if (m_Container.has_data()) {
            const std::string& data = m_Container.data();
            if (m_Container.has_digest() && !matchesDigest(data)) {
                out.clear();
                return false;
            }
            const auto* first = reinterpret_cast<const std::uint8_t*>(data.data());
            out.assign(first, first + data.size());
            return true;
        }
        if (!m_Container.has_digest()) return false;
        out.clear();
        return matchesDigest(std::string());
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
