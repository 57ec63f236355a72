#include "mainmanager/ControllerProxy.h"

#include <cstdio>
#include <string>

namespace bl {
namespace mgr {

namespace {
// The demangled name of the class, which is also its log context's name.
const char* const BASE_NAME = "bl::mgr::ControllerProxy";
}  // namespace

ControllerProxy::ControllerProxy() : m_logContext(typeid(ControllerProxy)) {}

ControllerProxy::~ControllerProxy() = default;

const char* ControllerProxy::getClientName() { return BASE_NAME; }

void ControllerProxy::logRejection() {
    if (!m_logContext.isDebugEnabled()) return;
    // The name may carry '%': it goes in as an argument, never as the format.
    m_logContext.debug("%s CallRejected current system stat: %d", getClientName(),
                       static_cast<int>(m_systemState));
}

void ControllerProxy::logBoundsRefusal(const char* operation, const char* field) {
    m_logContext.warn("%s: %s refused, argument %s over its bound", getClientName(), operation,
                      field != nullptr ? field : "(whole)");
}

}  // namespace mgr
}  // namespace bl
