#pragma once

// The two exchanges of a download cycle with the online traffic service: init-session (plain
// XML, gives the messages URL and the session key) and get-messages (wrapped XML, gives the
// TPEG data written to the cycle's file). Both live for one cycle on its worker thread.

#include "common/BLLogContext.h"
#include "tpeg/BLTpegHttpsClient.h"
#include "tpeg/BLTpegWrapping.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bl {
namespace mgr {
namespace tpeg {

// Reply chunks in arrival order, assembled once into one buffer.
class BLTpegBufferManager {
public:
    void append(const std::uint8_t* bytes, std::size_t length);
    std::pair<const std::uint8_t*, std::size_t> assemble();
    void clear();

private:
    std::vector<std::vector<std::uint8_t>> m_chunks;
    std::vector<std::uint8_t> m_assembled;
};

class BLTpegResponseBase : public BLTpegHttpsClient::IBLTpegResponseReceiver {
public:
    ~BLTpegResponseBase() override = default;
    void receiveData(const std::uint8_t* bytes, std::size_t length) override;
    virtual std::int32_t sendRequest() = 0;
    virtual bool parseData() = 0;
    virtual void createRequestXml(std::string& xml) = 0;

    bool isResponseAvailable() const;
    const Bytes& key() const { return m_key; }
    void setKey(const Bytes& key) { m_key = key; }
    void setUrl(const std::string& url) { m_url = url; }

protected:
    // Applies time-out, proxy, trusted authorities and the content type of the exchange.
    BLTpegResponseBase(BLTpegHttpsClient& client, const char* contentTypeHeader, const char* logName);

    Bytes m_key;
    std::string m_url;
    BLTpegHttpsClient& m_httpsClient;
    BLTpegBufferManager m_buffer;
    common::BLLogContext m_logContext;
};

class BLTpegInitsessionResponse : public BLTpegResponseBase {
public:
    explicit BLTpegInitsessionResponse(BLTpegHttpsClient& client);
    // -1 without a request when the application credentials or the service host are unusable.
    std::int32_t sendRequest() override;
    bool parseData() override;
    void createRequestXml(std::string& xml) override;

    const std::string& getmessageUrl() const { return m_getmessageUrl; }

private:
    std::string m_getmessageUrl;
};

class BLTpegGetmessageResponse : public BLTpegResponseBase {
public:
    BLTpegGetmessageResponse(BLTpegHttpsClient& client, std::uint32_t cycle);
    void setPosition(double latitude, double longitude);
    // -1 without a request for a short key or a messages URL that is not https.
    std::int32_t sendRequest() override;
    // False for an empty body, and for data that inflates past [TPEG] tpeg_max_decoded_bytes.
    bool parseData() override;
    void createRequestXml(std::string& xml) override;

private:
    double m_longitude = 0.0;
    double m_latitude = 0.0;
    std::uint32_t m_cycle;
    std::size_t m_maxDecoded;
};

// The cycle's decoded file: data path + "tpeg_getmessage_decoded" + cycle + ".tpeg".
std::string tpegDecodedFileName(const std::string& dataPath, std::uint32_t cycle);

}  // namespace tpeg
}  // namespace mgr
}  // namespace bl
