#include "application/DeployInfo.h"

#include "application/Common.h"
#include "application/IManagerFactory.h"

namespace qz {
namespace app {
namespace deploy {

namespace {
std::string roleList(const std::vector<RoleEntry>& entries) {
    std::string text;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i) text += ", ";
        text += "(" + entries[i].m_RoleName + "::" + entries[i].m_Pattern + ")";
    }
    return text;
}
}  // namespace

bool DeployInfo::getAgent(const std::string& tag, core::Agent& agent) const {
    for (const auto& entry : m_Resolved) {
        if (entry.first != tag) continue;
        const auto* conjunction = dynamic_cast<const manager::AgentConjunction*>(entry.second.get());
        if (!conjunction) continue;
        agent = conjunction->getAgent();
        return true;
    }
    return false;
}

const manager::ConjunctionList::value_type* DeployInfo::find(const std::string& name,
                                                             const std::string& instance) const {
    for (const auto& entry : m_Resolved) {
        if (entry.first != name || !entry.second) continue;
        if (!instance.empty() && entry.second->taste() != instance) continue;
        return &entry;
    }
    return nullptr;
}

std::string DeployInfo::description(bool detailed) const {
    if (!detailed) return m_Name;
    std::string parts;
    if (m_Alias != m_Name) parts += " alias:" + m_Alias;
    if (!m_Imports.empty()) parts += " import:[" + roleList(m_Imports) + "]";
    if (!m_Exports.empty()) parts += " export:[" + roleList(m_Exports) + "]";
    std::string text = "instance:" + m_Name;
    if (!parts.empty()) text += " [" + parts + " ]";
    return text;
}

}  // namespace deploy
}  // namespace app
}  // namespace qz
