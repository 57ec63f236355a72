#pragma once

// What other controllers (the middleware link) ask of the online traffic controller.

#include <cstdint>

namespace bl {
namespace mgr {
namespace tpeg {

class IBLTpegController {
public:
    virtual ~IBLTpegController() = default;
    // Starts one download cycle on the worker thread; 0 when it started, -1 when the master
    // switch is off or a cycle still runs. The cycle's own result is logged when it ends.
    virtual std::int32_t requestTpegData() = 0;
    // 2 online, any other value offline.
    virtual void setNetworkStatus(std::int32_t& status) = 0;
};

}  // namespace tpeg
}  // namespace mgr
}  // namespace bl
