#pragma once

// Small providers and handlers whose answers show what reached them.

#include "jsonws/Provider.h"

#include <json/value.h>

#include <string>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {
namespace test {

class TestProvider : public Provider {
public:
    TestProvider(const std::string& component, const std::string& interface, bool connected)
        : Provider(component, interface) {
        setConnectedFlag(connected);
    }
    void setConnected(bool connected) { setConnectedFlag(connected); }
};

// Answers every request with its own args and token.
class EchoHandler : public MethodMessageHandler {
public:
    EchoHandler(Provider* owner, std::string name) : m_Owner(owner), m_Name(std::move(name)) {}
    std::string getComponent() const override { return m_Owner->getComponent(); }
    std::string getInterface() const override { return m_Owner->getInterface(); }
    std::string getName() const override { return m_Name; }
    bool processRequest(const Json::Value& args, const Json::Value& token,
                        uint32_t connection) override {
        ++calls;
        return m_Owner->sendResult(makeAddress(), args, token, connection);
    }
    int calls = 0;

private:
    Provider* m_Owner;
    std::string m_Name;
};

// Answers a sign-in with a signal that shows forceSend, a loud sign-out with one that shows it,
// and records every call as "in:<connection>:<force>" or "out:<connection>:<quiet>".
class RecordingSignalHandler : public SignalMessageHandler {
public:
    RecordingSignalHandler(Provider* owner, std::string name)
        : m_Owner(owner), m_Name(std::move(name)) {}
    std::string getComponent() const override { return m_Owner->getComponent(); }
    std::string getInterface() const override { return m_Owner->getInterface(); }
    std::string getName() const override { return m_Name; }
    void signIn(uint32_t connection, bool forceSend) override {
        calls.push_back("in:" + std::to_string(connection) + ":" + (forceSend ? "force" : "plain"));
        Json::Value args(Json::objectValue);
        args["forceSend"] = forceSend;
        m_Owner->sendSignal(makeAddress(), args, false, connection);
    }
    void signOut(uint32_t connection, bool quiet) override {
        calls.push_back("out:" + std::to_string(connection) + ":" + (quiet ? "quiet" : "loud"));
        if (quiet) return;
        Json::Value args(Json::objectValue);
        args["signedOut"] = true;
        m_Owner->sendSignal(makeAddress(), args, false, connection);
    }
    std::vector<std::string> calls;

private:
    Provider* m_Owner;
    std::string m_Name;
};

}  // namespace test
}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
