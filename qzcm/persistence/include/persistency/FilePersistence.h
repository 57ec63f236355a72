#pragma once

// The digest store: like the BL store, one byte value per key in the persistency directory,
// but every file also carries the MD5 digest of its value, which a read checks. The free-text
// search controller keeps its input history here. A store object serves one operation on its
// caller's thread. Nothing throws: every failure is the result false.

#include "ByteVector.pb.h"
#include "log/Context.h"
#include "persistency/FilePersistency.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qz {
namespace mgr {
namespace system {
namespace persistence {

class FilePersistence {
public:
    typedef std::vector<std::uint8_t> Bytes;

    explicit FilePersistence(const std::string& key);

    // True with out replaced by the stored value. A missing or unreadable file gives false
    // with out untouched; a value that does not match its digest gives false with out emptied.
    // A file without digest is taken only in the form the BL store wrote before it kept
    // digests (the data field alone). Damaged files are moved aside for inspection.
    bool read(Bytes& out);
    // Stores the value with its digest; an empty value is stored too (only its digest).
    bool write(const Bytes& value);
    // Leaves an empty file, which later reads as missing.
    bool clear();
    // Deletes the file if there is one; a missing file is no failure.
    bool remove();

    // 32 lowercase hexadecimal digits of the MD5 digest; "" when it cannot be computed.
    static std::string digestOf(const Bytes& value);

private:
    base::log::ContextStandard m_Log;
    std::string m_Key;
    ByteVector::DataVector m_Container;
    base::persistency::FilePersistency m_File;
};

}  // namespace persistence
}  // namespace system
}  // namespace mgr
}  // namespace qz
