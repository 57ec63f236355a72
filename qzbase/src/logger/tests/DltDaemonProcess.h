#pragma once

// The benchmark programs reach the daemon helper under this name.
#include "qztest/DltDaemon.h"

namespace qztest {
using DltDaemonProcess = DltDaemon;
}  // namespace qztest
