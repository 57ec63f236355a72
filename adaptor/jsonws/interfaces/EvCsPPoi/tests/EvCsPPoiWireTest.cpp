// EvCsPPoi on the JSON wire, checked against texts written down from the interface's JSON
// documentation: a station with every key (no optional keys, the membership and the coordinate
// always present), its charging spots, the status codes and the list under its key.

#include "idl/jsonws/navigation/EvCsPPoi.h"
#include "WireText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using namespace wiretext;
namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
namespace sdk = ::qz::sdk::com::quellor::navigation;
using E = mgr::EvCsPPoi;

const char* const kStation = R"({"uniqueId": 7, "name": "Garage", "address": "Main St 1",
    "coordinate": {"latitude": 48.0, "longitude": 9.5}, "phoneNumber": "+49 711 1",
    "twentyFourHrsOpen": true,
    "chargingSpotList": [{"connectorType": "CHADEMO", "quickCharge": true, "freeOfCharge": false},
                         {"connectorType": "SAE_J1772_2009", "quickCharge": false, "freeOfCharge": true}],
    "evCsPoiMembershipInfo": {"index": 2, "membershipName": "Net B"}})";

E::EvCsPPoiInfo station() {
    E::EvCsPPoiInfo s;
    s.uniqueId = 7;
    s.name = "Garage";
    s.address = "Main St 1";
    s.coordinate.latitude = 48;
    s.coordinate.longitude = 9.5;
    s.phoneNumber = "+49 711 1";
    s.twentyFourHrsOpen = true;
    s.chargingSpotList = {{E::ConnectorType::CHADEMO, true, false}, {E::ConnectorType::SAE_J1772_2009, false, true}};
    s.evCsPoiMembershipInfo.index = 2;
    s.evCsPoiMembershipInfo.membershipName = "Net B";
    return s;
}

TEST(EvCsPPoiWire, EnumerationsTravelByTheirNames) {
    const std::pair<const char*, int> connectors[] = {{"SAE_J1772_2009", 0}, {"CHADEMO", 1}};
    for (const auto& c : connectors) {
        E::ConnectorType m{};
        sdk::EvCsPPoiTypes::ConnectorType s{};
        ASSERT_TRUE(fromJson(Json::Value(c.first), m));
        ASSERT_TRUE(fromJson(Json::Value(c.first), s));
        EXPECT_EQ(c.second, static_cast<int>(m));
        EXPECT_EQ(c.second, static_cast<int>(s));
    }
    const std::pair<const char*, int> codes[] = {
        {"SUCCESS", 0}, {"ERROR_GENERAL", 1}, {"ERROR_MAX_NUM_OF_EVCSPPOIS_REACHED", 2}};
    for (const auto& c : codes) {
        E::AddEvCsPPoiRes res;
        res.evCsPPoiStatusCode = static_cast<E::EvCsPPoiStatusCode>(c.second);
        Json::Value written;
        ASSERT_TRUE(toJson(written, res));
        EXPECT_EQ(std::string("{\"evCsPPoiStatusCode\":\"") + c.first + "\"}", text(written));
        E::AddEvCsPPoiRes back;
        ASSERT_TRUE(fromJson(written, back));
        EXPECT_EQ(res.evCsPPoiStatusCode, back.evCsPPoiStatusCode);
    }
    E::RemoveEvCsPPoiRes outside;
    outside.evCsPPoiStatusCode = static_cast<E::EvCsPPoiStatusCode>(3);
    Json::Value written;
    ASSERT_TRUE(toJson(written, outside));
    EXPECT_EQ(R"({"evCsPPoiStatusCode":""})", text(written));
    EXPECT_FALSE(fromJson(written, outside));
}

TEST(EvCsPPoiWire, AStationIsWrittenWithEveryKeyAndReadBack) {
    E::AddEvCsPPoiArg add;
    add.evCsPPoiInfo = station();
    Json::Value written;
    ASSERT_TRUE(toJson(written, add));
    // The whole latitude goes out as a real.
    Json::Value expected;
    expected["evCsPPoiInfo"] = parse(kStation);
    EXPECT_EQ(text(expected), text(written));
    EXPECT_NE(std::string::npos, text(written).find("\"latitude\":48.0"));

    E::UpdateEvCsPPoiArg update;
    ASSERT_TRUE(fromJson(expected, update));
    EXPECT_EQ(7u, update.evCsPPoiInfo.uniqueId);
    ASSERT_EQ(2u, update.evCsPPoiInfo.chargingSpotList.size());
    EXPECT_EQ(E::ConnectorType::CHADEMO, update.evCsPPoiInfo.chargingSpotList[0].connectorType);
    EXPECT_TRUE(update.evCsPPoiInfo.chargingSpotList[1].freeOfCharge);
    EXPECT_EQ("Net B", update.evCsPPoiInfo.evCsPoiMembershipInfo.membershipName);
}

TEST(EvCsPPoiWire, AStationReadsOnlyItsOwnKinds) {
    expectKeyCases<E::EvCsPPoiInfo>(kStation, {
        {"integer latitude", "coordinate", parse(R"({"latitude": 48, "longitude": 9})"), false, true},
        {"empty spot list", "chargingSpotList", parse("[]"), false, true},
        {"flag as a number", "twentyFourHrsOpen", 1, false, false},
        {"connector in lower case", "chargingSpotList",
         parse(R"([{"connectorType": "chademo", "quickCharge": true, "freeOfCharge": false}])"), false, false},
        {"connector empty", "chargingSpotList",
         parse(R"([{"connectorType": "", "quickCharge": true, "freeOfCharge": false}])"), false, false},
        {"no membership", "evCsPoiMembershipInfo", Json::Value(), true, false},
        {"null coordinate", "coordinate", Json::Value(), false, false},
        {"id above 32 bits", "uniqueId", Json::Int64(4294967296), false, false},
        {"id as a text", "uniqueId", "7", false, false},
    });
    E::EvCsPPoiInfo info;
    Json::Value integer = parse(kStation);
    integer["coordinate"] = parse(R"({"latitude": 48, "longitude": 9})");
    ASSERT_TRUE(fromJson(integer, info));
    EXPECT_EQ(48.0, info.coordinate.latitude);
}

TEST(EvCsPPoiWire, RemoveTakesAWholeUnsignedId) {
    struct Case {
        Json::Value id;
        bool accepted;
    };
    const Case cases[] = {{7, true}, {7.0, true}, {Json::UInt(4294967295u), true}, {-1, false},
                          {Json::Int64(4294967296), false}, {"7", false}, {7.5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c.id));
        Json::Value in;
        in["evCsPPoiUniqueId"] = c.id;
        E::RemoveEvCsPPoiArg arg;
        EXPECT_EQ(c.accepted, fromJson(in, arg));
        if (c.accepted && c.id.asDouble() == 7.0) {
            EXPECT_EQ(7u, arg.evCsPPoiUniqueId);
        }
    }
    E::RemoveEvCsPPoiArg arg;
    EXPECT_FALSE(fromJson(parse("{}"), arg));
}

TEST(EvCsPPoiWire, TheListTravelsUnderItsKeyAndAnUnnamedConnectorIsWrittenEmpty) {
    Json::Value written;
    ASSERT_TRUE(toJson(written, E::EvCsPPoiInfosStatus()));
    EXPECT_EQ(R"({"evCsPPoiInfos":[]})", text(written));

    E::EvCsPPoiInfosStatus status;
    status.evCsPPoiInfos = {station()};
    status.evCsPPoiInfos[0].chargingSpotList[1].connectorType = static_cast<E::ConnectorType>(2);
    ASSERT_TRUE(toJson(written = Json::Value(), status));
    Json::Value expected;
    expected["evCsPPoiInfos"].append(parse(kStation));
    expected["evCsPPoiInfos"][0]["chargingSpotList"][1]["connectorType"] = "";
    EXPECT_EQ(text(expected), text(written));
    E::EvCsPPoiInfosStatus back;
    EXPECT_FALSE(fromJson(written, back));
    expected["evCsPPoiInfos"][0]["chargingSpotList"][1]["connectorType"] = "CHADEMO";
    ASSERT_TRUE(fromJson(expected, back));
    EXPECT_EQ(1u, back.evCsPPoiInfos.size());
}

}  // namespace
