// Rules of the EV charging-station settings holder: every field of a station survives a
// restart, and stored stations the controller would refuse are left out when read.

#include "HolderSupport.h"

#include "proto/LocalEvCsPPoiSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using bl::mgr::evcsppoi::LocalEvCsPPoiSettings;
using Station = LocalEvCsPPoiSettings::Station;
using wiretest::hex;
using wiretest::restart;
using wiretest::stored;

namespace evcsppoipb = bl::mgr::proto::settings::evcsppoi;

TEST(EvCsPPoiSettings, EveryFieldOfAStationSurvivesARestart)
{
    Station full;
    full.uniqueId = 7;
    full.name = "Charge Hub";
    full.address = "Bahnhofplatz 1";
    full.latitude = 48.3995;
    full.longitude = -9.983;
    full.phoneNumber = "+49 731 100109";
    full.twentyFourHrsOpen = true;
    full.chargingSpots = {{1, true, false}, {0, false, true}};
    full.membershipIndex = 2;
    full.membershipName = "Voltline";
    Station small;
    small.uniqueId = 1;
    small.name = "A";
    LocalEvCsPPoiSettings h;
    h.setStations({small, full});
    // Root field 1 per station, in the list's order; defaults are not written.
    EXPECT_EQ(hex(stored(h)).substr(0, 20), "0A 05 08 01 12 01 41");
    LocalEvCsPPoiSettings back;
    restart(h, back);
    ASSERT_EQ(back.stations().size(), 2u);
    const Station& s = back.stations()[1];
    EXPECT_EQ(s.uniqueId, 7u);
    EXPECT_EQ(s.name, "Charge Hub");
    EXPECT_EQ(s.address, "Bahnhofplatz 1");
    EXPECT_DOUBLE_EQ(s.latitude, 48.3995);
    EXPECT_DOUBLE_EQ(s.longitude, -9.983);
    EXPECT_EQ(s.phoneNumber, "+49 731 100109");
    EXPECT_TRUE(s.twentyFourHrsOpen);
    ASSERT_EQ(s.chargingSpots.size(), 2u);
    EXPECT_EQ(s.chargingSpots[0].connectorType, 1);
    EXPECT_TRUE(s.chargingSpots[0].quickCharge);
    EXPECT_TRUE(s.chargingSpots[1].freeOfCharge);
    EXPECT_EQ(s.membershipIndex, 2u);
    EXPECT_EQ(s.membershipName, "Voltline");
    EXPECT_EQ(back.stations()[0].name, "A");
}

// Stored stations as a read takes them over (from the file's bytes): those the controller would
// refuse are left out, no more than the list holds are kept, and bytes that do not decode, also
// beyond the kept ones, change nothing.
TEST(EvCsPPoiSettings, ReadingLeavesOutStationsTheControllerWouldRefuse)
{
    struct Stored {
        uint32_t id;
        double latitude;
    };
    const auto many = [](uint32_t from, uint32_t to) {
        std::vector<Stored> stations;
        for (uint32_t id = from; id <= to; ++id) stations.push_back({id, 1.0});
        return stations;
    };
    std::vector<Stored> refusedFirst(1000, Stored{0, 1.0});
    for (const Stored& s : many(1, 25)) refusedFirst.push_back(s);
    std::vector<uint32_t> first20;
    for (uint32_t id = 1; id <= 20; ++id) first20.push_back(id);
    const struct {
        const char* name;
        std::vector<Stored> stations;
        std::string after;  // bytes after the stations
        bool decodes;
        std::vector<uint32_t> kept;
    } cases[] = {
        {"in their order", {{3, 1.0}, {1, 2.0}, {2, 3.0}}, "", true, {3, 1, 2}},
        {"id 0", {{0, 1.0}, {4, 1.0}}, "", true, {4}},
        {"a taken id keeps the first", {{5, 1.0}, {5, 2.0}}, "", true, {5}},
        {"off the earth", {{6, 91.0}, {7, NAN}, {8, -90.0}}, "", true, {8}},
        {"no more than the list holds", many(1, 25), "", true, first20},
        {"the first it takes after many it refuses", refusedFirst, "", true, first20},
        {"cut short after the kept ones", many(1, 25), wiretest::bytes("0A 05 08"), false, {99}},
        {"another field between them", many(1, 2), wiretest::bytes("10 01"), true, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        evcsppoipb::EvCsPPoiControllerSettings message;
        for (const Stored& s : c.stations) {
            evcsppoipb::EvCsPPoi& station = *message.add_stations();
            station.set_uniqueid(s.id);
            station.set_latitude(s.latitude);
        }
        LocalEvCsPPoiSettings h;
        Station held;
        held.uniqueId = 99;
        h.setStations({held});
        EXPECT_EQ(c.decodes, bl::mgr::proto::decodeSettings(message.SerializeAsString() + c.after, h));
        std::vector<uint32_t> ids;
        for (const Station& s : h.stations()) ids.push_back(s.uniqueId);
        EXPECT_EQ(ids, c.kept);
        // The message form takes the same.
        LocalEvCsPPoiSettings fromMessage;
        if (c.after.empty()) {
            ASSERT_TRUE(fromMessage.fromProto(message));
            EXPECT_EQ(fromMessage.stations().size(), ids.size());
        }
    }
    LocalEvCsPPoiSettings h;
    wiretest::load("0A 02 08 01", h);
    h.resetToDefaults();
    EXPECT_TRUE(h.stations().empty());
}

// A file stored with a name that is not UTF-8 (a lone surrogate's three bytes) beside a good
// station, as files written before the texts were `bytes` may hold: both stations read back.
TEST(EvCsPPoiSettings, AStoredNameThatIsNotUtf8KeepsTheFileReadable)
{
    LocalEvCsPPoiSettings h;
    wiretest::load("0A 0E 08 01 12 0A 42 61 64 ED B2 80 4E 61 6D 65"
                   " 0A 08 08 02 12 04 47 6F 6F 64", h);
    ASSERT_EQ(h.stations().size(), 2u);
    EXPECT_EQ(h.stations()[0].name, "Bad\xED\xB2\x80Name");
    EXPECT_EQ(h.stations()[1].name, "Good");
}

}  // namespace
