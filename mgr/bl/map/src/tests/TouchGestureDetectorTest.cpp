// The gesture detector driven by touch sequences with explicit times: which callbacks each
// sequence produces, in order, with the values they carry.

#include "map/TouchGestureDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using bl::mgr::TouchEvent;
using bl::mgr::TouchGestureDetector;

// Turns each callback of the detector into one line of text, so a whole gesture can be compared as
// an ordered list of strings. Values are rounded to two decimals first, which keeps floating-point
// noise out of the comparison.
class RecordingDetector : public TouchGestureDetector {
public:
    // The detector's clock in milliseconds; it stands still until a test moves it, so the 50, 250
    // and 500 ms limits can be hit exactly.
    std::uint32_t now = 1000;
    std::vector<std::string> calls;

protected:
    std::uint32_t nowMs() const override { return now; }
    void onStartGestureDetection(double x, double y) override { add("start", x, y); }
    void onEndGestureDetection() override { calls.push_back("end"); }
    void startMapTranslation(double x, double y) override { add("startTranslation", x, y); }
    // The activities are printed as their raw bit sum: 1 shift, 2 turn, 4 zoom, 8 pitch, so
    // turning while zooming reads 6. The point is left out of the text, so no expectation here
    // covers it.
    void translateMapRelative(int activities, double dX, double dY, double rotation,
                              double zoomFactor, const Point&) override {
        char buffer[128];
        std::snprintf(buffer, sizeof buffer, "translate %d %.2f %.2f %.0f %.2f", activities, r(dX),
                      r(dY), r(rotation), r(zoomFactor));
        calls.push_back(buffer);
    }
    void finishMapTranslation() override { calls.push_back("finish"); }
    void mapTranslationActivitesChanged(bool shifting, bool turning, bool zooming) override {
        calls.push_back(std::string("activities ") + (shifting ? "S" : "-") + (turning ? "T" : "-") +
                        (zooming ? "Z" : "-"));
    }
    void handleTapGesture(float x, float y, int kind) override {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "tap %d (%.2f,%.2f)", kind, x, y);
        calls.push_back(buffer);
    }

private:
    // Two decimals, without a negative zero.
    static double r(double v) { return std::round(v * 100) / 100 + 0.0; }
    // The position follows the name as " (x,y)"; the sequence test relies on that form when it
    // checks the first two callbacks by prefix.
    void add(const char* what, double x, double y) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%s (%.2f,%.2f)", what, x, y);
        calls.push_back(buffer);
    }
};

// One step of a sequence: at time t (ms), an event with up to two fingers (x < 0: none).
struct Step {
    std::uint32_t t;
    int type;
    double x0, y0, x1, y1;
    // What detectGesture must return for this step. True does not imply a callback: an event
    // without points returns true and reports nothing.
    bool evaluated;
};

// Stands for an absent finger. Only x is tested, so a finger at x = 0 still counts as present.
const double NO = -1;
const int BEGIN = TouchEvent::TOUCH_BEGIN;
const int UPDATE = TouchEvent::TOUCH_UPDATE;
const int END = TouchEvent::TOUCH_END;

struct Sequence {
    const char* name;
    std::vector<Step> steps;
    // The callbacks after the gesture start and translation start, up to the gesture end.
    std::vector<std::string> expected;
};

// An absent finger gets no entry at all in points, so an END step built from NO carries none, and
// a tap's position has to come from earlier events.
TouchEvent event(const Step& s) {
    TouchEvent e;
    e.type = s.type;
    e.t = static_cast<int>(s.t);
    if (s.x0 >= 0) e.points[0] = {0, s.x0, s.y0, 1};
    if (s.x1 >= 0) e.points[1] = {1, s.x1, s.y1, 1};
    return e;
}

TEST(TouchGestureDetectorTest, SequencesGiveTheirGestures) {
    // Offsets, angle and zoom compare the averaged fingers with the reference. Moving apart, the
    // distances 0.2, 0.4 and 0.6 average to 0.3 and then 0.4, giving zoom 1.50 and 2.00. A step
    // 300 ms later has outlived the first sample and stands alone: 0.283 / 0.2 = 1.41. An update
    // that is not evaluated still enters the history: at 151 ms the average is (0.5 + 0.9 + 0.9 +
    // 0.9) / 4 = 0.8, hence 0.30; without the sample at 150 ms it would be 0.27.
    const Sequence sequences[] = {
        {"a tap released within 500 ms (500 included) is short",
         {{0, BEGIN, 0.5, 0.5, NO, NO, true}, {500, END, NO, NO, NO, NO, true}},
         {"end", "tap 1 (0.50,0.50)", "finish"}},
        {"a longer press is a long tap",
         {{0, BEGIN, 0.2, 0.3, NO, NO, true}, {501, END, NO, NO, NO, NO, true}},
         {"end", "tap 2 (0.20,0.30)", "finish"}},
        {"a drag of 0.05 or less translates nothing and stays a tap",
         {{0, BEGIN, 0.5, 0.5, NO, NO, true},
          {100, UPDATE, 0.53, 0.54, NO, NO, true},
          {200, END, NO, NO, NO, NO, true}},
         {"end", "tap 1 (0.50,0.50)", "finish"}},
        // The history averages the samples of the last 250 ms: (0.5 + 0.7) / 2 first, then
        // (0.5 + 0.7 + 0.8) / 3; each step is cumulative from the start and cancels the tap.
        {"a drag beyond 0.05 shifts with cumulative offsets and cancels the tap",
         {{0, BEGIN, 0.5, 0.5, NO, NO, true},
          {100, UPDATE, 0.7, 0.5, NO, NO, true},
          {200, UPDATE, 0.8, 0.5, NO, NO, true},
          {300, END, NO, NO, NO, NO, true}},
         {"translate 1 0.10 0.00 0 1.00", "translate 1 0.17 0.00 0 1.00", "end", "finish"}},
        {"an update within 50 ms of the last evaluated one is not evaluated",
         {{0, BEGIN, 0.5, 0.5, NO, NO, true},
          {100, UPDATE, 0.9, 0.5, NO, NO, true},
          {150, UPDATE, 0.9, 0.5, NO, NO, false},
          {151, UPDATE, 0.9, 0.5, NO, NO, true}},
         {"translate 1 0.20 0.00 0 1.00", "translate 1 0.30 0.00 0 1.00"}},
        {"fingers moving apart zoom, reported once",
         {{0, BEGIN, 0.4, 0.5, 0.6, 0.5, true},
          {100, UPDATE, 0.3, 0.5, 0.7, 0.5, true},
          {200, UPDATE, 0.2, 0.5, 0.8, 0.5, true}},
         {"activities --Z", "translate 4 0.00 0.00 0 1.50", "translate 4 0.00 0.00 0 2.00"}},
        {"fingers turning rotate, and the changed distance zooms as well",
         {{0, BEGIN, 0.4, 0.5, 0.6, 0.5, true}, {300, UPDATE, 0.4, 0.4, 0.6, 0.6, true}},
         {"activities -T-", "activities -TZ", "translate 6 0.00 0.00 45 1.41"}},
        {"two fingers on a line moving down together pitch",
         {{0, BEGIN, 0.4, 0.5, 0.6, 0.5, true}, {300, UPDATE, 0.4, 0.6, 0.6, 0.6, true}},
         {"translate 8 0.00 0.10 0 1.00"}},
        {"a second finger arriving becomes the reference",
         {{0, BEGIN, 0.4, 0.5, NO, NO, true},
          {100, UPDATE, 0.4, 0.5, 0.6, 0.5, true},
          {400, UPDATE, 0.3, 0.5, 0.7, 0.5, true}},
         {"activities --Z", "translate 4 0.00 0.00 0 2.00"}},
        {"fingers collapsing onto one point are not evaluated",
         {{0, BEGIN, 0.4, 0.5, 0.6, 0.5, true}, {300, UPDATE, 0.5, 0.5, 0.5, 0.5, false}},
         {}},
        {"events without points are ignored",
         {{0, BEGIN, NO, NO, NO, NO, true}, {100, UPDATE, NO, NO, NO, NO, true}},
         {}},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        // A fresh detector for each sequence, since history, reference and activities would
        // otherwise carry over into the next one.
        RecordingDetector detector;
        const std::uint32_t base = detector.now;
        for (const Step& step : sequence.steps) {
            // The clock must move before the event is handed in, because the detector reads it
            // while evaluating.
            detector.now = base + step.t;
            EXPECT_EQ(detector.detectGesture(event(step)), step.evaluated) << "at " << step.t;
        }
        std::vector<std::string> calls = detector.calls;
        // A first step with a finger must open the gesture with these two callbacks, which are
        // then cut off so the table need not repeat them. Without a finger nothing is cut, so an
        // unexpected start fails the comparison below.
        if (sequence.steps.front().x0 >= 0) {
            ASSERT_GE(calls.size(), 2u);
            // The parenthesis belongs to the prefix: "start" alone would also match
            // "startTranslation".
            EXPECT_EQ(calls[0].rfind("start (", 0), 0u);
            EXPECT_EQ(calls[1].rfind("startTranslation (", 0), 0u);
            calls.erase(calls.begin(), calls.begin() + 2);
        }
        EXPECT_EQ(calls, sequence.expected);
    }
}

// A second BEGIN without an END closes the running translation with "finish" only, without "end"
// or a tap, and clears the activities before the new start. The events all carry t = 0 while the
// clock advances, so the 50 ms spacing is measured on nowMs, not on the event's own time.
TEST(TouchGestureDetectorTest, ANewGestureFinishesTheOneInProgress) {
    RecordingDetector detector;
    detector.detectGesture(event({0, BEGIN, 0.5, 0.5, NO, NO, true}));
    detector.now += 100;
    detector.detectGesture(event({0, UPDATE, 0.9, 0.5, NO, NO, true}));
    EXPECT_EQ(detector.activities(), TouchGestureDetector::SHIFT);
    detector.now += 100;
    detector.detectGesture(event({0, BEGIN, 0.1, 0.1, NO, NO, true}));
    EXPECT_EQ(detector.activities(), 0);
    const std::vector<std::string> expected = {"start (0.50,0.50)", "startTranslation (0.50,0.50)",
                                               "translate 1 0.20 0.00 0 1.00", "finish",
                                               "start (0.10,0.10)", "startTranslation (0.10,0.10)"};
    EXPECT_EQ(detector.calls, expected);
}

TEST(TouchGestureDetectorTest, TheLogFormNamesTypeStateAndPoints) {
    TouchEvent e;
    e.type = TouchEvent::TOUCH_UPDATE;
    e.t = 12;
    e.state = 2;
    e.window = 7;
    e.points[0] = {0, 0.25, 0.5, 2};
    e.points[1] = {1, 0.75, 0.5, 4};
    EXPECT_EQ(bl::mgr::toString(e),
              "TouchEvent( TouchUpdate t=12 ms, state=Moved, window=7, points=2"
              "[0,(0.25,0.5),Moved],[1,(0.75,0.5),Stationary] )");
    // Values without a name print as UNDEFINED, even state 3, which lies between the named 2 and
    // 4. With no points the count is 0 and the bracketed list disappears.
    e.type = 9;
    e.state = 3;
    e.points.clear();
    EXPECT_EQ(bl::mgr::toString(e), "TouchEvent( UNDEFINED t=12 ms, state=UNDEFINED, window=7, points=0 )");
}

}  // namespace
