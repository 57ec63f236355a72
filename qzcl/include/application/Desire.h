#pragma once

// What a manager needs from the others (desires), declared in declareResources and matched by
// the deployment against published resources. A desire names the wanted resource (the
// interface's or class's run-time type name, or an agent tag), a taste that qualifies it
// (the wanted instance; empty for any), and whether a missing match is an error.

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace qz {
namespace app {
namespace manager {

namespace Desire {

class Nature {
public:
    Nature(const std::string& name, const std::string& taste, bool required);
    virtual ~Nature();
    virtual std::string kindText() const = 0;

    const std::string& name() const { return m_Name; }
    const std::string& taste() const { return m_Taste; }
    bool isRequired() const { return m_Required; }
    // A required desire that this system never meets (nothing publishes the resource): still
    // reported as missing and recorded as required, but as a warning, since it is missed at
    // every start.
    bool isAbsenceExpected() const { return m_AbsenceExpected; }
    void setAbsenceExpected(bool expected) { m_AbsenceExpected = expected; }
    // The name after the importing instance's roles; written by the deployment.
    const std::string& qualifiedName() const { return m_QualifiedName; }
    void setQualifiedName(const std::string& name) { m_QualifiedName = name; }

private:
    std::string m_Name;
    std::string m_Taste;
    bool m_Required;
    bool m_AbsenceExpected = false;
    std::string m_QualifiedName;
};

class ProxyNature : public Nature {
public:
    using Nature::Nature;
    std::string kindText() const override { return "PROXY"; }
};

class PointerNature : public Nature {
public:
    using Nature::Nature;
    std::string kindText() const override { return "POINTER"; }
};

class AgentNature : public Nature {
public:
    // Bit 0 of the flags asks for an agent with a pool of 5 threads instead of one thread.
    enum : unsigned { POOL = 0x1 };
    AgentNature(const std::string& tag, const std::string& taste, bool required, unsigned flags);
    std::string kindText() const override { return "AGENT"; }
    unsigned flags() const { return m_Flags; }
    unsigned threadCount() const { return (m_Flags & POOL) ? 5 : 1; }

private:
    unsigned m_Flags;
};

class StringNature : public Nature {
public:
    using Nature::Nature;
    std::string kindText() const override { return "STRING"; }
};

using List = std::vector<std::shared_ptr<Nature>>;

// Appends a required agent desire for the tag, with an empty taste.
void addAgent(List& list, const std::string& tag, unsigned flags);
// Appends a proxy desire for the interface named typeName; an empty instance takes any.
void addProxy(List& list, const std::string& typeName, const std::string& instance = std::string(),
              bool required = true);
template <class Interface>
void addProxy(List& list, const std::string& instance = std::string(), bool required = true) {
    addProxy(list, typeid(Interface).name(), instance, required);
}
void addPointer(List& list, const std::string& typeName, const std::string& instance = std::string(),
                bool required = true);
template <class Type>
void addPointer(List& list, const std::string& instance = std::string(), bool required = true) {
    addPointer(list, typeid(Type).name(), instance, required);
}
// Appends a string desire: "Alias" receives the instance's alias, any other name the script
// member of that name.
void addString(List& list, const std::string& name, bool required = true);

}  // namespace Desire

using DesireList = Desire::List;

}  // namespace manager
}  // namespace app
}  // namespace qz
