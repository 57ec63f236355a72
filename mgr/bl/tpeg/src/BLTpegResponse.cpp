#include "tpeg/BLTpegResponse.h"

#include "config/Configuration.h"
#include "os/Directory.h"
#include "os/File.h"

#include <openssl/rand.h>
#include <tinyxml.h>

#include <cctype>
#include <cstdio>

namespace bl {
namespace mgr {
namespace tpeg {

namespace {

const char* const SECTION = "TPEG";
const std::size_t APP_ID_LENGTH = 20;
const std::size_t APP_CODE_LENGTH = 22;

const ::qz::base::config::Section& settings() {
    return ::qz::base::config::Configuration::getSection(SECTION);
}

std::string text(const std::string& key) { return settings().getValue(key).asString(0, ""); }

// A size bound: absent, 0 or not a number keeps the default.
std::size_t bound(const std::string& key, std::size_t byDefault) {
    const std::uint64_t value = settings().getValue(key).asUInt64(0, byDefault);
    return value == 0 ? byDefault : static_cast<std::size_t>(value);
}

std::string printed(TiXmlDocument& document) {
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    printer.SetLineBreak("\n");
    document.Accept(&printer);
    return printer.Str();
}

TiXmlElement* child(TiXmlNode& parent, const char* name) {
    return parent.LinkEndChild(new TiXmlElement(name))->ToElement();
}

bool startsWithHttps(const std::string& url) {
    static const std::string scheme = "https://";
    if (url.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
}

std::string formatted(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.5f", value);
    return buffer;
}

// A missing folder is made only below an existing parent of "tpeglogs".
void writeDecodedFile(const std::string& dataPath, std::uint32_t cycle, const Bytes& data) {
    using ::qz::base::os::Directory;
    if (!Directory::exists(dataPath)) {
        const std::size_t logs = dataPath.find("tpeglogs");
        if (logs != std::string::npos && Directory::exists(dataPath.substr(0, logs)))
            Directory::create(dataPath);
    }
    if (!Directory::exists(dataPath)) return;
    // Written beside and renamed over the name: whatever stands there (a link, a FIFO) is
    // replaced, never written through or waited on. Readable by the engine, as before.
    ::qz::base::os::File::replaceDurably(tpegDecodedFileName(dataPath, cycle),
                                         std::string(data.begin(), data.end()), 0644);
}

}  // namespace

std::string tpegDecodedFileName(const std::string& dataPath, std::uint32_t cycle) {
    return dataPath + "tpeg_getmessage_decoded" + std::to_string(cycle) + ".tpeg";
}

void BLTpegBufferManager::append(const std::uint8_t* bytes, std::size_t length) {
    m_chunks.emplace_back(bytes, bytes + length);
}

std::pair<const std::uint8_t*, std::size_t> BLTpegBufferManager::assemble() {
    std::size_t total = 0;
    for (const auto& chunk : m_chunks) total += chunk.size();
    m_assembled.clear();
    m_assembled.reserve(total);
    for (const auto& chunk : m_chunks) m_assembled.insert(m_assembled.end(), chunk.begin(), chunk.end());
    m_chunks.clear();
    return {m_assembled.data(), m_assembled.size()};
}

void BLTpegBufferManager::clear() {
    m_chunks.clear();
    m_assembled.clear();
}

BLTpegResponseBase::BLTpegResponseBase(BLTpegHttpsClient& client, const char* contentTypeHeader,
                                       const char* logName)
    : m_httpsClient(client), m_logContext(logName) {
    const std::uint32_t timeout = settings().getValue("tpeg_timeout_ms").asUInt(0, 0);
    if (settings().getValue("tpeg_need_proxy").asBool(0, false))
        m_httpsClient.setProxy(text("tpeg_proxy"),
                               text("tpeg_proxy_name") + ":" + text("tpeg_proxy_password"));
    m_httpsClient.setTimeout(timeout);
    m_httpsClient.setCertificateAuthority(text("tpeg_ca_file"));
    m_httpsClient.setMaxReplySize(bound("tpeg_max_reply_bytes", BLTpegHttpsClient::MAX_REPLY_BYTES));
    m_httpsClient.addHeader(contentTypeHeader);
}

void BLTpegResponseBase::receiveData(const std::uint8_t* bytes, std::size_t length) {
    m_buffer.append(bytes, length);
}

bool BLTpegResponseBase::isResponseAvailable() const {
    return m_httpsClient.errorCode() == 0 && m_httpsClient.httpStatusCode() == 200;
}

BLTpegInitsessionResponse::BLTpegInitsessionResponse(BLTpegHttpsClient& client)
    : BLTpegResponseBase(client, "Content-Type:application/xml", "bl.mgr.tpeg.BLTpegInitsessionResponse") {}

void BLTpegInitsessionResponse::createRequestXml(std::string& xml) {
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    TiXmlElement* root = child(document, "init-session");
    TiXmlElement* tpeg = child(*root, "tpeg");
    tpeg->SetAttribute("format", "TPEGBinary");
    tpeg->SetAttribute("messagesize", "50000");
    tpeg->SetAttribute("sessionsize", "1000");
    const char* const entries[][4] = {{"loc-ref", "TMC", "1.3", nullptr},
                                      {"loc-ref", "ETL", "1.0", nullptr},
                                      {"app", "TEC", "3.2", nullptr},
                                      {"app", "TFP", "1.0", "17"}};
    for (const auto& entry : entries) {
        TiXmlElement* element = child(*tpeg, entry[0]);
        element->SetAttribute("id", entry[1]);
        element->SetAttribute("version", entry[2]);
        if (entry[3] != nullptr) element->SetAttribute("expiration", entry[3]);
    }
    TiXmlElement* countries = child(*root, "countries");
    countries->SetAttribute("current", "DE");
    countries->SetAttribute("destination", "FR");
    TiXmlElement* configuration = child(*root, "configuration");
    const std::string attributes[][2] = {
        {"radius", text("tpeg_radius")}, {"expiration", "600"}, {"timeout", "300"}, {"frequency", "180"}};
    for (const auto& attribute : attributes) {
        TiXmlElement* att = child(*configuration, "att");
        att->SetAttribute("name", attribute[0].c_str());
        att->SetAttribute("value", attribute[1].c_str());
    }
    xml = printed(document);
}

std::int32_t BLTpegInitsessionResponse::sendRequest() {
    m_buffer.clear();
    const std::string appId = text("tpeg_appid");
    const std::string appCode = text("tpeg_appcode");
    if (appId.size() != APP_ID_LENGTH || appCode.size() != APP_CODE_LENGTH) return -1;
    // No built-in service: the host comes from the configuration alone.
    const std::string host = text("tpeg_service_host");
    if (host.empty()) {
        m_logContext.error("TPEG_DEBUG no tpeg_service_host configured");
        return -1;
    }
    std::string xml;
    createRequestXml(xml);
    char url[1024];
    std::snprintf(url, sizeof url, "https://%s/tpeg/1.0/initsession?app_id=%s&app_code=%s",
                  host.c_str(), appId.c_str(), appCode.c_str());
    m_httpsClient.perform(url, reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size(), this);
    return 0;
}

bool BLTpegInitsessionResponse::parseData() {
    const auto body = m_buffer.assemble();
    if (body.second == 0) return false;
    TiXmlDocument document;
    document.Parse(std::string(reinterpret_cast<const char*>(body.first), body.second).c_str(), nullptr,
                   TIXML_ENCODING_UTF8);
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr) return false;
    m_getmessageUrl.clear();
    m_key.clear();
    if (root->ValueStr() == "init-session-response") {
        const char* url = root->Attribute("url");
        const char* key = root->Attribute("key");
        m_getmessageUrl = url != nullptr ? url : "";
        m_key = decodeHexKey(key != nullptr ? key : "");
    }
    return true;
}

BLTpegGetmessageResponse::BLTpegGetmessageResponse(BLTpegHttpsClient& client, std::uint32_t cycle)
    : BLTpegResponseBase(client, "Content-Type:application/octet-stream",
                         "bl.mgr.tpeg.BLTpegGetmessageResponse"),
      m_cycle(cycle),
      m_maxDecoded(bound("tpeg_max_decoded_bytes", TPEG_MAX_DECODED_BYTES)) {}

void BLTpegGetmessageResponse::setPosition(double latitude, double longitude) {
    m_latitude = latitude;
    m_longitude = longitude;
}

void BLTpegGetmessageResponse::createRequestXml(std::string& xml) {
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    TiXmlElement* root = child(document, "get-messages");
    TiXmlElement* loc = child(*child(*root, "locations"), "loc");
    loc->SetAttribute("lat", formatted(m_latitude).c_str());
    loc->SetAttribute("lon", formatted(m_longitude).c_str());
    TiXmlElement* filters = child(*root, "filters");
    const std::string prefix = "tpeg_filters" + std::to_string(m_cycle);
    const std::int32_t count = settings().getValue(prefix + "_num").asInt(0, 0);
    for (std::int32_t i = 1; i <= count; ++i) {
        TiXmlElement* filter = child(*filters, "radiusWithFC");
        filter->SetAttribute("radius", text(prefix + "_radius" + std::to_string(i)).c_str());
        filter->SetAttribute("fc", text(prefix + "_FC" + std::to_string(i)).c_str());
    }
    xml = printed(document);
}

std::int32_t BLTpegGetmessageResponse::sendRequest() {
    m_buffer.clear();
    // The server names this URL; the position must not leave over anything but https.
    if (!startsWithHttps(m_url)) {
        m_logContext.error("TPEG_DEBUG getmessage url refused: not https");
        return -1;
    }
    // Without a whole session key nothing is sent: the reply is then not available, as for a
    // transfer that failed.
    if (m_key.size() < 16) return 0;
    Bytes vector(16);
    if (RAND_bytes(vector.data(), static_cast<int>(vector.size())) != 1) return -1;
    std::string xml;
    createRequestXml(xml);
    const Bytes body = wrapTpegRequest(xml, m_key, vector);
    m_httpsClient.perform(m_url, body.data(), body.size(), this);
    return 0;
}

bool BLTpegGetmessageResponse::parseData() {
    const auto body = m_buffer.assemble();
    if (body.second == 0) return false;
    bool tooLarge = false;
    const Bytes data = unwrapTpegReply(body.first, body.second, m_key, m_maxDecoded, &tooLarge);
    if (tooLarge) {
        // Refused as a failed download is: the cycle ends without data.
        m_logContext.error("TPEG_DEBUG reply refused: its data inflates past %zu bytes (tpeg_max_decoded_bytes)",
                           m_maxDecoded);
        return false;
    }
    if (!data.empty()) writeDecodedFile(text("tpeg_message_data_path"), m_cycle, data);
    return true;
}

}  // namespace tpeg
}  // namespace mgr
}  // namespace bl
