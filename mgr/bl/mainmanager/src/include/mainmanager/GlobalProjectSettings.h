#pragma once

// Where every BL reader of the "IVI" configuration keys starts.

#include "config/Configuration.h"

namespace bl {
namespace mgr {
namespace common {

class GlobalProjectSettings {
public:
    // Section "IVI", or the shared empty section when the configuration has none.
    static const qz::base::config::Section& getIviConfiguration() {
        return qz::base::config::Configuration::getSection("IVI");
    }
};

}  // namespace common
}  // namespace mgr
}  // namespace bl
