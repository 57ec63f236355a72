#include "application/IManagerFactory.h"

#include "application/Common.h"

namespace qz {
namespace app {
namespace manager {

IManagerFactory::~IManagerFactory() = default;

std::shared_ptr<Common> IManagerFactory::createShared() { return nullptr; }

std::shared_ptr<Common> IManagerFactory::create(const core::ResourcesBinder&) { return nullptr; }

FactoryList& factoryRegistry() {
    static FactoryList* registry = new FactoryList;  // factories live until process exit
    return *registry;
}

void registerFactory(const std::shared_ptr<IManagerFactory>& factory) {
    if (factory) factoryRegistry().push_back(factory);
}

}  // namespace manager
}  // namespace app
}  // namespace qz
