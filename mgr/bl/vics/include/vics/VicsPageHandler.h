#pragma once

// The fixed table of VICS page kinds: for each kind the engine reports, its source (0 FM
// multiplex, 1 beacon, 2 ETC 2.0; one below the interface's source numbering), its kind on the
// navigation interface and its rank among its source's kinds; a rank below 10 is an urgent
// kind (emergency, caution, safe driving), announced at once.

#include <cstdint>
#include <memory>

namespace bl {
namespace mgr {
namespace vics {

struct VicsPageKindEntry {
    std::int32_t rank;
    std::int32_t engineKind;
    std::int32_t interfaceKind;
    std::int32_t sourceType;
};

class VicsPageHandler {
public:
    VicsPageHandler();
    virtual ~VicsPageHandler();
    VicsPageHandler(const VicsPageHandler&) = delete;
    VicsPageHandler& operator=(const VicsPageHandler&) = delete;

    // False, and the output untouched, for a kind without a row.
    bool getInterfaceKind(std::int32_t engineKind, std::int32_t& interfaceKind) const;
    bool getSourceType(std::int32_t engineKind, std::int32_t& sourceType) const;
    bool isUrgentKind(std::int32_t interfaceKind) const;

private:
    struct Table;
    const VicsPageKindEntry* rowOfEngineKind(std::int32_t engineKind) const;
    std::unique_ptr<Table> m_table;
};

}  // namespace vics
}  // namespace mgr
}  // namespace bl
