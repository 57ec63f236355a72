#include "application/IManagerFactory.h"

#include "application/Common.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace qz {
namespace app {
namespace manager {

IManagerFactory::~IManagerFactory() = default;

std::shared_ptr<Common> IManagerFactory::createShared() { return nullptr; }

std::shared_ptr<Common> IManagerFactory::create(const core::ResourcesBinder&) { return nullptr; }

namespace {

constexpr std::size_t FRAMEWORK_FACTORIES = static_cast<std::size_t>(FrameworkFactory::TimerManagerInstance) + 1;

struct Registry {
    FactoryList m_Factories;
    // The framework factory registered at each place, null until one is.
    std::array<const IManagerFactory*, FRAMEWORK_FACTORIES> m_Framework{};
};

Registry& registry() {
    static Registry* registry = new Registry;  // factories live until process exit
    return *registry;
}

}  // namespace

FactoryList& factoryRegistry() { return registry().m_Factories; }

void registerFactory(const std::shared_ptr<IManagerFactory>& factory) {
    if (factory) factoryRegistry().push_back(factory);
}

void registerFactory(FrameworkFactory place, const std::shared_ptr<IManagerFactory>& factory) {
    const auto index = static_cast<std::size_t>(place);
    if (!factory || index >= FRAMEWORK_FACTORIES) return;
    Registry& r = registry();
    auto at = r.m_Factories.end();
    for (std::size_t later = index + 1; later < FRAMEWORK_FACTORIES && at == r.m_Factories.end(); ++later) {
        if (r.m_Framework[later])
            at = std::find_if(r.m_Factories.begin(), r.m_Factories.end(),
                              [&](const auto& f) { return f.get() == r.m_Framework[later]; });
    }
    r.m_Factories.insert(at, factory);
    if (!r.m_Framework[index]) r.m_Framework[index] = factory.get();
}

}  // namespace manager
}  // namespace app
}  // namespace qz
