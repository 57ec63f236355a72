#pragma once

// Test helper: the local HTTPS server of https_test_server.py, started with one of the
// certificates that make_test_certs.sh made for this test process (good, wrong-host,
// untrusted). The server ends with the object, or with the test process.

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace qztest {

class TlsTestServer {
public:
    // certificate: "good", "wrong-host" or "untrusted". script: another server script that takes
    // the same options and prints its port the same way (empty: https_test_server.py).
    explicit TlsTestServer(const std::string& certificate, const std::string& script = "",
                           const std::string& extraArgument = "");
    ~TlsTestServer();
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    bool isRunning() const { return m_Port != 0; }
    uint16_t port() const { return m_Port; }
    // "https://127.0.0.1:<port><path>"
    std::string url(const std::string& path) const;

    // The authority that signed the good and wrong-host certificates.
    static std::string authorityFile();
    // The directory of the certificates (made once per process).
    static const std::string& certificateDirectory();

private:
    pid_t m_Pid = -1;
    int m_Input = -1;
    uint16_t m_Port = 0;
};

}  // namespace qztest
