/*
 * Composes the cloud requests and keeps the latest one in m_lastRequest for inspection. The
 * request operations go through prepare(), which resets the old state, checks the address, lets
 * setRequestHeaders() check the token, and fills in address and body last. The destination setters
 * collect entries that buildUserProfileBody() turns into JSON; it has to run before
 * sendUserProfileToCloud() for the upload to carry them. On the receiving side onData() collects
 * bytes in m_response, which parseResponse() reads.
 */
#include "cloud/NaviCloudNetworkManager.h"

#include "config/Configuration.h"
#include "lifecycle/CcfUtility.h"
#include "strings/JsonText.h"

#include <sstream>
#include <typeinfo>

namespace bl {
namespace mgr {
namespace cloud {
namespace network {

namespace {

const char* const PROFILE_PATH = "/v1/userprofile";
const char* const FUEL_PRICES_PATH = "/zmaps/api/apicore/core/v1_0/poi/multi";
const char* const ENTRY_ID = "1234567890abcdef";
// A list without entries is sent as this text, not as an array.
const char* const EMPTY_LIST = "[{}]";

// Looked up for each request and not kept here.
std::string setting(const char* key) {
    return qz::base::config::Configuration::getSection(NaviCloudNetworkManager::kSection)
        .getValue(key)
        .asString(0, "");
}

// The bytes are compared as unsigned: as signed characters, the bytes of UTF-8 text from 0x80 up
// would be negative and count as below 0x20. Line feed (0x0a) and carriage return (0x0d) are among
// the characters found.
bool hasControlCharacter(const std::string& text) {
    for (const unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) return true;
    }
    return false;
}

// The URL variant of base64 has "-" and "_" in place of "+" and "/"; the padding sign "=" is not
// accepted. queryValue() uses the same set for characters it leaves alone.
bool isBase64Url(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

// Three non-empty base64url segments joined by dots: nothing else may reach the header line.
bool isWebToken(const std::string& token) {
    // length counts the current segment. "aaa.bbb.ccc" ends with 3 segments and length 3 and
    // passes; "a..c" fails at the second dot, and "a.b." ends with 3 segments but length 0.
    int segments = 1;
    std::size_t length = 0;
    for (const char c : token) {
        if (c == '.') {
            if (length == 0) return false;
            ++segments;
            length = 0;
        } else if (isBase64Url(c)) {
            ++length;
        } else {
            return false;
        }
    }
    return segments == 3 && length > 0;
}

bool isHttpsAddress(const std::string& address) {
    static const std::string scheme = "https://";
    return address.size() > scheme.size() && address.compare(0, scheme.size(), scheme) == 0 &&
           !hasControlCharacter(address) && address.find(' ') == std::string::npos;
}

// Unreserved characters and the comma between latitude and longitude stay as they are.
std::string queryValue(const std::string& text) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        if (isBase64Url(static_cast<char>(c)) || c == '.' || c == '~' || c == ',') {
            out += static_cast<char>(c);
        } else {
            // Each byte becomes a percent sign and two hex digits, high half first: "&" is 0x26
            // and gives "%26", a space gives "%20". The unsigned type keeps both indexes within 0
            // to 15.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0f];
        }
    }
    return out;
}

Json::Value entryObject(const CloudDestination& destination) {
    Json::Value entry(Json::objectValue);
    // All entries carry the same id, so it cannot tell two of them apart.
    entry["id"] = ENTRY_ID;
    entry["name"] = destination.name;
    entry["latitude"] = destination.latitude;
    entry["longitude"] = destination.longitude;
    return entry;
}

Json::Value listValue(const std::vector<CloudDestination>& destinations) {
    if (destinations.empty()) return Json::Value(EMPTY_LIST);
    Json::Value list(Json::arrayValue);
    for (const CloudDestination& destination : destinations) list.append(entryObject(destination));
    return list;
}

}  // namespace

NaviCloudNetworkManager::NaviCloudNetworkManager()
    : m_client(new qz::base::net::ClientHttps()), m_log(typeid(NaviCloudNetworkManager)) {
    const std::string deviceId = lcm::CcfUtility::getInstance().getVehicleIdentifier();
    // An identifier with a control character leaves m_deviceId empty, so its header line is sent
    // without a value.
    if (!hasControlCharacter(deviceId)) m_deviceId = deviceId;
    m_client->setTimeoutMs(kTimeoutMs);
    m_client->setConnectTimeoutMs(kConnectTimeoutMs);
}

NaviCloudNetworkManager::~NaviCloudNetworkManager() = default;

void NaviCloudNetworkManager::setAuthentication(const std::string& value) {
    if (hasControlCharacter(value)) {
        m_log.warn("NaviCloudNetworkManager:: authentication value refused (control character)");
        // Without this, later requests would go on carrying the previous login.
        m_authentication.clear();
        return;
    }
    m_authentication = value;
}

void NaviCloudNetworkManager::setVehicleToken(const std::string& token) {
    if (hasControlCharacter(token)) {
        m_log.warn("NaviCloudNetworkManager:: vehicle token refused (control character)");
        m_vehicleToken.clear();
        return;
    }
    m_vehicleToken = token;
}

void NaviCloudNetworkManager::onData(const std::uint8_t* data, std::uint32_t length) {
    if (data == nullptr) return;
    // One answer may come in several pieces, so they are joined until resetResponse(). The
    // explicit length keeps zero bytes in the text.
    m_response.append(reinterpret_cast<const char*>(data), length);
}

void NaviCloudNetworkManager::resetResponse() { m_response.clear(); }

bool NaviCloudNetworkManager::setRequestHeaders() {
    // Each request carries its own lines once (the client would otherwise keep every earlier
    // request's lines in front of them).
    m_client->clearHeaders();
    // Cleared before the token check, so a refused token leaves no lines of an earlier request.
    m_lastRequest.headers.clear();
    const std::string token = setting("bearer_token");
    if (!isWebToken(token)) {
        m_log.warn("NaviCloudNetworkManager:: no valid bearer token in [%s] bearer_token", kSection);
        return false;
    }
    // The values were checked for control characters beforehand, the token just above and the
    // other two when they were set, so each string stays a single header line. Readers of
    // lastRequest() may depend on the order: the authentication line is at index 3.
    m_lastRequest.headers = {"Content-Type: application/json;charset=UTF-8",
                             "Authorization: Bearer " + token, "x-ci-deviceid: " + m_deviceId,
                             "x-ci-authentication: " + m_authentication};
    for (const std::string& line : m_lastRequest.headers) m_client->addHeader(line);
    return true;
}

int NaviCloudNetworkManager::prepareRequest() {
    resetResponse();
    setRequestHeaders();
    return 0;
}

// Leaves m_lastRequest either complete or empty. The failure line is logged in every case, so
// counting it counts calls, not prepared requests.
void NaviCloudNetworkManager::prepare(const char* serviceKey, const std::string& path,
                                      const std::string& body, const char* failureLine) {
    resetResponse();
    m_lastRequest = PreparedRequest();
    const std::string base = setting(serviceKey);
    if (!isHttpsAddress(base)) {
        m_log.warn("NaviCloudNetworkManager:: [%s] %s is not an https address", kSection,
                   serviceKey);
    } else if (setRequestHeaders()) {
        // The path starts with a slash, so an address setting that ends in one gives two in a row.
        m_lastRequest.url = base + path;
        m_lastRequest.body = body;
    } else {
        m_lastRequest = PreparedRequest();
    }
    // Nothing is transmitted.
    m_log.debug("%s", failureLine);
}

void NaviCloudNetworkManager::requestUserProfile() {
    prepare("profile_service_url", PROFILE_PATH, std::string(),
            "NaviCloudNetworkManager:: Request failed");
}

void NaviCloudNetworkManager::sendUserProfileToCloud() {
    prepare("profile_service_url", PROFILE_PATH, m_profileBody,
            "NaviCloudNetworkManager:: sendUserProfileToCloud request failed");
}

void NaviCloudNetworkManager::getFuelPrices(std::int32_t radius, std::int32_t limit,
                                            const std::string& position) {
    std::ostringstream query;
    query << FUEL_PRICES_PATH << "?content=GS_GOGO&latlon=" << queryValue(position);
    // Radius 0 means no radius limit, with the results sorted by distance instead. For limit 10,
    // radius 500 adds "&radius=500&limit=10", and radius 0 adds "&limit=10&sort=dist".
    if (radius != 0) {
        query << "&radius=" << radius << "&limit=" << limit;
    } else {
        query << "&limit=" << limit << "&sort=dist";
    }
    prepare("poi_service_url", query.str(), std::string(),
            "NaviCloudNetworkManager:: getFuelPrices request failed");
}

// Takes a snapshot: destinations set afterwards are not in the body until it is built again.
// JsonCpp sorts members by name, so "fav_destinations" comes first in the text whatever the order
// here.
void NaviCloudNetworkManager::buildUserProfileBody() {
    Json::Value document(Json::objectValue);
    document["home_destination"] =
        m_home.empty() ? Json::Value(EMPTY_LIST) : entryObject(m_home.front());
    document["fav_destinations"] = listValue(m_favourites);
    document["recent_destinations"] = listValue(m_recent);
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    m_profileBody = Json::writeString(writer, document);
}

void NaviCloudNetworkManager::setHomeDestinations(const std::vector<CloudDestination>& destinations) {
    // Only the first record is looked at: if it has no name, a named one behind it is not used
    // either, and the held home stays.
    if (destinations.empty() || destinations.front().name.empty()) return;
    // A later call appends behind the first home, and the readers take the front, so the first
    // accepted home stays in effect.
    m_home.push_back(destinations.front());
}

void NaviCloudNetworkManager::setFavouriteDestinations(
    const std::vector<CloudDestination>& destinations) {
    // Adds to the held entries instead of replacing them; setting the same list twice holds each
    // entry twice.
    m_favourites.insert(m_favourites.end(), destinations.begin(), destinations.end());
}

void NaviCloudNetworkManager::setRecentDestinations(const std::vector<CloudDestination>& destinations) {
    m_recent.insert(m_recent.end(), destinations.begin(), destinations.end());
}

Json::Value NaviCloudNetworkManager::parseResponse() const {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    Json::Value value;
    // A fresh null value is returned, so nothing from a partly read text gets out.
    if (!qz::base::strings::readJson(builder, m_response, value)) return Json::Value();
    return value;
}

}  // namespace network
}  // namespace cloud
}  // namespace mgr
}  // namespace bl
