#include "TestProviders.h"
#include "TestSupport.h"

#include "jsonws/DefaultCommunicationTask.h"
#include "jsonws/InterfaceStatusProvider.h"
#include "jsonws/Sensitive.h"

#include "qztest/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {
namespace test {
namespace {

// The message log (a line per text in and out) at VERBOSE while it lives, as shipped after.
struct MessageLogAtVerbose {
    static constexpr const char* CONTEXT =
        "qz::iface::adaptor::jsonws::JsonWsCommunicationTask::msg";
    const bool on = base::log::Context::loadContextMasks(std::string(CONTEXT) + " = 0xd1f");
    ~MessageLogAtVerbose() {
        base::log::Context::loadContextMasks(std::string(CONTEXT) + " = 0xd0f");
    }
};

// A task without endpoints, one fake connection, a connected provider "Test" with "Echo" and
// "Status", a provider "Offline" that is not connected, and the availability provider.
class Dispatcher : public ::testing::Test {
protected:
    Dispatcher() {
        task = std::make_unique<DefaultCommunicationTask>(
            core::ResourcesBinder(testModel(), runner.agent()), 0);
        addProvider("com.quellor.navigation.Test", true);
        addProvider("com.quellor.navigation.Offline", false);
        task->registerProvider(makeCounted<InterfaceStatusProvider>(testModel()));
        runner.run([this] { task->start(); });
        queue = makeCounted<FakeQueue>();
        open(queue);
    }
    ~Dispatcher() override {
        runner.run([this] {
            task->stop();
            task.reset();
        });
    }

    core::AutoPtr<TestProvider> addProvider(const std::string& interface, bool connected) {
        auto provider = makeCounted<TestProvider>("PelliumBL", interface, connected);
        provider->addMethodHandler("Echo", makeCounted<EchoHandler>(provider.get(), "Echo"));
        auto signal = makeCounted<RecordingSignalHandler>(provider.get(), "Status");
        provider->addSignalHandler("Status", signal);
        signals[interface] = signal.get();
        EXPECT_TRUE(task->registerProvider(provider));
        return provider;
    }
    uint32_t open(const core::AutoPtr<FakeQueue>& q) {
        EXPECT_TRUE(task->postOpenConnection(q));
        runner.settle();
        return q->getConnectionId();
    }
    void receive(const std::string& text, const core::AutoPtr<FakeQueue>& q) {
        EXPECT_TRUE(task->postIncomingMessage(text, q));
        runner.settle();
    }

    RunningAgent runner;
    std::unique_ptr<DefaultCommunicationTask> task;
    core::AutoPtr<FakeQueue> queue;
    std::map<std::string, RecordingSignalHandler*> signals;
};

TEST_F(Dispatcher, AnswersEveryCaseOfTheReplyTable) {
    const Json::Value cases = parseReply(qztest::readFile(qztest::testData("dispatcher.json")));
    ASSERT_TRUE(cases.isArray() && cases.size() > 0) << "fixture dispatcher.json not readable";
    for (const Json::Value& entry : cases) {
        const std::string name = entry["name"].asString();
        SCOPED_TRACE(name);
        const std::string text =
            entry.isMember("text") ? entry["text"].asString() : compact(entry["message"]);
        queue->clear();
        receive(text, queue);
        const std::vector<std::string> sent = queue->sent();
        ASSERT_EQ(entry["replies"].size(), sent.size());
        for (Json::ArrayIndex i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(entry["replies"][i], parseReply(sent[i])) << sent[i];
            EXPECT_EQ(compact(parseReply(sent[i])), sent[i]) << "not in compact form";
        }
    }
}

TEST_F(Dispatcher, WritesTheExactCompactTexts) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    } cases[] = {
        {"empty frame", "", "{\"builtinError\":\"MalformedMessage\",\"type\":\"error\"}\n"},
        {"not an object", "[1]", "{\"builtinError\":\"MalformedMessage\",\"type\":\"error\"}\n"},
        {"result of the built-in interface keeps an empty component",
         "{\"type\":\"request\",\"component\":\"\",\"method\":\"qz.iface.adaptor.jsonws.Interface."
         "GetAvailableInterfaces\",\"token\":1}",
         "{\"args\":{\"list\":[{\"component\":\"\",\"interfaces\":[\"qz.iface.adaptor.jsonws."
         "Interface\"]},"
         "{\"component\":\"PelliumBL\",\"interfaces\":[\"com.quellor.navigation.Test\"]}]},"
         "\"component\":\"\","
         "\"method\":\"qz.iface.adaptor.jsonws.Interface.GetAvailableInterfaces\",\"token\":1,"
         "\"type\":\"result\"}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        queue->clear();
        receive(c.in, queue);
        ASSERT_EQ(1u, queue->sent().size());
        EXPECT_EQ(c.out, queue->sent()[0]);
    }
}

// A text that is no JSON and sound JSON that is no object are both refused as malformed, each
// under its own line (two of each: a peer's lines are limited after their first ones).
TEST_F(Dispatcher, ATextThatIsNoObjectIsToldFromOneThatIsNoJson) {
    ScopedLogRecorder log;
    struct Case {
        const char* text;
        const char* line;
    } cases[] = {
        {"[1,2]", "invalid JSON message: [1,2]"},
        {" \"text\" ", "invalid JSON message:  \"text\" "},
        {"[1,2", "invalid JSON object: [1,2"},
        {"{\"type\":", "invalid JSON object: {\"type\":"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        log->clear();
        queue->clear();
        receive(c.text, queue);
        ASSERT_EQ(1u, queue->sent().size());
        EXPECT_EQ("MalformedMessage", parseReply(queue->sent()[0])["builtinError"].asString());
        EXPECT_EQ(1u, log->count(base::log::LEVEL_WARN, c.line));
    }
}

// A handler of fixed names: its kept address carries their written form.
class NamedHandler : public MethodMessageHandler {
public:
    explicit NamedHandler(const MessageAddress& names) : m_Names(names) {}
    std::string getComponent() const override { return m_Names.component; }
    std::string getInterface() const override { return m_Names.interface; }
    std::string getName() const override { return m_Names.name; }
    bool processRequest(const Json::Value&, const Json::Value&, uint32_t) override { return false; }

private:
    MessageAddress m_Names;
};

// Results are written without a message tree: the text is the library's compact form all the
// same (members in byte order, its escapes, null args and token left out), whether the names
// are written anew or taken from a handler's kept address (its first reply and a later one).
TEST_F(Dispatcher, ResultsWriteTheLibrarysCompactFormWithItsEscapes) {
    Json::Value nested(Json::objectValue);
    nested["b"] = Json::Value(Json::arrayValue);
    nested["b"].append(1.5);
    nested["a"] = "caf\xc3\xa9 \"q\"\n\t\x01";
    struct Case {
        const char* name;
        MessageAddress address;
        Json::Value args;
        Json::Value token;
        std::string out;
    } cases[] = {
        {"no args", MessageAddress("PelliumBL", "com.quellor.navigation.Test", "Echo"), Json::Value(),
         Json::Value(5),
         "{\"component\":\"PelliumBL\",\"method\":\"com.quellor.navigation.Test.Echo\",\"token\":5,"
         "\"type\":\"result\"}\n"},
        {"neither args nor token", MessageAddress("", "x.Y", "Op"), Json::Value(), Json::Value(),
         "{\"component\":\"\",\"method\":\"x.Y.Op\",\"type\":\"result\"}\n"},
        {"false args, string token", MessageAddress("C", "x.Y", "Op"), Json::Value(false),
         Json::Value("t\"1"),
         "{\"args\":false,\"component\":\"C\",\"method\":\"x.Y.Op\",\"token\":\"t\\\"1\","
         "\"type\":\"result\"}\n"},
        {"escapes in args and names", MessageAddress("Pel\"lium", "x.Y\xc3\xa9", "Op"), nested,
         Json::Value(-7),
         "{\"args\":{\"a\":\"caf\\u00e9 \\\"q\\\"\\n\\t\\u0001\",\"b\":[1.5]},"
         "\"component\":\"Pel\\\"lium\",\"method\":\"x.Y\\u00e9.Op\",\"token\":-7,"
         "\"type\":\"result\"}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        queue->clear();
        const auto handler = makeCounted<NamedHandler>(c.address);
        runner.run([&] {
            const uint32_t connection = queue->getConnectionId();
            task->sendResult(c.address, c.args, c.token, connection);
            task->sendResult(handler->makeAddress(), c.args, c.token, connection);
            task->sendResult(handler->makeAddress(), c.args, c.token, connection);
        });
        ASSERT_EQ(3u, queue->sent().size());
        for (const std::string& sent : queue->sent()) EXPECT_EQ(c.out, sent);
    }
}

// A copy of a kept address writes its own names: the written form stays with the handler.
TEST_F(Dispatcher, ACopiedOrReassignedAddressWritesItsOwnNames) {
    const auto handler =
        makeCounted<NamedHandler>(MessageAddress("PelliumBL", "com.quellor.navigation.Test", "A"));
    runner.run([&] {
        MessageAddress copy = handler->makeAddress();
        copy.name = "B";
        MessageAddress assigned("X", "y", "z");
        assigned = handler->makeAddress();
        assigned.component = "C\"d";
        task->sendSignal(copy, Json::Value(), false, queue->getConnectionId());
        task->sendSignal(assigned, Json::Value(), false, queue->getConnectionId());
    });
    ASSERT_EQ(2u, queue->sent().size());
    EXPECT_EQ(
        "{\"component\":\"PelliumBL\",\"signal\":\"com.quellor.navigation.Test.B\","
        "\"type\":\"signal\"}\n",
        queue->sent()[0]);
    EXPECT_EQ(
        "{\"component\":\"C\\\"d\",\"signal\":\"com.quellor.navigation.Test.A\","
        "\"type\":\"signal\"}\n",
        queue->sent()[1]);
}

TEST_F(Dispatcher, SignalsWriteInvalidOnlyWhenSetAndLeaveNullArgsOut) {
    const MessageAddress address("PelliumBL", "com.quellor.navigation.Test", "Status");
    runner.run([&] {
        task->sendSignal(address, Json::Value(), true, queue->getConnectionId());
        task->sendSignal(address, Json::Value(3), false, queue->getConnectionId());
        task->sendSignalError(MessageAddress("", "qz.iface.adaptor.jsonws.Interface", "X"), 999, "",
                              queue->getConnectionId());
    });
    ASSERT_EQ(3u, queue->sent().size());
    EXPECT_EQ(
        "{\"component\":\"PelliumBL\",\"invalid\":true,\"signal\":\"com.quellor.navigation.Test."
        "Status\","
        "\"type\":\"signal\"}\n",
        queue->sent()[0]);
    EXPECT_EQ(
        "{\"args\":3,\"component\":\"PelliumBL\",\"signal\":\"com.quellor.navigation.Test.Status\","
        "\"type\":\"signal\"}\n",
        queue->sent()[1]);
    // A code outside the table goes out as GeneralError; empty component and description stay out.
    EXPECT_EQ(
        "{\"builtinError\":\"GeneralError\",\"signal\":\"qz.iface.adaptor.jsonws.Interface.X\","
        "\"type\":\"error\"}\n",
        queue->sent()[2]);
}

TEST_F(Dispatcher, BadInputOfEveryKindIsAnsweredAndTheConnectionServesOn) {
    std::string deep(5000, '[');
    deep += std::string(5000, ']');
    const std::string echo =
        "{\"type\":\"request\",\"component\":\"PelliumBL\",\"method\":\"com.quellor.navigation."
        "Test.Echo\",";
    struct Case {
        const char* name;
        std::string input;
        const char* answer;  // "builtinError" of the reply, "result", or "" for none
    } cases[] = {
        {"nesting beyond the reader's limit", deep, "MalformedMessage"},
        {"invalid UTF-8 in a name",
         "{\"type\":\"request\",\"method\":\"a\xff\xfe.b\",\"component\":\"PelliumBL\"}",
         "InvalidMethod"},
        {"control bytes", std::string("\x00\x01\x02", 3), "MalformedMessage"},
        {"number out of range", echo + "\"args\":1e999}", "MalformedMessage"},
        {"reply token out of range",
         "{\"type\":\"error\",\"component\":\"PelliumBL\",\"method\":\"a.b\",\"token\":1e300}", ""},
        {"boolean component",
         "{\"type\":\"register\",\"component\":true,\"signal\":\"com.quellor.navigation.Test."
         "Status\"}",
         "InvalidSignal"},
        {"two megabytes of args", echo + "\"args\":\"" + std::string(2 * 1024 * 1024, 'x') + "\"}",
         "result"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        queue->clear();
        receive(c.input, queue);
        receive(echo + "\"token\":\"after\"}", queue);
        const std::vector<std::string> sent = queue->sent();
        ASSERT_EQ(std::string(c.answer).empty() ? 1u : 2u, sent.size());
        for (const std::string& text : sent)
            EXPECT_TRUE(parseReply(text).isObject()) << text.substr(0, 80);
        if (sent.size() == 2) {
            const Json::Value first = parseReply(sent[0]);
            EXPECT_EQ(c.answer, first.isMember("builtinError") ? first["builtinError"].asString()
                                                               : first["type"].asString());
        }
        // Whatever came before, the same connection still gets its next reply.
        EXPECT_EQ("after", parseReply(sent.back())["token"].asString());
    }
}

// A text refused before any tree is made is not read for its line either: the line shows its
// start as sent and its size, or withholds them when a sensitive key stands in that start.
// (Read whole, the text with the key further on would be written anew with the value masked.)
TEST_F(Dispatcher, ARefusedTextIsLoggedByItsStartAsSent) {
    ASSERT_TRUE(addSensitiveKeys({"refusedTextPin"}));
    ScopedLogRecorder log;
    std::string values = "[1";
    // More than a message may hold, refused by the scan of its commas.
    for (std::size_t i = 0; i < WebsocketSettings().maxValues + 100; ++i) values += ",1";
    values += "]";
    const std::string start =
        "{ \"type\" : \"request\", \"component\" : \"PelliumBL\", \"method\" : "
        "\"com.quellor.navigation.Test.Echo\", \"token\" : 1, \"args\" : { ";
    const std::string pin = "\"refusedTextPin\" : \"4711\"";
    struct Case {
        const char* name;
        std::string text;
        std::string shown;  // what the line shows before the size
    } cases[] = {
        {"key after the start", start + "\"list\" : " + values + ", " + pin + " } }", ""},
        {"key in the start", start + pin + ", \"list\" : " + values + " } }",
         "(withheld: may hold sensitive values)"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.shown.empty()) c.shown = c.text.substr(0, 900) + "...";
        log->clear();
        queue->clear();
        receive(c.text, queue);
        ASSERT_EQ(1u, queue->sent().size());
        EXPECT_EQ("MalformedMessage", parseReply(queue->sent()[0])["builtinError"].asString());
        const std::string line = "invalid JSON object: " + c.shown + " (" +
                                 std::to_string(c.text.size()) + " bytes)";
        EXPECT_EQ(1u, log->count(base::log::LEVEL_WARN, line));
        for (const LogRecorder::Line& written : log->lines())
            EXPECT_EQ(std::string::npos, written.text.find("4711")) << written.text;
    }
}

// Every line that shows a peer's text shows a long one by its start as sent and its size: the
// text was read once, for the message, and is not read again for a line (read again, its value
// after the start would be written anew, masked). The VERBOSE line of every text too.
TEST_F(Dispatcher, APeersTextIsLoggedByItsStartAsSent) {
    ASSERT_TRUE(addSensitiveKeys({"loggedTextPin"}));
    const MessageLogAtVerbose verbose;
    ASSERT_TRUE(verbose.on);
    ScopedLogRecorder log;
    // The pin stands after the first 900 bytes.
    const std::string args = "\"args\" : { \"pad\" : \"" + std::string(1000, 'x') +
                             "\", \"loggedTextPin\" : \"4711\" } }";
    const std::string echo = "\"com.quellor.navigation.Test.Echo\"";
    const std::string status = "\"com.quellor.navigation.Test.Status\"";
    struct Case {
        const char* name;
        std::string text;
        std::string line;  // the start of the line before the text
        bool quoted;
    } cases[] = {
        {"unexpected result", "{ \"type\" : \"result\", \"component\" : \"PelliumBL\", "
                              "\"method\" : " + echo + ", \"token\" : 7, " + args,
         "unexpected result message: ", true},
        {"unexpected error", "{ \"type\" : \"error\", \"component\" : \"PelliumBL\", "
                             "\"signal\" : " + status + ", " + args,
         "unexpected result message: ", true},
        {"unreadable token", "{ \"type\" : \"result\", \"component\" : \"PelliumBL\", "
                             "\"method\" : " + echo + ", \"token\" : -1, " + args,
         "dropping reply with an unreadable token: ", true},
        {"unexpected signal", "{ \"type\" : \"signal\", \"component\" : \"PelliumBL\", "
                              "\"signal\" : " + status + ", " + args,
         "unexpected signal: ", false},
        {"component not a string", "{ \"type\" : \"register\", \"component\" : [ ], "
                                   "\"signal\" : " + status + ", " + args,
         "invalid JSON message: ", false},
        {"unpaired surrogate", "{ \"type\" : \"request\", \"component\" : \"PelliumBL\", "
                               "\"method\" : " + echo + ", \"token\" : 1, "
                               "\"odd\" : \"\\ud800\", " + args,
         "unpaired surrogate in a text: ", false},
    };
    const std::string connection = std::to_string(queue->getConnectionId());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.text.size(), 1000u);
        log->clear();
        receive(c.text, queue);
        const std::string shown =
            c.text.substr(0, 900) + "... (" + std::to_string(c.text.size()) + " bytes)";
        const std::string line = c.line + (c.quoted ? "\"" + shown + "\"" : shown);
        EXPECT_EQ(1u, log->count(base::log::LEVEL_WARN, line));
        EXPECT_EQ(1u, log->count(base::log::LEVEL_VERBOSE, "IN c=" + connection + ": " + shown));
        for (const LogRecorder::Line& written : log->lines())
            EXPECT_EQ(std::string::npos, written.text.find("4711")) << written.text;
    }
}

// A peer's names and texts reach the log with their control characters escaped, in every line
// that quotes them: no peer can end a line and write one of its own.
TEST_F(Dispatcher, NoPeerTextCanAddALineOfItsOwn) {
    const MessageLogAtVerbose verbose;
    ASSERT_TRUE(verbose.on);
    ScopedLogRecorder log;
    // As JSON escapes, which the names carry as raw characters once read, and as raw bytes of
    // a text that does not read.
    const std::string forged = "x\\nBLPersistencyManager::ERROR \\\"FORGED LINE\\\"\\r\\u2028\\u0001";
    const std::string shown = "x\\nBLPersistencyManager::ERROR \"FORGED LINE\"\\r\\u2028\\x01";
    struct Case {
        const char* name;
        std::string text;
        std::string line;
    } cases[] = {
        {"component of a request", "{\"type\":\"request\",\"component\":\"" + forged +
                                   "\",\"method\":\"com.quellor.navigation.Test.Echo\"}",
         "receiver not found (component=" + shown + ", interface=com.quellor.navigation.Test)"},
        {"interface of a request", "{\"type\":\"request\",\"component\":\"PelliumBL\","
                                   "\"method\":\"" + forged + ".Echo\"}",
         "receiver not found (component=PelliumBL, interface=" + shown + ")"},
        {"method without a dot", "{\"type\":\"request\",\"component\":\"PelliumBL\","
                                 "\"method\":\"" + forged + "\"}",
         "malformed method name: \"" + shown + "\""},
        {"signal of a registration", "{\"type\":\"register\",\"component\":\"PelliumBL\","
                                     "\"signal\":\"" + forged + ".Status\"}",
         "receiver not found (component=PelliumBL, signal=" + shown + ".Status)"},
        {"signal of a reply", "{\"type\":\"signal\",\"component\":\"PelliumBL\","
                              "\"signal\":\"" + forged + "\"}",
         "malformed signal name: \"" + shown + "\""},
        {"message type", "{\"type\":\"" + forged + "\",\"component\":\"PelliumBL\"}",
         "unsupported message type \"" + shown + "\""},
        {"a text that does not read", "{\"type\":\n\"request\"\r\n,",
         "invalid JSON object: {\"type\":\\n\"request\"\\r\\n,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->clear();
        receive(c.text, queue);
        EXPECT_EQ(1u, log->count(base::log::LEVEL_WARN, c.line));
        for (const LogRecorder::Line& written : log->lines()) {
            EXPECT_EQ(std::string::npos, written.text.find_first_of("\n\r\x01")) << written.text;
            EXPECT_EQ(std::string::npos, written.text.find("\xe2\x80\xa8")) << written.text;
        }
    }
}

// A flood of bad calls of every kind is answered call by call, but logs a bounded number of
// lines: of each kind the first ones, then few, each after dropped ones saying how many were
// left out.
TEST_F(Dispatcher, TheLogOfManyBadCallsStaysBounded) {
    ScopedLogRecorder log;
    const std::string bad[] = {
        "{\"type\":\"request\",",
        "{\"type\":\"request\",\"component\":\"PelliumBL\",\"method\":\"com.quellor.navigation."
        "Nope.Echo\",\"token\":1}",
        "{\"type\":\"request\",\"component\":\"PelliumBL\",\"method\":\"Echo\",\"token\":2}",
        "{\"type\":\"nonsense\"}",
        "{\"type\":\"register\",\"component\":\"PelliumBL\",\"signal\":\"a.Nope\"}",
        "{\"type\":\"result\",\"component\":\"PelliumBL\",\"method\":\"a.B\",\"token\":3}",
        "{\"type\":\"request\",\"component\":\"PelliumBL\",\"method\":\"com.quellor.navigation."
        "Test.Echo\",\"args\":\"\\udc00\",\"token\":4}",
    };
    constexpr std::size_t CALLS = 10000;
    std::size_t answersExpected = 0;
    for (std::size_t i = 0; i < CALLS; ++i) {
        const std::string& text = bad[i % (sizeof bad / sizeof bad[0])];
        if (text.find("\"result\"") == std::string::npos) ++answersExpected;
        EXPECT_TRUE(task->postIncomingMessage(text, queue));
        if (i % 500 == 0) runner.settle();
    }
    runner.settle();
    EXPECT_EQ(answersExpected, queue->sent().size());
    std::size_t bytes = 0;
    bool reported = false;
    for (const LogRecorder::Line& line : log->lines()) {
        bytes += line.text.size() + line.argument.size();
        reported = reported || line.argument.find("LimitExponentially") != std::string::npos;
    }
    // Each call logged about 100 bytes (a megabyte in all); of each of the seven kinds the
    // first lines and about one a second are a few kilobytes.
    EXPECT_LT(bytes, 60000u);
    EXPECT_TRUE(reported);
}

// A handler whose library call throws must not take the agent down.
class ThrowingHandler : public MethodMessageHandler {
public:
    explicit ThrowingHandler(Provider* owner) : m_Owner(owner) {}
    std::string getComponent() const override { return m_Owner->getComponent(); }
    std::string getInterface() const override { return m_Owner->getInterface(); }
    std::string getName() const override { return "Throw"; }
    bool processRequest(const Json::Value& args, const Json::Value&, uint32_t) override {
        return args["member"].asBool();  // operator[] throws on an array
    }

private:
    Provider* m_Owner;
};

TEST_F(Dispatcher, AHandlerThatThrowsIsAnsweredAndTheTaskGoesOn) {
    auto provider = addProvider("com.quellor.navigation.Throwing", true);
    provider->addMethodHandler("Throw", makeCounted<ThrowingHandler>(provider.get()));
    receive(
        "{\"type\":\"request\",\"component\":\"PelliumBL\",\"method\":\"com.quellor.navigation."
        "Throwing.Throw\","
        "\"args\":[1],\"token\":2}",
        queue);
    ASSERT_EQ(1u, queue->sent().size());
    const Json::Value reply = parseReply(queue->sent()[0]);
    EXPECT_EQ("GeneralError", reply["builtinError"].asString());
    EXPECT_EQ(2, reply["token"].asInt());
    queue->clear();
    receive(
        "{\"type\":\"request\",\"component\":\"PelliumBL\",\"method\":\"com.quellor.navigation."
        "Test.Echo\","
        "\"token\":3}",
        queue);
    ASSERT_EQ(1u, queue->sent().size());
    EXPECT_EQ("result", parseReply(queue->sent()[0])["type"].asString());
}

TEST_F(Dispatcher, RegisterAndUnregisterReachTheSignalHandlerWithTheConnection) {
    auto second = makeCounted<FakeQueue>();
    const uint32_t id = open(second);
    receive(
        "{\"type\":\"register\",\"component\":\"PelliumBL\",\"signal\":\"com.quellor.navigation."
        "Test.Status\","
        "\"forceSend\":true}",
        second);
    receive(
        "{\"type\":\"unregister\",\"component\":\"PelliumBL\",\"signal\":\"com.quellor.navigation."
        "Test.Status\"}",
        second);
    // Closing signs the connection out of every signal of every provider, quietly.
    runner.run([&] { EXPECT_TRUE(task->postCloseConnection(second)); });
    runner.settle();
    const std::string c = std::to_string(id);
    EXPECT_EQ((std::vector<std::string>{"in:" + c + ":force", "out:" + c + ":loud",
                                        "out:" + c + ":quiet"}),
              signals["com.quellor.navigation.Test"]->calls);
    EXPECT_EQ((std::vector<std::string>{"out:" + c + ":quiet"}),
              signals["com.quellor.navigation.Offline"]->calls);
    EXPECT_EQ(2u, second->sent().size());
    EXPECT_TRUE(queue->sent().empty());
}

}  // namespace
}  // namespace test
}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
