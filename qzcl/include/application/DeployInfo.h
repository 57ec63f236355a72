#pragma once

// The instance record of one manager of a deployment: what the deploy script says about it, the
// manager once created, what it publishes and desires, and the resources the wiring matched to
// its desires. Managers read their matches from it in connectResources. A record is copied
// whole (shared pointers shared); jobs receive copies.

#include "application/Conjunction.h"
#include "application/Desire.h"
#include "comm/DynamicProxy.h"
#include "core/Agent.h"
#include "core/Memory.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qz {
namespace app {
namespace manager {
class Common;
class IManagerFactory;
}  // namespace manager

namespace deploy {

// One role entry of an instance: a pattern over resource names, the role name put before a
// matched name and the stored taste ("#" and the script's taste, or empty).
struct RoleEntry {
    std::string m_Pattern;
    std::string m_RoleName;
    std::string m_Taste;
};

class DeployInfo {
public:
    std::string m_Name;          // the factory name
    std::string m_Alias;
    std::string m_ServiceAgent;  // the agent the instance runs on
    std::vector<RoleEntry> m_Exports;
    std::vector<RoleEntry> m_Imports;
    std::uint32_t m_StartupDelay = 0;  // ms
    bool m_Optional = false;
    bool m_Enabled = true;
    bool m_Wired = false;  // the manager's answer to connectResources
    std::shared_ptr<manager::IManagerFactory> m_Factory;
    std::shared_ptr<manager::Common> m_Manager;
    manager::ConjunctionList m_Provided;
    manager::DesireList m_Desires;
    manager::ConjunctionList m_Resolved;
    std::vector<std::string> m_Sources;  // one per resolved entry: where it came from
    manager::DesireList m_Unresolved;
    std::uint32_t m_Ambiguous = 0;
    core::memory::Model* m_Model = nullptr;
    double m_WireTimeMs = 0;
    std::map<std::string, std::string> m_Parameters;  // string members of the script entry

    // The agent resolved for the tag (the first resolved entry of that name): true and the
    // agent in `agent`; false, `agent` unchanged, when none.
    bool getAgent(const std::string& tag, core::Agent& agent) const;

    // Binds the proxy to the first resolved resource named after the interface (and, when
    // instance is not empty, whose taste is instance). A plain binding detaches the proxy from
    // any master and copies the binding; a dynamic proxy is copied and the proxy attaches to its
    // master. False, proxy unchanged, when nothing matches or the resource is not a proxy of
    // that interface.
    template <class Interface>
    bool getProxy(comm::DynamicProxy<Interface>& proxy, const std::string& instance) const {
        const auto* entry = find(manager::resourceName<Interface>(), instance);
        if (!entry) return false;
        const auto* conjunction =
            dynamic_cast<const manager::ProxyConjunction<Interface>*>(entry->second.get());
        if (!conjunction) return false;
        conjunction->assignTo(proxy);
        return true;
    }

    // The object of the first resolved resource named after the type (and instance, when not
    // empty): true when the output is not null afterwards.
    template <class Type>
    bool getPointer(std::shared_ptr<Type>& pointer, const std::string& instance) const {
        const auto* entry = find(manager::resourceName<Type>(), instance);
        if (!entry) return false;
        const auto* conjunction =
            dynamic_cast<const manager::PointerConjunction<Type>*>(entry->second.get());
        if (!conjunction) return false;
        pointer = conjunction->getPointer();
        return pointer != nullptr;
    }

    // Plain: the name. Detailed: "instance:" and the name, with " [", the alias (when it differs
    // from the name), the import and the export lists and " ]" when any of them is present.
    std::string description(bool detailed) const;

private:
    const manager::ConjunctionList::value_type* find(const std::string& name,
                                                     const std::string& instance) const;
};

}  // namespace deploy
}  // namespace app
}  // namespace qz
