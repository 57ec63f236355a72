#pragma once

// Turns the raw multi-touch events of a window into gesture callbacks: start and end of a
// gesture, start, cumulative step and end of a map translation, changes of the recognised
// activities (shift, turn, zoom; pitch by a two-finger vertical drag) and short or long taps.
// It knows nothing about maps: a map view derives from it and overrides the callbacks.
//
// All coordinates are normalised to the window (0..1). Not thread-safe: events and callbacks
// run on the owner's thread.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>

namespace bl {
namespace mgr {

struct TouchPoint {
    int id = 0;
    double x = 0;
    double y = 0;
    // Bit set: 1 pressed, 2 moved, 4 stationary, 8 released.
    int state = 0;
};

struct TouchEvent {
    enum Type { TOUCH_BEGIN = 0, TOUCH_END = 1, TOUCH_UPDATE = 2 };
    int type = TOUCH_BEGIN;
    // Milliseconds; only logged.
    int t = 0;
    int state = 0;
    std::uint64_t window = 0;
    // By point id; the number of entries is the number of fingers.
    std::map<int, TouchPoint> points;
};

// "TouchEvent( TouchBegin t=.. ms, state=.., window=.., points=N, [id,(x,y),state],... )".
std::string toString(const TouchEvent& event);

class ITouchHandler {
public:
    virtual ~ITouchHandler() = default;
    // True when the handler took the event.
    virtual bool handleTouchEvent(const TouchEvent& event) = 0;
};

// A map view is an ITouchHandler through its broker interface and classifies with this.
class TouchGestureDetector {
public:
    // Activity bits passed to translateMapRelative.
    enum Activity { SHIFT = 1, TURN = 2, ZOOM = 4, PITCH = 8 };

    struct Point {
        double x = 0;
        double y = 0;
    };

    struct Thresholds {
        double distance = 0.05;
        double rotation = 10.0;
        double zoom = 0.001;
        unsigned historySize = 10;
        unsigned historySpan = 250;
        unsigned minEventInterval = 50;
        unsigned maxShortPressInterval = 500;
        unsigned minLongPressInterval = 500;
        double sameHorizontal = 0.1;
        double minVerticalMove = 0.001;
        double maxMoveApart = 0.1;
    };

    TouchGestureDetector();
    virtual ~TouchGestureDetector() = default;

    // Classifies one event; false when an update was not evaluated (too soon after the last
    // one, or the fingers' distance collapsed).
    virtual bool detectGesture(const TouchEvent& event);

    bool isDetecting() const { return m_isDetecting; }
    int activities() const { return m_activities; }
    void setThresholds(const Thresholds& thresholds) { m_thresholds = thresholds; }
    // Milliseconds of another clock than the wall clock (tests); empty for the wall clock.
    void setClock(std::function<std::uint32_t()> clock) { m_clock = std::move(clock); }
    const Thresholds& thresholds() const { return m_thresholds; }

protected:
    // Callbacks; the detector's own do nothing.
    virtual void onStartGestureDetection(double x, double y) {}
    virtual void onEndGestureDetection() {}
    virtual void startMapTranslation(double x, double y) {}
    virtual void translateMapRelative(int activities, double dX, double dY, double rotation,
                                      double zoomFactor, const Point& centre) {}
    virtual void finishMapTranslation() {}
    virtual void mapTranslationActivitesChanged(bool isShifting, bool isTurning, bool isZooming) {}
    // tapKind: 1 short, 2 long.
    virtual void handleTapGesture(float x, float y, int tapKind) {}

    // The wall clock in milliseconds; tests give their own.
    virtual std::uint32_t nowMs() const;

    // The pending tap no longer counts (a shift began).
    void cancelTap() {
        m_tapKind = 0;
        m_pressStartTime = 0;
    }

private:
    struct Sample {
        Point first;
        Point second;
        Point centre;
        double angle = 0;
        double distance = 1.0;
        bool isMultiTouch = false;
        double offsetX = 0;
        double offsetY = 0;
    };
    struct TimedSample {
        Sample sample;
        std::uint32_t time = 0;
    };

    static Sample makeSample(const Point& first, const Point& second, bool multiTouch);
    static bool touchPoints(const TouchEvent& event, Point& first, Point& second);
    void addToHistory(const Sample& sample, std::uint32_t time);
    bool averageHistory(Sample& average) const;

    bool m_isDetecting = false;
    const std::chrono::steady_clock::time_point m_start;
    std::uint32_t m_lastEventTime = 0;
    int m_tapKind = 0;
    Point m_touchStartPoint;
    std::uint32_t m_pressStartTime = 0;
    Sample m_referenceSample;
    std::deque<TimedSample> m_history;
    int m_activities = 0;
    Thresholds m_thresholds;
    std::function<std::uint32_t()> m_clock;
};

}  // namespace mgr
}  // namespace bl
