#include "version/Tag.h"

#include "log/Context.h"

#include <mutex>
#include <vector>

#ifndef QZ_BUILD_REVISION
#define QZ_BUILD_REVISION ""
#endif
#ifndef QZ_BUILD_BRANCH
#define QZ_BUILD_BRANCH ""
#endif

namespace qz {
namespace base {
namespace version {

namespace {

// Constant-initialised, so registrations from units set up before this one find them valid.
std::mutex g_Mutex;
std::vector<Tag::Record>* g_List = nullptr;

const Tag::Record& emptyRecord() {
    static const Tag::Record record;
    return record;
}

// The list reads application first, then the base framework, then the logging library, whatever
// order the linker gave their static data. Other components keep their registration order
// ahead of the two libraries.
int listRank(const Tag::Record& record) {
    if (record.m_Kind == Tag::APPLICATION) return 0;
    if (record.m_Name == "qzbase") return 2;
    if (record.m_Name == "qz_logging") return 3;
    return 1;
}

}  // namespace

Tag::Record::Record(int32_t kind, const std::string& name, const std::string& revision,
                    const std::string& tag)
    : m_Kind(kind), m_Name(name), m_Revision(revision), m_Tag(tag) {}

Tag::Tag(const Record& record) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    if (g_List == nullptr) g_List = new std::vector<Record>();
    const int rank = listRank(record);
    auto at = g_List->begin();
    while (at != g_List->end() && listRank(*at) <= rank) ++at;
    g_List->insert(at, record);
}

Tag::~Tag() {
    std::lock_guard<std::mutex> lock(g_Mutex);
    delete g_List;
    g_List = nullptr;
}

std::size_t Tag::count() {
    std::lock_guard<std::mutex> lock(g_Mutex);
    return g_List == nullptr ? 0 : g_List->size();
}

const Tag::Record& Tag::at(std::size_t index) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    if (g_List == nullptr || index >= g_List->size()) return emptyRecord();
    return (*g_List)[index];
}

std::string Tag::shortText(const Record& record) {
    std::string text = std::string(buildDate()) + " " + buildTime();
    if (!record.m_Revision.empty() || !record.m_Tag.empty()) {
        text += " |";
        if (!record.m_Revision.empty()) text += " Revision:" + record.m_Revision;
        if (!record.m_Tag.empty()) text += " Tag:" + record.m_Tag;
    }
    if (!record.m_Description.empty()) text += " | " + record.m_Description;
    return text;
}

std::string Tag::kindName(int32_t kind) {
    static const char* const names[] = {"UNDEFINED", "CLASS",   "FILE",      "LIBRARY",    "DLL",
                                        "FUNIT",     "MANAGER", "INTERFACE", "APPLICATION"};
    if (kind < UNDEFINED || kind > APPLICATION) return "UNKNOWN<" + std::to_string(kind) + ">";
    return names[kind];
}

std::string Tag::longText(const Record& record) {
    return kindName(record.m_Kind) + ": " + record.m_Name + " | " + shortText(record);
}

const char* Tag::buildDate() { return __DATE__; }
const char* Tag::buildTime() { return __TIME__; }

void Version::list() {
    static log::ContextStandard context(typeid(Version));
    if (!context.isDebugEnabled()) return;
    std::vector<Tag::Record> records;
    {
        std::lock_guard<std::mutex> lock(g_Mutex);
        if (g_List != nullptr) records = *g_List;
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        context.debug("VERSION [%zu/%zu] %s", i + 1, records.size(),
                      Tag::longText(records[i]).c_str());
    }
}

const char* buildRevision() { return QZ_BUILD_REVISION; }
const char* buildBranch() { return QZ_BUILD_BRANCH; }

namespace {
const Tag g_BaseTag(Tag::Record(Tag::LIBRARY, "qzbase", QZ_BUILD_REVISION, QZ_BUILD_BRANCH));
}  // namespace

}  // namespace version
}  // namespace base
}  // namespace qz
