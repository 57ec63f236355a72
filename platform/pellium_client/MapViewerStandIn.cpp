/*
 * Simulates the map viewer's sessions, its map views and a street view without drawing: calls
 * change state in memory and answer through listener callbacks. A call writes its arguments as
 * text at once, while a job passed to request() looks up the view, changes it and returns the
 * reply to deliver. Map views are stored under an instance handle and found only together with the
 * session that created them, so a view has to be created first. Scale, centre and size turn pixels
 * into positions for dragging, scrolling and picking. Camera changes are followed by a state
 * report, and many calls also write a line to an optional journal file. Street view keeps its own
 * instances, which must be initialized before they can be changed.
 */
#include "MapViewerStandIn.h"

#include "TrafficMessagesStandIn.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace qz::platform {
namespace {

namespace mapviewer = sdk::com::quellor::pellium::mapviewer;

// Writes the last byte first, two digits for each: the bytes 2a 01 give "012a". The text is also
// the key of a view's icons, polygons and lines, so creating and destroying an element must both
// go through this function.
std::string hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    // Two digits and the terminator need three characters.
    char buffer[4];
    for (auto it = bytes.rbegin(); it != bytes.rend(); ++it) {
        std::snprintf(buffer, sizeof buffer, "%02x", *it);
        out += buffer;
    }
    return out;
}

// Holds for latitude everywhere, but for longitude only at the equator; elsewhere it has to be
// multiplied by the cosine of the latitude.
constexpr double kMetresPerDegree = 111320.0;

// %g keeps six significant digits, so 139.72410 is written as "139.724". This affects the
// arguments and the journal only; the views keep the full value.
std::string text(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// The scale of an entry in metres per 100 pixels of scale bar.
double metres(const mapviewer::ScaleEntry& entry) {
    // Unit 2 stands for kilometres: a value of 5 gives 5000 m, while the same value in unit 1
    // gives 5 m.
    return entry.unit == 2 ? entry.scaleValue * 1000.0 : entry.scaleValue;
}

}  // namespace

MapViewerSessionStandIn::MapViewerSessionStandIn(EngineCore& core)
    : ServiceStandIn(core, "mapviewer::Session") {}

// The window name goes into the request's arguments and has no influence on the handle.
MapViewerSessionStandIn::RequestId MapViewerSessionStandIn::createSession(
    const std::string& windowName, Ticket ticket) {
    return request(
        "CreateSession", {windowName}, ticket,
        [this] {
            // Handle 0 is skipped when the counter wraps, because createMapViewInstance() refuses
            // session 0.
            if (++m_lastHandle == 0) ++m_lastHandle;
            const uint8_t handle = m_lastHandle;
            return Reply([handle](Listener& l, Ticket t) { l.onCreateSession(t, handle); });
        },
        [](Listener& l, Ticket t) { l.onCreateSessionNotProcessed(t); });
}

MapViewerControlStandIn::MapViewerControlStandIn(EngineCore& core)
    : ServiceStandIn(core, "mapviewer::MapViewerControl") {
    // Read once, at construction. Without the variable the name stays empty, which turns
    // journalFile() off; the test is needed because a string cannot be assigned from a null
    // pointer.
    if (const char* file = std::getenv("QZ_MAP_JOURNAL")) m_journalFile = file;
}

// Built on first use and shared by all views. The initialization of a static local is thread-safe,
// which matters as both jobs and replies call this.
const MapViewerControlStandIn::ScaleList& MapViewerControlStandIn::scaleList() {
    static const ScaleList list = [] {
        const struct {
            uint16_t value;
            int32_t unit;
        } entries[] = {{25, 1}, {50, 1}, {100, 1}, {200, 1}, {500, 1}, {1, 2},
                       {2, 2},  {5, 2},  {10, 2},  {20, 2},  {50, 2},  {100, 2}};
        ScaleList scales;
        for (const auto& e : entries) {
            mapviewer::ScaleEntry entry;
            // The size before the entry is added is its index, so the ids run from 0 to 11. The
            // rest of the class relies on this and uses a view's scaleId directly as an index.
            entry.scaleId = static_cast<uint16_t>(scales.size());
            entry.scaleValue = e.value;
            entry.unit = e.unit;
            // A 100-pixel bar on a 0.2 mm pixel.
            entry.millimetersPerPixel = metres(entry) * 1000.0 / 100.0;
            scales.push_back(entry);
        }
        return scales;
    }();
    return list;
}

// A view that exists but belongs to another session is treated like one that does not exist, so a
// client cannot change it by guessing the instance handle.
MapViewerControlStandIn::View* MapViewerControlStandIn::find(SessionHandle session,
                                                             InstanceHandle instance) {
    const auto it = m_views.find(instance);
    if (it == m_views.end() || it->second.session != session) return nullptr;
    return &it->second;
}

namespace {
// What a camera report reads of a view, without the view's elements: the car's track alone is
// thousands of icons, which would be copied with every copy of the reply.
const auto cameraOf = [](const auto& view) {
    // decay_t removes the const reference, which leaves a fresh view with default values. Only the
    // fields set below are carried over, so a camera report that needs another field must have it
    // added here too.
    std::decay_t<decltype(view)> state;
    state.scaleId = view.scaleId;
    state.tilt = view.tilt;
    state.orientation = view.orientation;
    state.centre = view.centre;
    state.size = view.size;
    state.pivotX = view.pivotX;
    state.pivotY = view.pivotY;
    return state;
};
}  // namespace

// Works on the copy made in the job and touches no member state, so it can run when the reply is
// delivered. The view's scaleId must be valid; setMapViewScale() is the place that checks it.
void MapViewerControlStandIn::reportCamera(Listener& listener, SessionHandle session,
                                           InstanceHandle instance, const View& view) {
    mapviewer::MapValues values;
    const mapviewer::ScaleEntry& scale = scaleList()[view.scaleId];
    values.ScaleId = static_cast<uint8_t>(view.scaleId);
    values.ScaleValue = scale.scaleValue;
    // The scale belongs to a bar of 100 pixels: 200 m give 2 m per pixel.
    values.MetersPerPixel = metres(scale) / 100.0;
    values.Tilt = view.tilt;
    values.Orientation = view.orientation;
    values.Position = view.centre;
    values.Geometry = view.size;
    values.PivotPoint.X = view.pivotX;
    values.PivotPoint.Y = view.pivotY;
    // The same values are passed for both state arguments.
    listener.onMapInstanceStateExtended(session, instance, values, values);
}

// The common path of most view operations: find the view, apply the change, pick the reply. A null
// change leaves the view as it is, and a null reply means that this outcome is not answered. With
// cameraMoved set, the camera state follows the answer.
MapViewerControlStandIn::RequestId MapViewerControlStandIn::viewRequest(
    const char* operation, std::vector<std::string> arguments, SessionHandle session,
    InstanceHandle instance, Ticket ticket, std::function<void(View&)> change, Reply done,
    Reply failed, Reply notProcessed, bool cameraMoved) {
    // Session and instance are put in front here, so callers pass only the arguments of their own
    // operation.
    arguments.insert(arguments.begin(), {std::to_string(session), std::to_string(instance)});
    return request(
        operation, std::move(arguments), ticket,
        [this, session, instance, change, done, failed, cameraMoved] {
            View* view = find(session, instance);
            // Decided before the change is applied, so a call for an unknown view has no effect at
            // all.
            if (view == nullptr) return failed;
            if (change) change(*view);
            if (!cameraMoved) return done;
            // Copied inside the job, as a later job may change the view before this reply is
            // delivered.
            const View state = cameraOf(*view);
            return Reply([done, session, instance, state](Listener& l, Ticket t) {
                // An operation without an answer of its own leaves this empty, and then the camera
                // state alone is reported.
                if (done) done(l, t);
                reportCamera(l, session, instance, state);
            });
        },
        std::move(notProcessed));
}

// The map view id is chosen by the client and later marks the view's journal lines; the instance
// handle is assigned here and names the view in all further calls.
MapViewerControlStandIn::RequestId MapViewerControlStandIn::createMapViewInstance(
    SessionHandle session, const ViewPosition& position, const ViewSize& size, int32_t mapViewId,
    Ticket ticket) {
    return request(
        "CreateMapViewInstance",
        {std::to_string(session), std::to_string(position.x), std::to_string(position.y),
         std::to_string(size.width), std::to_string(size.height), std::to_string(mapViewId)},
        ticket,
        [this, session, position, size, mapViewId] {
            // Besides session 0, this refuses a 256th view. The handles 1 to 255 would then all be
            // taken, and the search below would never end.
            if (session == 0 || m_views.size() >= 255) {
                return Reply([](Listener& l, Ticket t) { l.onCreateMapViewInstanceError(t); });
            }
            InstanceHandle handle = m_lastInstance;
            do {
                // Continues after the last handle given out and goes from 255 back to 1, leaving
                // out 0 and any handle in use. With 255 given last and 1 still in use, the next
                // view gets 2.
                handle = static_cast<InstanceHandle>(handle == 255 ? 1 : handle + 1);
            } while (m_views.count(handle) != 0);
            m_lastInstance = handle;
            // The index operator creates the view with its defaults; the loop above made sure that
            // no existing one is overwritten.
            View& view = m_views[handle];
            view.session = session;
            view.mapViewId = mapViewId;
            view.position = position;
            view.size = size;
            view.visibility = mapviewer::VISIBILITY_FIRST_FRAME;
            // The answer comes first, so the client knows the handle before the visibility event
            // names it.
            return Reply([session, handle](Listener& l, Ticket t) {
                l.onCreateMapViewInstance(t, handle);
                l.onMapViewVisibilityChanged(session, handle, mapviewer::VISIBILITY_FIRST_FRAME);
            });
        },
        [](Listener& l, Ticket t) { l.onCreateMapViewInstanceNotProcessed(t); });
}

// The list is the same for each view, but the view must still exist for the request to succeed.
MapViewerControlStandIn::RequestId MapViewerControlStandIn::getScaleList(SessionHandle session,
                                                                         InstanceHandle instance,
                                                                         Ticket ticket) {
    return viewRequest(
        "GetScaleList", {}, session, instance, ticket, nullptr,
        [](Listener& l, Ticket t) { l.onGetScaleList(t, scaleList()); },
        [](Listener& l, Ticket t) { l.onGetScaleListError(t); },
        [](Listener& l, Ticket t) { l.onGetScaleListNotProcessed(t); }, false);
}

MapViewerControlStandIn::RequestId MapViewerControlStandIn::setMapViewScale(SessionHandle session,
                                                                            InstanceHandle instance,
                                                                            uint16_t scaleId,
                                                                            Ticket ticket) {
    // Does not go through viewRequest(), because the scale id can also fail and that is known only
    // once the view has been found.
    return request(
        "SetMapViewScale", {std::to_string(session), std::to_string(instance), std::to_string(scaleId)},
        ticket,
        [this, session, instance, scaleId] {
            View* view = find(session, instance);
            // With twelve scales the ids 0 to 11 pass and 12 is refused. This check keeps the
            // unchecked indexing of scaleList() in reportCamera(), moved() and pickPosition()
            // within bounds.
            if (view == nullptr || scaleId >= scaleList().size()) {
                return Reply([](Listener& l, Ticket t) { l.onSetMapViewScaleError(t); });
            }
            view->scaleId = scaleId;
            const View state = cameraOf(*view);
            return Reply([session, instance, state](Listener& l, Ticket t) {
                // The order is the answer, then the scale event, then the camera state. The event
                // is sent even if the scale was already the one asked for.
                l.onSetMapViewScale(t);
                l.onScaleChanged(session, instance, state.scaleId);
                reportCamera(l, session, instance, state);
            });
        },
        [](Listener& l, Ticket t) { l.onSetMapViewScaleNotProcessed(t); });
}

MapViewerControlStandIn::RequestId MapViewerControlStandIn::setFollowCarMode(SessionHandle session,
                                                                             InstanceHandle instance,
                                                                             uint8_t on,
                                                                             Ticket ticket) {
    // Any value other than 0 switches following on. No replies are given, so the client hears
    // nothing, not even for an unknown view.
    return viewRequest("SetFollowCarMode", {std::to_string(on)}, session, instance, ticket,
                       [on](View& v) { v.followCar = on != 0; }, nullptr, nullptr, nullptr,
                       false);
}

MapViewerControlStandIn::RequestId MapViewerControlStandIn::setCameraHeadingMode(
    SessionHandle session, InstanceHandle instance, int32_t mode, Ticket ticket) {
    // The mode ends up in the request's arguments; the view's orientation is not touched.
    return viewRequest("SetCameraHeadingMode", {std::to_string(mode)}, session, instance, ticket,
                       nullptr, nullptr, nullptr, nullptr, false);
}

MapViewerControlStandIn::RequestId MapViewerControlStandIn::setCameraHeadingTrackUp(
    SessionHandle session, InstanceHandle instance, Ticket ticket) {
    return viewRequest(
        "SetCameraHeadingTrackUp", {}, session, instance, ticket,
        [](View& v) { v.orientation = kVehicleHeading; },
        [](Listener& l, Ticket t) { l.onSetCameraHeadingTrackUp(t); },
        [](Listener& l, Ticket t) { l.onSetCameraHeadingTrackUpError(t); },
        [](Listener& l, Ticket t) { l.onSetCameraHeadingTrackUpNotProcessed(t); }, true);
}

MapViewerControlStandIn::RequestId MapViewerControlStandIn::setCameraHeadingToTarget(
    SessionHandle session, InstanceHandle instance, const GeoPosition& target, Ticket ticket) {
    return viewRequest(
        "SetCameraHeadingToTarget", {text(target.latitude), text(target.longitude)}, session,
        instance, ticket, [](View& v) { v.orientation = 0; },
        [](Listener& l, Ticket t) { l.onSetCameraHeadingToTarget(t); },
        [](Listener& l, Ticket t) { l.onSetCameraHeadingToTargetError(t); },
        [](Listener& l, Ticket t) { l.onSetCameraHeadingToTargetNotProcessed(t); }, true);
}

MapViewerControlStandIn::RequestId MapViewerControlStandIn::setMapViewRotation(
    SessionHandle session, InstanceHandle instance, double rotation, double angle, Ticket ticket) {
    return viewRequest(
        "SetMapViewRotation", {text(rotation), text(angle)}, session, instance, ticket,
        [rotation](View& v) {
            // fmod keeps the sign of its argument, so a negative rest is moved up by a full turn:
            // 450 becomes 90, and -90 becomes 270. The second angle appears in the arguments only.
            const double turned = std::fmod(rotation, 360.0);
            v.orientation = turned < 0 ? turned + 360.0 : turned;
        },
        [](Listener& l, Ticket t) { l.onSetMapViewRotation(t); },
        [](Listener& l, Ticket t) { l.onSetMapViewRotationError(t); },
        [](Listener& l, Ticket t) { l.onSetMapViewRotationNotProcessed(t); }, true);
}

MapViewerControlStandIn::RequestId MapViewerControlStandIn::setCameraPivot(SessionHandle session,
                                                                           InstanceHandle instance,
                                                                           double x, double y,
                                                                           double z,
                                                                           Ticket ticket) {
    // Of the three coordinates x and y are kept and reported with the camera; z is passed on as an
    // argument text only.
    return viewRequest("SetCameraPivot", {text(x), text(y), text(z)}, session, instance, ticket,
                       [x, y](View& v) {
                           v.pivotX = x;
                           v.pivotY = y;
                       },
                       nullptr, nullptr, nullptr, true);
}

MapViewerControlStandIn::RequestId MapViewerControlStandIn::setCameraTiltAngle(
    SessionHandle session, InstanceHandle instance, double degrees, Ticket ticket) {
    return viewRequest("SetCameraTiltAngle", {text(degrees)}, session, instance, ticket,
                       [degrees](View& v) { v.tilt = std::max(0.0, std::min(90.0, degrees)); },
                       nullptr, nullptr, nullptr, true);
}

MapViewerControlStandIn::RequestId MapViewerControlStandIn::setMapViewSettingList(
    SessionHandle session, InstanceHandle instance, const SettingList& settings, Ticket ticket) {
    // Sends no answer to the call itself; the client hears something only if the satellite setting
    // flips.
    return request(
        "SetMapViewSettingList",
        {std::to_string(session), std::to_string(instance), std::to_string(settings.size())},
        ticket,
        [this, session, instance, settings] {
            View* view = find(session, instance);
            if (view == nullptr) return Reply();
            std::string listed;
            for (const auto& entry : settings)
                listed += " " + std::to_string(entry.first) + ":" + std::to_string(entry.second);
            journalFile(*view, "SetMapViewSettingList" + listed);
            // Has to be read before the loop below overwrites the settings. A setting that was
            // never sent counts as off.
            const auto was = view->settings.find(kSatelliteSetting);
            const bool satelliteBefore = was != view->settings.end() && was->second != 0;
            // Merges into the stored settings: those not named in this call keep their values.
            for (const auto& entry : settings) view->settings[entry.first] = entry.second;
            const auto now = view->settings.find(kSatelliteSetting);
            const bool satelliteAfter = now != view->settings.end() && now->second != 0;
            // Compares on and off, not the numbers, so a change from 1 to 2 is not reported.
            if (satelliteBefore == satelliteAfter) return Reply();
            // Switching the satellite images on or off is reported as their state.
            const int32_t state = satelliteAfter ? 4 : 7;
            return Reply([session, instance, state](Listener& l, Ticket) {
                l.onGoogleSatImageState(session, instance, state);
            });
        },
        nullptr);
}

MapViewerControlStandIn::RequestId MapViewerControlStandIn::setMapViewThemeUrl(
    SessionHandle session, InstanceHandle instance, const std::string& url, Ticket ticket) {
    // An empty URL is not an error: the call is answered normally, with the flag telling that the
    // theme was not taken. The error callback is for an unknown view.
    const bool usable = !url.empty();
    return viewRequest("SetMapViewThemeUrl", {url}, session, instance, ticket,
                       [this, url, usable](View& v) {
                           // viewRequest() runs the change for any view it finds, so the old theme
                           // is protected here.
                           if (!usable) return;
                           v.themeUrl = url;
                           journalFile(v, "SetMapViewThemeUrl " + url);
                       },
                       [usable](Listener& l, Ticket t) { l.onSetMapViewThemeUrl(t, usable); },
                       [](Listener& l, Ticket t) { l.onSetMapViewThemeUrlError(t); }, nullptr,
                       false);
}

namespace {
// One text for each entry, made of font class and factor, for example "2:1.5".
std::vector<std::string> factorTexts(const std::vector<mapviewer::FontFactor>& factors) {
    std::vector<std::string> texts;
    for (const auto& f : factors) texts.push_back(std::to_string(f.fontClass) + ":" + text(f.factor));
    return texts;
}
}  // namespace

MapViewerControlStandIn::RequestId MapViewerControlStandIn::setFontFactors(
    SessionHandle session, InstanceHandle instance,
    const std::vector<mapviewer::FontFactor>& factors, Ticket ticket) {
    // The factors are written into the arguments and not stored in the view; the answer only tells
    // whether the view exists.
    return viewRequest("SetFontFactors", factorTexts(factors), session, instance, ticket, nullptr,
                       [](Listener& l, Ticket t) { l.onSetFontFactors(t); },
                       [](Listener& l, Ticket t) { l.onSetFontFactorsError(t); }, nullptr, false);
}

MapViewerControlStandIn::RequestId MapViewerControlStandIn::setIconFontFactors(
    SessionHandle session, InstanceHandle instance,
    const std::vector<mapviewer::FontFactor>& factors, Ticket ticket) {
    // Unlike setFontFactors(), this gives no answer in any case.
    return viewRequest("SetIconFontFactors", factorTexts(factors), session, instance, ticket,
                       nullptr, nullptr, nullptr, nullptr, false);
}

MapViewerControlStandIn::RequestId MapViewerControlStandIn::setSunSimulation(
    SessionHandle session, InstanceHandle instance, const mapviewer::SunTime& time,
    uint8_t night, Ticket ticket) {
    char when[32];
    // A date with a four-digit year and two-digit parts takes 19 characters and the terminator.
    // snprintf cuts off anything longer and does not write past the buffer.
    std::snprintf(when, sizeof when, "%04u-%02u-%02u %02u:%02u:%02u", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return viewRequest("SetSunSimulation", {when, std::to_string(night)}, session, instance,
                       ticket, nullptr, [](Listener& l, Ticket t) { l.onSetSunSimulation(t); },
                       [](Listener& l, Ticket t) { l.onSetSunSimulationError(t); }, nullptr,
                       false);
}

MapViewerControlStandIn::RequestId MapViewerControlStandIn::setGeometry(
    SessionHandle session, InstanceHandle instance, const ViewPosition& position,
    const ViewSize& size, uint64_t options, Ticket ticket) {
    // Sends no camera report, although the size is part of one. The new size counts from the next
    // report, pixel conversion or relative translation on.
    return viewRequest("SetGeometry",
                       {std::to_string(position.x), std::to_string(position.y),
                        std::to_string(size.width), std::to_string(size.height),
                        std::to_string(options)},
                       session, instance, ticket,
                       [position, size](View& v) {
                           v.position = position;
                           v.size = size;
                       },
                       nullptr, nullptr, nullptr, false);
}

MapViewerControlStandIn::RequestId MapViewerControlStandIn::setMapViewVisibilityMode(
    SessionHandle session, InstanceHandle instance, uint16_t visibilityMode, Ticket ticket) {
    return request(
        "SetMapViewVisibilityMode",
        {std::to_string(session), std::to_string(instance), std::to_string(visibilityMode)},
        ticket,
        [this, session, instance, visibilityMode] {
            View* view = find(session, instance);
            // Only these three modes are accepted; any other value gets the same error as an
            // unknown view and changes nothing.
            if (view == nullptr || (visibilityMode != mapviewer::VISIBILITY_VISIBLE &&
                                    visibilityMode != mapviewer::VISIBILITY_INVISIBLE &&
                                    visibilityMode != mapviewer::VISIBILITY_FIRST_FRAME)) {
                return Reply([](Listener& l, Ticket t) { l.onSetMapViewVisibilityModeError(t); });
            }
            // A view asked for its first frame again draws it and stays as it was.
            const uint16_t reported = visibilityMode;
            // Compared before the mode is stored, or it would never differ. A visible view asked
            // for its first frame reports that mode and stays visible; a new view, which starts in
            // that mode, reports nothing when asked for it.
            const bool changed = view->visibility != reported;
            if (reported != mapviewer::VISIBILITY_FIRST_FRAME) view->visibility = reported;
            return Reply([session, instance, reported, changed](Listener& l, Ticket t) {
                l.onSetMapViewVisibilityMode(t);
                if (changed) l.onMapViewVisibilityChanged(session, instance, reported);
            });
        },
        [](Listener& l, Ticket t) { l.onSetMapViewVisibilityModeNotProcessed(t); });
}

// Gives the position that comes to the place of the old one when the map is dragged by this many
// pixels. At the 100 m scale a pixel is 1 m, so dragging down by 111.32 pixels adds 0.001 degrees
// of latitude.
MapViewerControlStandIn::GeoPosition MapViewerControlStandIn::moved(const View& view,
                                                                   const GeoPosition& from,
                                                                   double pixelsX,
                                                                   double pixelsY) {
    const double metresPerPixel = metres(scaleList()[view.scaleId]) / 100.0;
    GeoPosition to = from;
    // Dragging the map right shows what lies west; dragging it down what lies north.
    to.latitude = from.latitude + pixelsY * metresPerPixel / kMetresPerDegree;
    // A degree of longitude gets shorter towards the poles, hence the cosine. At 60 degrees of
    // latitude the same drag covers twice as many degrees as at the equator.
    to.longitude = from.longitude - pixelsX * metresPerPixel /
                                        (kMetresPerDegree * std::cos(from.latitude * M_PI / 180.0));
    return to;
}

MapViewerControlStandIn::RequestId MapViewerControlStandIn::startMapTranslation(
    SessionHandle session, InstanceHandle instance, double x, double y, Ticket ticket) {
    return viewRequest("StartMapTranslation", {text(x), text(y)}, session, instance, ticket,
                       [](View& v) {
                           // Stores where the gesture begins. translateMapRelative() works from
                           // these values and not from the current ones.
                           v.translating = true;
                           v.translationCentre = v.centre;
                           v.translationOrientation = v.orientation;
                       },
                       nullptr, nullptr, nullptr, false);
}

// The distances are fractions of the view's size and count from the start of the gesture, so each
// call replaces the one before. Sending the same values twice leaves the map in the same place.
// The zoom factor goes into the arguments only.
MapViewerControlStandIn::RequestId MapViewerControlStandIn::translateMapRelative(
    SessionHandle session, InstanceHandle instance, double dX, double dY, double rotation,
    double zoomFactor, Ticket ticket) {
    return viewRequest("TranslateMapRelative", {text(dX), text(dY), text(rotation), text(zoomFactor)},
                       session, instance, ticket,
                       [dX, dY, rotation](View& v) {
                           // Without startMapTranslation() there is no starting point, so the view
                           // stays as it is; its camera state is reported all the same.
                           if (!v.translating) return;
                           // A dX of 0.5 on a view 800 pixels wide is a drag of 400 pixels to the
                           // right, which moves the centre west.
                           v.centre = moved(v, v.translationCentre, dX * v.size.width,
                                            dY * v.size.height);
                           // Brought into the range from 0 to 360 as in setMapViewRotation(): a
                           // start at 350 turned by 20 gives 10.
                           const double turned = std::fmod(v.translationOrientation + rotation, 360.0);
                           v.orientation = turned < 0 ? turned + 360.0 : turned;
                       },
                       nullptr, nullptr, nullptr, true);
}

MapViewerControlStandIn::RequestId MapViewerControlStandIn::finishMapTranslation(
    SessionHandle session, InstanceHandle instance, Ticket ticket) {
    // Ends the gesture and keeps the centre and orientation reached so far; translations that
    // arrive later are ignored until the next start.
    return viewRequest("FinishMapTranslation", {}, session, instance, ticket,
                       [](View& v) { v.translating = false; }, nullptr, nullptr, nullptr, false);
}

MapViewerControlStandIn::RequestId MapViewerControlStandIn::setMapViewScroll(
    SessionHandle session, InstanceHandle instance, double direction, double speed,
    Ticket ticket) {
    // Direction and speed are only passed on as arguments; the centre does not move.
    return viewRequest("SetMapViewScroll", {text(direction), text(speed)}, session, instance,
                       ticket, nullptr, nullptr, nullptr, nullptr, false);
}

MapViewerControlStandIn::RequestId MapViewerControlStandIn::scrollMapRelative(
    SessionHandle session, InstanceHandle instance, int32_t deltaX, int32_t deltaY,
    uint32_t speed, Ticket ticket) {
    // The deltas are pixels and start from the current centre, so repeated calls add up, unlike
    // those of translateMapRelative(). The speed is not applied: the view jumps at once.
    return viewRequest("ScrollMapRelative",
                       {std::to_string(deltaX), std::to_string(deltaY), std::to_string(speed)},
                       session, instance, ticket,
                       [deltaX, deltaY](View& v) { v.centre = moved(v, v.centre, deltaX, deltaY); },
                       nullptr, nullptr, nullptr, true);
}

MapViewerControlStandIn::RequestId MapViewerControlStandIn::setCameraPosition(
    SessionHandle session, InstanceHandle instance, const GeoPosition& position, Ticket ticket) {
    return viewRequest("SetCameraPosition", {text(position.latitude), text(position.longitude)},
                       session, instance, ticket,
                       [this, position](View& v) {
                           v.centre = position;
                           // The journal gets the coordinates rounded to six digits, while the
                           // view keeps the exact position.
                           journalFile(v, "SetCameraPosition " + text(position.latitude) + "," +
                                              text(position.longitude));
                       },
                       nullptr, nullptr, nullptr, true);
}

MapViewerControlStandIn::RequestId MapViewerControlStandIn::createIconsWithPath(
    SessionHandle session, InstanceHandle instance,
    const std::vector<mapviewer::IconWithPath>& icons, Ticket ticket) {
    // The arguments come in pairs, the id followed by the path, in the order of the icons.
    std::vector<std::string> arguments;
    for (const auto& icon : icons) {
        arguments.push_back(hex(icon.id));
        arguments.push_back(icon.path);
    }
    return viewRequest("CreateIconsWithPath", std::move(arguments), session, instance, ticket,
                       [icons](View& v) {
                           // All icon calls share one map keyed by the id, so an id used again
                           // replaces the earlier icon, whichever call made it.
                           for (const auto& icon : icons) v.icons[hex(icon.id)] = icon.path;
                       },
                       [](Listener& l, Ticket t) { l.onCreateIconsWithPath(t); },
                       [](Listener& l, Ticket t) { l.onCreateIconsWithPathError(t); }, nullptr,
                       false);
}

MapViewerControlStandIn::RequestId MapViewerControlStandIn::createIcons(
    SessionHandle session, InstanceHandle instance, const std::vector<mapviewer::Icon>& icons,
    Ticket ticket) {
    // Four arguments for each icon: id, position, group and type.
    std::vector<std::string> arguments;
    for (const auto& icon : icons) {
        arguments.push_back(hex(icon.id));
        arguments.push_back(text(icon.latitude) + "," + text(icon.longitude));
        arguments.push_back(std::to_string(icon.group));
        arguments.push_back(std::to_string(icon.type));
    }
    return viewRequest("CreateIcons", std::move(arguments), session, instance, ticket,
                       [this, icons](View& v) {
                           for (const auto& icon : icons) {
                               const std::string shown = "group " + std::to_string(icon.group) +
                                                         " type " + std::to_string(icon.type);
                               // Only this description is kept, not the position, so an icon
                               // cannot be found again by where it stands.
                               v.icons[hex(icon.id)] = shown;
                               journalFile(v, "CreateIcons " + hex(icon.id) + " " + shown);
                           }
                       },
                       [](Listener& l, Ticket t) { l.onCreateIcons(t); },
                       [](Listener& l, Ticket t) { l.onCreateIconsError(t); },
                       [](Listener& l, Ticket t) { l.onCreateIconsNotProcessed(t); }, false);
}

MapViewerControlStandIn::RequestId MapViewerControlStandIn::createIconsWithText(
    SessionHandle session, InstanceHandle instance,
    const std::vector<mapviewer::IconWithText>& icons, Ticket ticket) {
    // Red, green, blue and alpha in this order: opaque red in eight-bit parts reads "255,0,0,255".
    auto colour = [](const mapviewer::Colour& c) {
        return std::to_string(c.red) + "," + std::to_string(c.green) + "," +
               std::to_string(c.blue) + "," + std::to_string(c.alpha);
    };
    // Eight arguments for each icon. The text is passed on as it is, so it may itself contain
    // commas or blanks.
    std::vector<std::string> arguments;
    for (const auto& icon : icons) {
        arguments.insert(arguments.end(),
                         {hex(icon.id), text(icon.latitude) + "," + text(icon.longitude),
                          std::to_string(icon.order), std::to_string(icon.type), icon.text,
                          text(icon.fontSize), colour(icon.textColour),
                          colour(icon.outlineColour)});
    }
    return viewRequest("CreateIconsWithText", std::move(arguments), session, instance, ticket,
                       [this, icons](View& v) {
                           for (const auto& icon : icons) {
                               // Font size and colours are left out of the stored description and
                               // of the journal; they appear in the arguments only.
                               const std::string shown = "text " + icon.text + " order " +
                                                         std::to_string(icon.order) + " type " +
                                                         std::to_string(icon.type);
                               v.icons[hex(icon.id)] = shown;
                               journalFile(v, "CreateIconsWithText " + hex(icon.id) + " " + shown);
                           }
                       },
                       [](Listener& l, Ticket t) { l.onCreateIconsWithText(t); },
                       [](Listener& l, Ticket t) { l.onCreateIconsWithTextError(t); },
                       [](Listener& l, Ticket t) { l.onCreateIconsWithTextNotProcessed(t); },
                       false);
}

MapViewerControlStandIn::RequestId MapViewerControlStandIn::createCircle(
    SessionHandle session, InstanceHandle instance, const mapviewer::ElementId& id,
    const GeoPosition& centre, uint32_t radiusMetres, int32_t layer, int32_t polygonType,
    int32_t options, Ticket ticket) {
    const std::string where = text(centre.latitude) + "," + text(centre.longitude);
    // Settled before the job runs, as it depends on the arguments alone. A radius of 0 gets the
    // same error callback as an unknown view.
    const bool valid = radiusMetres != 0;
    return viewRequest(
        "CreateCircle",
        {hex(id), where, std::to_string(radiusMetres), std::to_string(layer),
         std::to_string(polygonType), std::to_string(options)},
        session, instance, ticket,
        [this, id, where, radiusMetres, polygonType, valid](View& v) {
            // viewRequest() applies the change to any view it finds and knows nothing of the
            // radius, so an invalid circle has to be stopped here too.
            if (!valid) return;
            // Circles and polygons share this map, which keeps just their type. Reusing an id
            // replaces the earlier shape.
            v.polygons[hex(id)] = polygonType;
            journalFile(v, "CreateCircle " + hex(id) + " type " + std::to_string(polygonType) +
                               " " + where + " " + std::to_string(radiusMetres));
        },
        valid ? Reply([](Listener& l, Ticket t) { l.onCreateCircle(t); })
              : Reply([](Listener& l, Ticket t) { l.onCreateCircleError(t); }),
        [](Listener& l, Ticket t) { l.onCreateCircleError(t); }, nullptr, false);
}

// The new list replaces the old one as a whole, so an empty list clears the categories.
MapViewerControlStandIn::RequestId MapViewerControlStandIn::setPoiViewList(
    SessionHandle session, InstanceHandle instance, const mapviewer::PoiViewList& categories,
    Ticket ticket) {
    std::string list;
    for (const auto& entry : categories)
        list += (list.empty() ? "" : " ") + std::to_string(entry.first) + ":" +
                std::to_string(entry.second);
    return viewRequest("SetPoiViewList", {list}, session, instance, ticket,
                       [this, categories, list](View& v) {
                           v.poiCategories = categories;
                           // The number of entries comes before the entries: two categories give a
                           // line such as "SetPoiViewList 2 5:1 7:0", and an empty list gives just
                           // the 0.
                           journalFile(v, "SetPoiViewList " + std::to_string(categories.size()) +
                                              (list.empty() ? "" : " " + list));
                       },
                       [](Listener& l, Ticket t) { l.onSetPoiViewList(t); },
                       [](Listener& l, Ticket t) { l.onSetPoiViewListError(t); }, nullptr, false);
}

// The answer tells whether the view exists, not whether the elements did; unknown ids are passed
// over and still listed in the journal.
MapViewerControlStandIn::RequestId MapViewerControlStandIn::destroyElements(
    SessionHandle session, InstanceHandle instance, const std::vector<mapviewer::ElementId>& ids,
    Ticket ticket) {
    std::vector<std::string> arguments;
    for (const auto& id : ids) arguments.push_back(hex(id));
    return viewRequest("DestroyElements", std::move(arguments), session, instance, ticket,
                       [this, ids](View& v) {
                           std::string line = "DestroyElements";
                           for (const auto& id : ids) {
                               // The id does not tell what kind of element it names, so it is
                               // removed from all three maps; erasing a key that is not there does
                               // nothing. Routes have handles of their own and are taken off by
                               // hideRoute().
                               v.icons.erase(hex(id));
                               v.polygons.erase(hex(id));
                               v.lines.erase(hex(id));
                               line += " " + hex(id);
                           }
                           journalFile(v, line);
                       },
                       [](Listener& l, Ticket t) { l.onDestroyElements(t); },
                       [](Listener& l, Ticket t) { l.onDestroyElementsError(t); }, nullptr, false);
}

MapViewerControlStandIn::RequestId MapViewerControlStandIn::convertPixelCoordsToGeoCoords(
    SessionHandle session, InstanceHandle instance, const std::vector<ViewPosition>& points,
    Ticket ticket) {
    std::vector<std::string> arguments;
    for (const auto& p : points) arguments.push_back(std::to_string(p.x) + "," + std::to_string(p.y));
    // Added by hand, because this operation calls request() directly and not viewRequest(), which
    // would put them in front.
    arguments.insert(arguments.begin(), {std::to_string(session), std::to_string(instance)});
    return request(
        "ConvertPixelCoordsToGeoCoords", std::move(arguments), ticket,
        [this, session, instance, points] {
            View* view = find(session, instance);
            if (view == nullptr) {
                return Reply([](Listener& l, Ticket t) { l.onConvertPixelCoordsToGeoCoordsError(t); });
            }
            std::vector<GeoPosition> positions;
            // A pixel is treated as a drag that would bring it to the middle. In a view of 800 by
            // 480, the point (600, 240) gives -200 and 0, which at 1 m per pixel lies 200 m east
            // of the centre. The view's orientation and tilt are not taken into account.
            for (const auto& p : points)
                positions.push_back(moved(*view, view->centre, view->size.width / 2.0 - p.x,
                                          view->size.height / 2.0 - p.y));
            // One position for each point, in the same order, which is how the client matches
            // them.
            return Reply([positions](Listener& l, Ticket t) {
                l.onConvertPixelCoordsToGeoCoords(t, positions);
            });
        },
        [](Listener& l, Ticket t) { l.onConvertPixelCoordsToGeoCoordsNotProcessed(t); });
}

// The location service compares the ids it is asked to resolve with these same vectors, so what
// pickPosition() hands out can be resolved there. The reference stays valid, as the vector is a
// static local.
const std::vector<uint8_t>& MapViewerControlStandIn::pickedGeoPosId() {
    static const std::vector<uint8_t> id = {'G', 0x01, 0x00, 0x2a};
    return id;
}
// Differs from the other picked ids in its first byte already, so the three can never be confused.
const std::vector<uint8_t>& MapViewerControlStandIn::pickedPoiId() {
    static const std::vector<uint8_t> id = {'P', 0x01, 0x00, 0x07};
    return id;
}
const std::vector<uint8_t>& MapViewerControlStandIn::pickedRoadId() {
    static const std::vector<uint8_t> id = {'R', 0x01, 0x00, 0x03};
    return id;
}

// Read by pickPosition() and by the dynamic parking service alike, so the id of a picked parking
// can be used there to ask for its fields.
const std::vector<MapViewerControlStandIn::Parking>& MapViewerControlStandIn::parkings() {
    // Beside the traffic stand-in's accident in Aoyama.
    static const std::vector<Parking> list = {
        {501, "Aoyama 1-chome Parking", "24 h, 300 yen per 30 min", 35.67285, 139.72410}};
    return list;
}

// Collects what lies around a pixel. The elements come in a fixed order: three that are present
// for any point, then traffic icons, parkings and the destinations of shown routes. The maximum
// number of elements is passed on as an argument and does not shorten the list.
MapViewerControlStandIn::RequestId MapViewerControlStandIn::pickPosition(
    SessionHandle session, InstanceHandle instance, const ViewPosition& point,
    const mapviewer::PickOptions& options, Ticket ticket) {
    // Two of the option flags are used: 4 adds the traffic icons and 8 the destinations of routes.
    // Parkings are looked for whatever the flags say.
    const bool trafficIcons = options.flags[4] != 0;
    const bool waypoints = options.flags[8] != 0;
    return request(
        "PickPosition",
        {std::to_string(session), std::to_string(instance), std::to_string(point.x),
         std::to_string(point.y), std::to_string(options.maxElements)},
        ticket,
        [this, session, instance, point, trafficIcons, waypoints] {
            View* view = find(session, instance);
            if (view == nullptr) {
                return Reply([](Listener& l, Ticket t) { l.onPickPositionError(t); });
            }
            // The pixel's position: the view's centre lies at the middle of the view.
            const GeoPosition at = moved(*view, view->centre, view->size.width / 2.0 - point.x,
                                         view->size.height / 2.0 - point.y);
            const double metresPerPixel = metres(scaleList()[view->scaleId]) / 100.0;
            // Measures on a flat map, which is exact enough over such short distances. The radius
            // is given in pixels and turned into metres, so the reach on the screen stays the
            // same: at the 1 km scale it covers ten times the metres of the 100 m scale.
            auto near = [&at, metresPerPixel](double latitude, double longitude) {
                const double north = (latitude - at.latitude) * kMetresPerDegree;
                const double east = (longitude - at.longitude) * kMetresPerDegree *
                                    std::cos(at.latitude * M_PI / 180.0);
                return std::hypot(north, east) <= kPickRadiusPixels * metresPerPixel;
            };
            mapviewer::PickedElements elements;
            auto add = [&elements](uint32_t kind, GeoPosition position, mapviewer::ElementValue value) {
                mapviewer::PickedElement e;
                e.kind = kind;
                e.position = position;
                e.value = std::move(value);
                elements.push_back(std::move(e));
            };
            // These three do not depend on what is near. The place is put 0.0001 degrees, about 11
            // m, north of the point, so its position differs from that of the road and the bare
            // position.
            add(2, {at.latitude + 0.0001, at.longitude}, mapviewer::ElementPoi{pickedPoiId()});
            add(3, at, mapviewer::ElementRoad{pickedRoadId()});
            add(1, at, mapviewer::ElementGeoPos{pickedGeoPosId()});
            if (trafficIcons) {
                namespace traffic = sdk::com::quellor::pellium::traffic;
                for (const auto& message : TrafficMessagesStandIn::defaultMessages()) {
                    const auto field = message.fields.find(traffic::FIELD_POSITION);
                    // A message without a position cannot be shown on the map and is skipped.
                    if (field == message.fields.end()) continue;
                    const auto* where = std::get_if<traffic::GeoPosition>(&field->second);
                    // get_if gives null if the field holds another type, and this has to be tested
                    // before the coordinates are used.
                    if (where == nullptr || !near(where->latitude, where->longitude)) continue;
                    add(6, {where->latitude, where->longitude},
                        mapviewer::ElementTrafficIcon{message.id});
                }
            }
            for (const Parking& parking : parkings()) {
                if (near(parking.latitude, parking.longitude))
                    add(10, {parking.latitude, parking.longitude},
                        mapviewer::ElementParkingIcon{parking.id});
            }
            if (waypoints) {
                // Only routes displayed on this view count, not all the routes the core knows.
                for (const auto& shown : view->routes) {
                    const auto plan = core().routePlans().find(shown.first);
                    // displayRouteEx() accepts a handle without looking for a plan, so a shown
                    // route may have none; it then has no destinations to pick.
                    if (plan == core().routePlans().end()) continue;
                    const auto& points = plan->second.points;
                    // Point 0 is the start of the route and no destination. The numbers count from
                    // 0 behind it: with a start and two more points, the last one is destination
                    // 1.
                    for (std::size_t i = 1; i < points.size(); ++i) {
                        if (!near(points[i].latitude, points[i].longitude)) continue;
                        add(11, {points[i].latitude, points[i].longitude},
                            mapviewer::ElementDestination{static_cast<uint32_t>(i - 1), shown.first});
                    }
                }
            }
            return Reply([elements](Listener& l, Ticket t) { l.onPickPosition(t, elements); });
        },
        [](Listener& l, Ticket t) { l.onPickPositionNotProcessed(t); });
}

MapViewerControlStandIn::RequestId MapViewerControlStandIn::highlightElements(
    SessionHandle session, InstanceHandle instance,
    const std::vector<mapviewer::HighlightItem>& items, Ticket ticket) {
    // Each entry begins with a blank and reads kind, id and flag: destination 0 of route 3 with
    // kind 11 and flag 1 gives " 11:3/0:1". The same text serves as argument and as journal line.
    std::string list;
    for (const auto& item : items) {
        std::string id;
        // Only these three element types have an id written; for others the part between the
        // colons stays empty.
        if (const auto* d = std::get_if<mapviewer::ElementDestination>(&item.value)) {
            id = std::to_string(d->routeHandle) + "/" + std::to_string(d->destinationNumber);
        } else if (const auto* t = std::get_if<mapviewer::ElementTrafficIcon>(&item.value)) {
            id = std::to_string(t->messageId);
        } else if (const auto* p = std::get_if<mapviewer::ElementParkingIcon>(&item.value)) {
            id = std::to_string(p->parkingId);
        }
        list += " " + std::to_string(item.kind) + ":" + id + ":" + std::to_string(item.flag);
    }
    // Drops the blank in front of the first entry. An empty list is written as "-", so the
    // argument is never empty.
    return viewRequest("HighlightElements", {list.empty() ? "-" : list.substr(1)}, session, instance,
                       ticket,
                       [this, list](View& v) { journalFile(v, "HighlightElements" + list); },
                       [](Listener& l, Ticket t) { l.onHighlightElements(t); },
                       [](Listener& l, Ticket t) { l.onHighlightElementsError(t); }, nullptr, false);
}

}  // namespace qz::platform

namespace qz::platform {

// Called from the jobs only, not from the replies. The view is named by the client's map view id,
// because the instance handle depends on the order in which views were created.
void MapViewerControlStandIn::journalFile(const View& view, const std::string& line) const {
    if (m_journalFile.empty()) return;
    // Opened to append and closed again for each line, so the text is handed to the system as soon
    // as the call ends. If the file cannot be opened, the line is dropped without an error.
    std::ofstream out(m_journalFile, std::ios::app);
    out << "view " << view.mapViewId << " " << line << "\n";
}

MapViewerControlStandIn::RequestId MapViewerControlStandIn::createPolygon(
    SessionHandle session, InstanceHandle instance, const mapviewer::ElementId& id,
    const std::vector<GeoPosition>& corners, int32_t layer, int32_t polygonType, int32_t options,
    Ticket ticket) {
    std::vector<std::string> arguments{hex(id), std::to_string(layer), std::to_string(polygonType),
                                       std::to_string(options)};
    // Kept beside the arguments, which are moved into the request; the job needs the corners again
    // for the journal.
    std::string points;
    for (const auto& c : corners) {
        arguments.push_back(text(c.latitude) + "," + text(c.longitude));
        points += " " + text(c.latitude) + "," + text(c.longitude);
    }
    // An engine polygon needs at least three corners.
    const bool valid = corners.size() >= 3;
    return viewRequest(
        "CreatePolygon", std::move(arguments), session, instance, ticket,
        [this, id, polygonType, points, valid](View& v) {
            // With too few corners the view is left alone: an earlier polygon with the same id
            // stays, and the error reply chosen below is sent.
            if (!valid) return;
            // Stores the type only; the corners are found in the arguments and the journal.
            v.polygons[hex(id)] = polygonType;
            journalFile(v, "CreatePolygon " + hex(id) + " type " + std::to_string(polygonType) +
                               points);
        },
        valid ? Reply([](Listener& l, Ticket t) { l.onCreatePolygon(t); })
              : Reply([](Listener& l, Ticket t) { l.onCreatePolygonError(t); }),
        [](Listener& l, Ticket t) { l.onCreatePolygonError(t); },
        [](Listener& l, Ticket t) { l.onCreatePolygonNotProcessed(t); }, false);
}

MapViewerControlStandIn::RequestId MapViewerControlStandIn::createElementFromLocationId(
    SessionHandle session, InstanceHandle instance, const mapviewer::ElementId& id,
    const std::vector<uint8_t>& location, int32_t reserved, int32_t lineStyle, Ticket ticket) {
    // hex() writes the last byte first; the location is journaled in its own order.
    const std::string bytes = hex(std::vector<uint8_t>(location.rbegin(), location.rend()));
    // An element cannot be made from an empty location. Its content is not checked, so any other
    // bytes are accepted.
    const bool valid = !location.empty();
    return viewRequest(
        "CreateElementFromLocationId",
        {hex(id), bytes, std::to_string(reserved), std::to_string(lineStyle)}, session, instance,
        ticket,
        [this, id, bytes, lineStyle, valid](View& v) {
            if (!valid) return;
            // Keeps the line style under the element's id, where destroyElements() finds and
            // removes it; the location itself is not stored in the view.
            v.lines[hex(id)] = lineStyle;
            journalFile(v, "CreateElementFromLocationId " + hex(id) + " " + bytes);
        },
        valid ? Reply([](Listener& l, Ticket t) { l.onCreateElementFromLocationId(t); })
              : Reply([](Listener& l, Ticket t) { l.onCreateElementFromLocationIdError(t); }),
        [](Listener& l, Ticket t) { l.onCreateElementFromLocationIdError(t); },
        [](Listener& l, Ticket t) { l.onCreateElementFromLocationIdNotProcessed(t); }, false);
}

MapViewerControlStandIn::RequestId MapViewerControlStandIn::displayRouteEx(
    SessionHandle session, InstanceHandle instance, uint8_t routeHandle, int32_t displayStyle,
    Ticket ticket) {
    // Handle 0 is refused. Any other handle is accepted, whether or not the core has a plan for
    // it.
    const bool valid = routeHandle != 0;
    return viewRequest(
        "DisplayRouteEx", {std::to_string(routeHandle), std::to_string(displayStyle)}, session,
        instance, ticket,
        [this, routeHandle, displayStyle, valid](View& v) {
            if (!valid) return;
            // Displaying a route again only changes its style. The entry is also what makes the
            // route's destinations available to pickPosition().
            v.routes[routeHandle] = displayStyle;
            journalFile(v, "DisplayRouteEx " + std::to_string(routeHandle) + " style " +
                               std::to_string(displayStyle));
        },
        valid ? Reply([](Listener& l, Ticket t) { l.onDisplayRouteEx(t); })
              : Reply([](Listener& l, Ticket t) { l.onDisplayRouteExError(t); }),
        [](Listener& l, Ticket t) { l.onDisplayRouteExError(t); }, nullptr, false);
}

// Hiding a route that is not shown succeeds as well, since erasing a missing entry has no effect;
// only an unknown view gives the error.
MapViewerControlStandIn::RequestId MapViewerControlStandIn::hideRoute(SessionHandle session,
                                                                      InstanceHandle instance,
                                                                      uint8_t routeHandle,
                                                                      Ticket ticket) {
    return viewRequest(
        "HideRoute", {std::to_string(routeHandle)}, session, instance, ticket,
        [this, routeHandle](View& v) {
            v.routes.erase(routeHandle);
            journalFile(v, "HideRoute " + std::to_string(routeHandle));
        },
        [](Listener& l, Ticket t) { l.onHideRoute(t); },
        [](Listener& l, Ticket t) { l.onHideRouteError(t); }, nullptr, false);
}

// Records the request and answers it, but leaves centre and scale as they are, so no camera report
// follows.
MapViewerControlStandIn::RequestId MapViewerControlStandIn::fitMapViewToContent(
    SessionHandle session, InstanceHandle instance, const mapviewer::ScreenRectangle& rectangle,
    const std::vector<GeoPosition>& positions, int32_t flag1, int32_t flag2,
    const std::vector<uint8_t>& routeHandles, const std::vector<mapviewer::ElementId>& elements,
    Ticket ticket) {
    std::string rect = std::to_string(rectangle.left) + "," + std::to_string(rectangle.top) + "," +
                       std::to_string(rectangle.right) + "," + std::to_string(rectangle.bottom);
    std::string routes;
    // Joins the handles with commas, so 1 and 2 give "1,2"; without handles the argument reads
    // "routes=".
    for (uint8_t h : routeHandles) routes += (routes.empty() ? "" : ",") + std::to_string(h);
    std::vector<std::string> arguments{rect, std::to_string(positions.size()),
                                       std::to_string(flag1), std::to_string(flag2),
                                       "routes=" + routes, std::to_string(elements.size())};
    return viewRequest(
        "FitMapViewToContent", std::move(arguments), session, instance, ticket,
        [this, rect, routes](View& v) {
            journalFile(v, "FitMapViewToContent " + rect + " routes " + routes);
        },
        [](Listener& l, Ticket t) { l.onFitMapViewToContent(t); },
        [](Listener& l, Ticket t) { l.onFitMapViewToContentError(t); }, nullptr, false);
}

MapViewerControlStandIn::RequestId MapViewerControlStandIn::setMapViewBoundingBox(
    SessionHandle session, InstanceHandle instance, const mapviewer::GeoBoundingBox& box,
    Ticket ticket) {
    // Equal edges are allowed, so a single point is a valid box. A box across the 180 degree
    // meridian, say from 170 to -170, has its east below its west and is refused.
    const bool valid = box.north >= box.south && box.east >= box.west;
    return viewRequest(
        "SetMapViewBoundingBox",
        {text(box.north), text(box.west), text(box.south), text(box.east)}, session, instance,
        ticket,
        [valid, box](View& v) {
            // Moves the centre to the middle of the box: 48.2 and 48.0 give 48.1. The scale is not
            // adapted to the size of the box.
            if (valid) v.centre = {(box.north + box.south) / 2.0, (box.west + box.east) / 2.0};
        },
        valid ? Reply([](Listener& l, Ticket t) { l.onSetMapViewBoundingBox(t); })
              : Reply([](Listener& l, Ticket t) { l.onSetMapViewBoundingBoxError(t); }),
        [](Listener& l, Ticket t) { l.onSetMapViewBoundingBoxError(t); },
        [](Listener& l, Ticket t) { l.onSetMapViewBoundingBoxNotProcessed(t); }, valid);
}

StreetViewStandIn::StreetViewStandIn(EngineCore& core)
    : ServiceStandIn(core, "streetview::StreetView") {}

// Builds the status reply from a copy of the instance, so it shows the state at the time of the
// job even if another change follows before delivery.
StreetViewStandIn::Reply StreetViewStandIn::status(InstanceHandle handle, const Instance& instance) {
    // Beyond 85 degrees north or south the state is 7, elsewhere 4; exactly 85 still gives 4.
    const int32_t state = std::fabs(instance.position.latitude) > 85.0 ? 7 : 4;
    return Reply([handle, instance, state](Listener& l, Ticket) {
        l.onStatus(handle, instance.visible, state, instance.heading, 1.0, instance.position,
                   {0.0, 90.0, 180.0, 270.0});
    });
}

// Position and size are written into the arguments only. The new instance starts with default
// values and ignores changes until initialize() has run.
StreetViewStandIn::RequestId StreetViewStandIn::createInstance(
    const mapviewer::ViewPosition& position, const mapviewer::ViewSize& size, Ticket ticket) {
    return request(
        "CreateInstance",
        {std::to_string(position.x), std::to_string(position.y), std::to_string(size.width),
         std::to_string(size.height)},
        ticket,
        [this] {
            // Needed for the same reason as with the map views: with all handles from 1 to 255 in
            // use, the search below would not end.
            if (m_instances.size() >= 255) {
                return Reply([](Listener& l, Ticket t) { l.onCreateInstanceError(t); });
            }
            InstanceHandle handle = m_lastInstance;
            do {
                handle = static_cast<InstanceHandle>(handle == 255 ? 1 : handle + 1);
            } while (m_instances.count(handle) != 0);
            // The search for the next instance starts behind this one, so a released handle is not
            // given out again at once.
            m_lastInstance = handle;
            m_instances[handle] = Instance();
            return Reply([handle](Listener& l, Ticket t) { l.onCreateInstance(t, handle); });
        },
        nullptr);
}

StreetViewStandIn::RequestId StreetViewStandIn::releaseInstance(InstanceHandle instance,
                                                                 Ticket ticket) {
    return request("ReleaseInstance", {std::to_string(instance)}, ticket,
                   [this, instance] {
                       // Releasing an unknown instance does nothing, and no answer is sent in
                       // either case.
                       m_instances.erase(instance);
                       return Reply();
                   },
                   nullptr);
}

// The two parameters are told apart by their number and not by their place, so they may come in
// either order.
StreetViewStandIn::RequestId StreetViewStandIn::initialize(InstanceHandle instance,
                                                           const Parameter& first,
                                                           const Parameter& second,
                                                           Ticket ticket) {
    std::vector<std::string> arguments{std::to_string(instance)};
    // Writes each parameter as two arguments, its number and its value; a position becomes
    // latitude and longitude joined by a comma.
    for (const Parameter* p : {&first, &second}) {
        arguments.push_back(std::to_string(p->number));
        if (const auto* position = std::get_if<GeoPosition>(&p->value)) {
            arguments.push_back(text(position->latitude) + "," + text(position->longitude));
        } else {
            arguments.push_back(text(std::get<double>(p->value)));
        }
    }
    return request(
        "Initialize", std::move(arguments), ticket,
        [this, instance, first, second] {
            const auto it = m_instances.find(instance);
            if (it == m_instances.end()) {
                return Reply([](Listener& l, Ticket t) { l.onInitializeError(t); });
            }
            Instance& state = it->second;
            for (const Parameter* p : {&first, &second}) {
                // Number 1 is taken only with a position and number 10 only with a plain number.
                // Any other combination is passed over, the default stays, and the instance still
                // becomes initialized.
                if (p->number == 1) {
                    if (const auto* position = std::get_if<GeoPosition>(&p->value))
                        state.position = *position;
                } else if (p->number == 10) {
                    if (const auto* degrees = std::get_if<double>(&p->value))
                        state.fieldOfView = *degrees;
                }
            }
            // Opens the instance for change(), which ignores it until then. Initializing again is
            // possible and overwrites just the values given.
            state.initialized = true;
            const Reply report = status(instance, state);
            // The answer is delivered before the first status, so the client learns that the
            // instance is ready before it hears of its state.
            return Reply([report](Listener& l, Ticket t) {
                l.onInitialize(t);
                report(l, t);
            });
        },
        [](Listener& l, Ticket t) { l.onInitializeNotProcessed(t); });
}

// The common path of the operations on a running instance: apply the change, then report the full
// status. The status is the only reply, as these calls have no answer of their own.
StreetViewStandIn::RequestId StreetViewStandIn::change(const char* operation,
                                                       std::vector<std::string> arguments,
                                                       InstanceHandle instance, Ticket ticket,
                                                       std::function<void(Instance&)> apply) {
    arguments.insert(arguments.begin(), std::to_string(instance));
    return request(
        operation, std::move(arguments), ticket,
        [this, instance, apply] {
            const auto it = m_instances.find(instance);
            // An unknown or uninitialized instance is left alone and nothing is sent, so the
            // client cannot tell the two cases apart.
            if (it == m_instances.end() || !it->second.initialized) return Reply();
            apply(it->second);
            return status(instance, it->second);
        },
        nullptr);
}

StreetViewStandIn::RequestId StreetViewStandIn::setVisibility(InstanceHandle instance,
                                                              uint8_t visible, Ticket ticket) {
    // The value is stored as given and returned in the status, not reduced to 0 or 1.
    return change("StreetView::SetVisibility", {std::to_string(visible)}, instance, ticket,
                  [visible](Instance& i) { i.visible = visible; });
}

StreetViewStandIn::RequestId StreetViewStandIn::moveToDirection(InstanceHandle instance,
                                                                double direction, Ticket ticket) {
    return change("StreetView::MoveToDirection", {text(direction)}, instance, ticket,
                  [direction](Instance& i) {
                      // Measured clockwise from north: 0 moves along the latitude only, 90 along
                      // the longitude only.
                      const double radians = direction * M_PI / 180.0;
                      i.position.latitude += kStepMetres * std::cos(radians) / kMetresPerDegree;
                      // Uses the latitude after the step, so the line above has to come first for
                      // the result to stay the same.
                      const double shrink = std::cos(i.position.latitude * M_PI / 180.0);
                      // Close to a pole the cosine approaches 0 and the division would give a huge
                      // jump, so the longitude is left as it is.
                      if (shrink > 1e-6)
                          i.position.longitude +=
                              kStepMetres * std::sin(radians) / (kMetresPerDegree * shrink);
                      i.heading = direction;
                  });
}

StreetViewStandIn::RequestId StreetViewStandIn::rotateView(InstanceHandle instance, double angle,
                                                           double factor, Ticket ticket) {
    return change("StreetView::RotateView", {text(angle), text(factor)}, instance, ticket,
                  [angle](Instance& i) {
                      // Keeps the heading from 0 to below 360: 350 turned by 20 gives 10, and 10
                      // turned by -30 gives -20, which the next line lifts to 340. The factor goes
                      // into the arguments only.
                      i.heading = std::fmod(i.heading + angle, 360.0);
                      if (i.heading < 0) i.heading += 360.0;
                  });
}

}  // namespace qz::platform
