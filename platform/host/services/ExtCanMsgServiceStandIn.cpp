#include "ExtCanMsgServiceStandIn.h"

namespace qzhost {

ExtCanMsgServiceStandIn::~ExtCanMsgServiceStandIn() { shutdown(); }

}  // namespace qzhost
