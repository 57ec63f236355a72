// Every text field of every settings holder filled with hostile content (a lone surrogate's
// bytes, ff fe, a NUL inside, a very long text) is written through the persistency manager and
// read back by a new one, as after a restart: the texts come back byte for byte, the good entry
// stored beside them survives, and no file is set aside as unreadable.

#include "blpersistency/BLPersistencyManager.h"

#include "StoreTestSupport.h"
#include "proto/LocalEvCsPPoiSettings.h"
#include "proto/LocalMapSettings.h"
#include "proto/LocalPoiSettings.h"
#include "proto/LocalRouteSettings.h"
#include "proto/LocalVicsSettings.h"
#include "proto/SettingsCodec.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using bl::mgr::evcsppoi::LocalEvCsPPoiSettings;
using bl::mgr::map::LocalMapSettings;
using bl::mgr::persistency::BLPersistencyManager;
using bl::mgr::poi::LocalPoiSettings;
using bl::mgr::route::LocalRouteSettings;
using bl::mgr::vics::LocalVicsSettings;

std::string repeated(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

const std::string HOSTILE[] = {
    "Bad\xED\xB2\x80Name",                 // a lone surrogate written as UTF-8
    "\xFF\xFE",                             // no UTF-8 at all
    std::string("before\0after", 12),       // a NUL inside
    repeated("\xED\xB2\x80\xFF", 50000),    // 200,000 bytes of the above
};

// The stored bytes of a holder, and their reading into a fresh one.
template <class Holder>
std::string encoded(Holder& holder) {
    std::string bytes;
    EXPECT_TRUE(bl::mgr::proto::encodeSettings(holder, bytes));
    return bytes;
}

// Per holder: fill every text with the given one beside a plain entry, and, on a holder read
// back, check both.
struct HolderCase {
    const char* name;
    std::function<std::string(const std::string& text)> store;
    std::function<void(const std::string& bytes, const std::string& text)> check;
};

template <class Holder>
HolderCase holderCase(const char* name, std::function<void(Holder&, const std::string&)> fill,
                      std::function<void(const Holder&, const std::string&)> expect) {
    return {name,
            [fill](const std::string& text) {
                Holder holder;
                holder.resetToDefaults();
                fill(holder, text);
                return encoded(holder);
            },
            [expect](const std::string& bytes, const std::string& text) {
                Holder holder;
                holder.resetToDefaults();
                ASSERT_TRUE(bl::mgr::proto::decodeSettings(bytes, holder));
                expect(holder, text);
            }};
}

LocalEvCsPPoiSettings::Station station(std::uint32_t id, const std::string& text) {
    LocalEvCsPPoiSettings::Station s;
    s.uniqueId = id;
    s.name = text;
    s.address = text;
    s.phoneNumber = text;
    s.membershipName = text;
    s.latitude = 48.4;
    s.longitude = 10.0;
    return s;
}

void expectStation(const LocalEvCsPPoiSettings::Station& s, const std::string& text) {
    EXPECT_EQ(s.name, text);
    EXPECT_EQ(s.address, text);
    EXPECT_EQ(s.phoneNumber, text);
    EXPECT_EQ(s.membershipName, text);
}

LocalRouteSettings::AvoidAreaEntry routeArea(std::uint64_t id, const std::string& text) {
    LocalRouteSettings::AvoidAreaEntry entry;
    entry.info.id = id;
    entry.info.avoidAreaName = text;
    entry.info.centerGeoCoordinate = {48.1, 11.5};
    return entry;
}

LocalMapSettings::AvoidAreaProtoInfo mapArea(std::uint64_t id, const std::string& text) {
    LocalMapSettings::AvoidAreaProtoInfo area;
    area.id = id;
    area.name = text;
    area.address = text;
    return area;
}

std::vector<HolderCase> holders() {
    return {
        holderCase<LocalEvCsPPoiSettings>(
            "EV charging stations",
            [](LocalEvCsPPoiSettings& h, const std::string& text) {
                h.setStations({station(1, "Good"), station(2, text)});
            },
            [](const LocalEvCsPPoiSettings& h, const std::string& text) {
                ASSERT_EQ(h.stations().size(), 2u);
                expectStation(h.stations()[0], "Good");
                expectStation(h.stations()[1], text);
            }),
        holderCase<LocalRouteSettings>(
            "route avoid areas",
            [](LocalRouteSettings& h, const std::string& text) {
                h.avoidAreaInfos = {routeArea(1, "Good"), routeArea(2, text)};
            },
            [](const LocalRouteSettings& h, const std::string& text) {
                ASSERT_EQ(h.avoidAreaInfos.size(), 2u);
                EXPECT_EQ(h.avoidAreaInfos[0].info.avoidAreaName, "Good");
                EXPECT_EQ(h.avoidAreaInfos[1].info.avoidAreaName, text);
            }),
        holderCase<LocalMapSettings>(
            "map avoid areas",
            [](LocalMapSettings& h, const std::string& text) {
                h.m_avoidAreaProtoInfoList = {mapArea(1, "Good"), mapArea(2, text)};
            },
            [](const LocalMapSettings& h, const std::string& text) {
                ASSERT_EQ(h.m_avoidAreaProtoInfoList.size(), 2u);
                EXPECT_EQ(h.m_avoidAreaProtoInfoList[0].name, "Good");
                EXPECT_EQ(h.m_avoidAreaProtoInfoList[0].address, "Good");
                EXPECT_EQ(h.m_avoidAreaProtoInfoList[1].name, text);
                EXPECT_EQ(h.m_avoidAreaProtoInfoList[1].address, text);
            }),
        holderCase<LocalPoiSettings>(
            "POI shortcuts and charging networks",
            [](LocalPoiSettings& h, const std::string& text) {
                h.setShortcuts(1, 2, 0, {{"Good", 1, 101}, {text, 1, 102}});
                LocalPoiSettings::EvCsFilter filter;
                filter.membershipNames = {"Good", text};
                h.setEvCsFilter(filter);
            },
            [](const LocalPoiSettings& h, const std::string& text) {
                const LocalPoiSettings::ContextShortcuts* shortcuts = h.find(1, 2);
                ASSERT_NE(shortcuts, nullptr);
                ASSERT_EQ(shortcuts->categories.size(), 2u);
                EXPECT_EQ(shortcuts->categories[0].categoryName, "Good");
                EXPECT_EQ(shortcuts->categories[1].categoryName, text);
                EXPECT_EQ(h.evCsFilter().membershipNames, (std::vector<std::string>{"Good", text}));
            }),
        holderCase<LocalVicsSettings>(
            "VICS FM areas",
            [](LocalVicsSettings& h, const std::string& text) {
                h.vicsSettings.vicsFmInfoArea = {3, text};
                h.vicsSettings.vicsFmInfoAreaHistoryList = {{1, "Good"}, {2, text}};
                h.masterSwitchTraffic = true;
            },
            [](const LocalVicsSettings& h, const std::string& text) {
                EXPECT_EQ(h.vicsSettings.vicsFmInfoArea.Text, text);
                ASSERT_EQ(h.vicsSettings.vicsFmInfoAreaHistoryList.size(), 2u);
                EXPECT_EQ(h.vicsSettings.vicsFmInfoAreaHistoryList[0].Text, "Good");
                EXPECT_EQ(h.vicsSettings.vicsFmInfoAreaHistoryList[1].Text, text);
                EXPECT_TRUE(h.masterSwitchTraffic);
            }),
    };
}

class StoredTexts : public persisttest::StoreTest {};

TEST_F(StoredTexts, HostileTextsInEveryHolderSurviveARestartWithTheEntriesBesideThem) {
    for (const HolderCase& holder : holders()) {
        for (const std::string& text : HOSTILE) {
            SCOPED_TRACE(std::string(holder.name) + ", a text of " + std::to_string(text.size()) +
                         " bytes");
            const std::string bytes = holder.store(text);
            {
                BLPersistencyManager running(qz::core::ResourcesBinder::getDefault());
                ASSERT_TRUE(running.write("settings", BLPersistencyManager::Bytes(bytes.begin(), bytes.end())));
            }
            BLPersistencyManager restarted(qz::core::ResourcesBinder::getDefault());
            BLPersistencyManager::Bytes read;
            ASSERT_TRUE(restarted.read("settings", read));
            holder.check(std::string(read.begin(), read.end()), text);
            for (const std::string& name : entries(directory())) {
                EXPECT_EQ(name.find(".bad"), std::string::npos) << name;
            }
        }
    }
}

}  // namespace
