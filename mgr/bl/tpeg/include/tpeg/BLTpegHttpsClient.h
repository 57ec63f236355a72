#pragma once

// One HTTPS transfer at a time for a traffic-service exchange, on libcurl's easy interface.
// Peer and host verification stay on; redirects are followed only to https. A reply body past
// its bound fails the transfer.

#include "common/BLLogContext.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct curl_slist;

namespace bl {
namespace mgr {
namespace tpeg {

class BLTpegHttpsClient {
public:
    class IBLTpegResponseReceiver {
    public:
        virtual ~IBLTpegResponseReceiver() = default;
        virtual void receiveData(const std::uint8_t* bytes, std::size_t length) = 0;
    };

    // The largest reply body taken unless [TPEG] tpeg_max_reply_bytes says otherwise.
    static constexpr std::size_t MAX_REPLY_BYTES = 16u * 1024u * 1024u;

    BLTpegHttpsClient();
    ~BLTpegHttpsClient();
    BLTpegHttpsClient(const BLTpegHttpsClient&) = delete;
    BLTpegHttpsClient& operator=(const BLTpegHttpsClient&) = delete;

    // credentials: user name, ":", password.
    void setProxy(const std::string& proxy, const std::string& credentials);
    void addHeader(const std::string& line);
    // 0: no time-out.
    void setTimeout(std::uint32_t milliseconds);
    // The only authorities the peer is checked against; empty keeps the system's store.
    void setCertificateAuthority(const std::string& file);
    // A reply body of more bytes is refused with an error: the transfer fails
    // (CURLE_WRITE_ERROR) and the receiver keeps what came before.
    void setMaxReplySize(std::size_t bytes) { m_maxReply = bytes; }
    // A GET without a body (or with length 0), a POST otherwise.
    void perform(const std::string& url, const std::uint8_t* body, std::size_t length,
                 IBLTpegResponseReceiver* receiver);

    // libcurl's result of the last transfer (-1 before one, 2 without a handle).
    std::int32_t errorCode() const { return m_errorCode; }
    std::int32_t httpStatusCode() const { return m_httpStatusCode; }

private:
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* client);

    void* m_handle = nullptr;
    ::curl_slist* m_headerList = nullptr;
    common::BLLogContext m_logContext;
    std::int32_t m_errorCode = -1;
    std::int32_t m_httpStatusCode = 0;
    std::size_t m_maxReply = MAX_REPLY_BYTES;
    // Of the transfer under way.
    IBLTpegResponseReceiver* m_receiver = nullptr;
    std::size_t m_received = 0;
};

}  // namespace tpeg
}  // namespace mgr
}  // namespace bl
