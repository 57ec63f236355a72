#include "net/ClientHttps.h"

#include "CredentialMask.h"
#include "config/Configuration.h"
#include "os/Mutex.h"

#include <curl/curl.h>

#include <cstdio>

namespace qz {
namespace base {
namespace net {

namespace {

// libcurl's global initialisation is not thread-safe; clients are built under this lock.
os::Mutex g_ConstructionMutex("ClientHttps");

CURL* handleOf(void* handle) {
    return static_cast<CURL*>(handle);
}

// The trace that CURLOPT_VERBOSE would print, with credentials masked. Bodies are not traced.
int traceWithoutCredentials(CURL*, curl_infotype type, char* data, size_t size, void*) {
    const char* prefix = nullptr;
    switch (type) {
    case CURLINFO_TEXT: prefix = "* "; break;
    case CURLINFO_HEADER_IN: prefix = "< "; break;
    case CURLINFO_HEADER_OUT: prefix = "> "; break;
    default: return 0;
    }
    try {
        const std::string text = maskCredentials(std::string(data, size));
        std::string out;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            end = end == std::string::npos ? text.size() : end + 1;
            out += prefix;
            out.append(text, start, end - start);
            start = end;
        }
        if (!out.empty() && out.back() != '\n') out += '\n';
        std::fwrite(out.data(), 1, out.size(), stderr);
    } catch (...) {
        // Tracing must never end a transfer.
    }
    return 0;
}

}  // namespace

ClientHttps::IResponseReceiver::~IResponseReceiver() = default;

// What the callbacks of one transfer write to.
struct ClientHttps::Transfer {
    ClientHttps* m_Client = nullptr;
    IResponseReceiver* m_Receiver = nullptr;
    std::FILE* m_File = nullptr;
    bool m_ReceiverFailed = false;

    static size_t onBody(char* data, size_t size, size_t count, void* self) {
        Transfer& transfer = *static_cast<Transfer*>(self);
        const size_t length = size * count;
        if (transfer.m_Receiver != nullptr) {
            try {
                transfer.m_Receiver->onData(reinterpret_cast<const uint8_t*>(data),
                                            static_cast<uint32_t>(length));
            } catch (...) {
                // A receiver that fails ends the transfer (result 23) instead of unwinding
                // through libcurl.
                transfer.m_ReceiverFailed = true;
                return 0;
            }
        } else if (transfer.m_File != nullptr) {
            std::fwrite(data, 1, length, transfer.m_File);
        }
        return length;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* self) {
        Transfer& transfer = *static_cast<Transfer*>(self);
        const size_t length = size * count;
        try {
            std::string line(data, length);
            // Each response of a redirect chain starts with its status line; only the last
            // response's lines are kept.
            if (line.compare(0, 5, "HTTP/") == 0) transfer.m_Client->m_ResponseHeaders.clear();
            transfer.m_Client->m_ResponseHeaders.push_back(std::move(line));
        } catch (...) {
            return 0;
        }
        return length;
    }

    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Transfer*>(self)->m_Client->abortRequested.load();
    }
};

ClientHttps::ClientHttps() : m_Log(typeid(ClientHttps), "EXT", 3342) {
    {
        os::Mutex::ScopedLock lock(g_ConstructionMutex);
        curl_global_init(CURL_GLOBAL_ALL);
        m_Handle = curl_easy_init();
    }
    if (m_Handle == nullptr) {
        m_Log.warn("libcurl initialize failed!");
        m_LastResult = CURLE_FAILED_INIT;
        return;
    }
    CURL* curl = handleOf(m_Handle);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    // A redirect must not take the request, its headers or its body off TLS.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");

    const config::Section& section = config::Configuration::getSection("https");
    const std::string authorities = section.getString("ca_file", "");
    if (!authorities.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, authorities.c_str());
    const bool verbose = section.contains("verbose") && section.getBool("verbose", false);
    if (verbose) {
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, traceWithoutCredentials);
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
    }
}

ClientHttps::~ClientHttps() {
    if (m_Handle == nullptr) return;
    curl_slist_free_all(m_HeaderList);
    m_HeaderList = nullptr;
    curl_easy_cleanup(handleOf(m_Handle));
    m_Handle = nullptr;
    m_Log.debug("libcurl memory release!");
}

void ClientHttps::addHeader(const std::string& line) {
    if (line.empty() || m_Handle == nullptr) return;
    curl_slist* list = curl_slist_append(m_HeaderList, line.c_str());
    if (list == nullptr) return;
    m_HeaderList = list;
    curl_easy_setopt(handleOf(m_Handle), CURLOPT_HTTPHEADER, m_HeaderList);
}

void ClientHttps::clearHeaders() {
    if (m_Handle != nullptr) {
        curl_easy_setopt(handleOf(m_Handle), CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    }
    curl_slist_free_all(m_HeaderList);
    m_HeaderList = nullptr;
}

void ClientHttps::setConnectTimeoutMs(long milliseconds) {
    if (m_Handle != nullptr) {
        curl_easy_setopt(handleOf(m_Handle), CURLOPT_CONNECTTIMEOUT_MS, milliseconds);
    }
}

void ClientHttps::setTimeoutMs(long milliseconds) {
    if (m_Handle != nullptr) curl_easy_setopt(handleOf(m_Handle), CURLOPT_TIMEOUT_MS, milliseconds);
}

void ClientHttps::setProxy(const std::string& proxy, const std::string& credentials) {
    if (m_Handle == nullptr) return;
    curl_easy_setopt(handleOf(m_Handle), CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(handleOf(m_Handle), CURLOPT_PROXYUSERPWD, credentials.c_str());
}

void ClientHttps::setClientCertificate(const std::string& certificateFile,
                                       const std::string& keyFile) {
    if (m_Handle == nullptr) return;
    curl_easy_setopt(handleOf(m_Handle), CURLOPT_SSLCERT, certificateFile.c_str());
    curl_easy_setopt(handleOf(m_Handle), CURLOPT_SSLKEY, keyFile.c_str());
}

void ClientHttps::run(const std::string& url, const std::string& body, Transfer& transfer) {
    CURL* curl = handleOf(m_Handle);
    transfer.m_Client = this;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    m_ResponseHeaders.clear();
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    if (!body.empty()) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    } else {
        // Forgets the body of an earlier POST on this handle.
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    m_ResponseCode = 0;
    m_LastResult = curl_easy_perform(curl);
    long code = 0;
    m_ResponseCode =
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK ? int32_t(code) : 0;
    // The body pointer of a POST must not outlive the call.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);
}

void ClientHttps::perform(const std::string& url, const std::string& body,
                          IResponseReceiver& receiver) {
    if (m_Handle == nullptr) return;
    Transfer transfer;
    transfer.m_Receiver = &receiver;
    try {
        receiver.onBegin();
    } catch (...) {
    }
    run(url, body, transfer);
    try {
        receiver.onEnd();
    } catch (...) {
    }
}

void ClientHttps::get(const std::string& url, IResponseReceiver& receiver) {
    perform(url, std::string(), receiver);
}

void ClientHttps::download(const std::string& url, const std::string& body,
                           const std::string& filePath) {
    if (m_Handle == nullptr) return;
    // Written beside the target and renamed on success, so that a broken transfer never
    // leaves a partial file under the final name.
    const std::string partial = filePath + ".part";
    Transfer transfer;
    transfer.m_File = std::fopen(partial.c_str(), "wb");
    run(url, body, transfer);
    if (transfer.m_File == nullptr) return;
    const bool written = std::fclose(transfer.m_File) == 0;
    if (written && m_LastResult == CURLE_OK && std::rename(partial.c_str(), filePath.c_str()) == 0) {
        return;
    }
    std::remove(partial.c_str());
}

void ClientHttps::download(const std::string& url, const std::string& filePath) {
    download(url, std::string(), filePath);
}

std::string ClientHttps::getErrorText() const {
    return errorMessage(m_LastResult);
}

}  // namespace net
}  // namespace base
}  // namespace qz
