#include "jsonws/JsonWsCommunication.h"

#include "DefaultModel.h"
#include "config/Configuration.h"
#include "core/RefCountedPtr.h"
#include "jsonws/DefaultCommunicationTask.h"
#include "jsonws/InterfaceStatusProvider.h"
#include "jsonws/LoopAgent.h"

#include <future>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

namespace {
constexpr uint16_t DEFAULT_PORT = 22529;
constexpr const char* LOOP_NAME = "JsonWsLoop";

// Runs the function on the agent and waits for it; nothing runs when the agent refuses it. Before
// the agent runs, nothing else runs the task's jobs: the caller runs it.
void runOn(const core::Agent& agent, bool running, const std::function<void()>& function) {
    if (!running) {
        function();
        return;
    }
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    core::exec::Procedure procedure(
        [&function, &done](bool run) {
            if (run) function();
            done.set_value();
        },
        typeid(JsonWsCommunication));
    if (agent.post(procedure)) finished.wait();
}

const app::manager::FactoryRegistration registration(
    std::make_shared<ManagerFactoryJsonWsCommunication>());
}  // namespace

JsonWsCommunication::JsonWsCommunication(const core::ResourcesBinder& resources)
    : app::manager::Common(resources) {}

JsonWsCommunication::~JsonWsCommunication() {
    releaseTask();
}

void JsonWsCommunication::releaseTask() {
    // The task goes after its agent stopped; a loop of the deployment's set is stopped by the
    // deployment, before it lets go of its managers.
    if (m_Loop.isAvailable() && m_OwnLoop) {
        m_Loop.getImplementation()->stop();
        m_Loop.getImplementation()->join();
    }
    m_Task.reset();
    m_Loop = core::Agent();
    m_LoopRunning = false;
    m_OwnLoop = false;
}

void JsonWsCommunication::start() {
    if (!m_Task) return;
    if (!m_OwnLoop) {
        m_Task->start();  // this job runs on the task's agent already
        return;
    }
    if (!m_LoopRunning) m_LoopRunning = m_Loop.getImplementation()->start(LOOP_NAME);
    runOn(m_Loop, m_LoopRunning, [this] { m_Task->start(); });
}

void JsonWsCommunication::finish() {
    if (!m_Task) return;
    if (!m_OwnLoop)
        m_Task->stop();
    else
        runOn(m_Loop, m_LoopRunning, [this] { m_Task->stop(); });
}

bool JsonWsCommunication::isDrained() {
    if (m_Task) m_Task->idleStep();
    return true;
}

WebsocketSettings JsonWsCommunication::readSettings() {
    const base::config::Section& section = base::config::Configuration::getSection("interface");
    WebsocketSettings settings;
    settings.address = section.getValue("json_address").asString(0, settings.address);
    settings.maxConnections = section.getValue("json_max_connections")
                                  .asUInt(0, static_cast<uint32_t>(settings.maxConnections));
    settings.maxBufferedBytes = section.getValue("json_max_buffered_bytes")
                                    .asUInt64(0, static_cast<uint64_t>(settings.maxBufferedBytes));
    settings.maxMessageSize = section.getValue("json_max_message_size")
                                  .asUInt64(0, static_cast<uint64_t>(settings.maxMessageSize));
    settings.maxValues = section.getValue("json_max_values")
                             .asUInt64(0, static_cast<uint64_t>(settings.maxValues));
    settings.maxInFlight = section.getValue("json_max_in_flight")
                               .asUInt(0, static_cast<uint32_t>(settings.maxInFlight));
    if (settings.maxInFlight == 0) settings.maxInFlight = 1;
    settings.allowNonLoopback = section.getValue("json_allow_non_loopback").asBool(0, false);
    for (const std::string& origin : section.getValue("json_allowed_origins"))
        if (!origin.empty()) settings.allowedOrigins.push_back(origin);
    settings.idleTimeoutMs = section.getValue("json_idle_timeout_ms")
                                 .asUInt64(0, static_cast<uint64_t>(settings.idleTimeoutMs));
    settings.maxUnfinishedBytes =
        section.getValue("json_max_unfinished_bytes")
            .asUInt64(0, static_cast<uint64_t>(settings.maxUnfinishedBytes));
    return settings;
}

void JsonWsCommunication::provideResources(app::manager::ConjunctionList& resources) {
    const base::config::Section section = base::config::Configuration::getSection("interface");
    const uint16_t port = section.getValue("json_port").asUShort(0, DEFAULT_PORT);
    core::memory::Model* model = detail::orDefaultModel(getModel());
    releaseTask();
    // The task and its server share one thread, the loop's: a request is read, processed and
    // answered there without waking another thread. The deployment gives this manager a loop of
    // its set (the factory's service agent), which the task shares; a manager on another kind
    // of agent gets a loop of its own, run once the manager starts.
    if (dynamic_cast<LoopAgent*>(getAgent().getImplementation())) {
        m_Loop = getAgent();
    } else {
        m_Loop = core::Agent(new LoopAgent());
        m_OwnLoop = true;
    }
    const core::ResourcesBinder binder(model, m_Loop);

    using TaskPtr = core::memory::pointer::unique::UniquePtr<JsonWsCommunicationTask>;
    core::memory::Control* control = nullptr;
    DefaultCommunicationTask* object = TaskPtr::Block::create<DefaultCommunicationTask>(
        model, control, binder, port, readSettings());
    if (!object) return;
    m_Task = TaskPtr(object, control);

    for (const std::string& url : section.getValue("json_remotes")) m_Task->addClient(url);

    using core::memory::pointer::refcounted::RefCountedPtr;
    core::AutoPtr<Provider> status(RefCountedPtr<InterfaceStatusProvider>::create(model, model));
    m_Task->registerProvider(status);

    resources.emplace_back(
        app::manager::resourceName<JsonWsCommunicationTask>(),
        app::manager::PointerConjunction<JsonWsCommunicationTask>::unowned(m_Task.get()));
}

bool JsonWsCommunication::connectResources(app::deploy::DeployInfo&) {
    return !m_Task || m_Task->listen();
}

core::exec::AgentProviderBase* ManagerFactoryJsonWsCommunication::createServiceAgent() const {
    return new LoopAgent(true);
}

std::shared_ptr<app::manager::Common> ManagerFactoryJsonWsCommunication::create(
    const core::ResourcesBinder& binder) {
    return std::make_shared<JsonWsCommunication>(binder);
}

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
