#pragma once

// The BL store: one byte value per key in the persistency directory (section "main" key
// "PersistencyPath"), in the file "ByteVector.DataVector-<key>.persistency.bin". The
// persistency manager builds one for a key, calls one operation and drops it. Writes replace
// the file atomically and durably; files carry the value and its MD5 digest, which a read
// checks (files of earlier versions, the value alone, are still read). Nothing throws: every
// failure is the result false.

#include "ByteVector.pb.h"
#include "blpersistency/BLFilePersistency.h"
#include "log/Context.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace persistency {

class FilePersistency {
public:
    typedef std::vector<std::uint8_t> Bytes;

    explicit FilePersistency(const std::string& key);

    // True with out replaced by the stored value; false with out untouched when there is no
    // readable file or it holds no value. A damaged file (one that does not parse or fails its
    // digest, or a non-file in its place) is moved aside.
    bool read(Bytes& out);
    // An empty value deletes the file, as clear does.
    bool write(const Bytes& value);
    // Deletes the file and flushes the file systems.
    bool clear();
    // Deletes the file if there is one; a missing file is no failure.
    bool remove();

    const BLFilePersistency& file() const { return m_File; }

    // Deletes the temporary files that writes cut short (by a crash or a kill) left in the
    // persistency directory; those of writes still under way stay. Every write does it
    // afterwards too. Returns how many went.
    static std::size_t removeStaleTemporaries();
    // Whether a settings file can be written in the persistency directory (made when missing):
    // 0, or the errno of the step that failed, with the directory probed. 0 when none is
    // configured.
    static int probeDirectory(std::string& directory);
    // Whether a name in the persistency directory is that of a write's temporary file.
    static bool isTemporaryName(const std::string& name);
    // Whether a name in the persistency directory is that of a damaged file's copy set aside.
    static bool isAsideName(const std::string& name);

private:
    qz::base::log::ContextStandard m_Log;
    std::string m_Key;
    ByteVector::DataVector m_Container;
    BLFilePersistency m_File;
};

}  // namespace persistency
}  // namespace mgr
}  // namespace bl
