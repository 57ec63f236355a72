/*
 * Links the engine's horizon and traffic services to the CAN service and to VicsOnHorizon callers.
 * start() fetches the engine interfaces and connects; the subscriptions follow in
 * onConnectionChanged, and stop() undoes both. Position and branch events meet in a shared pair of
 * references, and a correction goes out only when the two agree. A VicsOnHorizon call is parked by
 * hold(), travels through the engine as a ticket, and is fetched back by take() in the matching
 * answer. The CAN proxy lives apart from that cycle: it comes through setProxy and is let go in
 * disconnectHost or the destructor.
 */
#include "adas/BLAdasController.h"

#include "common/LifecycleNumbers.h"
#include "config/Configuration.h"

#include <algorithm>
#include <typeinfo>

namespace bl {
namespace mgr {
namespace adas {

namespace {

namespace pellium = ::qz::sdk::com::quellor::pellium;
namespace navigation = ::qz::iface::mgr::com::quellor::navigation;

// The key names a switch in the section IVI_REG_ENABLE. No copy is kept here, so each new engine
// connection asks the configuration again.
bool enabled(const char* key) {
    return qz::base::config::Configuration::getSection("IVI_REG_ENABLE").getValue(key).asBool(0, true);
}

// The window around the vehicle in which a branch is corrected for, in horizon units.
constexpr double BEHIND = -500.0;
// Together with BEHIND this bounds the distance code: an offset just above -500 gives 0 and one
// just below 1000 gives 149, which fits a byte.
constexpr double AHEAD = 1000.0;
// Lies outside the codes 0 to 149 of a real branch, so it cannot be mistaken for a distance.
constexpr std::uint8_t NO_BRANCH = 255;

// Event kinds of a traffic message that VicsOnHorizon reports, and the kinds it reports them as.
constexpr std::uint32_t EVENT_KIND_FIRST = 128;
// Kind 128 is reported as 2 and kind 129 as 3; entries of other kinds are left out of the answer.
constexpr std::uint32_t EVENT_KIND_SECOND = 129;

}  // namespace

// The connector gets this object as its consumer, so the outcome of connect() arrives in
// onConnectionChanged. No engine interface is fetched yet; until start() the engine pointers stay
// null.
BLAdasController::BLAdasController(const qz::core::ResourcesBinder& binder,
                                   main::IInterfaceFactory* interfaceFactory,
                                   ILifecycleProvider* lifecycleProvider,
                                   guidance::IBLGuidanceController* guidanceController,
                                   pos::IBLPositionProvider* positionProvider)
    : Callback(binder.getModel(), binder.getAgent()),
      detail::EngineListeners(binder),
      m_lifecycleProvider(lifecycleProvider),
      m_interfaceFactory(interfaceFactory),
      m_log(typeid(BLAdasController)),
      m_connector(this, binder.getAgent()),
      m_intelligentSpeedAssist(binder, guidanceController, positionProvider) {
    // Registered before the first report, so that the initial state belongs to a client the
    // provider already has.
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->registerLifecycleClient(this);
    report(lcm::OPERATION_STATE_INITIAL);
}

// The sources of callbacks are cut first, while all members still exist; then the waiting calls
// and the signed-in registrations are ended, and the lifecycle provider is told last.
BLAdasController::~BLAdasController() {
    m_extCanMsgServiceProxy.clearAvailabilityCallback();
    m_connector.disconnect();
    if (m_copData6Registration != nullptr) m_copData6Registration->signOut();
    // Whatever the engine still owes is answered as not processed.
    m_pending.clear();
    m_trafficUpdate.cancelAll();
    m_errorInformation.cancelAll();
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->deregisterLifecycleClient(this);
}

// The run-time type's name, as the other clients name themselves.
const char* BLAdasController::getClientName() {
    const char* name = typeid(*this).name();
    // GCC can put a '*' in front of a type name as an internal mark; it is not part of the name
    // and is skipped.
    return *name == '*' ? name + 1 : name;
}

// The state is kept locally as well, so operationState() is right even without a lifecycle
// provider.
void BLAdasController::report(std::int32_t state) {
    m_operationState = state;
    if (m_lifecycleProvider != nullptr)
        m_lifecycleProvider->setClientOperationState(getClientName(), state);
}

// -- The CAN message service ----------------------------------------------------------------

void BLAdasController::setProxy(const qz::comm::DynamicProxy<ExtCanMsgService>& proxy) {
    // The callback is taken off the old proxy before the assignment replaces it; afterwards there
    // would be no handle left to clear it with.
    m_extCanMsgServiceProxy.clearAvailabilityCallback();
    m_extCanMsgServiceProxy = proxy;
    m_log.debug("setProxy");
    // The lambda holds a bare pointer to this controller, hence the guard bound to m_lifetime.
    // Passing the agent keeps the handler on the same agent as the rest of the controller, which
    // uses no locks.
    const bool registered = m_extCanMsgServiceProxy.setAvailabilityCallback(
        m_lifetime.weak().guard([this](bool available) { onExtCanMsgServiceAvailability(available); }),
        getAgent());
    if (!registered) m_log.warn("Failed to register connection status listener");
}

void BLAdasController::disconnectHost() {
    m_extCanMsgServiceProxy.clearAvailabilityCallback();
    // Forgotten first: the end this sign-out causes is not the service going away.
    auto* registration = m_copData6Registration;
    // onCancel compares its subscription with this member, so with null here it returns without
    // the warning about a cancelled subscription.
    m_copData6Registration = nullptr;
    if (registration != nullptr) registration->signOut();
}

// Only the arrival of the service is handled here. When a subscription ends, onCancel clears the
// pointer, and the next arrival then subscribes again.
void BLAdasController::onExtCanMsgServiceAvailability(bool available) {
    if (!available) return;
    // One subscription at a time: a second would pass every branch flag on twice.
    if (m_copData6Registration == nullptr) {
        m_copData6Registration =
            makeSubscription<ExtCanMsgService::NaviSignalCopData6Attribute>(m_extCanMsgServiceProxy);
    }
    // Handed over at each arrival, even if the subscription was kept, because the assistance has
    // to send all its values anew to a service that has come back.
    m_intelligentSpeedAssist.setProxy(m_extCanMsgServiceProxy);
    m_log.debug("ExtCanMsgService proxy connected");
}

void BLAdasController::onStatus(CopData6Subscription& subscription,
                                const ExtCanMsgService::NaviSignalCopData6Status& status) {
    // A status of a subscription that was already replaced or given up must not reach the engine.
    if (&subscription != m_copData6Registration) return;
    m_log.debug("NaviSignalCopData6Subscription BranchFlag: %d", static_cast<int>(status.u8BranchFlag));
    // Flags 1 and 2 pass unchanged; another value, such as 3, becomes 0.
    const std::uint8_t direction =
        status.u8BranchFlag == 1 || status.u8BranchFlag == 2 ? status.u8BranchFlag : 0;
    // The ticket is null because no caller waits: the three onLaneChange answers are only logged.
    // Before start() and after stop() there is no positioning input and the flag is dropped.
    if (m_posInput != nullptr) m_posInput->LaneChange(1, direction, 0, nullptr);
}

void BLAdasController::onCancel(CopData6Subscription& subscription) {
    if (&subscription != m_copData6Registration) return;
    m_log.warn("NaviSignalCopData6Subscription canceled");
    // Without this reset the next arrival of the service would believe a subscription still
    // exists, and no branch flag would come in again.
    m_copData6Registration = nullptr;
}

// -- Lifecycle ------------------------------------------------------------------------------

void BLAdasController::start() {
    // Without a factory the pointers stay null; the code that uses these services checks for that.
    if (m_interfaceFactory != nullptr) {
        m_posInput = m_interfaceFactory->getPosInput();
        m_adasBranch = m_interfaceFactory->getAdasBranch();
        m_adasTraffic = m_interfaceFactory->getAdasTraffic();
        m_trafficMessages = m_interfaceFactory->getTrafficMessages();
    }
    // All listeners are added before connect(). The type of the pointer passed to listenerFor
    // picks the matching listener base.
    m_connector.addListener(m_posInput, listenerFor(m_posInput));
    m_connector.addListener(m_adasBranch, listenerFor(m_adasBranch));
    m_connector.addListener(m_adasTraffic, listenerFor(m_adasTraffic));
    m_connector.addListener(m_trafficMessages, listenerFor(m_trafficMessages));
    // A missing CAN service does not hold up the start: its arrival is handled separately by the
    // availability callback.
    if (!m_extCanMsgServiceProxy.isAvailable()) m_log.warn("ExtCanMsgService proxy not available");
    m_log.debug("onStart: connect Listeners");
    m_connector.connect();
}

// Second half of the start, and also the place where a lost engine connection shows up. The client
// is reported as up only after the subscriptions have been requested and the speed assistance
// started.
void BLAdasController::onConnectionChanged(bool allConnected) {
    m_log.debug("onConnectionChanged: %s", allConnected ? "true" : "false");
    if (m_adasBranch == nullptr) m_log.debug("onConnectionChanged: m_adasBranch is empty!");
    if (allConnected) {
        if (m_adasBranch != nullptr && enabled("adas")) {
            m_adasBranch->subscribeCurrentPositionReference();
            m_adasBranch->subscribeCurrentBranches();
        }
        // The answer sets m_tiFieldsSupported. Until the first answer the flag is false and
        // GetTrafficInformation fails at once.
        if (m_trafficMessages != nullptr) m_trafficMessages->GetSupportedMessageFieldTypes(nullptr);
        // The switch covers the tile updates only; client, scope and link calls are forwarded
        // whatever its value.
        if (m_adasTraffic != nullptr && enabled("adas_traffic")) m_adasTraffic->subscribeTrafficUpdate();
        m_intelligentSpeedAssist.start();
        report(lcm::OPERATION_STATE_UP);
        return;
    }
    // This is the state of the whole system, not the one this controller last reported.
    const std::int32_t state =
        m_lifecycleProvider != nullptr ? m_lifecycleProvider->getSystemState() : 0;
    // While the system stops, losing the engine is expected and the regular stop() does the
    // cleaning up.
    if (state == lcm::OPERATION_STATE_STOPPING) return;
    m_log.error("Pellium was disconnected during state: %d stopping controller now!",
                static_cast<int>(state));
    // After this the engine pointers are null, and it takes a new start() to fetch them and
    // connect again.
    stop(0);
}

// Also reached from onConnectionChanged, so it may run twice; the second run finds null pointers
// and skips the unsubscribing. The CAN subscription is left alone here and ends in disconnectHost
// or the destructor.
void BLAdasController::stop(int emergency) {
    (void)emergency;
    report(lcm::OPERATION_STATE_STOPPING);
    // Unsubscribing needs the interfaces, so it comes before the disconnect and before the
    // pointers are cleared.
    if (m_adasBranch != nullptr) {
        m_adasBranch->unsubscribeCurrentPositionReference();
        m_adasBranch->unsubscribeCurrentBranches();
    }
    if (m_adasTraffic != nullptr) m_adasTraffic->unsubscribeTrafficUpdate();
    m_connector.disconnect();
    // From here on a new VicsOnHorizon call sees null and fails at once instead of being held for
    // an answer that cannot come.
    m_posInput = nullptr;
    m_adasBranch = nullptr;
    m_adasTraffic = nullptr;
    m_trafficMessages = nullptr;
    // No answer can come any more: the waiting callers learn it now.
    m_pending.clear();
    m_intelligentSpeedAssist.stop();
    report(lcm::OPERATION_STATE_DOWN);
}

// -- The horizon ----------------------------------------------------------------------------

void BLAdasController::onCurrentPositionReference(std::int32_t reference, double position) {
    m_log.debug("<- PL onCurrentPositionReference, reference: %d, position: %f", reference, position);
    // Stored before the comparison, so that a branch list arriving later can still be paired with
    // it. Example: position 7 comes while the branches are still those of reference 6, and nothing
    // is sent; when the branches of reference 7 arrive, they are used with this position.
    m_positionReference = reference;
    m_position = position;
    // Offsets are only comparable with a position of the same reference. The branch reference
    // starts at -1 and the position reference at 0, so a first position with reference 0 does not
    // match the still missing list.
    if (reference != m_branchReference) {
        m_log.debug("<- position reference not equal to branch reference! position reference: %d, "
                    "branch reference: %d",
                    m_positionReference, m_branchReference);
        return;
    }
    m_intelligentSpeedAssist.updateHorizon(m_branches, position);
    sendSelfPositioning(m_branches, position);
}

void BLAdasController::onCurrentPositionReferenceError() {
    // The last position and branch list stay in use; an error clears nothing.
    m_log.error("<- PL error onCurrentPositionReferenceError");
}

void BLAdasController::onCurrentBranches(std::int32_t reference, const std::vector<Branch>& branches) {
    m_log.debug("<- PL onCurrentBranches, reference: %d", reference);
    m_log.debug("BranchList (num=%zu):", branches.size());
    for (std::size_t i = 0; i < branches.size(); ++i) {
        m_log.debug(" Branch[%zu] : ", i);
        m_log.debug("linkID: %s", std::to_string(branches[i].m_LinkId).c_str());
    }
    m_branchReference = reference;
    // Copied, because later position events work on this list after the event that brought it has
    // returned.
    m_branches = branches;
    if (reference != m_positionReference) {
        m_log.debug("<- position reference not equal to branch reference! position reference: %d, "
                    "branch reference: %d",
                    m_positionReference, reference);
        return;
    }
    // Covers the case where the position came first; it would otherwise wait for the next position
    // event.
    sendSelfPositioning(m_branches, m_position);
}

void BLAdasController::onCurrentBranchesError() { m_log.error("<- PL error onCurrentBranchesError"); }

// Works on its arguments alone, without controller state. The first road branch in list order
// decides, whatever its distance; when it lies outside the window, no later one is tried. No road
// branch, or one outside the window, gives 255, 0, 0.
BLAdasController::SelfPositioning BLAdasController::selfPositioningOf(
    const std::vector<Branch>& branches, double position) {
    SelfPositioning result;
    result.distance = NO_BRANCH;
    std::vector<const Branch*> candidates;
    for (const Branch& branch : branches)
        if (branch.m_Kind == pellium::adas::BRANCH_KIND_ROAD) candidates.push_back(&branch);
    if (candidates.empty()) return result;
    const Branch& first = *candidates.front();
    const double d = first.m_Offset - position;
    // Both bounds are exclusive. Written as a negation, the test also rejects a NaN distance,
    // which must not reach the integer cast below.
    if (!(d > BEHIND && d < AHEAD)) return result;
    // Steps of 10 units with the vehicle at 50, the fraction cut off: 250 ahead gives 75, 0 gives
    // 50, 300 behind gives 20 and 999 ahead gives 149.
    result.distance = static_cast<std::uint8_t>(static_cast<int>(d / 10.0 + 50.0));
    const bool one = first.m_DirectionFlag1 != 0;
    const bool two = first.m_DirectionFlag2 != 0;
    // Only the first flag set gives 1, only the second gives 2; both or neither give 0.
    result.direction = one && !two ? 1 : (!one && two ? 2 : 0);
    // Counts all road branches of the list, including those beyond the window.
    result.flag = candidates.size() >= 2 ? 1 : 0;
    return result;
}

void BLAdasController::sendSelfPositioning(const std::vector<Branch>& branches, double position) {
    const SelfPositioning next = selfPositioningOf(branches, position);
    // Positions arrive far more often than the code changes, so equal corrections are not
    // repeated. The stored value starts as 0, 0, 0; a first result of "no branch" (255, 0, 0)
    // differs from it and is sent.
    if (next == m_lastSelfPositioning) return;
    m_log.debug("<- sendSelfPositioning: BranchDirection: %d, BranchDistance: %d, BranchFlag: %d",
                next.direction, next.distance, next.flag);
    // Kept only once on its way: while the service is away the correction is sent again with
    // the next horizon update.
    if (!m_extCanMsgServiceProxy.isAvailable()) return;
    // A null result means no request was made. The stored value then stays old, and the next
    // horizon event tries again.
    if (makeRequest<ExtCanMsgService::NaviMethSelfPositioningCorrectionOperation>(
            m_extCanMsgServiceProxy, {next.distance, next.direction, next.flag}) == nullptr)
        return;
    // Set as soon as the request is made, without waiting for the service's answer, which is only
    // logged.
    m_lastSelfPositioning = next;
}

// The LaneChange requests carry a null ticket, so there is no held call to finish in these three
// answers.
void BLAdasController::onLaneChange(Ticket) { m_log.debug("onLaneChange is called"); }
void BLAdasController::onLaneChangeError(Ticket) { m_log.error("onLaneChangeError occurred"); }
void BLAdasController::onLaneChangeNotProcessed(Ticket) {
    m_log.warn("onLaneChangeNotProcessed occurred");
}

// -- Pending calls --------------------------------------------------------------------------

template <class Record>
BLAdasController::Ticket BLAdasController::hold(const Call<Record>& call, std::uint32_t id) {
    // Each entry has its own heap object, so its address stays the same when the vector grows or
    // other entries are erased. The engine holds that address as the ticket.
    std::unique_ptr<PendingCall> pending(new PendingCall);
    pending->call = qz::comm::AnyCall(call);
    pending->id = id;
    // Read before the move below, which leaves the local pointer empty.
    Ticket ticket = pending.get();
    m_pending.push_back(std::move(pending));
    return ticket;
}

// The ticket is only compared, never dereferenced, so a ticket of another controller is harmless
// and yields an empty call. So does a second answer to the same ticket, as the entry is gone. An
// entry holding another record type stays in the list.
template <class Record>
BLAdasController::Call<Record> BLAdasController::take(Ticket ticket, std::uint32_t* id) {
    const auto found = std::find_if(m_pending.begin(), m_pending.end(),
                                    [ticket](const std::unique_ptr<PendingCall>& p) {
                                        return p.get() == ticket;
                                    });
    if (found == m_pending.end() || !(*found)->call.template holds<Record>()) return Call<Record>();
    // Call and id are copied out first, since the erase destroys the entry they live in.
    Call<Record> call = (*found)->call.template as<Record>();
    if (id != nullptr) *id = (*found)->id;
    m_pending.erase(found);
    return call;
}

// For the records that carry an error value, which are those of ClientRegister and SetUpdateScope;
// the other calls end through failCall.
template <class Record>
void BLAdasController::failWithError(Call<Record> call, std::int32_t value) {
    if (call.isEmpty()) return;
    call->m_Error.error = static_cast<decltype(call->m_Error.error)>(value);
    call.complete(Record::STATUS_ERROR);
}

// -- VicsOnHorizon --------------------------------------------------------------------------

// Without the engine service (before the start, after a stop) a call fails at once.
void BLAdasController::ClientRegister(Call<ClientRegisterRecord> call) {
    if (call.isEmpty()) return;
    // 0 is also the value for a request the engine did not process.
    if (m_adasTraffic == nullptr) return failWithError(call, 0);
    m_log.verbose("forward call ClientRegister to Pellium::AdasTraffic");
    // hold() runs while the argument is evaluated, so the entry exists before the engine sees the
    // ticket, even if the answer came straight away.
    m_adasTraffic->ClientRegister(hold(call, 0));
}

void BLAdasController::ClientUnregister(Call<ClientUnregisterRecord> call) {
    if (call.isEmpty()) return;
    if (m_adasTraffic == nullptr) return qz::comm::failCall(call);
    m_log.verbose("forward call ClientUnregister to Pellium::AdasTraffic");
    // Kept with the held call, because the engine's answers to this request bring only the ticket
    // and the log lines name the client.
    const std::uint32_t clientId = call->m_Argument.clientId;
    m_adasTraffic->ClientUnregister(clientId, hold(call, clientId));
}

void BLAdasController::SetUpdateScope(Call<SetUpdateScopeRecord> call) {
    if (call.isEmpty()) return;
    if (m_adasTraffic == nullptr) return failWithError(call, 0);
    m_log.verbose("forward call SetUpdateScope to Pellium::AdasTraffic");
    const SetUpdateScopeArg& argument = call->m_Argument;
    m_adasTraffic->SetUpdateScope(argument.clientId, argument.firstIds, argument.secondIds,
                                  hold(call, argument.clientId));
}

void BLAdasController::GetLinkTraffic(Call<GetLinkTrafficRecord> call) {
    if (call.isEmpty()) return;
    if (m_adasTraffic == nullptr) return qz::comm::failCall(call);
    m_log.verbose("forward call GetLinkTraffic to Pellium::AdasTraffic");
    m_adasTraffic->GetLinkTraffic(call->m_Argument.linkIds, hold(call, 0));
}

void BLAdasController::GetTrafficInformation(Call<GetTrafficInformationRecord> call) {
    if (call.isEmpty()) return;
    m_log.verbose("got call GetTrafficInformation");
    // Checked up front: without the three needed field types an answer could not be turned into a
    // result.
    if (!m_tiFieldsSupported || m_trafficMessages == nullptr) {
        m_log.error("Some TI fields not supported by Pellium::Traffic but needed");
        return qz::comm::failCall(call);
    }
    const std::uint32_t messageId = call->m_Argument.messageId;
    m_log.verbose("forward call getMessages to Pellium::Traffic with messageID: %u", messageId);
    // Exactly one message is asked for, and its id is held so that onGetMessages can compare it
    // with what comes back.
    m_trafficMessages->getMessages({messageId}, m_neededTiFields, hold(call, messageId));
}

void BLAdasController::signInTrafficUpdate(Registration<TrafficUpdateRecord> registration) {
    m_log.verbose("got signIn TrafficUpdateRegistration");
    // Registrations are independent of the engine connection: stop() leaves them in place, and
    // they end by a sign-out or in the destructor.
    m_trafficUpdate.signIn(registration);
}

void BLAdasController::signOutTrafficUpdate(TrafficUpdateRecord* record) {
    m_log.verbose("got signOut TrafficUpdateRegistration");
    m_trafficUpdate.signOut(record);
}

void BLAdasController::signInErrorInformation(Registration<ErrorInformationRecord> registration) {
    m_log.verbose("got signIn ErrorInformation");
    m_errorInformation.signIn(registration);
}

void BLAdasController::signOutErrorInformation(ErrorInformationRecord* record) {
    m_log.verbose("got signOut ErrorInformation");
    m_errorInformation.signOut(record);
}

// -- The engine's ADAS traffic --------------------------------------------------------------

void BLAdasController::onClientRegister(Ticket ticket, std::uint32_t clientId) {
    // take() is the filter in all these answers: an empty call means the ticket is not a waiting
    // one of this type, and the answer is ignored.
    Call<ClientRegisterRecord> call = take<ClientRegisterRecord>(ticket);
    if (call.isEmpty()) return;
    m_log.verbose("sending result from Pellium::AdasTraffic for ClientRegister with client id: %u",
                  clientId);
    qz::comm::succeedCall(call, ClientRegisterRes{clientId});
}

void BLAdasController::onClientRegisterError(Ticket ticket, std::int32_t code) {
    Call<ClientRegisterRecord> call = take<ClientRegisterRecord>(ticket);
    if (call.isEmpty()) return;
    m_log.warn("Error from Pellium::AdasTraffic onClientRegisterError with ErrorCode: %d", code);
    // The engine's code 0 becomes 1 and all other codes become 0.
    failWithError(call, code == 0 ? 1 : 0);
}

void BLAdasController::onClientRegisterNotProcessed(Ticket ticket) {
    Call<ClientRegisterRecord> call = take<ClientRegisterRecord>(ticket);
    if (call.isEmpty()) return;
    m_log.warn("Error from Pellium::AdasTraffic ClientRegisterNotProcessed");
    failWithError(call, 0);
}

void BLAdasController::onClientUnregister(Ticket ticket) {
    std::uint32_t clientId = 0;
    Call<ClientUnregisterRecord> call = take<ClientUnregisterRecord>(ticket, &clientId);
    if (call.isEmpty()) return;
    m_log.verbose("sending result for ClientUnregister for client id:%u", clientId);
    qz::comm::succeedCallNoResult(call);
}

void BLAdasController::onClientUnregisterError(Ticket ticket) {
    std::uint32_t clientId = 0;
    Call<ClientUnregisterRecord> call = take<ClientUnregisterRecord>(ticket, &clientId);
    if (call.isEmpty()) return;
    m_log.warn("Error from Pellium::AdasTraffic ClientUnregisterError for client id:%u", clientId);
    // The caller gets the same failure as for a request that was not processed; only the log tells
    // them apart.
    qz::comm::failCall(call);
}

void BLAdasController::onClientUnregisterNotProcessed(Ticket ticket) {
    std::uint32_t clientId = 0;
    Call<ClientUnregisterRecord> call = take<ClientUnregisterRecord>(ticket, &clientId);
    if (call.isEmpty()) return;
    m_log.warn("Error from Pellium::AdasTraffic ClientUnregisterNotProcessed for client id:%u",
               clientId);
    qz::comm::failCall(call);
}

void BLAdasController::onSetUpdateScope(Ticket ticket) {
    Call<SetUpdateScopeRecord> call = take<SetUpdateScopeRecord>(ticket);
    if (call.isEmpty()) return;
    m_log.verbose("sending result from Pellium::AdasTraffic for SetUpdateScope");
    qz::comm::succeedCallNoResult(call);
}

void BLAdasController::onSetUpdateScopeError(Ticket ticket, std::int32_t code) {
    std::uint32_t clientId = 0;
    Call<SetUpdateScopeRecord> call = take<SetUpdateScopeRecord>(ticket, &clientId);
    if (call.isEmpty()) return;
    m_log.warn("Error from Pellium::AdasTraffic SetUpdateScopeError for client id: %uwith ErrorCode: %d",
               clientId, code);
    // Engine codes 0 and 1 both become 1, code 2 stays 2, and the rest, for example 7, become 0.
    failWithError(call, code == 0 || code == 1 ? 1 : (code == 2 ? 2 : 0));
}

void BLAdasController::onSetUpdateScopeNotProcessed(Ticket ticket) {
    std::uint32_t clientId = 0;
    Call<SetUpdateScopeRecord> call = take<SetUpdateScopeRecord>(ticket, &clientId);
    if (call.isEmpty()) return;
    m_log.warn("Error from Pellium::AdasTraffic SetUpdateScopeNotProcessed for client id: %u", clientId);
    failWithError(call, 0);
}

void BLAdasController::onGetLinkTraffic(Ticket ticket,
                                        const std::vector<pellium::adas::LinkTraffic>& links) {
    Call<GetLinkTrafficRecord> call = take<GetLinkTrafficRecord>(ticket);
    if (call.isEmpty()) return;
    GetLinkTrafficRes result;
    // Links keep the engine's order. A link without segments still appears, with an empty message
    // list, and an empty answer is a success with no links.
    for (const pellium::adas::LinkTraffic& link : links) {
        MessagesOnLink converted;
        converted.linkId = link.m_LinkId;
        for (const pellium::adas::LinkTrafficSegment& s : link.m_Segments)
            converted.messages.push_back(
                {s.m_Value1, s.m_Value2, s.m_Value3, s.m_Value4, s.m_Value5, s.m_Value6});
        result.linkMessages.push_back(std::move(converted));
    }
    m_log.verbose("sending result for %u number of links",
                  static_cast<unsigned>(result.linkMessages.size()));
    qz::comm::succeedCall(call, result);
}

void BLAdasController::onGetLinkTrafficError(Ticket ticket) {
    Call<GetLinkTrafficRecord> call = take<GetLinkTrafficRecord>(ticket);
    if (call.isEmpty()) return;
    m_log.warn("Error from Pellium::AdasTraffic GetLinkTrafficError");
    qz::comm::failCall(call);
}

void BLAdasController::onGetLinkTrafficNotProcessed(Ticket ticket) {
    Call<GetLinkTrafficRecord> call = take<GetLinkTrafficRecord>(ticket);
    if (call.isEmpty()) return;
    m_log.warn("Error from Pellium::AdasTraffic GetLinkTrafficNotProcessed");
    qz::comm::failCall(call);
}

void BLAdasController::onTrafficUpdate(std::uint32_t clientId,
                                       const std::vector<pellium::adas::TileTrafficUpdate>& tiles) {
    // All tiles of one event travel in a single status. The client id goes with them, as one
    // attribute serves all the registered receivers.
    TrafficUpdateStatus status;
    status.clientId = clientId;
    for (const pellium::adas::TileTrafficUpdate& tile : tiles) {
        m_log.verbose("TrafficUpdate for tile %llu from Pellium",
                      static_cast<unsigned long long>(tile.m_TileId));
        status.tileChanges.push_back({tile.m_TileId, tile.m_Value1, tile.m_Value2});
    }
    m_log.verbose("sending TrafficUpdateStatus for client with id: %u", clientId);
    m_trafficUpdate.setValue(status);
}

void BLAdasController::onTrafficUpdateError() {
    // The attribute is not touched, so no new status goes out for an error.
    m_log.warn("Error from Pellium::AdasTraffic for TrafficUpdate attribute");
}

// -- The engine's traffic messages ----------------------------------------------------------

void BLAdasController::onGetSupportedMessageFieldTypes(Ticket, const std::vector<std::int32_t>& types) {
    // Assumes support and withdraws it at the first needed type that is missing: with 53 and 62 on
    // offer, 63 is not found and the flag ends false. The ticket is not looked at, since the list
    // describes the engine and not one request.
    m_tiFieldsSupported = true;
    for (std::int32_t needed : m_neededTiFields) {
        if (std::find(types.begin(), types.end(), needed) == types.end()) {
            m_log.error("At least one TI field not supported: %d", needed);
            m_tiFieldsSupported = false;
            return;
        }
    }
}

void BLAdasController::onGetSupportedMessageFieldTypesError(Ticket) {
    m_log.error("got onGetSupportedMessageFieldTypesError from from Pellium::Traffic");
    // An unknown answer counts as no support, so GetTrafficInformation fails early instead of
    // sending a request.
    m_tiFieldsSupported = false;
}

void BLAdasController::onGetSupportedMessageFieldTypesNotProcessed(Ticket) {
    m_log.error("got onGetSupportedMessageFieldTypesNotProcessed from from Pellium::Traffic");
    m_tiFieldsSupported = false;
}

void BLAdasController::onGetMessages(Ticket ticket,
                                     const std::vector<pellium::traffic::Message>& messages) {
    std::uint32_t id = 0;
    Call<GetTrafficInformationRecord> call = take<GetTrafficInformationRecord>(ticket, &id);
    if (call.isEmpty()) return;
    // One id was requested, so an empty list fails the call just as several messages do.
    if (messages.size() != 1) {
        m_log.error("Wrong result count for TrafficMessageID: %u", id);
        return qz::comm::failCall(call);
    }
    const pellium::traffic::Message& message = messages.front();
    if (message.id != id) {
        m_log.error("Wrong result ID:%u for request TrafficMessageID: %u", message.id, id);
        return qz::comm::failCall(call);
    }
    // Looked up before the loop because the values are read against the kinds by index; the loop
    // then does not depend on the order of the fields.
    const auto kinds = message.fields.find(FIELD_EVENT_KINDS);
    if (kinds == message.fields.end()) {
        m_log.error("Result TrafficMessageDetails does not contain type: EVENT_KIND_LIST for request "
                    "TrafficMessageID: %u",
                    id);
        return qz::comm::failCall(call);
    }
    // A field of another shape than the engine's lists and numbers reads as empty.
    static const std::vector<std::uint32_t> NONE;
    // Returns a reference, not a copy. The empty fallback is static so that this reference stays
    // valid after the lambda returns.
    auto listOf = [](const pellium::traffic::FieldValue& value) -> const std::vector<std::uint32_t>& {
        const auto* list = std::get_if<std::vector<std::uint32_t>>(&value);
        return list != nullptr ? *list : NONE;
    };
    const std::vector<std::uint32_t>& eventKinds = listOf(kinds->second);
    // Stays 0 when the message has no length field or the field does not hold a number.
    std::uint32_t trafficLength = 0;
    GetTrafficInformationRes result;
    result.messageId = id;
    for (const auto& field : message.fields) {
        switch (field.first) {
            case FIELD_TRAFFIC_LENGTH:
                if (const auto* length = std::get_if<std::uint32_t>(&field.second)) trafficLength = *length;
                break;
            // Already read above; the empty case keeps it from being logged as unknown.
            case FIELD_EVENT_KINDS:
                break;
            case FIELD_EVENT_VALUES: {
                const std::vector<std::uint32_t>& values = listOf(field.second);
                for (std::size_t i = 0; i < values.size(); ++i) {
                    // Kinds and values are parallel lists; a value without a kind at its index
                    // gets 0 and is skipped. Example: kinds 128, 5, 129 with three values give two
                    // entries, of kind 2 from the first value and kind 3 from the third.
                    const std::uint32_t kind = i < eventKinds.size() ? eventKinds[i] : 0;
                    std::uint32_t infoType = 0;
                    if (kind == EVENT_KIND_FIRST) infoType = 2;
                    if (kind == EVENT_KIND_SECOND) infoType = 3;
                    if (infoType == 0) continue;
                    Information information;
                    information.kind = infoType;
                    // The two low bytes are split and higher bits are ignored: 0x1234 gives 0x12
                    // here and 0x34 below.
                    information.codeHigh = static_cast<std::uint16_t>((values[i] >> 8) & 0xFF);
                    information.codeLow = static_cast<std::uint16_t>(values[i] & 0xFF);
                    result.information.push_back(information);
                }
                break;
            }
            default:
                m_log.warn("Received unknown TrafficMessageFieldType: %d", field.first);
                break;
        }
    }
    // Filled in after the loop, because the length field may come later than the values. The one
    // length applies to all entries.
    for (Information& information : result.information)
        information.length = static_cast<std::uint16_t>(trafficLength);
    m_log.verbose("TrafficAnnouncement parsed sending result for msgID: %u that contains %u "
                  "information traffic length: %u[m]",
                  id, static_cast<unsigned>(result.information.size()), trafficLength);
    // A message with no reportable event is still a success, with an empty information list.
    qz::comm::succeedCall(call, result);
}

void BLAdasController::onGetMessagesError(Ticket ticket) {
    std::uint32_t id = 0;
    Call<GetTrafficInformationRecord> call = take<GetTrafficInformationRecord>(ticket, &id);
    if (call.isEmpty()) return;
    m_log.warn("Getting MessageInformation from from Pellium::Traffic for TrafficMessageID: %u", id);
    // The caller learns only that the call failed; the message id goes to the log.
    qz::comm::failCall(call);
}

void BLAdasController::onGetMessagesNotProcessed(Ticket ticket) {
    std::uint32_t id = 0;
    Call<GetTrafficInformationRecord> call = take<GetTrafficInformationRecord>(ticket, &id);
    if (call.isEmpty()) return;
    m_log.warn("Not Processed request from from Pellium::Traffic for TrafficMessageID: %u", id);
    qz::comm::failCall(call);
}

}  // namespace adas
}  // namespace mgr
}  // namespace bl
