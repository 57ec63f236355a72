#pragma once

// What the head unit's middleware reports to the controllers that registered with the middleware
// link (IBLNavMiddleware::registerNavMiddlewareListener). Every notification arrives on the main
// manager's agent and has an empty default, so a listener overrides only what it needs.

namespace bl {
namespace mgr {
namespace mw {

class INavMiddlewareListener {
public:
    // The middleware reported itself connected (SetConnected).
    virtual void onConnectOutside() {}
    // The head unit's view went to the background (true) or the foreground.
    virtual void onSetSysFgBg(bool background) { (void)background; }
    // The HMI asked for the navigation's foreground or background (a NaviForeBack value).
    virtual void onSetNavFgBg(int naviForeBack) { (void)naviForeBack; }
    // The head unit's system language: 0 English, 1 Vietnamese, 2 Russian.
    virtual void onSetSystemLanguage(int language) { (void)language; }
    virtual void onSetCarBody(bool value) { (void)value; }

protected:
    ~INavMiddlewareListener() = default;
};

}  // namespace mw
}  // namespace mgr
}  // namespace bl
