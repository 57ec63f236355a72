#include "application/Conjunction.h"

namespace qz {
namespace app {
namespace manager {

IConjunction::~IConjunction() = default;

const char* IConjunction::kindName(int kind) {
    switch (kind) {
    case PROXY: return "PROXY";
    case POINTER: return "POINTER";
    case AGENT: return "AGENT";
    case STRING: return "STRING";
    default: return "";
    }
}

AgentConjunction::AgentConjunction(const std::string& name, const qz::core::Agent& agent)
    : m_Name(name), m_Agent(agent) {}

StringConjunction::StringConjunction(const std::string& name, const std::string& value,
                                     const std::string& taste)
    : m_Name(name), m_Value(value), m_Taste(taste) {}

}  // namespace manager
}  // namespace app
}  // namespace qz
