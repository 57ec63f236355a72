/*
 * Tests ClientHttps against a local TLS server: requests, headers, timeouts, redirects,
 * certificate checks, aborts and downloads to a file. The fixture sets the trusted authority
 * through the global Configuration, and a Collect object records what a transfer delivers. After a
 * request the tests read the result code, the response code and the error text from the client.
 * Two plain tests at the end check the masking of credentials and the table of error texts.
 */
#include "net/ClientHttps.h"

#include "../CredentialMask.h"
#include "TcpTestPeer.h"
#include "TlsTestServer.h"
#include "config/Configuration.h"
#include "qztest/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qz::base::config::Configuration;
using qz::base::net::ClientHttps;
using qz::base::net::errorMessage;
using qz::base::net::maskCredentials;
using namespace qztest;

// Gathers the body over any number of onData() calls and counts begin and end, so that a test can
// tell a missing or doubled notification from a correct one.
class Collect : public ClientHttps::IResponseReceiver {
public:
    void onData(const uint8_t* data, uint32_t length) override {
        m_Body.append(reinterpret_cast<const char*>(data), length);
        // Asks for the abort from inside the running transfer, once 4096 bytes are in; later
        // pieces only set the same flag again.
        if (m_AbortClient != nullptr && m_Body.size() >= 4096) m_AbortClient->abortRequested = 1;
    }
    void onBegin() override { ++m_Begins; }
    void onEnd() override { ++m_Ends; }

    std::string m_Body;
    int m_Begins = 0;
    int m_Ends = 0;
    // Null leaves the transfer to run to its end; the client is not owned.
    ClientHttps* m_AbortClient = nullptr;
};

// Each test trusts the test authority unless it says otherwise, and leaves an empty
// configuration behind.
class Https : public ::testing::Test {
protected:
    void SetUp() override { trust(TlsTestServer::authorityFile()); }
    void TearDown() override { Configuration::clear(); }

    static void trust(const std::string& authorityFile) {
        Configuration::clear();
        // An empty name leaves the configuration without ca_file, so the client falls back on the
        // system's certificate store.
        if (!authorityFile.empty()) Configuration::loadString("[https]\nca_file = " + authorityFile + "\n");
    }
};

TEST_F(Https, GetDeliversStatusBodyAndHeaders) {
    TlsTestServer server("good");
    ASSERT_TRUE(server.isRunning());
    ClientHttps client;
    // Before the first request the result is -1, which keeps "nothing done yet" apart from 0 for
    // success.
    EXPECT_EQ(-1, client.lastResult());
    Collect body;
    client.get(server.url("/hello"), body);

    EXPECT_EQ(0, client.lastResult()) << client.getErrorText();
    EXPECT_EQ("no error", client.getErrorText());
    EXPECT_EQ(200, client.responseCode());
    EXPECT_EQ("hello world", body.m_Body);
    EXPECT_EQ(1, body.m_Begins);
    EXPECT_EQ(1, body.m_Ends);
    // Fatal on failure, because front() on an empty list below would be undefined.
    ASSERT_FALSE(client.responseHeaders().empty());
    EXPECT_EQ(0u, client.responseHeaders().front().find("HTTP/1.1 200"));
    bool custom = false;
    // Header lines are kept as received, with their line ending, so the comparison has to include
    // it.
    for (const std::string& line : client.responseHeaders()) custom |= line == "X-Test: yes\r\n";
    EXPECT_TRUE(custom);
}

TEST_F(Https, NotFoundIsAStatusNotATransferFailure) {
    TlsTestServer server("good");
    ClientHttps client;
    Collect body;
    client.get(server.url("/missing"), body);
    // The result code describes the transfer and the response code the server's answer: a 404 that
    // arrives whole is a success with its body delivered.
    EXPECT_EQ(0, client.lastResult());
    EXPECT_EQ(404, client.responseCode());
    EXPECT_EQ("not found", body.m_Body);
}

TEST_F(Https, PostSendsTheBodyAndALaterGetSendsNone) {
    TlsTestServer server("good");
    ClientHttps client;
    client.addHeader("Content-Type: application/json;charset=UTF-8");
    Collect posted;
    client.perform(server.url("/echo"), "{\"a\":1}", posted);
    EXPECT_EQ("POST:{\"a\":1}", posted.m_Body);
    Collect fetched;
    // The same client is used on purpose: the method and body of the POST must not leak into the
    // GET. The server echoes method, colon and body, so a clean GET gives "GET:" with nothing
    // after it.
    client.get(server.url("/echo"), fetched);
    EXPECT_EQ("GET:", fetched.m_Body);
}

TEST_F(Https, HeadersAccumulateOverRequests) {
    TlsTestServer server("good");
    ClientHttps client;
    client.addHeader("X-One: 1");
    // An empty line is added as well, to show that it does not disturb the headers around it.
    client.addHeader("");
    Collect first;
    client.get(server.url("/headers"), first);
    client.addHeader("X-Two: 2");
    Collect second;
    client.get(server.url("/headers"), second);
    EXPECT_NE(std::string::npos, first.m_Body.find("X-One: 1\n"));
    // X-Two is added only after the first request, so it may appear in the second reply but not in
    // this one.
    EXPECT_EQ(std::string::npos, first.m_Body.find("X-Two"));
    EXPECT_NE(std::string::npos, second.m_Body.find("X-One: 1\n"));
    EXPECT_NE(std::string::npos, second.m_Body.find("X-Two: 2\n"));
    // Cleared, only the lines added afterwards go out.
    client.clearHeaders();
    client.addHeader("X-Three: 3");
    Collect third;
    client.get(server.url("/headers"), third);
    EXPECT_EQ(std::string::npos, third.m_Body.find("X-One"));
    EXPECT_EQ(std::string::npos, third.m_Body.find("X-Two"));
    EXPECT_NE(std::string::npos, third.m_Body.find("X-Three: 3\n"));
}

TEST_F(Https, ReplyBeyondTheTimeOutEndsTheTransfer) {
    TlsTestServer server("good");
    ClientHttps client;
    client.setTimeoutMs(300);
    Collect body;
    client.get(server.url("/slow"), body);
    EXPECT_EQ(28, client.lastResult());
    EXPECT_EQ("a timeout was reached", client.getErrorText());
    // The receiver gets its onEnd() after a failed transfer too, so it can rely on it for
    // finishing up.
    EXPECT_EQ(1, body.m_Ends);
}

TEST_F(Https, UnreachablePortFailsToConnect) {
    ClientHttps client;
    client.setConnectTimeoutMs(1000);
    Collect body;
    client.get("https://127.0.0.1:" + std::to_string(unusedPort()) + "/hello", body);
    // A closed port may refuse at once (7, could not connect) or leave the attempt unanswered
    // until the 1000 ms limit (28, timeout); which one depends on the system.
    EXPECT_TRUE(client.lastResult() == 7 || client.lastResult() == 28) << client.lastResult();
    // No status line arrived, so the response code is 0.
    EXPECT_EQ(0, client.responseCode());
}

TEST_F(Https, RedirectsAreFollowedToHttpsOnly) {
    TlsTestServer server("good");
    ClientHttps client;
    Collect followed;
    client.get(server.url("/redirect"), followed);
    EXPECT_EQ(0, client.lastResult());
    EXPECT_EQ(200, client.responseCode());
    EXPECT_EQ("hello world", followed.m_Body);
    // The header list begins with the final answer; the lines of the redirect before it are not
    // kept.
    EXPECT_EQ(0u, client.responseHeaders().front().find("HTTP/1.1 200"));

    Collect refused;
    client.get(server.url("/redirect-http"), refused);
    // The redirect to plain http ends the transfer with an error instead of being followed, and no
    // body reaches the receiver.
    EXPECT_EQ(1, client.lastResult());
    EXPECT_EQ("unsupported protocol", client.getErrorText());
    EXPECT_EQ("", refused.m_Body);
}

TEST_F(Https, CertificatesThatDoNotProveTheServerAreRefused) {
    struct Case {
        const char* certificate;
        bool trustTestAuthority;
    } cases[] = {
        {"wrong-host", true},
        {"untrusted", true},
        {"good", false},  // the system's store does not know the test authority
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.certificate);
        // Replaces what SetUp() loaded. In the third case the certificate is the good one and only
        // the trust is missing, so the refusal must come from the authority check.
        trust(c.trustTestAuthority ? TlsTestServer::authorityFile() : "");
        TlsTestServer server(c.certificate);
        ClientHttps client;
        Collect body;
        client.get(server.url("/hello"), body);
        // 77 when the system has no store at all.
        const int result = client.lastResult();
        EXPECT_TRUE(result == 60 || result == 51 || (!c.trustTestAuthority && result == 77))
            << result;
        // The check comes before any content: not a byte of the body may be delivered, yet onEnd()
        // is still called once.
        EXPECT_EQ("", body.m_Body);
        EXPECT_EQ(1, body.m_Ends);
    }
}

TEST_F(Https, AbortRequestStopsTheTransfer) {
    TlsTestServer server("good");
    ClientHttps client;
    Collect body;
    // Lets onData() reach the client that is calling it, so the abort comes in the middle of the
    // stream.
    body.m_AbortClient = &client;
    client.get(server.url("/stream"), body);
    EXPECT_EQ(42, client.lastResult());
    EXPECT_EQ("the operation was aborted by an application callback", client.getErrorText());
    // Data may still arrive between the request at 4096 bytes and the actual stop, so only an
    // upper bound of 3,072,000 bytes is checked rather than an exact size.
    EXPECT_LT(body.m_Body.size(), 1024u * 3000u);
}

TEST_F(Https, DownloadReplacesTheFileOnlyWhenTheTransferSucceeds) {
    TlsTestServer server("good");
    TempDir dir;
    // The old content makes a wrongly replaced file visible after each of the two failures below.
    const std::string target = dir.write("map.bin", "previous");
    ClientHttps client;

    client.setTimeoutMs(300);
    client.download(server.url("/slow"), target);
    EXPECT_EQ(28, client.lastResult());
    EXPECT_EQ("previous", readFile(target));

    // Set before the call: the request is not reset when a transfer starts, so this download ends
    // with 42 and leaves the file alone. It stays set until the caller clears it, as done below.
    client.abortRequested = 1;
    client.download(server.url("/hello"), target);
    EXPECT_EQ(42, client.lastResult());
    EXPECT_EQ("previous", readFile(target));
    client.abortRequested = 0;

    // The overload with a body sends a POST, and its reply goes to the file just as that of a GET
    // does.
    client.download(server.url("/echo"), "body", target);
    EXPECT_EQ(0, client.lastResult());
    EXPECT_EQ("POST:body", readFile(target));
    client.download(server.url("/hello"), target);
    EXPECT_EQ("hello world", readFile(target));
    // After the successful download nothing may be left under the .part name beside the target.
    EXPECT_EQ("", readFile(target + ".part"));

    // A file that cannot be written does not stop the transfer.
    client.download(server.url("/hello"), dir.file("missing/dir/file"));
    EXPECT_EQ(0, client.lastResult());
    EXPECT_EQ(200, client.responseCode());
}

TEST_F(Https, VerboseTraceMasksCredentials) {
    // Loaded without clear(), because the ca_file from SetUp() is still needed for the request to
    // succeed.
    Configuration::loadString("[https]\nverbose = true\n");
    TlsTestServer server("good");
    ClientHttps client;
    client.addHeader("Authorization: Bearer SECRET-TOKEN-123");
    Collect body;
    ::testing::internal::CaptureStderr();
    client.get(server.url("/hello"), body);
    const std::string trace = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(0, client.lastResult());
    EXPECT_NE(std::string::npos, trace.find("> GET /hello"));
    // The scheme word stays readable and only the value after it is replaced. The next check makes
    // sure that the token appears nowhere else in the trace either.
    EXPECT_NE(std::string::npos, trace.find("> Authorization: Bearer ***"));
    EXPECT_EQ(std::string::npos, trace.find("SECRET-TOKEN-123"));
}

// The header name matches in any case but only as a whole, so X-Authorization-Hint stays as it is.
// Without a scheme word the entire value is hidden. In a query the value ends at the next & or #:
// "page=2&token=abc#top" becomes "page=2&token=***#top". A name without a value, such as "token"
// or "password=", is left unchanged.
TEST(CredentialMask, HidesAuthorizationValuesAndSecretQueryValuesOnly) {
    struct Case {
        const char* text;
        const char* masked;
    } cases[] = {
        {"Authorization: Bearer abc.def\r\n", "Authorization: Bearer ***\r\n"},
        {"proxy-authorization: Basic dXNlcjpwYXNz\r\n", "proxy-authorization: Basic ***\r\n"},
        {"AUTHORIZATION:token-only", "AUTHORIZATION:***"},
        {"Authorization:\r\n", "Authorization:\r\n"},
        {"GET / HTTP/1.1\r\nAuthorization: Bearer x\r\nAccept: */*\r\n",
         "GET / HTTP/1.1\r\nAuthorization: Bearer ***\r\nAccept: */*\r\n"},
        {"X-Authorization-Hint: none\n", "X-Authorization-Hint: none\n"},
        {"", ""},
        // Secret settings in a request line's query.
        {"POST /tpeg/1.0/initsession?app_id=ID0123&app_code=CODE0123 HTTP/1.1\r\n",
         "POST /tpeg/1.0/initsession?app_id=***&app_code=*** HTTP/1.1\r\n"},
        {"GET /a?page=2&token=abc#top HTTP/1.1\r\nHost: h?x=1\r\n",
         "GET /a?page=2&token=***#top HTTP/1.1\r\nHost: h?x=1\r\n"},
        {"GET /a?token&password= HTTP/1.1", "GET /a?token&password= HTTP/1.1"},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since all rows share the same check.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.masked, maskCredentials(c.text));
    }
}

// The texts are compared exactly, including the leading space for code 9 and the trailing one for
// 74. Code 24 gives "unknown error", while 81 and -1 both give "Connection error"; -1 is also what
// a client reports before its first request.
TEST(ErrorMessage, TextsOfResultCodes) {
    struct Case {
        int code;
        const char* text;
    } cases[] = {
        {0, "no error"},
        {7, "couldn't connect to server"},
        {9, " FTP: access denied"},
        {24, "unknown error"},
        {42, "the operation was aborted by an application callback"},
        {60, "peer certificate cannot be authenticated with known CA certificates"},
        {74, "TFTP: No such user "},
        {80, "Failed to shut down the SSL connection"},
        {81, "Connection error"},
        {-1, "Connection error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.text, errorMessage(c.code));
    }
}

}  // namespace
