#pragma once

// The tables of cases the per-interface tests of a JSON provider run on the whole road (a
// ProviderWorld with the recording fake of the manager side): the texts the provider sends, the
// request table (each request read into the argument it issues, or refused as invalid with
// nothing issued), and the placeholders forced registrations get before any value. A test file
// holds only its interface's cases:
//
//     QZ_JSON_PROVIDER_CASES(navigation, EtcExtension);
//     Cases::expectRequests({{"count missing", "RequestEtcUsageDataHistoryList", "{\"startIndex\":1}"}});

#include "JsonText.h"
#include "ProviderWorld.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace qz::iface::adaptor::jsonws::test {

// The text with its first `from` replaced by `to`: a variant of a golden text.
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

template <class P, class Server>
struct ProviderCases {
    using World = ProviderWorld<P, Server>;
    using Lines = std::vector<std::string>;

    // The texts sent to a peer, compact as World::taken gives them; requests carry token 1.
    static std::string invalid(const std::string& op) {
        return "{\"builtinError\":\"InvalidArguments\"," + method(op) + ",\"token\":1,\"type\":\"error\"}";
    }
    static std::string done(const std::string& op, const std::string& args = "") {
        return "{" + (args.empty() ? "" : "\"args\":" + args + ",") + method(op) +
               ",\"token\":1,\"type\":\"result\"}";
    }
    // Empty args: a signal without "args", as events without fields are sent.
    static std::string signal(const std::string& name, const std::string& args, bool invalid) {
        return "{" + (args.empty() ? "" : "\"args\":" + args + ",") + "\"component\":\"PelliumBL\"," +
               (invalid ? "\"invalid\":true," : "") + "\"signal\":\"" + P::INTERFACE_NAME + "." + name +
               "\",\"type\":\"signal\"}";
    }

    // Answers the pending call of Tag with its default result and gives its argument as printed.
    template <class Tag>
    static std::string answered(World& world) {
        std::ostringstream printed;
        const bool answered = world.server.template answer<Tag>(1, [&](typename Tag::Record& record) {
            printValue(printed, record.m_Argument);  // beside the records, found by their namespace
            return true;
        });
        return answered ? printed.str() : "(no call)";
    }

    struct Request {
        const char* what;
        const char* method;
        std::string args;                             // the "args" member, or empty for none
        std::function<std::string(World&)> argument;  // null: the request must be refused
        std::string issuedWith = "";  // the argument as printed, or a part of it after "..."
        std::string resultArgs = "";  // of the default result
    };

    // Each request on one connection: refused as invalid with nothing issued, or issued with the
    // argument given and answered with the default result.
    static void expectRequests(const std::vector<Request>& cases) {
        World world;
        auto queue = world.open();
        for (const Request& c : cases) {
            SCOPED_TRACE(c.what);
            world.server.clearEvents();
            world.receive(queue,
                          world.request(c.method, (c.args.empty() ? "" : ",\"args\":" + c.args) + ",\"token\":1"));
            if (!c.argument) {
                EXPECT_EQ(Lines{invalid(c.method)}, World::taken(queue));
                EXPECT_TRUE(world.server.events().empty());
                continue;
            }
            const std::string printed = c.argument(world);
            if (c.issuedWith.rfind("...", 0) == 0) {
                EXPECT_NE(std::string::npos, printed.find(c.issuedWith.substr(3))) << printed;
            } else {
                EXPECT_EQ(c.issuedWith, printed);
            }
            world.settle();
            EXPECT_EQ(Lines{done(c.method, c.resultArgs)}, World::taken(queue));
        }
    }

    struct Placeholder {
        const char* signal;
        std::string args;  // of the placeholder, as written; empty for a signal without "args"
    };

    // A forced registration before any value gets the default value marked invalid, the very text.
    static void expectPlaceholders(World& world, const core::AutoPtr<FakeQueue>& queue,
                                   const std::vector<Placeholder>& cases) {
        for (const Placeholder& c : cases) {
            SCOPED_TRACE(c.signal);
            world.receive(queue, world.registration(c.signal, true));
            EXPECT_EQ(Lines{signal(c.signal, c.args, true)}, World::taken(queue));
        }
    }
    static void expectPlaceholders(const std::vector<Placeholder>& cases) {
        World world;
        expectPlaceholders(world, world.open(), cases);
    }

    // The same for the wire tests, whose texts are typed from the tables in any key order: each
    // whole signal compared as parsed.
    static void expectParsedPlaceholders(const std::vector<Placeholder>& cases) {
        World world;
        auto queue = world.open();
        for (const Placeholder& c : cases) {
            SCOPED_TRACE(c.signal);
            world.receive(queue, world.registration(c.signal, true));
            const auto replies = World::taken(queue);
            ASSERT_EQ(1u, replies.size());
            EXPECT_EQ(jsontext::parse(R"({"type":"signal","component":"PelliumBL","signal":")" +
                                      std::string(P::INTERFACE_NAME) + "." + c.signal + R"(","invalid":true)" +
                                      (c.args.empty() ? "" : ",\"args\":" + c.args) + "}"),
                      jsontext::parse(replies[0]));
        }
    }

    // The default result of GetVersion, which several interfaces share.
    static constexpr const char* DEFAULT_VERSION =
        R"({"apiVersion":{"MajorNum":0,"MinorNum":0,"MicroNum":0,"VersionString":""}})";

    struct Issued {
        const char* method;
        std::string args;             // the "args" member as typed, or empty for none
        bool issued;                  // false: refused as invalid
        std::string resultArgs = "";  // of the default result, or empty for a result without "args"
    };

    // Each request with token 2 against a fake that answers every call with the default result:
    // issued once and answered with the very result text, or the invalid-arguments error with
    // nothing issued.
    static void expectIssuedOrRefused(const std::vector<Issued>& cases) {
        using jsontext::parse;
        World world;
        world.server.setAutoAnswer(1);
        auto queue = world.open();
        for (const Issued& c : cases) {
            SCOPED_TRACE(std::string(c.method) + " " + c.args);
            world.server.clearEvents();
            world.receive(queue, world.request(c.method, (c.args.empty() ? "" : ",\"args\":" + c.args) +
                                                             ",\"token\":2"));
            const auto replies = World::taken(queue);
            ASSERT_EQ(1u, replies.size());
            const std::string method = std::string(P::INTERFACE_NAME) + "." + c.method;
            if (c.issued) {
                EXPECT_EQ(parse(R"({"type":"result","component":"PelliumBL","method":")" + method +
                                R"(","token":2)" + (c.resultArgs.empty() ? "" : ",\"args\":" + c.resultArgs) +
                                "}"),
                          parse(replies[0]));
                EXPECT_EQ(1u, world.server.events().size());
            } else {
                EXPECT_EQ(parse(R"({"type":"error","component":"PelliumBL","method":")" + method +
                                R"(","token":2,"builtinError":"InvalidArguments"})"),
                          parse(replies[0]));
                EXPECT_TRUE(world.server.events().empty());
            }
        }
    }

    struct Refused {
        const char* method;
        std::string args;  // the "args" member as typed
    };
    static void expectRefused(const std::vector<Refused>& cases) {
        std::vector<Issued> all;
        for (const Refused& c : cases) all.push_back({c.method, c.args, false});
        expectIssuedOrRefused(all);
    }

    template <class Operation>
    using ArgumentCheck = std::function<void(const typename Operation::Record::argument_type&)>;
    template <class Operation>
    using ResultFill = std::function<void(typename Operation::Record::result_type&)>;

    // One request as a peer types it (`rest` is what follows the method: the "args" member or
    // nothing), with token 3 on a fresh world, answered by the manager side with `fill`: `check`
    // sees the argument the manager side received. The one reply, parsed.
    template <class Operation>
    static Json::Value issued(const std::string& rest, const ArgumentCheck<Operation>& check,
                              const ResultFill<Operation>& fill = nullptr) {
        World world;
        auto queue = world.open();
        world.receive(queue, world.request(Operation::NAME, rest + ",\"token\":3"));
        bool arrived = false;
        world.server.template answer<Operation>(1, [&](typename Operation::Record& record) {
            arrived = true;
            if (check) check(record.m_Argument);
            if (fill) fill(record.m_Result);
            return true;
        });
        world.settle();
        EXPECT_TRUE(arrived) << Operation::NAME << " " << rest;
        const auto replies = World::taken(queue);
        if (replies.size() != 1) return Json::Value("no single reply");
        return jsontext::parse(replies[0]);
    }
    // The result text issued() gets; empty args: a result without "args", as every operation
    // with an empty result answers.
    static Json::Value result(const std::string& op, const std::string& args = "") {
        return jsontext::parse(R"({"type":"result","component":"PelliumBL","method":")" +
                               std::string(P::INTERFACE_NAME) + "." + op + R"(","token":3)" +
                               (args.empty() ? "" : ",\"args\":" + args) + "}");
    }
    // The request with these args reaches the manager side and is answered without "args".
    template <class Operation>
    static void expectIssued(const std::string& args, const ArgumentCheck<Operation>& check) {
        EXPECT_EQ(result(Operation::NAME), issued<Operation>(",\"args\":" + args, check)) << args;
    }

    // The provider's handlers are exactly those of the wiring table, so many of each, under the
    // interface's name.
    template <class Wiring>
    static void expectNameTable(std::size_t operations, std::size_t attributes, const char* interfaceName) {
        World world;
        world.template expectNameTable<Wiring>(operations, attributes);
        EXPECT_EQ(interfaceName, world.provider->getInterface());
    }

private:
    static std::string method(const std::string& op) {
        return "\"component\":\"PelliumBL\",\"method\":\"" + std::string(P::INTERFACE_NAME) + "." + op + "\"";
    }
};

}  // namespace qz::iface::adaptor::jsonws::test

// The names a test file of one interface's provider works with, inside namespace test: `mgr` and
// `fake` for the package's manager side and its recording fakes, `Cases` and its `World` and
// `Lines`, and the parse that fails the test on malformed text.
#define QZ_JSON_PROVIDER_CASES(package, Interface)                                                  \
    namespace mgr = ::qz::iface::mgr::com::quellor::package;                                        \
    namespace fake = ::qz::iface::testing::com::quellor::package;                                   \
    using Cases = ProviderCases<com::quellor::package::Interface##Provider, fake::Interface##FakeServer>; \
    using World = Cases::World;                                                                     \
    using Lines = Cases::Lines;                                                                     \
    using jsontext::parse
