#include "lifecycle/CcfUtility.h"

namespace bl {
namespace mgr {
namespace lcm {

namespace {
const unsigned CCF_LOG_MASK = 3343;
}  // namespace

CcfUtility& CcfUtility::getInstance() {
    // Left alive until the process ends: callers may still ask while statics are destroyed.
    static CcfUtility* const instance = new CcfUtility();
    return *instance;
}

CcfUtility::CcfUtility() : m_log("bl::mgr::lcm::CcfUtility", CCF_LOG_MASK) {}

void CcfUtility::setConfigurationProvider(IBLConfigurationProvider* provider) {
    m_pConfigurationProvider = provider;
}

std::string CcfUtility::getVehicleIdentifier() const {
    m_log.debug("CcfUtility::getVehicleIdentifier IN");
    const std::string result;
    m_log.warn("CcfUtility::getVehicleIdentifier - not supported platform");
    m_log.debug("CcfUtility::getVehicleIdentifier OUT result: %s", result.c_str());
    return result;
}

}  // namespace lcm
}  // namespace mgr
}  // namespace bl
