#pragma once

// Descriptions of the values that an interface's events and requests carry over the framework
// IPC: one IPC.DataDescription per value (usually only its type), plus the entries that name
// an event or a request by name and id.

#include "IPC.pb.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qz {
namespace base {
namespace ipc {

class IPCDescription {
public:
    // Descriptions of nested message types by type id; kept for interfaces that need them.
    using NestedTypes = std::map<uint32_t, std::shared_ptr<IPCDescription>>;

    IPCDescription() = default;
    IPCDescription(const IPCDescription& other) = default;
    IPCDescription& operator=(const IPCDescription& other) = default;

    std::size_t size() const { return m_DataDescription.size(); }
    // An index beyond the list is reported through the assertion handler and gives an empty
    // description.
    const IPC::DataDescription& at(std::size_t i) const;
    // Appends a description that holds only the type.
    void addType(IPC::DataDescription::DataType type);

    const std::vector<IPC::DataDescription>& descriptions() const { return m_DataDescription; }
    NestedTypes& nestedTypes() { return m_NestedTypes; }
    const NestedTypes& nestedTypes() const { return m_NestedTypes; }

private:
    std::vector<IPC::DataDescription> m_DataDescription;
    NestedTypes m_NestedTypes;
};

// An event: its name, its id and the description of its arguments.
struct EventEntry {
    EventEntry(std::string name, uint32_t id) : m_Name(std::move(name)), m_Id(id) {}
    EventEntry& addArgument(IPC::DataDescription::DataType type) {
        m_Arguments.addType(type);
        return *this;
    }

    std::string m_Name;
    uint32_t m_Id;
    IPCDescription m_Arguments;
};

// A request: its name, its id and the descriptions of its arguments and results.
struct RequestEntry {
    RequestEntry(std::string name, uint32_t id) : m_Name(std::move(name)), m_Id(id) {}
    RequestEntry& addArgument(IPC::DataDescription::DataType type) {
        m_Arguments.addType(type);
        return *this;
    }
    RequestEntry& addResult(IPC::DataDescription::DataType type) {
        m_Results.addType(type);
        return *this;
    }

    std::string m_Name;
    uint32_t m_Id;
    IPCDescription m_Arguments;
    IPCDescription m_Results;
};

// An interface's events and requests by id.
struct IPCInterfaceDescription {
    std::map<uint32_t, EventEntry> m_Events;
    std::map<uint32_t, RequestEntry> m_Requests;
};

}  // namespace ipc
}  // namespace base
}  // namespace qz
