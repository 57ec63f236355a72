/*
 * Turns touch events into map shifts, turns, zooms, pitch drags and taps. A begin event stores a
 * reference sample and opens a translation; each update is averaged with the recent history and
 * compared with that reference, so the reported offsets count from the start of the gesture and
 * not from the last update. An end event sorts the press by its length and closes the translation.
 * Updates before a begin are ignored, and the activities found so far are kept between updates as
 * bits in m_activities.
 */
#include "map/TouchGestureDetector.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace bl {
namespace mgr {

namespace {

const char* typeText(int type) {
    switch (type) {
        case TouchEvent::TOUCH_BEGIN: return "TouchBegin";
        case TouchEvent::TOUCH_END: return "TouchEnd";
        case TouchEvent::TOUCH_UPDATE: return "TouchUpdate";
        default: return "UNDEFINED";
    }
}

// The state must match exactly: a combination such as 3 prints as UNDEFINED.
const char* stateText(int state) {
    switch (state) {
        case 1: return "Pressed";
        case 2: return "Moved";
        case 4: return "Stationary";
        case 8: return "Released";
        default: return "UNDEFINED";
    }
}

}  // namespace

std::string toString(const TouchEvent& event) {
    std::string text = "TouchEvent( ";
    text += typeText(event.type);
    text += " t=" + std::to_string(event.t) + " ms, state=" + stateText(event.state) +
            ", window=" + std::to_string(event.window) +
            ", points=" + std::to_string(event.points.size());
    bool first = true;
    for (const auto& entry : event.points) {
        // An entry needs at most 55 characters: 11 for the id, 13 for each %g, 10 for the state
        // and 8 for punctuation.
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "%s[%d,(%g,%g),%s]", first ? "" : ",",
                      entry.second.id, entry.second.x, entry.second.y, stateText(entry.second.state));
        text += buffer;
        first = false;
    }
    return text + " )";
}

TouchGestureDetector::TouchGestureDetector() : m_start(std::chrono::steady_clock::now()) {}

// The 32-bit count wraps after about 49.7 days. Unsigned subtraction of two readings still gives
// the interval across the wrap: 5 - 4294967290 is 11.
std::uint32_t TouchGestureDetector::nowMs() const {
    if (m_clock) return m_clock();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now() - m_start)
                                          .count());
}

TouchGestureDetector::Sample TouchGestureDetector::makeSample(const Point& first,
                                                              const Point& second,
                                                              bool multiTouch) {
    Sample s;
    s.first = first;
    s.second = second;
    s.centre = {(first.x + second.x) * 0.5, (first.y + second.y) * 0.5};
    // In degrees. With one finger both points are equal and atan2(0, 0) gives 0, so a single
    // finger never seems to turn.
    s.angle = std::atan2(second.y - first.y, second.x - first.x) * 180.0 / M_PI;
    const float dx = static_cast<float>(first.x - second.x);
    const float dy = static_cast<float>(first.y - second.y);
    s.distance = std::sqrt(dx * dx + dy * dy);
    s.isMultiTouch = multiTouch;
    s.offsetY = first.y - second.y;
    s.offsetX = first.x - second.x;
    return s;
}

// The first finger is point 0 (else the smallest id), the second point 1 (else the first).
bool TouchGestureDetector::touchPoints(const TouchEvent& event, Point& first, Point& second) {
    if (event.points.empty()) return false;
    auto zero = event.points.find(0);
    const TouchPoint& a = zero != event.points.end() ? zero->second : event.points.begin()->second;
    auto one = event.points.find(1);
    const TouchPoint& b = one != event.points.end() ? one->second : a;
    first = {a.x, a.y};
    second = {b.x, b.y};
    return true;
}

void TouchGestureDetector::addToHistory(const Sample& sample, std::uint32_t time) {
    m_history.push_back({sample, time});
    // Drops samples from the oldest end by number and by age. The time comparison guards the
    // unsigned subtraction: 90 - 100 would give 4294967286 and look far too old.
    while (m_history.size() > m_thresholds.historySize ||
           (!m_history.empty() && time >= m_history.front().time &&
            time - m_history.front().time > m_thresholds.historySpan)) {
        m_history.pop_front();
    }
}

// Averages the finger positions and derives the angle from the result, because averaging angles of
// 179 and -179 degrees would give 0. With fewer than two samples the output stays untouched and
// the caller keeps its raw sample.
bool TouchGestureDetector::averageHistory(Sample& average) const {
    if (m_history.size() < 2) return false;
    Point first;
    Point second;
    for (const TimedSample& s : m_history) {
        first.x += s.sample.first.x;
        first.y += s.sample.first.y;
        second.x += s.sample.second.x;
        second.y += s.sample.second.y;
    }
    const double n = static_cast<double>(m_history.size());
    // The average counts as multi-touch even for one finger, which is why the pitch test also asks
    // the reference sample.
    average = makeSample({first.x / n, first.y / n}, {second.x / n, second.y / n}, true);
    return true;
}

bool TouchGestureDetector::detectGesture(const TouchEvent& event) {
    Point first;
    Point second;
    switch (event.type) {
        case TouchEvent::TOUCH_BEGIN: {
            if (!touchPoints(event, first, second)) return true;
            // A begin without an end before it closes the open translation first, so that starts
            // and finishes stay paired.
            if (m_isDetecting) finishMapTranslation();
            const std::uint32_t now = nowMs();
            m_referenceSample = makeSample(first, second, event.points.size() > 1);
            m_history.clear();
            // The reference is also the first history entry and damps the first update: a drag
            // from 0.5 to 0.7 averages to 0.6 and is reported as 0.1.
            addToHistory(m_referenceSample, now);
            onStartGestureDetection(m_referenceSample.centre.x, m_referenceSample.centre.y);
            startMapTranslation(m_referenceSample.centre.x, m_referenceSample.centre.y);
            m_lastEventTime = 0;
            m_tapKind = 0;
            m_touchStartPoint = first;
            const bool oneFinger = first.x == second.x && first.y == second.y;
            // Zero marks a press with two separate points, which TOUCH_END then never takes for a
            // tap.
            m_pressStartTime = oneFinger ? now : 0;
            m_activities = 0;
            m_isDetecting = true;
            return true;
        }
        case TouchEvent::TOUCH_UPDATE: {
            if (!touchPoints(event, first, second)) return true;
            if (!m_isDetecting) return true;
            const std::uint32_t now = nowMs();
            Sample s = makeSample(first, second, event.points.size() > 1);
            if (!m_referenceSample.isMultiTouch && s.isMultiTouch) {
                // The second finger arrived: the gesture is measured from here.
                m_referenceSample = s;
                // One-finger positions must not be averaged into the two-finger gesture.
                m_history.clear();
                addToHistory(m_referenceSample, now);
            } else {
                addToHistory(s, now);
            }
            // Updates that come too soon are not evaluated, but their sample is already in the
            // history and shapes the next average. Zero means that no update has been evaluated
            // since the begin.
            if (m_lastEventTime != 0 && now - m_lastEventTime <= m_thresholds.minEventInterval)
                return false;
            Sample average;
            if (averageHistory(average)) s = average;
            const Sample& ref = m_referenceSample;
            const double dX = s.centre.x - ref.centre.x;
            const double dY = s.centre.y - ref.centre.y;
            const double rotation = s.angle - ref.angle;
            // Equal distances give 1, which also avoids 0/0 for a single finger. Fingers 0.5 apart
            // at the start and 0.625 on average give 1.25.
            const double zoomFactor =
                std::fabs(s.distance - ref.distance) < DBL_EPSILON ? 1.0 : s.distance / ref.distance;
            if (zoomFactor == 0) return false;

            // A pitch drag is two fingers that started nearly level and move up or down together,
            // hardly turning or spreading.
            const bool pitchDrag = std::fabs(ref.offsetY) <= m_thresholds.sameHorizontal &&
                                   std::fabs(ref.centre.y - s.centre.y) >= m_thresholds.minVerticalMove &&
                                   std::fabs(rotation) <= m_thresholds.rotation &&
                                   std::fabs(s.distance - ref.distance) <= m_thresholds.maxMoveApart &&
                                   s.isMultiTouch && ref.isMultiTouch;
            if (pitchDrag) {
                // Pitch excludes the other activities: it starts only when none is active, and a
                // running shift, turn or zoom goes on unchanged.
                if (m_activities == 0 || m_activities == PITCH) m_activities = PITCH;
            } else {
                // Once the fingers break the pitch pattern, pitch ends and the other activities
                // may start in this same update.
                if (m_activities == PITCH) m_activities = 0;
                if (event.points.size() == 1 &&
                    std::sqrt(dX * dX + dY * dY) > m_thresholds.distance) {
                    m_activities |= SHIFT;
                }
                // Turn and zoom are announced once, when they first pass their threshold; their
                // bits then stay set even if the value falls back. Turn comes first, so a zoom
                // starting in the same update is announced with turn already true.
                if (std::fabs(rotation) > m_thresholds.rotation && (m_activities & TURN) == 0) {
                    m_activities |= TURN;
                    mapTranslationActivitesChanged((m_activities & SHIFT) != 0, true,
                                                   (m_activities & ZOOM) != 0);
                }
                if (std::fabs(zoomFactor - 1.0) > m_thresholds.zoom && (m_activities & ZOOM) == 0) {
                    m_activities |= ZOOM;
                    mapTranslationActivitesChanged((m_activities & SHIFT) != 0,
                                                   (m_activities & TURN) != 0, true);
                }
            }
            if (m_activities != 0) {
                // Movement below all thresholds does not get here, so a slightly trembling finger
                // can still tap.
                cancelTap();
                translateMapRelative(m_activities, dX, dY, rotation, zoomFactor, s.centre);
            }
            m_lastEventTime = now;
            return true;
        }
        case TouchEvent::TOUCH_END: {
            onEndGestureDetection();
            int kind = 0;
            if (m_pressStartTime != 0) {
                const std::uint32_t elapsed = nowMs() - m_pressStartTime;
                // A press between the two limits stays kind 0 and reports no tap.
                if (elapsed <= m_thresholds.maxShortPressInterval) {
                    kind = 1;
                } else if (elapsed >= m_thresholds.minLongPressInterval) {
                    kind = 2;
                }
            }
            m_tapKind = kind;
            if (kind == 1 || kind == 2) {
                // The end event may carry no points, so the tap is reported where the first finger
                // went down.
                handleTapGesture(static_cast<float>(m_touchStartPoint.x),
                                 static_cast<float>(m_touchStartPoint.y), kind);
            }
            finishMapTranslation();
            m_isDetecting = false;
            return true;
        }
        default:
            return true;
    }
}

}  // namespace mgr
}  // namespace bl
