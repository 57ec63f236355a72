// Registers the factories of the in-process table at load: the facades first, then the
// providers, each group in table order.

#include "InProcessInterfaces.h"

namespace qz {
namespace sdk {
namespace {

#define QZ_BL_FCALLCPP_REGISTER_FACADE(If) \
    app::manager::registerFactory(std::make_shared<ManagerFactoryFCallCppFacade##If>());
#define QZ_BL_FCALLCPP_REGISTER_PROVIDER(If, ns) \
    app::manager::registerFactory(std::make_shared<ManagerFactoryFCallCppProvider##If>());

struct InProcessRegistration {
    InProcessRegistration() {
        QZ_BL_FCALLCPP_FACADES(QZ_BL_FCALLCPP_REGISTER_FACADE)
        QZ_BL_FCALLCPP_PROVIDERS(QZ_BL_FCALLCPP_REGISTER_PROVIDER)
    }
};

const InProcessRegistration g_Registration;

}  // namespace
}  // namespace sdk
}  // namespace qz
