#pragma once

// The operation-state scale lives with the other lifecycle numbers.
#include "common/LifecycleNumbers.h"
