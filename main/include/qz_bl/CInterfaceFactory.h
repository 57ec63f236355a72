#pragma once

// The hand-over point between start-up and the controllers: start-up stores the engine client,
// the positioning client and the window manager here, and controllers read them back. The
// handles use the framework's non-counting control, so holding one neither keeps the object
// alive nor frees it; start-up alone releases the objects, and empties the holders first.

#include "core/AutoPtr.h"

namespace qz {
namespace sdk {
class PelliumClient;
class Positioning;
class WindowManager;
}  // namespace sdk
}  // namespace qz

namespace bl {
namespace mgr {
namespace main {

class CInterfaceFactory {
public:
    template <class T>
    using Handle = qz::core::AutoPtr<T>;

    static void setPelliumClient(const Handle<qz::sdk::PelliumClient>& client);
    static void setPositioning(const Handle<qz::sdk::Positioning>& positioning);
    static void setWindowManager(const Handle<qz::sdk::WindowManager>& windowManager);

    static Handle<qz::sdk::PelliumClient> getPelliumClient();
    static Handle<qz::sdk::Positioning> getPositioning();
    static Handle<qz::sdk::WindowManager> getWindowManager();
};

}  // namespace main
}  // namespace mgr
}  // namespace bl
