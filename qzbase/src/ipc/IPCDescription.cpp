/*
 * Keeps an ordered list of value types; addType appends an entry that carries only its type.
 */
#include "ipc/IPCDescription.h"

#include "log/Assertion.h"

namespace qz {
namespace base {
namespace ipc {

const IPC::DataDescription& IPCDescription::at(std::size_t i) const {
    if (i >= m_DataDescription.size()) {
        // An index past the end is reported, then answered with protobuf's shared default
        // instance, so the returned reference stays valid.
        log::assertionFailed("qzbase/src/ipc/IPCDescription", 0, "i < m_DataDescription->size()", nullptr);
        return IPC::DataDescription::default_instance();
    }
    return m_DataDescription[i];
}

void IPCDescription::addType(IPC::DataDescription::DataType type) {
    IPC::DataDescription description;
    description.set_type(type);
    m_DataDescription.push_back(description);
}

}  // namespace ipc
}  // namespace base
}  // namespace qz
