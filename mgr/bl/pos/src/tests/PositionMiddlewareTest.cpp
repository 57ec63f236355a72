// What the position controller tells the head unit's middleware link: the heading sector of
// each position status, the local time zone of the address, the GPS date and time of the
// receiver, the demo's guidance information, and what waits while the link is down.

#include "pos/BLPositionController.h"

#include "StandInEngine.h"

#include "mw/NullNavMiddleware.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using bl::mgr::pos::BLPositionController;
namespace pellium = qz::sdk::com::quellor::pellium;
namespace location = pellium::location;

class Middleware : public bl::mgr::mw::NullNavMiddleware {
public:
    void registerNavMiddlewareListener(bl::mgr::mw::INavMiddlewareListener* l) override { listener = l; }
    void unregisterNavMiddlewareListener(bl::mgr::mw::INavMiddlewareListener*) override { listener = nullptr; }
    bool isConnected() const override { return connected; }
    void setCarHeadingDirection(std::int32_t sector) override { sent.push_back("heading " + std::to_string(sector)); }
    void setLocalTimezone(std::int32_t hours) override { sent.push_back("timezone " + std::to_string(hours)); }
    void setGuidanceInfo(std::int32_t mode, std::int32_t action) override {
        sent.push_back("guidance " + std::to_string(mode) + " " + std::to_string(action));
    }
    // Each argument carries two 16-bit values, read here in memory order: year and month, day and
    // hour, minute and second. On a little-endian machine the first of a pair is the low half, so
    // 24 December 2026, 11:20:30 reads as "gps 2026 12 24 11 20 30".
    void setGPSDatetime(std::int32_t a, std::int32_t b, std::int32_t c) override {
        const std::int16_t* halves[] = {reinterpret_cast<const std::int16_t*>(&a),
                                        reinterpret_cast<const std::int16_t*>(&b),
                                        reinterpret_cast<const std::int16_t*>(&c)};
        std::string text = "gps";
        for (const std::int16_t* h : halves) text += " " + std::to_string(h[0]) + " " + std::to_string(h[1]);
        sent.push_back(text);
    }
    bool connected = false;
    bl::mgr::mw::INavMiddlewareListener* listener = nullptr;
    std::vector<std::string> sent;
};

// Runs the controller without an interface factory or configuration, as the tests call its
// callbacks themselves. The middleware member is declared before the controller, so it is
// destroyed after it.
class PositionMiddlewareTest : public StandInEngineTest {
protected:
    void SetUp() override {
        startEngine("");
        onMain([this] {
            m_controller.reset(new BLPositionController(qz::core::ResourcesBinder(&m_model, m_main), nullptr,
                                                        nullptr, nullptr, -1));
            // Set before start, so the controller has its link from the first status on.
            m_controller->setNavMiddleware(&m_middleware);
            m_controller->start();
        });
    }
    void TearDown() override {
        // The controller is stopped and destroyed on the main agent, where it was made, and before
        // the engine goes down.
        onMain([this] {
            m_controller->stop(0);
            m_controller.reset();
        });
        stopEngine();
    }
    void heading(float degrees) {
        pellium::pos::PosStatus status;
        status.m_Heading = degrees;
        onMain([&] { m_controller->onPosStatus(status); });
    }
    // Element 17 is the zone's offset in minutes (60 gives "timezone 1"), 19 tells whether
    // daylight saving is active, and 18 stays at 60 throughout.
    void address(std::int32_t offset, std::int32_t daylightActive) {
        const std::vector<location::WhereAmIElement> elements{
            {17, location::WhereAmIValue(offset)}, {18, location::WhereAmIValue(60)},
            {19, location::WhereAmIValue(daylightActive)}};
        onMain([&] { m_controller->onWhereAmIAddress(elements); });
    }
    // Builds the receiver's JSON answer and hands it to onRead as the reply to the snapshot
    // request. The time is the receiver's, before the zone's offset is added; the place is fixed,
    // as no test here looks at it.
    void snapshot(const char* date, const char* time, int fix) {
        const std::string text = std::string(R"({"Base": [{"date": ")") + date + R"(", "time": ")" + time +
                                 R"(", "latitude": 48.4, "longitude": 10.0, "fixtype": )" +
                                 std::to_string(fix) + "}]}";
        const pellium::Bytes bytes(text.begin(), text.end());
        onMain([&] {
            m_controller->onRead(static_cast<void*>(m_controller.get()),
                                 BLPositionController::GNSS_SNAPSHOT_REQUEST, bytes);
        });
    }
    // Swaps the list out on the main agent, so each look starts empty and sees just what was sent
    // since the last one.
    std::vector<std::string> taken() {
        std::vector<std::string> sent;
        onMain([&] { sent.swap(m_middleware.sent); });
        return sent;
    }

    Middleware m_middleware;
    std::unique_ptr<BLPositionController> m_controller;
};

TEST_F(PositionMiddlewareTest, TheHeadingGoesOutAsAnEighthOfTheCompassOncePerChange) {
    m_middleware.connected = true;
    // The cases run in order against one controller, as a sector is sent only when it differs from
    // the last. Sector n begins at 45n - 22 degrees: 23 opens sector 1, 68 sector 2, and 338 wraps
    // round to 0. The -1 follows a 0, so nothing is due.
    const struct {
        float heading;
        const char* sent;
    } cases[] = {{22.9F, "heading 0"}, {23.0F, "heading 1"}, {67.9F, nullptr},   {68.0F, "heading 2"},
                 {337.9F, "heading 7"}, {338.0F, "heading 0"}, {-1.0F, nullptr}, {180.0F, "heading 4"}};
    for (const auto& c : cases) {
        heading(c.heading);
        const std::vector<std::string> expected = c.sent ? std::vector<std::string>{c.sent} : std::vector<std::string>{};
        EXPECT_EQ(expected, taken()) << c.heading;
    }
}

TEST_F(PositionMiddlewareTest, WhatTheLinkMissedFollowsWhenItComesUp) {
    // 100 degrees lies between 68 and 113, hence sector 2.
    heading(100.0F);
    address(60, 1);
    EXPECT_TRUE(taken().empty());
    // The heading retries with the next status; the link's coming up sends it at once.
    m_middleware.connected = true;
    onMain([this] { m_middleware.listener->onConnectOutside(); });
    EXPECT_EQ((std::vector<std::string>{"heading 2"}), taken());
    // Sending at link-up does not count as the status's own delivery, so the next status sends the
    // same sector once more and only the one after is silent.
    heading(100.0F);
    EXPECT_EQ((std::vector<std::string>{"heading 2"}), taken());
    heading(100.0F);
    EXPECT_TRUE(taken().empty());
    // The time zone goes with the next address, then only when it changes: the address's
    // offset in whole hours, daylight saving not added.
    address(60, 1);
    address(60, 1);
    address(60, 0);
    // Of the four addresses two send: the first, at 60 minutes, and this one, at 120. Adding
    // active daylight saving would have made the first "timezone 2".
    address(120, 1);
    EXPECT_EQ((std::vector<std::string>{"timezone 1", "timezone 2"}), taken());
}

TEST_F(PositionMiddlewareTest, TheGpsDateAndTimeGoOutAtTheFixAndAfterATimeZoneChange) {
    m_middleware.connected = true;
    address(60, 0);
    // Drops the "timezone 1" which the address has just sent.
    taken();
    snapshot("24.12.2026", "10:20:30.1234", 3);
    // Both expected messages end in second 30, so they stem from the first snapshot; this one, at
    // second 31, must add nothing.
    snapshot("24.12.2026", "10:20:31.1234", 3);
    // Local time, an hour ahead: for the fix and for the new time zone, then not again.
    EXPECT_EQ((std::vector<std::string>{"gps 2026 12 24 11 20 30", "gps 2026 12 24 11 20 30"}), taken());
    address(120, 0);
    snapshot("24.12.2026", "10:20:32.1234", 3);
    EXPECT_EQ((std::vector<std::string>{"timezone 2", "gps 2026 12 24 12 20 32"}), taken());
    // An address without a time zone changes neither the time zone nor the clock.
    const std::vector<location::WhereAmIElement> city{{168, location::WhereAmIValue(std::string("Ulm"))}};
    // Element 17 is absent here. Were it read as offset 0, a "timezone 0" and a new clock message
    // would follow.
    onMain([&] { m_controller->onWhereAmIAddress(city); });
    snapshot("24.12.2026", "10:20:32.1234", 3);
    EXPECT_TRUE(taken().empty());
    // The receiver's date and time for the other controllers.
    onMain([this] {
        const bl::mgr::pos::GnssDateTime t = m_controller->getGnssDateTime();
        EXPECT_TRUE(t.valid);
        EXPECT_EQ(2026, t.year);
        EXPECT_EQ(12, t.month);
        EXPECT_EQ(24, t.day);
        // Local time as well: the receiver's 10 o'clock plus the two hours of the last known zone.
        EXPECT_EQ(12, t.hour);
        EXPECT_EQ(20, t.minute);
        EXPECT_EQ(32, t.second);
    });
}

TEST_F(PositionMiddlewareTest, TheDemosGuidanceInformationWaitsForTheLink) {
    using Position = qz::iface::mgr::com::quellor::navigation::Position;
    onMain([this] {
        // StopDemo with the link down leaves guidance information to be sent, although no demo was
        // running.
        Position::StopDemoRecord record;
        static_cast<Position&>(*m_controller).StopDemo(Position::Call<Position::StopDemoRecord>(&record));
    });
    EXPECT_TRUE(taken().empty());
    m_middleware.connected = true;
    onMain([this] { m_middleware.listener->onConnectOutside(); });
    // The held guidance information goes out before the heading, which is sector 0 as the test has
    // delivered no position status.
    EXPECT_EQ((std::vector<std::string>{"guidance 1 1", "heading 0"}), taken());
}

}  // namespace
