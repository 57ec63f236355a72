#include "NavigationExtAgentStandIn.h"

namespace qzhost {

NavigationExtAgentStandIn::~NavigationExtAgentStandIn() { shutdown(); }

}  // namespace qzhost
