#pragma once

// Resources that managers publish (conjunctions) and that the deployment matches with other
// managers' desires. A resource standing for an interface or class is named by the run-time
// type name of that type (typeid(T).name()); its taste qualifies the name, and its alias is the
// qualified name the deployment's roles give it.

#include "comm/DynamicProxy.h"
#include "core/Agent.h"

#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace qz {
namespace app {
namespace manager {

class IConjunction {
public:
    enum Kind { PROXY = 0, POINTER = 1, AGENT = 2, STRING = 3 };

    virtual ~IConjunction();
    virtual std::string name() const = 0;
    virtual int kind() const = 0;
    // "PROXY", "POINTER", "AGENT" or "STRING".
    virtual std::string kindText() const = 0;
    virtual std::string taste() const = 0;
    virtual void setAlias(const std::string& alias) = 0;
    virtual std::string alias() const = 0;

    // The kind text of a kind number; empty outside 0..3.
    static const char* kindName(int kind);
};

// A published list entry: (name, resource).
using ConjunctionList = std::vector<std::pair<std::string, std::shared_ptr<IConjunction>>>;

// The run-time type name a resource of T is known by.
template <class T>
std::string resourceName() {
    return typeid(T).name();
}

// A manager's published interface: the proxy through which desiring managers call the
// provider on the provider's agent. It holds either a plain binding (agent and implementation)
// or a dynamic proxy that also carries the provider's proxy master.
template <class Interface>
class ProxyConjunction : public IConjunction {
public:
    explicit ProxyConjunction(const comm::LocalProxy<Interface>& binding,
                              const std::string& taste = std::string(),
                              const std::string& name = resourceName<Interface>())
        : m_Name(name), m_Proxy(binding), m_Dynamic(false), m_Taste(taste) {}
    explicit ProxyConjunction(const comm::DynamicProxy<Interface>& proxy,
                              const std::string& taste = std::string(),
                              const std::string& name = resourceName<Interface>())
        : m_Name(name), m_Proxy(proxy), m_Dynamic(proxy.getMaster() != nullptr), m_Taste(taste) {}

    std::string name() const override { return m_Name; }
    int kind() const override { return PROXY; }
    std::string kindText() const override { return "PROXY"; }
    std::string taste() const override { return m_Taste; }
    void setAlias(const std::string& alias) override { m_Alias = alias; }
    std::string alias() const override { return m_Alias; }

    // Whether the publication is a dynamic proxy with a master (else a plain binding).
    bool isDynamic() const { return m_Dynamic; }
    const comm::DynamicProxy<Interface>& getProxy() const { return m_Proxy; }

    // Binds the output proxy to this publication: a plain binding detaches the output from any
    // master and copies the binding; a dynamic proxy is copied and the output attaches to its
    // master.
    void assignTo(comm::DynamicProxy<Interface>& out) const {
        if (&out == &m_Proxy) return;
        if (m_Dynamic)
            out = m_Proxy;
        else
            out.assign(m_Proxy.getLocalProxy());
    }

private:
    std::string m_Name;
    comm::DynamicProxy<Interface> m_Proxy;
    bool m_Dynamic;
    std::string m_Taste;
    std::string m_Alias;
};

// A manager's published object (owned or not: a pointer that does not own is published with a
// shared pointer whose deleter does nothing).
template <class Type>
class PointerConjunction : public IConjunction {
public:
    explicit PointerConjunction(std::shared_ptr<Type> object, const std::string& taste = std::string(),
                                const std::string& name = resourceName<Type>())
        : m_Name(name), m_Object(std::move(object)), m_Taste(taste) {}
    // Publishes an object it does not own.
    static std::shared_ptr<PointerConjunction> unowned(Type* object,
                                                       const std::string& taste = std::string(),
                                                       const std::string& name = resourceName<Type>()) {
        return std::make_shared<PointerConjunction>(std::shared_ptr<Type>(object, [](Type*) {}), taste,
                                                    name);
    }

    std::string name() const override { return m_Name; }
    int kind() const override { return POINTER; }
    std::string kindText() const override { return "POINTER"; }
    std::string taste() const override { return m_Taste; }
    void setAlias(const std::string& alias) override { m_Alias = alias; }
    std::string alias() const override { return m_Alias; }

    const std::shared_ptr<Type>& getPointer() const { return m_Object; }

private:
    std::string m_Name;
    std::shared_ptr<Type> m_Object;
    std::string m_Taste;
    std::string m_Alias;
};

// An agent handed to a manager for one of its agent desires. Its alias is its name.
class AgentConjunction : public IConjunction {
public:
    AgentConjunction(const std::string& name, const qz::core::Agent& agent);
    std::string name() const override { return m_Name; }
    int kind() const override { return AGENT; }
    std::string kindText() const override { return "AGENT"; }
    std::string taste() const override { return std::string(); }
    void setAlias(const std::string&) override {}
    std::string alias() const override { return m_Name; }

    const qz::core::Agent& getAgent() const { return m_Agent; }

private:
    std::string m_Name;
    qz::core::Agent m_Agent;
};

// A text handed to a manager for one of its string desires. Its alias is its name.
class StringConjunction : public IConjunction {
public:
    StringConjunction(const std::string& name, const std::string& value,
                      const std::string& taste = std::string());
    std::string name() const override { return m_Name; }
    int kind() const override { return STRING; }
    std::string kindText() const override { return "STRING"; }
    std::string taste() const override { return m_Taste; }
    void setAlias(const std::string&) override {}
    std::string alias() const override { return m_Name; }
    virtual std::string value() const { return m_Value; }

private:
    std::string m_Name;
    std::string m_Value;
    std::string m_Taste;
};

}  // namespace manager
}  // namespace app
}  // namespace qz
