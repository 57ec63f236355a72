#include "jsonws/JsonWsCommunication.h"

#include "DefaultModel.h"
#include "config/Configuration.h"
#include "core/RefCountedPtr.h"
#include "jsonws/DefaultCommunicationTask.h"
#include "jsonws/InterfaceStatusProvider.h"

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

namespace {
constexpr uint16_t DEFAULT_PORT = 22529;

const app::manager::FactoryRegistration registration(
    std::make_shared<ManagerFactoryJsonWsCommunication>());
}  // namespace

JsonWsCommunication::JsonWsCommunication(const core::ResourcesBinder& resources)
    : app::manager::Common(resources) {}

JsonWsCommunication::~JsonWsCommunication() {
    m_Task.reset();
}

void JsonWsCommunication::start() {
    if (m_Task) m_Task->start();
}

void JsonWsCommunication::finish() {
    if (m_Task) m_Task->stop();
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
    settings.maxInFlight = section.getValue("json_max_in_flight")
                               .asUInt(0, static_cast<uint32_t>(settings.maxInFlight));
    if (settings.maxInFlight == 0) settings.maxInFlight = 1;
    return settings;
}

void JsonWsCommunication::provideResources(app::manager::ConjunctionList& resources) {
    const base::config::Section section = base::config::Configuration::getSection("interface");
    const uint16_t port = section.getValue("json_port").asUShort(0, DEFAULT_PORT);
    core::memory::Model* model = detail::orDefaultModel(getModel());
    const core::ResourcesBinder binder(model, getAgent());

    using TaskPtr = core::memory::pointer::unique::UniquePtr<JsonWsCommunicationTask>;
    m_Task.reset();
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

std::shared_ptr<app::manager::Common> ManagerFactoryJsonWsCommunication::create(
    const core::ResourcesBinder& binder) {
    return std::make_shared<JsonWsCommunication>(binder);
}

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
