#pragma once

// The engine's guidance views: the enlarged picture of the next junction (a junction view or
// an intersection map) in a window of the engine's own, which the BL shows or hides. Requests
// return at once; answers and notifications reach every listener through its queue (listener
// protocol of pellium/common/Session.h).

#include "pellium/Types.h"

#include <cstdint>
#include <map>

namespace qz::sdk::com::quellor::pellium::guidanceviewer {

typedef uint8_t SessionHandle;

// Visibility modes of the view window.
enum VisibilityMode : int32_t {
    VISIBILITY_INVISIBLE = 0x8000,
    VISIBILITY_VISIBLE = 0x8FFF,
};

// View kinds of the window.
enum ViewKind : int32_t {
    VIEW_KIND_INTERSECTION_MAP = 4,
    VIEW_KIND_JUNCTION_VIEW = 5,
    VIEW_KIND_SIGNPOST = 7,
};

// Themes of the pictures.
enum Theme : int32_t {
    THEME_DAY = 0,
    THEME_NIGHT = 1,
};

class GuidanceViewer {
public:
    class IListener {
    public:
        virtual void onSetGuidanceViewVisible(Ticket ticket) {}
        virtual void onSetGuidanceViewVisibleError(Ticket ticket) {}
        virtual void onSetViewKindDisplaySettingList(Ticket ticket) {}
        virtual void onSetViewKindDisplaySettingListError(Ticket ticket) {}
        virtual void onSetTheme(Ticket ticket) {}
        virtual void onSetThemeError(Ticket ticket) {}
        virtual void onSetPoiViewList(Ticket ticket) {}
        virtual void onSetPoiViewListError(Ticket ticket) {}
        // Notification after its subscription: the engine has a view for the maneuver ready
        // (visible) or no longer (invisible).
        virtual void onGuidanceViewWindow(int16_t maneuverHandle, int32_t visibilityMode,
                                          int32_t viewKind) {}
        virtual void onGuidanceViewWindowError() {}

        virtual void onAvailable(GuidanceViewer* service) {}
        virtual void onUnavailable(GuidanceViewer* service) {}
        virtual void onEventsPending(GuidanceViewer* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

    // Shows or hides the view window.
    virtual RequestId setGuidanceViewVisible(uint8_t viewHandle, int32_t visibilityMode,
                                             Ticket ticket) = 0;
    // Which view kinds the engine offers at all.
    virtual RequestId setViewKindDisplaySettingList(SessionHandle session, int32_t scope,
                                                    const std::map<int32_t, bool>& kinds,
                                                    Ticket ticket) = 0;
    virtual RequestId setTheme(SessionHandle session, int32_t theme, Ticket ticket) = 0;
    // Which POI categories the pictures show (category to visibility), as in the map views.
    virtual RequestId setPoiViewList(SessionHandle session, uint8_t viewHandle,
                                     const std::map<uint16_t, uint8_t>& categories,
                                     Ticket ticket) = 0;
    virtual RequestId subscribeGuidanceViewWindow() = 0;
    virtual RequestId unsubscribeGuidanceViewWindow() = 0;

protected:
    ~GuidanceViewer() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::guidanceviewer
