// The navigation cloud's requests as they are prepared: the address and query of each, its four
// header lines (once per request), the profile document, and what is refused: a missing or
// malformed bearer token, an address that is not https, values that would break a header line.
// No request is sent; every one logs its failure line, and no secret reaches the log.

#include "cloud/NaviCloudNetworkManager.h"

#include "JsonText.h"
#include "config/Configuration.h"
#include "log/Context.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using bl::mgr::cloud::network::CloudDestination;
using bl::mgr::cloud::network::NaviCloudNetworkManager;
using qz::base::config::Configuration;

const int DEBUG = qz::base::log::LEVEL_DEBUG;
// 36, 106 and 43 characters, as the service issues them.
const std::string TOKEN = std::string(36, 'h') + "." + std::string(106, 'p') + "." +
                          std::string(43, 's');
const std::string PROFILE_URL = "https://profile.example.invalid/api";
const std::string POI_URL = "https://poi.example.invalid";

void configure(const std::string& token, const std::string& profile = PROFILE_URL,
               const std::string& poi = POI_URL) {
    Configuration::clear();
    Configuration::loadString("[NaviCloud]\nbearer_token = " + token +
                              "\nprofile_service_url = " + profile + "\npoi_service_url = " + poi +
                              "\n");
}

class NetworkManagerTest : public ::testing::Test {
protected:
    void SetUp() override { configure(TOKEN); }
    void TearDown() override { Configuration::clear(); }

    std::string allLogged() const {
        std::string all;
        for (const qztest::LogLine& line : m_log.lines()) all += line.m_Text + "\n";
        return all;
    }

    qztest::LogCapture m_log;
    NaviCloudNetworkManager m_network;
};

TEST_F(NetworkManagerTest, EachRequestHasItsAddressItsHeaderLinesAndItsFailureLine) {
    m_network.setAuthentication("login-token-1");
    struct Case {
        const char* name;
        std::function<void()> request;
        std::string url;
        std::string failureLine;
    };
    const Case cases[] = {
        {"profile", [&] { m_network.requestUserProfile(); }, PROFILE_URL + "/v1/userprofile",
         "NaviCloudNetworkManager:: Request failed"},
        {"upload", [&] { m_network.sendUserProfileToCloud(); }, PROFILE_URL + "/v1/userprofile",
         "NaviCloudNetworkManager:: sendUserProfileToCloud request failed"},
        {"fuel", [&] { m_network.getFuelPrices(0, 5, "P"); },
         POI_URL + "/zmaps/api/apicore/core/v1_0/poi/multi?content=GS_GOGO&latlon=P&limit=5&sort=dist",
         "NaviCloudNetworkManager:: getFuelPrices request failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = m_log.count(DEBUG, c.failureLine);
        c.request();
        const auto& request = m_network.lastRequest();
        EXPECT_EQ(c.url, request.url);
        // The same four lines each time, never those of an earlier request as well.
        EXPECT_EQ((std::vector<std::string>{"Content-Type: application/json;charset=UTF-8",
                                            "Authorization: Bearer " + TOKEN, "x-ci-deviceid: ",
                                            "x-ci-authentication: login-token-1"}),
                  request.headers);
        EXPECT_EQ(before + 1, m_log.count(DEBUG, c.failureLine));
        EXPECT_TRUE(m_network.response().empty());
    }
    // A later value replaces the earlier one.
    m_network.setAuthentication("login-token-2");
    m_network.requestUserProfile();
    EXPECT_EQ("x-ci-authentication: login-token-2", m_network.lastRequest().headers.at(3));
    EXPECT_EQ(std::string::npos, allLogged().find(TOKEN));
    EXPECT_EQ(std::string::npos, allLogged().find("login-token"));
}

TEST_F(NetworkManagerTest, TheFuelPriceQueryFollowsTheRadius) {
    struct Case {
        std::int32_t radius;
        std::int32_t limit;
        std::string position;
        std::string query;
    };
    const Case cases[] = {
        {0, 5, "P", "?content=GS_GOGO&latlon=P&limit=5&sort=dist"},
        {3000, 10, "35.68,139.76", "?content=GS_GOGO&latlon=35.68,139.76&radius=3000&limit=10"},
        {-1, 5, "P", "?content=GS_GOGO&latlon=P&radius=-1&limit=5"},
        // Text that would add keys to the query stays inside the position's value.
        {0, 1, "1&radius=9 #x", "?content=GS_GOGO&latlon=1%26radius%3D9%20%23x&limit=1&sort=dist"},
    };
    const std::string base = POI_URL + "/zmaps/api/apicore/core/v1_0/poi/multi";
    for (const Case& c : cases) {
        m_network.getFuelPrices(c.radius, c.limit, c.position);
        EXPECT_EQ(base + c.query, m_network.lastRequest().url) << c.radius;
    }
}

TEST_F(NetworkManagerTest, TheProfileDocumentHoldsTheThreeLists) {
    m_network.buildUserProfileBody();
    EXPECT_EQ("{\"fav_destinations\":\"[{}]\",\"home_destination\":\"[{}]\","
              "\"recent_destinations\":\"[{}]\"}",
              m_network.userProfileBody());
    Json::Value document = jsontext::parse(m_network.userProfileBody());
    for (const char* member : {"home_destination", "fav_destinations", "recent_destinations"}) {
        ASSERT_TRUE(document[member].isString()) << member;
        EXPECT_EQ("[{}]", document[member].asString()) << member;
    }

    // A first record without a name adds nothing; of two named homes the document uses the first.
    m_network.setHomeDestinations({{"", 1.0, 2.0}, {"Later", 3.0, 4.0}});
    EXPECT_TRUE(m_network.getHomeDestinations().empty());
    m_network.setHomeDestinations({{"Home", 35.5, 139.5}, {"Ignored", 0, 0}});
    m_network.setHomeDestinations({{"Second home", 36.0, 140.0}});
    EXPECT_EQ(2u, m_network.getHomeDestinations().size());
    m_network.setFavouriteDestinations({{"Zoo", 35.1, 139.1}, {"Bakery", 35.2, 139.2}});
    m_network.setRecentDestinations({{"Station", 35.3, 139.3}});
    m_network.buildUserProfileBody();
    document = jsontext::parse(m_network.userProfileBody());

    const Json::Value& home = document["home_destination"];
    ASSERT_TRUE(home.isObject());
    EXPECT_EQ("1234567890abcdef", home["id"].asString());
    EXPECT_EQ("Home", home["name"].asString());
    EXPECT_DOUBLE_EQ(35.5, home["latitude"].asDouble());
    EXPECT_DOUBLE_EQ(139.5, home["longitude"].asDouble());
    const Json::Value& favourites = document["fav_destinations"];
    ASSERT_TRUE(favourites.isArray());
    ASSERT_EQ(2u, favourites.size());
    EXPECT_EQ("Zoo", favourites[0]["name"].asString());
    EXPECT_EQ("Bakery", favourites[1]["name"].asString());
    for (const Json::Value& entry : favourites) EXPECT_EQ("1234567890abcdef", entry["id"].asString());
    ASSERT_TRUE(document["recent_destinations"].isArray());
    EXPECT_DOUBLE_EQ(139.3, document["recent_destinations"][0]["longitude"].asDouble());

    // The upload carries it.
    m_network.sendUserProfileToCloud();
    EXPECT_EQ(m_network.userProfileBody(), m_network.lastRequest().body);
}

TEST_F(NetworkManagerTest, NothingIsPreparedWithoutAUsableTokenOrAnHttpsAddress) {
    struct Case {
        std::string token;
        std::string profile;
    };
    const Case cases[] = {
        {"", PROFILE_URL},
        {"abc.def", PROFILE_URL},
        {"abc..def", PROFILE_URL},
        {"abc.def.ghi.jkl", PROFILE_URL},
        {"abc.def.gh+i", PROFILE_URL},
        {"abc.def.ghi", "http://profile.example.invalid"},
        {"abc.def.ghi", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token + " " + c.profile);
        configure(c.token, c.profile);
        const std::size_t before = m_log.count(DEBUG, "NaviCloudNetworkManager:: Request failed");
        m_network.requestUserProfile();
        EXPECT_TRUE(m_network.lastRequest().url.empty());
        EXPECT_TRUE(m_network.lastRequest().headers.empty());
        EXPECT_EQ(before + 1, m_log.count(DEBUG, "NaviCloudNetworkManager:: Request failed"));
    }
    configure("abc.def.ghi");
    m_network.requestUserProfile();
    EXPECT_EQ(PROFILE_URL + "/v1/userprofile", m_network.lastRequest().url);
    EXPECT_EQ(std::string::npos, allLogged().find("abc.def"));
}

TEST_F(NetworkManagerTest, AValueThatWouldEndItsHeaderLineIsRefused) {
    m_network.setAuthentication("kept");
    m_network.setAuthentication("evil\r\nX-Injected: 1");
    m_network.requestUserProfile();
    EXPECT_EQ("x-ci-authentication: ", m_network.lastRequest().headers.at(3));
    EXPECT_TRUE(m_log.contains(qz::base::log::LEVEL_WARN, "authentication value refused"));
    EXPECT_EQ(std::string::npos, allLogged().find("evil"));
}

TEST_F(NetworkManagerTest, TheResponseIsReadAsJson) {
    const std::string first = "{\"profile\": ";
    const std::string second = "[1, 2]}";
    m_network.onData(reinterpret_cast<const std::uint8_t*>(first.data()),
                     static_cast<std::uint32_t>(first.size()));
    m_network.onData(reinterpret_cast<const std::uint8_t*>(second.data()),
                     static_cast<std::uint32_t>(second.size()));
    EXPECT_EQ(2u, m_network.parseResponse()["profile"].size());
    m_network.resetResponse();
    const std::string broken = "{\"profile\": [";
    m_network.onData(reinterpret_cast<const std::uint8_t*>(broken.data()),
                     static_cast<std::uint32_t>(broken.size()));
    EXPECT_TRUE(m_network.parseResponse().isNull());
    // A server's answer nested past the reader's depth limit is no answer either.
    m_network.resetResponse();
    const std::string deep = std::string(1001, '[') + std::string(1001, ']');
    m_network.onData(reinterpret_cast<const std::uint8_t*>(deep.data()),
                     static_cast<std::uint32_t>(deep.size()));
    EXPECT_TRUE(m_network.parseResponse().isNull());
}

}  // namespace
