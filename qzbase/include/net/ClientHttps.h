#pragma once

// A thin synchronous HTTP(S) client on one libcurl easy handle: every request blocks the
// calling thread until the transfer ends. The server certificate must chain to a trusted
// authority (section "https" key "ca_file", else the system's store) and match the host name;
// redirects are followed to https only. The body of a response goes to a receiver or into a
// file; status, header lines and libcurl's result code stay readable afterwards.
//
// With section "https" key "verbose" set, libcurl's trace goes to standard error with the
// credentials of Authorization and Proxy-Authorization headers masked.
//
// One client is used by one thread at a time; abortRequested may be set from any thread.
// The client never throws and never logs a transfer error; callers log getErrorText().

#include "log/Context.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct curl_slist;

namespace qz {
namespace base {
namespace net {

// English text of a libcurl result code; "Connection error" for codes outside 0 to 80.
std::string errorMessage(int code);

class ClientHttps {
public:
    // Receives the body of a response.
    class IResponseReceiver {
    public:
        virtual ~IResponseReceiver();
        virtual void onData(const uint8_t* data, uint32_t length) = 0;
        // Before the transfer.
        virtual void onBegin() {}
        // After the transfer, whatever its result.
        virtual void onEnd() {}
    };

    ClientHttps();
    ~ClientHttps();
    ClientHttps(const ClientHttps&) = delete;
    ClientHttps& operator=(const ClientHttps&) = delete;

    // Appends a request header line for this and every later request; empty lines are
    // ignored.
    void addHeader(const std::string& line);
    // Drops every header line added so far.
    void clearHeaders();
    // Time allowed to connect, and for the whole transfer; libcurl's defaults without them.
    void setConnectTimeoutMs(long milliseconds);
    void setTimeoutMs(long milliseconds);
    // credentials: "user:password".
    void setProxy(const std::string& proxy, const std::string& credentials);
    void setClientCertificate(const std::string& certificateFile, const std::string& keyFile);

    // One transfer: a POST of the body when it is not empty, else a GET.
    void perform(const std::string& url, const std::string& body, IResponseReceiver& receiver);
    void get(const std::string& url, IResponseReceiver& receiver);
    // The body goes into the file, which is replaced only by a successful transfer; a failed
    // one leaves an earlier file as it was. A file that cannot be written does not stop the
    // transfer; its data are discarded.
    void download(const std::string& url, const std::string& body, const std::string& filePath);
    void download(const std::string& url, const std::string& filePath);

    std::string getErrorText() const;
    // libcurl's result of the last transfer: -1 before the first, 2 without a handle.
    int32_t lastResult() const { return m_LastResult; }
    // HTTP status of the last transfer; 0 when there was none.
    int32_t responseCode() const { return m_ResponseCode; }
    // Header lines of the last response, each as received (with its line end).
    const std::vector<std::string>& responseHeaders() const { return m_ResponseHeaders; }

    // Non-zero ends a running transfer at its next progress report (result 42).
    std::atomic<int32_t> abortRequested{0};

private:
    struct Transfer;

    void run(const std::string& url, const std::string& body, Transfer& transfer);

    void* m_Handle = nullptr;
    curl_slist* m_HeaderList = nullptr;
    log::ContextExtended m_Log;
    int32_t m_LastResult = -1;
    int32_t m_ResponseCode = 0;
    std::vector<std::string> m_ResponseHeaders;
};

}  // namespace net
}  // namespace base
}  // namespace qz
