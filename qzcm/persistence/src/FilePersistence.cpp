/*
 * Keeps a key's value in a file as a container with the value and the digest of that value, which
 * the file layer checks on a read. Unlike the BL store, an empty value and clear() both write a
 * file here; only remove() deletes it.
 */
#include "persistency/FilePersistence.h"
#include "persistency/StoreFiles.h"

#include <exception>

namespace qz {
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
            // A wrong digest empties out, while other failures leave it as it was, so a caller can
            // tell a damaged value from one that is not there.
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
            // An empty value is stored as no data field, yet still with the digest of zero bytes.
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
    // Clear() drops the digest as well, so the message written has no field at all, unlike that of
    // an empty write().
    m_Container.Clear();
    return m_File.writeMessage(m_Container);
}

bool FilePersistence::remove() { return m_File.removeFile(m_Container); }

}  // namespace persistence
}  // namespace system
}  // namespace mgr
}  // namespace qz
