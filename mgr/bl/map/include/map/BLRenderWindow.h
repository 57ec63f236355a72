#pragma once

// Places the main manager's render windows ("main", "cluster") through the window manager of
// its interface factory.

#include "mainmanager/IInterfaceFactory.h"

#include <string>

namespace bl {
namespace mgr {
namespace map {

class BLRenderWindow {
public:
    // The window manager's refusal, or no window manager at all.
    static constexpr int NOT_PLACED = -98;

    // The factory is not owned and outlives the object.
    explicit BLRenderWindow(main::IInterfaceFactory* interfaceFactory)
        : m_interfaceFactory(interfaceFactory) {}

    // 0 when the window manager placed the window at (x, y), NOT_PLACED otherwise.
    int moveWindow(const std::string& name, int x, int y);
    // Like moveWindow; a window that could not be placed stays where it is (the caller goes
    // on without it), so the result is always 0.
    int placeWindow(const std::string& name, int x, int y);

private:
    main::IInterfaceFactory* m_interfaceFactory;
};

}  // namespace map
}  // namespace mgr
}  // namespace bl
