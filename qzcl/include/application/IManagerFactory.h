#pragma once

// Factories create managers by the name written in the deploy script. Each registers itself in
// the process-wide registry from a static initialiser; the deployment uses the first factory
// whose name matches, in registration order.

#include "core/ResourcesBinder.h"

#include <memory>
#include <string>
#include <vector>

namespace qz {
namespace app {
namespace manager {

class Common;

class IManagerFactory {
public:
    virtual ~IManagerFactory();
    // A factory implements one of the two; the other answers an empty pointer. Internal
    // factories are asked with createShared (no agent, no model), all others with create.
    virtual std::shared_ptr<Common> createShared();
    virtual std::shared_ptr<Common> create(const core::ResourcesBinder& binder);
    virtual std::string getName() const = 0;
    virtual bool isInternal() const = 0;
    // The agent a manager of this factory runs on, when the deployment creates it for the
    // manager: a factory whose managers need an agent of their own kind builds one here (it
    // then belongs to the deployment's set like every other). Null: the usual kind.
    virtual core::exec::AgentProviderBase* createServiceAgent() const { return nullptr; }
};

using FactoryList = std::vector<std::shared_ptr<IManagerFactory>>;

// The framework's own factories, in the order they keep in the registry. They register from
// static initialisers of different units and libraries, whose order across units follows the
// link order and is not to be relied on: each takes its place among the others that came first.
enum class FrameworkFactory {
    SystemInformationServer,
    LogFactories,
    TimerServiceManagerInstance,
    TimerManagerInstance,
};

// The registry, created on first use. Filled by static initialisers before other code runs and
// only read afterwards, so it has no lock.
FactoryList& factoryRegistry();
// Appends the factory (a null one is skipped).
void registerFactory(const std::shared_ptr<IManagerFactory>& factory);
// Puts a framework factory before the first framework factory registered so far that comes
// after it in FrameworkFactory's order; appends it when there is none. Other factories keep
// their places and order.
void registerFactory(FrameworkFactory place, const std::shared_ptr<IManagerFactory>& factory);

// Registers a factory from a static initialiser:
//   static const FactoryRegistration registration(std::make_shared<MyFactory>());
class FactoryRegistration {
public:
    explicit FactoryRegistration(const std::shared_ptr<IManagerFactory>& factory) {
        registerFactory(factory);
    }
    FactoryRegistration(FrameworkFactory place, const std::shared_ptr<IManagerFactory>& factory) {
        registerFactory(place, factory);
    }
};

}  // namespace manager
}  // namespace app
}  // namespace qz
