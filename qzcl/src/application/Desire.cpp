#include "application/Desire.h"

namespace qz {
namespace app {
namespace manager {
namespace Desire {

Nature::Nature(const std::string& name, const std::string& taste, bool required)
    : m_Name(name), m_Taste(taste), m_Required(required) {}

Nature::~Nature() = default;

AgentNature::AgentNature(const std::string& tag, const std::string& taste, bool required,
                         unsigned flags)
    : Nature(tag, taste, required), m_Flags(flags) {}

void addAgent(List& list, const std::string& tag, unsigned flags) {
    list.push_back(std::make_shared<AgentNature>(tag, std::string(), true, flags));
}

void addProxy(List& list, const std::string& typeName, const std::string& instance, bool required) {
    list.push_back(std::make_shared<ProxyNature>(typeName, instance, required));
}

void addPointer(List& list, const std::string& typeName, const std::string& instance,
                bool required) {
    list.push_back(std::make_shared<PointerNature>(typeName, instance, required));
}

void addString(List& list, const std::string& name, bool required) {
    list.push_back(std::make_shared<StringNature>(name, std::string(), required));
}

}  // namespace Desire
}  // namespace manager
}  // namespace app
}  // namespace qz
