// The HTTPS client and both exchanges against a local TLS stand-in of the traffic service that
// answers from files; the client trusts only the test's own authority.

#include "tpeg/BLTpegHttpsClient.h"
#include "tpeg/BLTpegResponse.h"
#include "tpeg/BLTpegWrapping.h"

#include "TlsTestServer.h"
#include "config/Configuration.h"
#include "qztest/LogCapture.h"
#include "qztest/TempDir.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bl {
namespace mgr {
namespace tpeg {
namespace {

using qz::base::config::Configuration;

// Each test runs a real HTTPS transfer between the client and a local server, the two sides
// sharing a folder of files. A test first writes the reply and, if it is not 200, the status for a
// route; the server then records the method, query, headers and body it received, and the test
// reads them back. Settings go through the process-wide Configuration, so they are loaded before
// the client and exchange are built. Decoded files land in a second folder that belongs to one
// test alone.
const std::string SCRIPT = std::string(QZ_TPEG_TESTS_DIR) + "/tpeg_test_server.py";
// Both lengths matter: the wrong-length test takes one character off or adds one and expects the
// send to fail.
const std::string APP_ID = "A1234567890123456789";     // 20
const std::string APP_CODE = "C123456789012345678901";  // 22

// Binary mode keeps the bytes of encrypted bodies as they are. A file that cannot be opened gives
// an empty string, so a record the server never wrote shows up as a failed comparison, not as an
// error here.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// True for folders as well as files, which the folder test relies on. A link is followed, so one
// that points nowhere counts as absent.
bool exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Joins the pieces of a reply in the order they arrive and counts them. Nothing resets it, so each
// transfer in these tests gets a new one.
class Collector : public BLTpegHttpsClient::IBLTpegResponseReceiver {
public:
    void receiveData(const std::uint8_t* bytes, std::size_t length) override {
        // The explicit length keeps zero bytes, which binary replies may contain.
        body.append(reinterpret_cast<const char*>(bytes), length);
        ++chunks;
    }
    std::string body;
    int chunks = 0;
};

class BLTpegExchangeTest : public ::testing::Test {
protected:
    // One server for the suite (it takes a second to start); its files start empty per test.
    static void SetUpTestSuite() {
        // The folder comes first because its path is an argument of the server's command line.
        s_files = new qztest::TempDir;
        s_server = new qztest::TlsTestServer("good", SCRIPT, "--dir=" + s_files->path());
    }
    static void TearDownTestSuite() {
        // Reverse order of creation: the server answers from the folder, so it ends before the
        // folder goes.
        delete s_server;
        delete s_files;
    }
    void SetUp() override {
        ASSERT_TRUE(m_server.isRunning());
        // Empties the folder that all tests share. A status file left by one test would change the
        // replies of the next, and a leftover request file would break the tests which expect that
        // nothing was sent. Names starting with a dot are skipped, which also leaves out the
        // folder's own two entries.
        if (DIR* dir = ::opendir(m_files.path().c_str())) {
            while (const dirent* entry = ::readdir(dir))
                if (entry->d_name[0] != '.') ::unlink(m_files.file(entry->d_name).c_str());
            ::closedir(dir);
        }
        configure("");
    }
    // The configuration is global to the process, so the settings must not outlive the test that
    // loaded them.
    void TearDown() override { Configuration::clear(); }

    // The base settings, then extra lines of section TPEG.
    void configure(const std::string& extra) {
        // Drops what an earlier call in the same test loaded, so that each call starts again from
        // the base settings: a bound of 100 bytes set for one exchange is gone for the next.
        Configuration::clear();
        // The extra lines stand last because some repeat a base key, such as tpeg_appid or
        // tpeg_message_data_path, and the tests count on the later line winning. The data path
        // ends in a slash since file names are appended to it directly.
        Configuration::loadString("[TPEG]\ntpeg_appid = " + APP_ID + "\ntpeg_appcode = " + APP_CODE +
                                  "\ntpeg_service_host = 127.0.0.1:" + std::to_string(m_server.port()) +
                                  "\ntpeg_ca_file = " + qztest::TlsTestServer::authorityFile() +
                                  "\ntpeg_radius = 25\ntpeg_message_data_path = " + m_data.path() + "/\n" +
                                  extra);
    }
    // What the server recorded for a route, for example "getmessages.request" for the body. A
    // later request to the same route replaces the record, so read it before sending again.
    std::string served(const std::string& name) const { return readFile(m_files.file(name)); }
    // Prepares the reply of a route. A status file is written only for a status other than 200 and
    // is not removed by a later call with 200, so a test that goes back to 200 must delete it
    // itself.
    void answer(const std::string& route, const std::string& reply, int status = 200) {
        m_files.write(route + ".reply", reply);
        if (status != 200) m_files.write(route + ".status", std::to_string(status));
    }

    static qztest::TempDir* s_files;
    static qztest::TlsTestServer* s_server;
    // These references are bound when the fixture object is built, which happens for each test
    // after SetUpTestSuite has run, so the pointers are set by then.
    const qztest::TempDir& m_files = *s_files;
    const qztest::TlsTestServer& m_server = *s_server;
    // Not static: each test gets its own empty folder, so decoded files need no clean-up between
    // tests.
    qztest::TempDir m_data;
};

qztest::TempDir* BLTpegExchangeTest::s_files = nullptr;
qztest::TlsTestServer* BLTpegExchangeTest::s_server = nullptr;

TEST_F(BLTpegExchangeTest, InitSessionPostsItsXmlAndTakesUrlAndKey) {
    answer("tpeg_1.0_initsession",
           "<init-session-response url=\"https://127.0.0.1/getmessages\" "
           "key=\"000102030405060708090a0b0c0d0e0f\"/>");
    BLTpegHttpsClient client;
    BLTpegInitsessionResponse exchange(client);
    ASSERT_EQ(0, exchange.sendRequest());
    EXPECT_TRUE(exchange.isResponseAvailable());
    EXPECT_EQ("POST", served("tpeg_1.0_initsession.method"));
    // The credentials travel in the query of the address, not in the XML body.
    EXPECT_EQ("app_id=" + APP_ID + "&app_code=" + APP_CODE, served("tpeg_1.0_initsession.query"));
    EXPECT_NE(std::string::npos, served("tpeg_1.0_initsession.headers").find("Content-Type: application/xml\n"));
    // The body is compared as a whole, so indentation, attribute order and the last line break
    // count too. The radius of 25 comes from the fixture's settings; the fixture sets none of the
    // other values.
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
              "<init-session>\n"
              "    <tpeg format=\"TPEGBinary\" messagesize=\"50000\" sessionsize=\"1000\">\n"
              "        <loc-ref id=\"TMC\" version=\"1.3\" />\n"
              "        <loc-ref id=\"ETL\" version=\"1.0\" />\n"
              "        <app id=\"TEC\" version=\"3.2\" />\n"
              "        <app id=\"TFP\" version=\"1.0\" expiration=\"17\" />\n"
              "    </tpeg>\n"
              "    <countries current=\"DE\" destination=\"FR\" />\n"
              "    <configuration>\n"
              "        <att name=\"radius\" value=\"25\" />\n"
              "        <att name=\"expiration\" value=\"600\" />\n"
              "        <att name=\"timeout\" value=\"300\" />\n"
              "        <att name=\"frequency\" value=\"180\" />\n"
              "    </configuration>\n"
              "</init-session>\n",
              served("tpeg_1.0_initsession.request"));
    // Parsing is a separate step after the send. It fills in the address and turns the 32 hex
    // digits into 16 bytes, 0 to 15.
    ASSERT_TRUE(exchange.parseData());
    EXPECT_EQ("https://127.0.0.1/getmessages", exchange.getmessageUrl());
    EXPECT_EQ((Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}), exchange.key());
}

// Each case has one valid and one invalid credential, with lengths of 19 or 21 in place of 20 and
// 21 or 23 in place of 22, so neither check can hide behind the other.
TEST_F(BLTpegExchangeTest, CredentialsOfTheWrongLengthSendNothing) {
    answer("tpeg_1.0_initsession", "<init-session-response/>");
    const std::pair<std::string, std::string> cases[] = {{APP_ID.substr(1), APP_CODE},
                                                         {APP_ID + "x", APP_CODE},
                                                         {APP_ID, APP_CODE.substr(1)},
                                                         {APP_ID, APP_CODE + "x"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first + " " + c.second);
        configure("tpeg_appid = " + c.first + "\ntpeg_appcode = " + c.second + "\n");
        BLTpegHttpsClient client;
        BLTpegInitsessionResponse exchange(client);
        EXPECT_EQ(-1, exchange.sendRequest());
        EXPECT_FALSE(exchange.isResponseAvailable());
    }
    // One look after the loop covers all four cases, since a request that reached the server would
    // have left this file.
    EXPECT_FALSE(exists(m_files.file("tpeg_1.0_initsession.request")));
}

// Separates three outcomes that are easily mixed up: the send succeeds whenever the server
// answers, a reply is available only with status 200 here, and parsing depends on the XML alone.
// So a 404 with a well-formed body is not available and yet parses, while a body without a root
// element is available and does not parse.
TEST_F(BLTpegExchangeTest, InitSessionReplies) {
    struct Case {
        const char* name;
        std::string reply;
        int status;
        bool available;
        bool parsed;
    } cases[] = {
        {"another root element", "<session url=\"https://x/\" key=\"00112233445566778899aabbccddeeff\"/>", 200,
         true, true},
        {"no attributes", "<init-session-response/>", 200, true, true},
        {"no root element", "not xml at all", 200, true, false},
        {"empty body", "", 200, true, false},
        {"not found", "<init-session-response url=\"https://x/\"/>", 404, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer("tpeg_1.0_initsession", c.reply, c.status);
        BLTpegHttpsClient client;
        BLTpegInitsessionResponse exchange(client);
        ASSERT_EQ(0, exchange.sendRequest());
        EXPECT_EQ(0, client.errorCode());
        EXPECT_EQ(c.status, client.httpStatusCode());
        EXPECT_EQ(c.available, exchange.isResponseAvailable());
        EXPECT_EQ(c.parsed, exchange.parseData());
        // The 404 reply carries a url attribute, so the check for empty results applies only to
        // the other cases. There, a wrong root element leaves both values empty although it has
        // both attributes.
        if (c.status == 200) {
            EXPECT_EQ("", exchange.getmessageUrl());
            EXPECT_TRUE(exchange.key().empty());
        }
        // Without this, the 404 would stay in force for a case added after it.
        std::remove(m_files.file("tpeg_1.0_initsession.status").c_str());
    }
}

TEST_F(BLTpegExchangeTest, GetMessagesSendsWrappedPositionAndFiltersAndWritesTheDecodedFile) {
    configure("tpeg_filters1_num = 2\ntpeg_filters1_radius1 = 10\ntpeg_filters1_FC1 = 3\n"
              "tpeg_filters1_radius2 = 20\ntpeg_filters1_FC2 = 5\n");
    const Bytes key = decodeHexKey("000102030405060708090a0b0c0d0e0f");
    // The length is given because the text has a zero byte inside: 4 letters, the zero and 6
    // letters make 11. Built from the literal alone, the string would end after "TPEG".
    const std::string data("TPEG\0binary", 11);
    // The request wrapper also serves to build the reply, as unwrapping accepts the layout it
    // makes.
    const Bytes reply = wrapTpegRequest(data, key, Bytes(16, 7));
    answer("getmessages", std::string(reply.begin(), reply.end()));

    BLTpegHttpsClient client;
    // The number 1 selects both the tpeg_filters1_ settings and the name of the decoded file.
    BLTpegGetmessageResponse exchange(client, 1);
    exchange.setKey(key);
    exchange.setUrl(m_server.url("/getmessages"));
    // The position goes out with five decimals, so 48.1 becomes "48.10000" in the XML.
    exchange.setPosition(48.1, 11.5);
    ASSERT_EQ(0, exchange.sendRequest());
    EXPECT_TRUE(exchange.isResponseAvailable());
    EXPECT_NE(std::string::npos, served("getmessages.headers").find("Content-Type: application/octet-stream\n"));
    const std::string sent = served("getmessages.request");
    // The recorded body is encrypted. The key alone opens it, because the vector it was encrypted
    // with stands in its first 16 bytes.
    const Bytes xml = unwrapTpegReply(reinterpret_cast<const std::uint8_t*>(sent.data()), sent.size(), key);
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
              "<get-messages>\n"
              "    <locations>\n"
              "        <loc lat=\"48.10000\" lon=\"11.50000\" />\n"
              "    </locations>\n"
              "    <filters>\n"
              "        <radiusWithFC radius=\"10\" fc=\"3\" />\n"
              "        <radiusWithFC radius=\"20\" fc=\"5\" />\n"
              "    </filters>\n"
              "</get-messages>\n",
              std::string(xml.begin(), xml.end()));

    ASSERT_TRUE(exchange.parseData());
    EXPECT_EQ(data, readFile(m_data.file("tpeg_getmessage_decoded1.tpeg")));

    // Cycle 2 has no filter keys; a reply that does not unwrap still parses and writes nothing.
    answer("getmessages", std::string(16, 'v'));
    BLTpegHttpsClient second;
    BLTpegGetmessageResponse next(second, 2);
    next.setKey(key);
    next.setUrl(m_server.url("/getmessages"));
    ASSERT_EQ(0, next.sendRequest());
    const std::string sentNext = served("getmessages.request");
    // The record now holds the second request, which took the place of the first.
    const Bytes xmlNext = unwrapTpegReply(reinterpret_cast<const std::uint8_t*>(sentNext.data()), sentNext.size(), key);
    EXPECT_NE(std::string::npos, std::string(xmlNext.begin(), xmlNext.end()).find("    <filters />\n"));
    // The reply is 16 bytes, the length of the vector alone, so nothing encrypted follows it. That
    // counts as parsed; compare a reply that inflates past its bound, where parseData returns
    // false.
    EXPECT_TRUE(next.parseData());
    EXPECT_FALSE(exists(m_data.file("tpeg_getmessage_decoded2.tpeg")));
}

TEST_F(BLTpegExchangeTest, MessagesUrlMustBeHttpsAndKeyLongEnough) {
    answer("getmessages", "x");
    const Bytes key(16, 1);
    // The same port as the TLS server, so only the scheme is wrong with this address.
    const std::string http = "http://127.0.0.1:" + std::to_string(m_server.port()) + "/getmessages";
    // A refused address fails the send; a short key sends nothing and leaves no reply.
    const struct {
        std::string url;
        Bytes key;
        // The caller sees the two refusals differently: -1 for an address, 0 for a key of 15
        // bytes, one short of the 16 needed. In both cases no reply is available.
        std::int32_t sent;
    } cases[] = {{http, key, -1}, {"", key, -1}, {"https://", key, -1}, {"file:///etc/passwd", key, -1},
                 {m_server.url("/getmessages"), Bytes(15, 1), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        BLTpegHttpsClient client;
        BLTpegGetmessageResponse exchange(client, 1);
        exchange.setKey(c.key);
        exchange.setUrl(c.url);
        EXPECT_EQ(c.sent, exchange.sendRequest());
        EXPECT_FALSE(exchange.isResponseAvailable());
    }
    // In the short-key case the address is good and the server running, so the missing record
    // shows that the exchange itself held the request back.
    EXPECT_FALSE(exists(m_files.file("getmessages.request")));
}

TEST_F(BLTpegExchangeTest, DecodedFileFolderIsMadeOnlyBelowTpeglogs) {
    const Bytes key(16, 3);
    const Bytes reply = wrapTpegRequest("data", key, Bytes(16, 9));
    answer("getmessages", std::string(reply.begin(), reply.end()));
    // None of the three folders exists at the start. Only the last part of the path may be made,
    // and only if it is named tpeglogs: the third case has the right name but lacks its parent
    // folder.
    const struct {
        std::string path;
        bool written;
    } cases[] = {{m_data.path() + "/tpeglogs/", true},
                 {m_data.path() + "/other/", false},
                 {m_data.path() + "/missing/tpeglogs/", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        configure("tpeg_message_data_path = " + c.path + "\n");
        BLTpegHttpsClient client;
        BLTpegGetmessageResponse exchange(client, 4);
        exchange.setKey(key);
        exchange.setUrl(m_server.url("/getmessages"));
        ASSERT_EQ(0, exchange.sendRequest());
        // Parsing succeeds in all three cases. A decoded file that cannot be stored does not make
        // the exchange fail.
        ASSERT_TRUE(exchange.parseData());
        EXPECT_EQ(c.written, exists(c.path + "tpeg_getmessage_decoded4.tpeg"));
        EXPECT_EQ(c.written, exists(c.path));
    }
}

// The decoded file replaces whatever stands under its name: a link is not written through (the
// file it names keeps its bytes) and a FIFO is not written into; the engine finds the data in a
// regular file of that name, readable to it, and nothing else is left beside it.
TEST_F(BLTpegExchangeTest, TheDecodedFileReplacesALinkOrAFifoInItsPlace) {
    const Bytes key(16, 5);
    const Bytes reply = wrapTpegRequest("decoded data", key, Bytes(16, 2));
    answer("getmessages", std::string(reply.begin(), reply.end()));
    const std::string outside = m_data.write("outside", "keep");
    const std::string link = m_data.file("tpeg_getmessage_decoded1.tpeg");
    const std::string fifo = m_data.file("tpeg_getmessage_decoded2.tpeg");
    ASSERT_EQ(0, ::symlink(outside.c_str(), link.c_str()));
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    // Read, so that writing into it would not wait: only the result tells the two apart.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    for (const std::uint32_t cycle : {1u, 2u}) {
        SCOPED_TRACE(cycle);
        BLTpegHttpsClient client;
        BLTpegGetmessageResponse exchange(client, cycle);
        exchange.setKey(key);
        exchange.setUrl(m_server.url("/getmessages"));
        ASSERT_EQ(0, exchange.sendRequest());
        ASSERT_TRUE(exchange.parseData());
        const std::string file = tpegDecodedFileName(m_data.path() + "/", cycle);
        struct stat info {};
        // lstat looks at the name itself. With stat, a link still in place would be followed to
        // the outside file and pass as a regular one.
        ASSERT_EQ(0, ::lstat(file.c_str(), &info));
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(0644u, info.st_mode & 0777);
        EXPECT_EQ("decoded data", readFile(file));
    }
    ::close(reader);
    // Had the link been written through, the decoded data would stand here.
    EXPECT_EQ("keep", readFile(outside));
    std::size_t entries = 0;
    if (DIR* dir = ::opendir(m_data.path().c_str())) {
        while (const dirent* entry = ::readdir(dir)) entries += entry->d_name[0] != '.';
        ::closedir(dir);
    }
    EXPECT_EQ(3u, entries) << "the two files and the outside one, no temporary";
}

TEST_F(BLTpegExchangeTest, ClientGetsAReplyOfManyChunksWhole) {
    std::string big;
    // The values run 0, 31, 62 and so on up to 248, then 28, and repeat after 251 bytes. As that
    // period fits no chunk size that is a power of two, a lost or swapped piece breaks the
    // pattern, which a single repeated byte would not show.
    for (int i = 0; i < 300000; ++i) big += static_cast<char>(i * 31 % 251);
    answer("big", big);
    BLTpegHttpsClient client;
    // The exchanges are given the authority through the tpeg_ca_file setting; a client used
    // directly has to be told.
    client.setCertificateAuthority(qztest::TlsTestServer::authorityFile());
    Collector collector;
    // No body makes the request a GET, as checked below.
    client.perform(m_server.url("/big"), nullptr, 0, &collector);
    EXPECT_EQ(0, client.errorCode());
    EXPECT_EQ(200, client.httpStatusCode());
    EXPECT_EQ("GET", served("big.method"));
    // Makes sure the test covers what it is meant to: libcurl by default hands over at most 16 KB
    // at a time, so 300000 bytes need many calls.
    EXPECT_GT(collector.chunks, 1);
    EXPECT_EQ(big, collector.body);
}

// A reply body past the client's bound fails the transfer with an ERROR; the receiver keeps no
// more than the bound. The next transfer of the same client counts afresh.
TEST_F(BLTpegExchangeTest, ClientRefusesAReplyPastItsBound) {
    const std::string big(300000, 'b');
    answer("big", big);
    // One client serves both cases on purpose: if the count of the refused transfer carried over,
    // the second reply would be refused as well.
    BLTpegHttpsClient client;
    client.setCertificateAuthority(qztest::TlsTestServer::authorityFile());
    const struct {
        // The bound is inclusive: 299999 refuses the 300000 bytes, 300000 lets them through.
        std::size_t bound;
        int error;
    } cases[] = {{big.size() - 1, CURLE_WRITE_ERROR}, {big.size(), CURLE_OK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bound);
        qztest::LogCapture log;
        client.setMaxReplySize(c.bound);
        Collector collector;
        client.perform(m_server.url("/big"), nullptr, 0, &collector);
        EXPECT_EQ(c.error, client.errorCode());
        const std::string refused =
            "reply refused: more than " + std::to_string(c.bound) + " bytes (tpeg_max_reply_bytes)";
        if (c.error == CURLE_OK) {
            EXPECT_EQ(big, collector.body);
            EXPECT_TRUE(log.texts(qz::base::log::LEVEL_ERROR).empty());
        } else {
            EXPECT_LE(collector.body.size(), c.bound);
            EXPECT_EQ(1u, log.count(qz::base::log::LEVEL_ERROR, refused));
        }
    }
}

// The bounds of [TPEG]: a body past tpeg_max_reply_bytes is a failed transfer, as for either
// exchange; a small get-messages reply whose data inflates past tpeg_max_decoded_bytes fails
// parseData with an ERROR and writes no file.
TEST_F(BLTpegExchangeTest, RepliesPastTheBoundsOfTheSettingsAreRefused) {
    // The reply below is 131 bytes long, 64 of them key digits, and so passes this bound.
    configure("tpeg_max_reply_bytes = 100\n");
    answer("tpeg_1.0_initsession", "<init-session-response url=\"https://127.0.0.1/getmessages\" key=\"" +
                                       std::string(64, '0') + "\"/>");
    BLTpegHttpsClient initClient;
    BLTpegInitsessionResponse initSession(initClient);
    // The send still returns 0. The failed transfer shows only in the client's error code and in
    // the missing reply.
    ASSERT_EQ(0, initSession.sendRequest());
    EXPECT_EQ(CURLE_WRITE_ERROR, initClient.errorCode());
    EXPECT_FALSE(initSession.isResponseAvailable());

    const Bytes key(16, 4);
    const std::string data(100000, '\0');
    const Bytes reply = wrapTpegRequest(data, key, Bytes(16, 1));
    // Keeps the second case meaningful: the reply itself is smaller than the 1000 bytes allowed
    // for the data, so only the inflated 100000 bytes can go past that bound.
    ASSERT_LT(reply.size(), 1000u);
    answer("getmessages", std::string(reply.begin(), reply.end()));
    const struct {
        const char* name;
        std::string settings;
        bool available;
    } cases[] = {{"reply past its bound", "tpeg_max_reply_bytes = " + std::to_string(reply.size() - 1) + "\n", false},
                 {"data inflating past its bound", "tpeg_max_decoded_bytes = 1000\n", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        configure(c.settings);
        qztest::LogCapture log;
        BLTpegHttpsClient client;
        BLTpegGetmessageResponse exchange(client, 3);
        exchange.setKey(key);
        exchange.setUrl(m_server.url("/getmessages"));
        ASSERT_EQ(0, exchange.sendRequest());
        EXPECT_EQ(c.available, exchange.isResponseAvailable());
        if (c.available) {
            // Unlike a reply that does not unwrap, which parses and writes nothing, data past the
            // bound makes parseData fail.
            EXPECT_FALSE(exchange.parseData());
            EXPECT_EQ(1u, log.count(qz::base::log::LEVEL_ERROR,
                                    "TPEG_DEBUG reply refused: its data inflates past 1000 bytes "
                                    "(tpeg_max_decoded_bytes)"));
        }
        EXPECT_FALSE(exists(m_data.file("tpeg_getmessage_decoded3.tpeg")));
    }
}

TEST_F(BLTpegExchangeTest, TransferFailures) {
    answer("getmessages", "reached");
    // Both extra servers answer from the same folder, so a client that accepted their certificates
    // would receive "reached" and the body check would show it.
    qztest::TlsTestServer untrusted{"untrusted", SCRIPT, "--dir=" + m_files.path()};
    qztest::TlsTestServer wrongHost{"wrong-host", SCRIPT, "--dir=" + m_files.path()};
    ASSERT_TRUE(untrusted.isRunning());
    ASSERT_TRUE(wrongHost.isRunning());
    struct Case {
        const char* name;
        std::string url;
        // Only the slow route gets a limit, 300 ms; the other cases pass 0 and are not expected to
        // time out.
        std::uint32_t timeoutMs;
        int error;
    } cases[] = {
        {"unknown authority", untrusted.url("/getmessages"), 0, CURLE_PEER_FAILED_VERIFICATION},
        {"wrong host name", wrongHost.url("/getmessages"), 0, CURLE_PEER_FAILED_VERIFICATION},
        {"redirect to http", m_server.url("/redirect-http"), 0, CURLE_UNSUPPORTED_PROTOCOL},
        {"time-out", m_server.url("/slow"), 300, CURLE_OPERATION_TIMEDOUT},
        {"redirect to https", m_server.url("/redirect-https"), 0, CURLE_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BLTpegHttpsClient client;
        client.setCertificateAuthority(qztest::TlsTestServer::authorityFile());
        client.setTimeout(c.timeoutMs);
        Collector collector;
        client.perform(c.url, reinterpret_cast<const std::uint8_t*>("x"), 1, &collector);
        EXPECT_EQ(c.error, client.errorCode());
        // A failed transfer must hand the receiver nothing. The last case shows that redirects are
        // followed as long as they stay on https, so the http case fails because of its scheme.
        EXPECT_EQ(c.error == CURLE_OK ? "reached" : "", collector.body);
    }
}

}  // namespace
}  // namespace tpeg
}  // namespace mgr
}  // namespace bl
