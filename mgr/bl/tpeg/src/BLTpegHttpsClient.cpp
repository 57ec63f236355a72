#include "tpeg/BLTpegHttpsClient.h"

#include <curl/curl.h>

#include <mutex>

namespace bl {
namespace mgr {
namespace tpeg {

namespace {

// curl_global_init is not thread-safe; every client of the process goes through this lock.
std::mutex& globalInitMutex() {
    static std::mutex mutex;
    return mutex;
}

CURL* curlOf(void* handle) { return static_cast<CURL*>(handle); }

}  // namespace

BLTpegHttpsClient::BLTpegHttpsClient() : m_logContext(typeid(BLTpegHttpsClient)) {
    {
        std::lock_guard<std::mutex> lock(globalInitMutex());
        curl_global_init(CURL_GLOBAL_ALL);
        m_handle = curl_easy_init();
    }
    if (m_handle == nullptr) {
        m_logContext.warn("libcurl initialize failed!");
        m_errorCode = 2;
        return;
    }
    CURL* curl = curlOf(m_handle);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    // The request carries credentials and the vehicle position: never downgrade on a redirect.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // The trace would show the query with the application credentials.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
}

BLTpegHttpsClient::~BLTpegHttpsClient() {
    curl_slist_free_all(m_headerList);
    if (m_handle != nullptr) {
        curl_easy_cleanup(curlOf(m_handle));
        m_logContext.debug("libcurl memory release!");
    }
}

void BLTpegHttpsClient::setProxy(const std::string& proxy, const std::string& credentials) {
    if (m_handle == nullptr) return;
    curl_easy_setopt(curlOf(m_handle), CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(curlOf(m_handle), CURLOPT_PROXYUSERPWD, credentials.c_str());
}

void BLTpegHttpsClient::addHeader(const std::string& line) {
    if (m_handle == nullptr || line.empty()) return;
    curl_slist* grown = curl_slist_append(m_headerList, line.c_str());
    if (grown == nullptr) return;
    m_headerList = grown;
    curl_easy_setopt(curlOf(m_handle), CURLOPT_HTTPHEADER, m_headerList);
}

void BLTpegHttpsClient::setTimeout(std::uint32_t milliseconds) {
    if (m_handle == nullptr) return;
    curl_easy_setopt(curlOf(m_handle), CURLOPT_TIMEOUT_MS, static_cast<long>(milliseconds));
}

void BLTpegHttpsClient::setCertificateAuthority(const std::string& file) {
    if (m_handle == nullptr || file.empty()) return;
    curl_easy_setopt(curlOf(m_handle), CURLOPT_CAINFO, file.c_str());
    curl_easy_setopt(curlOf(m_handle), CURLOPT_CAPATH, nullptr);
}

std::size_t BLTpegHttpsClient::onBody(char* data, std::size_t size, std::size_t count, void* client) {
    BLTpegHttpsClient& self = *static_cast<BLTpegHttpsClient*>(client);
    const std::size_t length = size * count;
    if (length > self.m_maxReply - self.m_received) {
        self.m_logContext.error("reply refused: more than %zu bytes (tpeg_max_reply_bytes)", self.m_maxReply);
        return 0;  // libcurl ends the transfer
    }
    self.m_received += length;
    if (self.m_receiver != nullptr && length > 0)
        self.m_receiver->receiveData(reinterpret_cast<const std::uint8_t*>(data), length);
    return length;
}

void BLTpegHttpsClient::perform(const std::string& url, const std::uint8_t* body, std::size_t length,
                                IBLTpegResponseReceiver* receiver) {
    if (m_handle == nullptr) return;
    CURL* curl = curlOf(m_handle);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &BLTpegHttpsClient::onBody);
    m_receiver = receiver;
    m_received = 0;
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, static_cast<void*>(this));
    if (body != nullptr && length > 0) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(length));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body);
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    m_httpStatusCode = 0;
    m_errorCode = static_cast<std::int32_t>(curl_easy_perform(curl));
    m_receiver = nullptr;
    // The body belongs to the caller; the handle must not keep pointing at it.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);
    m_logContext.debug("curl_easy_perform errorcode: %d", m_errorCode);
    long code = 0;
    if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK) {
        m_logContext.debug("curl_easy_getinfo httpStatusCode %ld", code);
        return;
    }
    m_logContext.debug("CURLE_OK url_easy_getinfo httpStatusCode %ld", code);
    m_httpStatusCode = static_cast<std::int32_t>(code);
}

}  // namespace tpeg
}  // namespace mgr
}  // namespace bl
