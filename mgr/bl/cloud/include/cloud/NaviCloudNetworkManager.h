#pragma once

// The navigation cloud's requests: the user profile (read and upload) and the fuel-price POI
// search, each with its address, its header lines and, for the upload, the profile document.
// Requests are prepared and not sent: no answer ever comes back, and each request logs that
// it failed.
//
// Settings, section "NaviCloud": "bearer_token" (a JSON Web Token, three base64url segments
// joined by dots), "profile_service_url" and "poi_service_url" (https addresses). There are no
// built-in values: without a token or with an address that is not https nothing is prepared.
// The token, the authentication value, the vehicle token and the device identifier are secrets
// of the vehicle and never reach the log.
//
// Used on the main manager's agent only.

#include "common/BLLogContext.h"
#include "net/ClientHttps.h"

#include <json/json.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace cloud {
namespace network {

// A destination of the cloud's profile lists.
struct CloudDestination {
    std::string name;
    double latitude = 0;
    double longitude = 0;
};

class NaviCloudNetworkManager : public qz::base::net::ClientHttps::IResponseReceiver {
public:
    // What the last request operation prepared; empty when it prepared nothing.
    struct PreparedRequest {
        std::string url;
        std::vector<std::string> headers;
        std::string body;
    };

    NaviCloudNetworkManager();
    ~NaviCloudNetworkManager() override;
    NaviCloudNetworkManager(const NaviCloudNetworkManager&) = delete;
    NaviCloudNetworkManager& operator=(const NaviCloudNetworkManager&) = delete;

    // A value holding a control character is refused and clears the held one (it would end the
    // header line early).
    void setAuthentication(const std::string& value);
    void setVehicleToken(const std::string& token);
    void setFuelType(std::int32_t fuelType) { m_fuelType = fuelType; }
    std::int32_t getFuelType() const { return m_fuelType; }

    // Receiver of the HTTPS client.
    void onData(const std::uint8_t* data, std::uint32_t length) override;

    void resetResponse();
    // Replaces the client's header lines with this request's; false (and none) without a
    // usable bearer token.
    bool setRequestHeaders();
    int prepareRequest();

    void requestUserProfile();
    // Carries the profile document built last (buildUserProfileBody).
    void sendUserProfileToCloud();
    // The position text goes into the query as it stands; characters that would end or change
    // the query ("&", "#", "=", spaces ...) are percent-encoded.
    void getFuelPrices(std::int32_t radius, std::int32_t limit, const std::string& position);

    void buildUserProfileBody();
    const std::string& userProfileBody() const { return m_profileBody; }
    // Only a first record with a name counts; later records are ignored.
    void setHomeDestinations(const std::vector<CloudDestination>& destinations);
    void setFavouriteDestinations(const std::vector<CloudDestination>& destinations);
    void setRecentDestinations(const std::vector<CloudDestination>& destinations);
    std::vector<CloudDestination> getHomeDestinations() const { return m_home; }
    std::vector<CloudDestination> getFavouriteDestinations() const { return m_favourites; }
    std::vector<CloudDestination> getRecentDestinations() const { return m_recent; }

    // The received body as JSON; a null value when it does not parse.
    Json::Value parseResponse() const;
    const std::string& response() const { return m_response; }

    const PreparedRequest& lastRequest() const { return m_lastRequest; }

    static constexpr const char* kSection = "NaviCloud";
    static constexpr long kTimeoutMs = 1000;
    static constexpr long kConnectTimeoutMs = 1000;

private:
    // Composes the request; logs the failure line either way, since nothing is sent.
    void prepare(const char* serviceKey, const std::string& path, const std::string& body,
                 const char* failureLine);

    std::unique_ptr<qz::base::net::ClientHttps> m_client;
    std::string m_response;
    std::string m_profileBody;
    std::vector<CloudDestination> m_home;
    std::vector<CloudDestination> m_favourites;
    std::vector<CloudDestination> m_recent;
    std::int32_t m_fuelType = 0;
    std::string m_deviceId;
    common::BLLogContext m_log;
    std::string m_authentication;
    std::string m_vehicleToken;
    PreparedRequest m_lastRequest;
};

}  // namespace network
}  // namespace cloud
}  // namespace mgr
}  // namespace bl
