// The stand-in engine's map viewer: sessions, views that report their first frame, and a view
// that answers its state as it changes: visibility, scale and camera; requests for views that
// do not exist are answered with an error.

#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"
#include "qztest/Journal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
namespace mapviewer = pellium::mapviewer;
using pellium::Ticket;

// Writes each answer and state report as a line; pulls on the engine thread.
class ViewRecorder : public mapviewer::MapViewerControl::IListener,
                     public mapviewer::Session::IListener {
public:
    void onCreateSession(Ticket, mapviewer::SessionHandle s) override {
        add("session " + std::to_string(s));
    }
    void onCreateMapViewInstance(Ticket, mapviewer::InstanceHandle i) override {
        add("instance " + std::to_string(i));
    }
    void onCreateMapViewInstanceError(Ticket) override { add("instance error"); }
    void onGetScaleList(Ticket, const mapviewer::ScaleList& scales) override {
        // Reads the last entry, so the list must not be empty. Twelve scales ending in value 100
        // with unit 2 become "scales 12 last 100/2".
        add("scales " + std::to_string(scales.size()) + " last " +
            std::to_string(scales.back().scaleValue) + "/" + std::to_string(scales.back().unit));
    }
    void onSetMapViewScale(Ticket) override { add("scale set"); }
    void onSetMapViewScaleError(Ticket) override { add("scale error"); }
    void onSetMapViewVisibilityMode(Ticket) override { add("visibility set"); }
    void onSetCameraHeadingTrackUp(Ticket) override { add("track up"); }
    void onSetMapViewBoundingBox(Ticket) override { add("box set"); }
    void onSetMapViewBoundingBoxError(Ticket) override { add("box error"); }
    void onConvertPixelCoordsToGeoCoords(Ticket,
                                         const std::vector<mapviewer::GeoPosition>& at) override {
        char text[64];
        // Four decimals hide the rounding of the pixel conversion, so a centre of 48.1 is compared
        // as "48.1000". at(0) throws on an empty answer instead of reading past it.
        std::snprintf(text, sizeof text, "at %.4f %.4f", at.at(0).latitude, at.at(0).longitude);
        add(text);
    }
    // The kinds of the picked elements, with the ids of traffic icons and parkings.
    void onPickPosition(Ticket, const mapviewer::PickedElements& elements) override {
        std::string line = "picked";
        for (const auto& e : elements) {
            // Each element adds its kind, and the id only if the variant holds one of the two
            // types below: kind 6 with message 2 gives " 6:2", while a road gives just its number.
            line += " " + std::to_string(e.kind);
            if (const auto* icon = std::get_if<mapviewer::ElementTrafficIcon>(&e.value))
                line += ":" + std::to_string(icon->messageId);
            if (const auto* parking = std::get_if<mapviewer::ElementParkingIcon>(&e.value))
                line += ":" + std::to_string(parking->parkingId);
        }
        add(line);
    }
    void onMapViewVisibilityChanged(mapviewer::SessionHandle, mapviewer::InstanceHandle,
                                    uint16_t mode) override {
        char text[32];
        std::snprintf(text, sizeof text, "visibility %#x", mode);
        add(text);
    }
    void onScaleChanged(mapviewer::SessionHandle, mapviewer::InstanceHandle, uint16_t id) override {
        add("scale changed " + std::to_string(id));
    }
    void onMapInstanceStateExtended(mapviewer::SessionHandle, mapviewer::InstanceHandle,
                                    const mapviewer::MapValues& final,
                                    const mapviewer::MapValues& current) override {
        char text[96];
        // The line mixes both states: scale and tilt come from final, the orientation from
        // current. %g drops trailing zeros, so a tilt of 90.0 reads "90".
        std::snprintf(text, sizeof text, "camera scale %u orientation %g tilt %g", final.ScaleId,
                      current.Orientation, final.Tilt);
        add(text);
    }
    // This overload and the next feed the same journal, so the events of both services end up in
    // one sequence that the tests compare.
    void onEventsPending(mapviewer::MapViewerControl* service) override {
        while (service->dispatchEvents(this)) {
        }
    }
    void onEventsPending(mapviewer::Session* service) override {
        while (service->dispatchEvents(this)) {
        }
    }

    // The lines after the first `from`, once `count` more have arrived.
    std::vector<std::string> after(std::size_t from, std::size_t count) {
        // The result of the wait is not looked at: on a time-out the vector is shorter than count,
        // and the caller's comparison reports it.
        m_journal.waitSize(from + count);
        const std::vector<std::string> all = m_journal.entries();
        // Everything after from is returned, also lines beyond count, so a surplus line that is
        // already there shows up. The min keeps the start inside the vector when fewer than from
        // lines exist.
        return std::vector<std::string>(all.begin() + static_cast<long>(std::min(from, all.size())), all.end());
    }

private:
    void add(const std::string& event) { m_journal.add(event); }

    qztest::Journal m_journal;
};

// Makes both map viewer services available before the client exists and attaches one recorder to
// both. Each test then reads the recorder's lines in batches through next().
class MapViewerStandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        control::reset();
        control::setAvailability<mapviewer::MapViewerControl>(control::Availability::AVAILABLE);
        control::setAvailability<mapviewer::Session>(control::Availability::AVAILABLE);
        m_client = qz_sdk_createPelliumClient();
        m_control = m_client->getMapViewerControl();
        m_session = m_client->getMapViewerSession();
        // A failed assertion here skips the test body, but TearDown still runs.
        ASSERT_TRUE(m_control->addListener(&m_recorder));
        ASSERT_TRUE(m_session->addListener(&m_recorder));
    }
    void TearDown() override {
        // Both listeners are taken off while the client is still held, since m_control and
        // m_session were obtained from it.
        m_control->removeListener(&m_recorder);
        m_session->removeListener(&m_recorder);
        m_client->release();
        control::reset();
    }
    // Returns the lines not yet handed out, waiting for count of them. m_seen moves on by what was
    // really returned, not by count, so no line is seen twice: with m_seen 2 and four lines in the
    // journal, next(2) gives the third and fourth and leaves m_seen at 4.
    std::vector<std::string> next(std::size_t count) {
        auto events = m_recorder.after(m_seen, count);
        m_seen += events.size();
        return events;
    }

    qz::sdk::PelliumClient* m_client = nullptr;
    mapviewer::MapViewerControl* m_control = nullptr;
    mapviewer::Session* m_session = nullptr;
    ViewRecorder m_recorder;
    // Number of journal lines that next() has already handed out.
    std::size_t m_seen = 0;
};

TEST_F(MapViewerStandInTest, AViewReportsItsFirstFrameThenAnswersItsVisibilityScaleAndCamera) {
    m_session->createSession("MapWindow", nullptr);
    m_session->createSession("MiniWindow", nullptr);
    // Session handles count up from 1 in the order of the calls. The later calls rely on this and
    // pass 1 as a literal.
    ASSERT_EQ(next(2), (std::vector<std::string>{"session 1", "session 2"}));
    m_control->createMapViewInstance(1, {0, 0}, {800, 480}, 0, nullptr);
    // One request, two lines: the answer with the handle, then the visibility report of the first
    // frame.
    ASSERT_EQ(next(2), (std::vector<std::string>{"instance 1", "visibility 0x8200"}));
    m_control->getScaleList(1, 1, nullptr);
    EXPECT_EQ(next(1), (std::vector<std::string>{"scales 12 last 100/2"}));

    // Visible once; asked again, the view has nothing new to report.
    m_control->setMapViewVisibilityMode(1, 1, mapviewer::VISIBILITY_VISIBLE, nullptr);
    m_control->setMapViewVisibilityMode(1, 1, mapviewer::VISIBILITY_VISIBLE, nullptr);
    EXPECT_EQ(next(3), (std::vector<std::string>{"visibility set", "visibility 0x8fff",
                                                 "visibility set"}));
    m_control->setMapViewScale(1, 1, 7, nullptr);
    // The answer comes first, then the changed scale, then the camera. Orientation 0 and tilt 90
    // are what the view starts with, as nothing has set them yet.
    EXPECT_EQ(next(3), (std::vector<std::string>{"scale set", "scale changed 7",
                                                 "camera scale 7 orientation 0 tilt 90"}));
    m_control->setCameraHeadingTrackUp(1, 1, nullptr);
    // Only the orientation moves, from 0 to 45; the scale of 7 set before is kept.
    EXPECT_EQ(next(2), (std::vector<std::string>{"track up", "camera scale 7 orientation 45 tilt 90"}));
    m_control->setCameraTiltAngle(1, 1, 30.0, nullptr);
    // One line only: the recorder writes nothing for an answer to the tilt request itself, just
    // the camera state that follows from it.
    EXPECT_EQ(next(1), (std::vector<std::string>{"camera scale 7 orientation 45 tilt 30"}));
}

TEST_F(MapViewerStandInTest, RequestsForViewsThatDoNotExistAreRefused) {
    // Session 0 is refused, and only the error is expected, with no visibility report after it.
    m_control->createMapViewInstance(0, {0, 0}, {800, 480}, 0, nullptr);
    EXPECT_EQ(next(1), (std::vector<std::string>{"instance error"}));
    // Instance 1 of session 3 was never created; a scale beyond the list neither exists.
    m_control->setMapViewScale(3, 1, 2, nullptr);
    EXPECT_EQ(next(1), (std::vector<std::string>{"scale error"}));
    // Session 3 is accepted although this test calls no createSession. The refused request above
    // has used up no handle, so the instance is still number 1.
    m_control->createMapViewInstance(3, {0, 0}, {800, 480}, 0, nullptr);
    ASSERT_EQ(next(2), (std::vector<std::string>{"instance 1", "visibility 0x8200"}));
    // The scale list read in the first test has 12 entries, and 12 itself is already refused as a
    // scale id, although the view now exists.
    m_control->setMapViewScale(3, 1, 12, nullptr);
    EXPECT_EQ(next(1), (std::vector<std::string>{"scale error"}));
}

TEST_F(MapViewerStandInTest, ABoundingBoxCentresTheViewAndAnInvertedOneIsRefused) {
    m_session->createSession("MapWindow", nullptr);
    m_control->createMapViewInstance(1, {0, 0}, {800, 480}, 0, nullptr);
    ASSERT_EQ(next(3), (std::vector<std::string>{"session 1", "instance 1", "visibility 0x8200"}));
    // The corners are given as north, west, south, east. The middle is (48.2 + 48.0) / 2 = 48.1
    // and (11.5 + 11.7) / 2 = 11.6.
    m_control->setMapViewBoundingBox(1, 1, {48.2, 11.5, 48.0, 11.7}, nullptr);
    // Two lines are taken though only the first is compared. The second has to be used up here, or
    // the next batch would begin with it instead of the conversion's answer.
    EXPECT_EQ(next(2).front(), "box set");
    // Pixel 400, 240 is the middle of the 800 by 480 view, so the answer is the view's centre.
    m_control->convertPixelCoordsToGeoCoords(1, 1, {{400, 240}}, nullptr);
    EXPECT_EQ(next(1), (std::vector<std::string>{"at 48.1000 11.6000"}));
    // North below south, and east left of west.
    m_control->setMapViewBoundingBox(1, 1, {48.0, 11.5, 48.2, 11.7}, nullptr);
    m_control->setMapViewBoundingBox(1, 1, {48.2, 11.7, 48.0, 11.5}, nullptr);
    EXPECT_EQ(next(2), (std::vector<std::string>{"box error", "box error"}));
    // Asked again to show that the two refused boxes have left the centre where the valid one put
    // it.
    m_control->convertPixelCoordsToGeoCoords(1, 1, {{400, 240}}, nullptr);
    EXPECT_EQ(next(1), (std::vector<std::string>{"at 48.1000 11.6000"}));
}

// The parking descriptions' answers, as "parking <id> <field>=<value> ...".
class ParkingRecorder : public pellium::location::DynamicParkingDescription::IListener {
public:
    void onGetDynamicParkings(uint32_t requestId,
                              const std::vector<pellium::location::DynamicParking>& parkings) override {
        std::string line = "request " + std::to_string(requestId);
        for (const auto& p : parkings) {
            line += " parking " + std::to_string(p.id);
            for (const auto& field : p.fields) {
                line += " " + std::to_string(field.first) + "=";
                // At most one of the two reads matches, as the variant holds one type at a time:
                // field 0 with a text gives " 0=Aoyama 1-chome Parking", field 2 with a number
                // gives " 2=120".
                if (const auto* text = std::get_if<std::string>(&field.second)) line += *text;
                if (const auto* number = std::get_if<uint32_t>(&field.second)) line += std::to_string(*number);
            }
        }
        // The line is built without the lock, which is needed only for the queue shared with
        // next().
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(line);
        m_changed.notify_all();
    }
    void onEventsPending(pellium::location::DynamicParkingDescription* service) override {
        while (service->dispatchEvents(this)) {
        }
    }
    std::string next() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return !m_lines.empty(); });
        // The wait may have ended by its time-out with nothing queued, and front() needs an
        // element.
        if (m_lines.empty()) return "";
        std::string line = m_lines.front();
        // Lines leave in the order they came, so each call of next() gives the following answer.
        m_lines.erase(m_lines.begin());
        return line;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
};

TEST_F(MapViewerStandInTest, APickFindsTheTrafficIconsAndParkingsNearThePixel) {
    m_session->createSession("MapWindow", nullptr);
    m_control->createMapViewInstance(1, {0, 0}, {800, 480}, 0, nullptr);
    ASSERT_EQ(next(3), (std::vector<std::string>{"session 1", "instance 1", "visibility 0x8200"}));
    // The view's middle on the traffic stand-in's accident in Aoyama (message 2).
    m_control->setMapViewBoundingBox(1, 1, {35.6737, 139.7230, 35.6717, 139.7250}, nullptr);
    ASSERT_EQ(next(2).front(), "box set");
    mapviewer::PickOptions traffic;
    // Index 4 is the option for traffic icons: with it the first pick lists 6:2, and the second
    // pick, without it, does not.
    traffic.flags[4] = 1;
    const mapviewer::PickOptions none;
    // Always the POI, the road and the place; the traffic icon with its option; the parking
    // beside it; nothing of them 200 pixels away.
    m_control->pickPosition(1, 1, {400, 240}, traffic, nullptr);
    m_control->pickPosition(1, 1, {400, 240}, none, nullptr);
    m_control->pickPosition(1, 1, {600, 240}, traffic, nullptr);
    // Three picks are sent before any answer is read, so this also expects the answers in the
    // order of the requests. The second pick still has 10:501, so the parking does not hang on the
    // traffic option.
    EXPECT_EQ(next(3), (std::vector<std::string>{"picked 2 3 1 6:2 10:501", "picked 2 3 1 10:501",
                                                 "picked 2 3 1"}));

    // The fixture enables only the two map viewer services, so this one is switched on here,
    // before it is fetched from the client.
    control::setAvailability<pellium::location::DynamicParkingDescription>(control::Availability::AVAILABLE);
    auto* parkings = m_client->getDynamicParkingDescription();
    ParkingRecorder recorder;
    ASSERT_TRUE(parkings->addListener(&recorder));
    // Only the fields asked for; an unknown parking is left out.
    parkings->getDynamicParkings({501, 9}, {0, 2}, 0x10002);
    // 0x10002 is 65536 + 2 = 65538, an id that does not fit in 16 bits and must come back whole.
    // Parking 9 and the fields not asked for leave no trace in the line.
    EXPECT_EQ(recorder.next(), "request 65538 parking 501 0=Aoyama 1-chome Parking 2=120");
    // TearDown knows only the fixture's recorder. This one ends with the test body and has to be
    // removed here.
    parkings->removeListener(&recorder);
}

}  // namespace
