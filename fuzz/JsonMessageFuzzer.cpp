// The JSON message parser and dispatcher of the communication task: texts as a WebSocket peer
// sends them, on one connection, to a task that serves a provider with a method and a signal
// and that has a request and a subscription of its own waiting at that peer. Every input runs
// on a fresh connection, so that nothing of one input stays for the next.
//
// Checks beyond "no crash": every text the task sends back is one JSON object with a "type".

#include "FuzzSupport.h"

#include "TestProviders.h"
#include "TestSupport.h"

#include "jsonws/DefaultCommunicationTask.h"
#include "jsonws/InterfaceStatusProvider.h"
#include "jsonws/ResultHandlers.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace qz::iface::adaptor::jsonws;
using namespace qz::iface::adaptor::jsonws::test;

namespace {

class Answers : public IMethodCallResultHandler, public ISignalReceiveHandler {
public:
    void onResult(const Json::Value& args) override { m_Seen += args.size(); }
    void onCustomError(const Json::Value& error) override { m_Seen += error.size(); }
    void onBuiltinError(int code) override { m_Seen += static_cast<unsigned>(code); }
    void onSignal(const Json::Value& args) override { m_Seen += args.size(); }
    void onInvalid() override { ++m_Seen; }
    unsigned m_Seen = 0;
};

// Answers a sign-in and a loud sign-out with a signal, as a served attribute does.
class StatusHandler : public SignalMessageHandler {
public:
    explicit StatusHandler(Provider* owner) : m_Owner(owner) {}
    std::string getComponent() const override { return m_Owner->getComponent(); }
    std::string getInterface() const override { return m_Owner->getInterface(); }
    std::string getName() const override { return "Status"; }
    void signIn(uint32_t connection, bool forceSend) override {
        Json::Value args(Json::objectValue);
        args["forceSend"] = forceSend;
        m_Owner->sendSignal(makeAddress(), args, false, connection);
    }
    void signOut(uint32_t connection, bool quiet) override {
        if (!quiet) m_Owner->sendSignal(makeAddress(), Json::Value(), true, connection);
    }

private:
    Provider* m_Owner;
};

struct World {
    World() {
        task = std::make_unique<DefaultCommunicationTask>(
            qz::core::ResourcesBinder(testModel(), runner.agent()), 0);
        auto provider = makeCounted<TestProvider>("PelliumBL", "com.quellor.navigation.Test", true);
        provider->addMethodHandler("Echo", makeCounted<EchoHandler>(provider.get(), "Echo"));
        provider->addSignalHandler("Status", makeCounted<StatusHandler>(provider.get()));
        task->registerProvider(provider);
        auto offline =
            makeCounted<TestProvider>("PelliumBL", "com.quellor.navigation.Offline", false);
        offline->addMethodHandler("Echo", makeCounted<EchoHandler>(offline.get(), "Echo"));
        task->registerProvider(offline);
        task->registerProvider(makeCounted<InterfaceStatusProvider>(testModel()));
        runner.run([this] { task->start(); });
    }
    ~World() {
        runner.run([this] {
            task->stop();
            task.reset();
        });
    }

    RunningAgent runner;
    std::unique_ptr<DefaultCommunicationTask> task;
};

World* g_World = nullptr;

void checkReply(const std::string& text) {
    const Json::Value reply = parseReply(text);
    if (text.empty() || text.back() != '\n' || !reply.isObject() || !reply["type"].isString()) {
        std::fprintf(stderr, "the task sent a text that is no message: '%s'\n", text.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qzfuzz::quietLogging();
    g_World = new World();  // lives until exit: the agent thread serves every input
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    World& world = *g_World;
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto queue = makeCounted<FakeQueue>();
    auto answers = makeCounted<Answers>();
    world.task->postOpenConnection(queue);
    world.runner.run([&] {
        const uint32_t connection = queue->getConnectionId();
        world.task->sendRequest(answers, MessageAddress("Remote", "com.quellor.navigation.Peer", "Op"),
                                Json::Value(Json::objectValue), connection);
        world.task->registerSignal(answers,
                                   MessageAddress("Remote", "com.quellor.navigation.Peer", "Tick"),
                                   connection, true);
    });
    world.task->postIncomingMessage(text, queue);
    world.task->postCloseConnection(queue);
    world.runner.settle();
    for (const std::string& sent : queue->sent()) checkReply(sent);
    return 0;
}
