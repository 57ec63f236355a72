/*
 * Passes a named window's position on to the interface factory, where a null factory and a
 * non-zero answer both become NOT_PLACED, and logs a warning when the window was not placed.
 */
#include "map/BLRenderWindow.h"

#include "common/BLLogContext.h"

#include <utility>

namespace bl {
namespace mgr {
namespace map {

int BLRenderWindow::moveWindow(const std::string& name, int x, int y) {
    if (m_interfaceFactory == nullptr) return NOT_PLACED;
    return m_interfaceFactory->resizeWindow(name, std::make_pair(x, y)) == 0 ? 0 : NOT_PLACED;
}

int BLRenderWindow::placeWindow(const std::string& name, int x, int y) {
    if (moveWindow(name, x, y) != 0) {
        common::BLLogContext("BLRenderWindow").warn("window %s not placed at (%d, %d)", name.c_str(), x, y);
    }
    return 0;
}

}  // namespace map
}  // namespace mgr
}  // namespace bl
