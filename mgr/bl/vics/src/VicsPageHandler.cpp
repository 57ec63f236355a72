/*
 * Keeps a fixed table of page kinds, each with a rank and a source, and answers lookups on it. The
 * constructor fills the table once, and the const queries then search it through one of two unique
 * indexes, by engine kind or by interface kind. An unknown kind is reported by a false result.
 */
#include "vics/VicsPageHandler.h"

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index_container.hpp>

namespace bl {
namespace mgr {
namespace vics {

namespace {
namespace bmi = boost::multi_index;
struct ByEngineKind {};
struct ByInterfaceKind {};
// Exclusive limit: ranks 1 to 9 are urgent, and 10 is the first that is not.
const std::int32_t URGENT_RANK_LIMIT = 10;
}  // namespace

// The two kinds are equal in every row, yet each is looked up by its own index.
struct VicsPageHandler::Table {
    // Both indexes are unique, so a row that repeats either kind would be refused by insert
    // without any message.
    bmi::multi_index_container<
        VicsPageKindEntry,
        bmi::indexed_by<
            bmi::ordered_unique<bmi::tag<ByEngineKind>,
                                bmi::member<VicsPageKindEntry, std::int32_t, &VicsPageKindEntry::engineKind>>,
            bmi::ordered_unique<bmi::tag<ByInterfaceKind>,
                                bmi::member<VicsPageKindEntry, std::int32_t,
                                            &VicsPageKindEntry::interfaceKind>>>>
        rows;
};

VicsPageHandler::VicsPageHandler() : m_table(new Table) {
    // {rank, kind, source}, in the order of each source's ranks.
    const struct {
        std::int32_t rank, kind, source;
    } rows[] = {
        {1, 3, 0},  {10, 0, 0},  {11, 1, 0},  {12, 2, 0},                               // FM
        {1, 4, 1},  {2, 6, 1},   {10, 9, 1},  {11, 11, 1}, {12, 15, 1},                 // beacon
        {1, 17, 2}, {2, 18, 2},  {3, 5, 2},   {10, 7, 2},  {11, 8, 2},  {12, 10, 2},    // DSRC
        {13, 12, 2}, {14, 19, 2}, {15, 13, 2}, {16, 20, 2}, {17, 14, 2}, {18, 16, 2},
    };
    // The one kind value fills both the engine and the interface field.
    for (const auto& row : rows) m_table->rows.insert({row.rank, row.kind, row.kind, row.source});
}

// Defaulted here because Table is a complete type only in this file.
VicsPageHandler::~VicsPageHandler() = default;

// The pointer leads into the table and stays valid as long as the handler, since no row changes
// after construction.
const VicsPageKindEntry* VicsPageHandler::rowOfEngineKind(std::int32_t engineKind) const {
    const auto& index = m_table->rows.get<ByEngineKind>();
    auto row = index.find(engineKind);
    return row == index.end() ? nullptr : &*row;
}

// For an unknown kind the output keeps the caller's value, so the result has to be checked first.
bool VicsPageHandler::getInterfaceKind(std::int32_t engineKind, std::int32_t& interfaceKind) const {
    const VicsPageKindEntry* row = rowOfEngineKind(engineKind);
    if (row != nullptr) interfaceKind = row->interfaceKind;
    return row != nullptr;
}

bool VicsPageHandler::getSourceType(std::int32_t engineKind, std::int32_t& sourceType) const {
    const VicsPageKindEntry* row = rowOfEngineKind(engineKind);
    if (row != nullptr) sourceType = row->sourceType;
    return row != nullptr;
}

// Kind 5 has rank 3 and is urgent, kind 7 has rank 10 and is not; an unknown kind counts as not
// urgent.
bool VicsPageHandler::isUrgentKind(std::int32_t interfaceKind) const {
    const auto& index = m_table->rows.get<ByInterfaceKind>();
    auto row = index.find(interfaceKind);
    return row != index.end() && row->rank < URGENT_RANK_LIMIT;
}

}  // namespace vics
}  // namespace mgr
}  // namespace bl
