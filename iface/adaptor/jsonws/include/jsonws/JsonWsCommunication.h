#pragma once

// The deployable unit of the JSON-over-WebSocket transport (deploy type "JsonWsCommunication").
// While it provides its resources it reads section "interface" of the configuration, builds the
// communication task with its server and clients, registers the built-in interface-availability
// provider and publishes the task (a POINTER resource of JsonWsCommunicationTask, empty instance
// name) for the JSON provider managers, which register their providers while they connect.
// The task runs on a LoopAgent, whose thread is also the server's event loop. In a deployment
// that is the manager's own service agent (the factory builds it), one of the deployment's
// agents, so its watchdog and statistics see it. A manager on another kind of agent gives the
// task a loop of its own: start and finish run the task's on it and wait, and that loop ends
// with the manager.
//
// Keys of section "interface":
//   "json_port"                server port, default 22529; 0 creates no server
//   "json_address"             address the server binds to, default "127.0.0.1"
//   "json_remotes"             URLs "ws://host:port" to keep client connections to
//   "json_max_connections"     open connections the server accepts at once, default 128
//   "json_max_buffered_bytes"  unsent bytes after which a connection is closed, default 4 MiB
//   "json_max_message_size"    largest incoming message, default 8 MiB
//   "json_max_values"          values (members' values and elements) of one message, default
//                              1200000
//   "json_max_in_flight"       messages of one connection read and not yet processed or
//                              answered before the server stops reading it, default 128
//   "json_max_unfinished_bytes" what messages begun and not finished may hold over all the
//                              server's connections, default 32 MiB
//
// The server's socket is opened while the manager connects its resources, so that a port that
// is taken or an address that is not local fails the start of the deployment.

#include "application/Common.h"
#include "application/IManagerFactory.h"
#include "core/Agent.h"
#include "core/UniquePtr.h"
#include "jsonws/JsonWsCommunicationTask.h"

#include <memory>
#include <string>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

class JsonWsCommunication : public app::manager::Common {
public:
    explicit JsonWsCommunication(const core::ResourcesBinder& resources);
    ~JsonWsCommunication() override;

    void start() override;
    void finish() override;
    // Lets the task settle once; always drained.
    bool isDrained() override;
    void provideResources(app::manager::ConjunctionList& resources) override;
    // False when the server cannot listen.
    bool connectResources(app::deploy::DeployInfo& info) override;

    // Null until resources were provided.
    JsonWsCommunicationTask* getTask() const { return m_Task.get(); }

    // The transport's settings as configured in section "interface".
    static WebsocketSettings readSettings();

private:
    // Stops the task's agent and then lets go of the task.
    void releaseTask();

    // The task's agent (a LoopAgent, which its server runs on): the manager's own, or one of
    // the manager's (m_OwnLoop), started with the manager.
    core::Agent m_Loop;
    bool m_OwnLoop = false;
    bool m_LoopRunning = false;
    core::memory::pointer::unique::UniquePtr<JsonWsCommunicationTask> m_Task;
};

class ManagerFactoryJsonWsCommunication : public app::manager::IManagerFactory {
public:
    std::shared_ptr<app::manager::Common> create(const core::ResourcesBinder& binder) override;
    std::string getName() const override { return "JsonWsCommunication"; }
    bool isInternal() const override { return false; }
    // A gated LoopAgent: the manager and its task share it.
    core::exec::AgentProviderBase* createServiceAgent() const override;
};

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
