// Construction, lifecycle and engine link of the location input controller, the operations it
// answers without serving them, and the current location.

#include "locationinput/BLLocationInputController.h"

#include "common/LifecycleNumbers.h"
#include "common/LocationDetailsLog.h"
#include "common/LogPrivacy.h"
#include "config/Configuration.h"
#include "destinationmemory/DestinationMemoryIds.h"

#include <typeinfo>

namespace bl {
namespace mgr {
namespace locationinput {

namespace {
namespace navigation = ::qz::iface::mgr::com::quellor::navigation;

// The instance number travels as the request's ticket, both ways.
int instanceOf(::qz::sdk::com::quellor::pellium::Ticket ticket) {
    // The ticket is a number carried in a pointer type and must not be dereferenced. The cast goes
    // through uintptr_t, which can hold any pointer value, and is then narrowed to int; instance
    // numbers are small, so none of them is cut. A ticket made from 3 comes back as 3.
    return static_cast<int>(reinterpret_cast<std::uintptr_t>(ticket));
}
}  // namespace

// The raw pointers are kept as given, and the destructor deletes none of them. The interface
// factory, destination memory, lifecycle and configuration providers may each be null: the code
// that uses them checks first and falls back or fails the call. The connector gets this object as
// its owner, so its reports arrive in onConnectionChanged.
BLLocationInputController::BLLocationInputController(const qz::core::ResourcesBinder& binder,
                                                     main::IInterfaceFactory* interfaceFactory,
                                                     ILifecycleProvider* lifecycleProvider,
                                                     dm::IBLDestinationMemory* destinationMemory,
                                                     IBLConfigurationProvider* configurationProvider)
    : IListenerAdaptor(binder),
      Callback(binder.getModel(), binder.getAgent()),
      m_interfaceFactory(interfaceFactory),
      m_destinationMemory(destinationMemory),
      m_configurationProvider(configurationProvider),
      m_lifecycleProvider(lifecycleProvider),
      m_logContext(typeid(BLLocationInputController)),
      m_connector(this, binder.getAgent()) {
    // Registration comes before the first state report, so the provider has been told of this
    // client before it receives a state under the client's name.
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->registerLifecycleClient(this);
    reportState(lcm::OPERATION_STATE_INITIAL);
}

// Takes down what can still call back into this object before the members go: first a running
// search time-out, then the engine link, and last the lifecycle registration. No state is reported
// from here; stop() does that.
BLLocationInputController::~BLLocationInputController() {
    if (m_updateCheckTimerSubscription != nullptr) m_updateCheckTimerSubscription->signOut();
    m_connector.disconnect();
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->deregisterLifecycleClient(this);
}

const char* BLLocationInputController::getClientName() {
    // typeid on the dereferenced this gives the dynamic type, which during construction and
    // destruction is this class itself. The text belongs to the type information and lives as long
    // as the program, so the returned pointer needs no owner.
    return typeid(*this).name();
}

void BLLocationInputController::reportState(std::int32_t state) {
    // The state is stored before the provider is told, and also when there is no provider, because
    // onConnectionChanged reads m_state to recognise a stop that is already under way.
    m_state = state;
    if (m_lifecycleProvider != nullptr) {
        m_lifecycleProvider->setClientOperationState(getClientName(), state);
    }
}

std::uint8_t BLLocationInputController::formBasedHandle() const {
    // Looks up with find, so a missing entry is not inserted. The result 0 means no usable
    // context: either none was created yet or the engine answered the creation with handle 0,
    // which is stored as such. Callers must test for 0 before they send anything.
    const auto it = m_locationInputHandles.find(INSTANCE_FORM_BASED);
    return it == m_locationInputHandles.end() ? 0 : it->second;
}

std::string BLLocationInputController::locale() const {
    // Without a configuration provider the language falls back to "eng". Otherwise the first part
    // of the provider's locale is used, read anew at each call, so a changed setting takes effect
    // without a restart.
    if (m_configurationProvider == nullptr) return "eng";
    return m_configurationProvider->getLocale().first;
}

// -- The search time-out --------------------------------------------------------------------

void BLLocationInputController::setTimerMgr(const qz::comm::DynamicProxy<TimerMgr>& timerMgr) {
    m_logContext.debug("[fun] BLLocationInputController::setTimerMgr");
    // Only the proxy is stored here. Whether the timer service can be reached is checked in
    // startSearchTimer, at the moment a time-out is needed.
    m_timerMgr = timerMgr;
}

// The subscription pointer doubles as the sign that a time-out is running: non-null means running,
// null means a new one may start. A configured time of 0 seconds switches the time-out off
// altogether.
void BLLocationInputController::startSearchTimer() {
    m_logContext.debug("[fun] BLLocationInputController::startTimer");
    // A running time-out is never extended by a later request.
    if (m_searchTimeOutSeconds == 0 || m_updateCheckTimerSubscription != nullptr) return;
    // A missing timer service does not stop the search. It goes on without a time limit, and the
    // caller is not told.
    if (!m_timerMgr.isAvailable()) {
        m_logContext.error("BLLocationInputController no timer manager: no search time-out");
        return;
    }
    // Seconds are turned into microseconds. The cast to 64 bits comes before the multiplication,
    // because a 32-bit product would overflow from 4295 seconds on. With 30 seconds the argument
    // is 30000000.
    const ::qz::iface::mgr::system::timer::TimerArgument argument{
        static_cast<std::int64_t>(m_searchTimeOutSeconds) * 1000000, 0};
    // The pointer is kept because onStatus and onCancel compare against it to tell the current
    // time-out from an earlier one.
    m_updateCheckTimerSubscription = makeSubscription<TimerMgr::TimerAttribute>(m_timerMgr, argument);
    m_logContext.debug("BLLocationInputController Start Search address timeOut, delay (s): %u",
                       m_searchTimeOutSeconds);
}

// May be called at any time, also when nothing is running. Clearing the pointer after signing out
// is what lets the next startSearchTimer begin a fresh time-out; left set, it would block every
// later one.
void BLLocationInputController::stopSearchTimer() {
    m_logContext.debug("[fun] BLLocationInputController::stopTimer");
    if (m_updateCheckTimerSubscription == nullptr) return;
    m_updateCheckTimerSubscription->signOut();
    m_updateCheckTimerSubscription = nullptr;
    m_logContext.debug("BLLocationInputController::stopTimer Search address timeOut");
}

void BLLocationInputController::onStatus(TimerSubscription& subscription,
                                         const ::qz::iface::mgr::system::timer::TimerStatus&) {
    m_logContext.debug("[fun] BLLocationInputController::onStatus");
    // Compared by address: a late status from a time-out that was already stopped must not end the
    // search running now. After a stop the member is null, which no subscription's address equals,
    // so such a status is dropped too.
    if (&subscription != m_updateCheckTimerSubscription) {
        m_logContext.error("BLLocationInputController invalid timer subscription at onStatus()");
        return;
    }
    searchTimeOut();
}

// The subscription is ended from the other side, so there is nothing to sign out and clearing the
// pointer is enough. The search is not treated as timed out; it simply loses its limit, and a
// later startSearchTimer can set a new one.
void BLLocationInputController::onCancel(TimerSubscription& subscription) {
    m_logContext.debug("[fun] BLLocationInputController::onCancel ");
    if (&subscription != m_updateCheckTimerSubscription) {
        m_logContext.error("BLLocationInputController timer subscription");
        return;
    }
    m_logContext.debug(
        "BLLocationInputController TimerSubscription onCancel:m_updateCheckTimerSubscription");
    m_updateCheckTimerSubscription = nullptr;
}

void BLLocationInputController::searchTimeOut() {
    m_logContext.debug("[fun] BLLocationInputController:: SearchTimeOut");
    // The timer is stopped first, whatever the outcome below, so that the next search finds no
    // subscription left over and gets its own full time.
    stopSearchTimer();
    m_logContext.error("m_haveSearchResult: %d m_searchStatus: %s", m_haveSearchResult ? 1 : 0,
                       criterionLabel(m_searchStatus).c_str());
    // Either sign is enough: a result has arrived, or the engine has reported the search finished.
    // StartFormHierarchicalAddressInput clears both before it starts the timer, so what is seen
    // here belongs to the input that is being timed.
    if (m_haveSearchResult || m_searchStatus == engine::SEARCH_FINISHED) {
        m_AddressElementsLocationInfos.isSearchTimeOut = false;
        return;
    }
    // The flag has to be true before publishAddressElements runs, so that the publication is made
    // in the timed-out state. It stays set afterwards; the next hierarchical input resets it.
    m_AddressElementsLocationInfos.isSearchTimeOut = true;
    publishAddressElements();
    m_logContext.error("Search address timeout");
}

// -- Lifecycle and engine link --------------------------------------------------------------

void BLLocationInputController::start() {
    m_logContext.debug("<- LC start");
    // A missing entry counts as 0. The number goes into the enumeration by a plain cast further
    // down, so the configuration has to use the enumeration's own numbers.
    const std::uint32_t availability = qz::base::config::Configuration::getSection("IVI").getUInt(
        "online_service_availability", 0);
    m_logContext.debug("<- BL OnlineSearchAvailability [%u]", availability);
    m_logContext.debug("-> MW LocationOnlineSearchAvailability [%u]", availability);
    LocationOnlineSearchAvailabilityRecord::status_type value;
    value.onlineServiceAvailability =
        static_cast<navigation::InfoTypes::OnlineServiceAvailability>(availability);
    // Published before the engine is looked up, so the HMI learns the availability even when the
    // start ends early below for lack of an engine service.
    setAttributeLocationOnlineSearchAvailability(value);

    // Fetched anew at each start. The pointer is the guard the other methods rely on: a null value
    // makes stop() skip the engine part and the geocoding requests fail.
    m_locationInputService =
        m_interfaceFactory != nullptr ? m_interfaceFactory->getLocationInput() : nullptr;
    if (m_locationInputService == nullptr) {
        // Without the engine's address input the controller stays below UP.
        m_logContext.error("start: addr::LocationInput not available");
        return;
    }
    // The listener is added before connecting so that no answer is missed. Reaching the end of
    // start() does not mean UP yet: that state is reported from onConnectionChanged once
    // everything is connected.
    m_connector.addListener(m_locationInputService, this);
    m_connector.connect();
}

// Carries the second half of start() and handles a lost link. A complete connection leads to the
// subscriptions and then to UP; a lost one runs the same stop() as a request from the lifecycle.
void BLLocationInputController::onConnectionChanged(bool allConnected) {
    m_logContext.debug("onConnectionChanged: %s", allConnected ? "true" : "false");
    if (!allConnected) {
        // stop() disconnects the link itself, and that can be reported here as a lost connection.
        // Because stop() sets STOPPING beforehand, this check ends the matter; without it stop()
        // would be entered again from within itself.
        if (m_state == lcm::OPERATION_STATE_STOPPING || m_state == lcm::OPERATION_STATE_DOWN) return;
        stop(0);
        return;
    }
    // subscribeNotifications dereferences the service without a check of its own, so a null
    // pointer has to be caught here.
    if (m_locationInputService == nullptr) return;
    subscribeNotifications();
    // UP comes after the subscriptions, so whoever reacts to this state finds the controller
    // already listening to the engine.
    reportState(lcm::OPERATION_STATE_UP);
}

void BLLocationInputController::stop(int emergency) {
    (void)emergency;
    m_logContext.debug("<- LC stop");
    // STOPPING must be set before the link is touched, since onConnectionChanged uses it to ignore
    // the disconnection caused below.
    reportState(lcm::OPERATION_STATE_STOPPING);
    if (m_locationInputService != nullptr) {
        // The subscriptions are given back while the link still stands; after the disconnect the
        // calls would have no connected engine to go to. When start() found no service, both steps
        // are skipped and just the states are reported.
        unsubscribeNotifications();
        m_connector.disconnect();
    }
    reportState(lcm::OPERATION_STATE_DOWN);
}

void BLLocationInputController::onSessionHandleChanged(std::uint8_t sessionHandle) {
    m_logContext.debug("<- LC onSessionHandleChanged - sessionHandle:%u", sessionHandle);
    // Requests read this member when they are sent, so a new session applies from the next request
    // on. The value 0 stands for no session, and the address requests fail their call while it is
    // set.
    m_sessionHandle = sessionHandle;
}

// The caller must have made sure that the service pointer is set. The engine's results arrive
// through these notifications, while the answer to a single request merely says whether it was
// accepted. A notification added here needs its counterpart in unsubscribeNotifications.
void BLLocationInputController::subscribeNotifications() {
    engine::LocationInput& service = *m_locationInputService;
    service.subscribeContentUpdated();
    service.subscribeCurrentSelectionCriterion();
    service.subscribeSearchResultList();
    service.subscribeSearchStatus();
    service.subscribeSpellResult();
    service.subscribeCharacterOffsetsInResultList();
    service.subscribeReverseAddressCompletionResultList();
    service.subscribeMatchAddressResultList();
}

// Mirrors subscribeNotifications entry by entry and has the same precondition: the service pointer
// must not be null.
void BLLocationInputController::unsubscribeNotifications() {
    engine::LocationInput& service = *m_locationInputService;
    service.unsubscribeContentUpdated();
    service.unsubscribeCurrentSelectionCriterion();
    service.unsubscribeSearchResultList();
    service.unsubscribeSearchStatus();
    service.unsubscribeSpellResult();
    service.unsubscribeCharacterOffsetsInResultList();
    service.unsubscribeReverseAddressCompletionResultList();
    service.unsubscribeMatchAddressResultList();
}

// -- Engine answers that are only logged ----------------------------------------------------

void BLLocationInputController::onCreateLocationInput(Ticket ticket,
                                                      engine::LocationInputHandle handle) {
    // The ticket tells which request wanted this context. The handle is stored under that
    // instance, and the request that was waiting in the members is sent now; its call was already
    // completed when the creation was asked for.
    const int instance = instanceOf(ticket);
    m_logContext.debug("<- PL onCreateLocationInput (LIH=%u)", handle);
    m_logContext.debug(" BL instance: %d", instance);
    // This range test needs the geocoding instances to be numbered without a gap, from the
    // location details up to the coordinates of an address. An instance added between them also
    // needs a case in sendGeocodingRequest.
    if (instance >= INSTANCE_LOCATION_DETAILS && instance <= INSTANCE_COORDINATES_FROM_ADDRESS) {
        m_locationInputHandles[instance] = handle;
        // A 0 has already been stored at this point. That does no harm: the lookups treat 0 like a
        // missing entry, so the next request asks for a context again.
        if (handle == 0) {
            m_logContext.error(instance <= INSTANCE_POST_CODE ? " no locationDetailsInstanceHandle"
                                                              : " no locationInputInstanceHandle");
            return;
        }
        sendGeocodingRequest(instance, handle);
        return;
    }
    // This number exists only as a ticket. The context is stored as the form-based one, because
    // both kinds of input share it; the separate ticket just says that an address is waiting in
    // m_currentAddressList and has to be sent instead of the empty one below.
    if (instance == INSTANCE_HIERARCHICAL) {
        m_locationInputHandles[INSTANCE_FORM_BASED] = handle;
        if (handle == 0) {
            m_logContext.error(" no locationInputInstanceHandle");
            return;
        }
        sendHierarchicalAddress(handle, true);
        return;
    }
    if (instance != INSTANCE_FORM_BASED) {
        // Every listener hears every creation: the speech dialogue's, at every start, is not ours.
        m_logContext.debug(" cannot associate with a request");
        return;
    }
    m_locationInputHandles[instance] = handle;
    if (handle == 0) {
        m_logContext.error(" no locationInputInstanceHandle");
        return;
    }
    m_logContext.debug(" initially set empty address in PL");
    m_logContext.debug("-> [PL:SetAddress] (SH=%u, empty AddressList)", m_sessionHandle);
    // A fresh form-based context starts from an empty address. No instance needs to travel back
    // here, since onSetAddress ignores its ticket, so a null ticket is passed.
    m_locationInputService->setAddress(m_sessionHandle, handle, engine::AddressList(), nullptr);
}

// Nothing is stored for the instance, so its next request finds no handle and asks for the context
// again. The HMI call has been completed before this point and cannot be failed any more.
void BLLocationInputController::onCreateLocationInputError(Ticket ticket, std::int32_t errCode) {
    m_logContext.error("<- PL error onCreateLocationInputError (errCode=%d)", errCode);
    m_logContext.debug(" BL instance: %d", instanceOf(ticket));
}

void BLLocationInputController::onCreateLocationInputNotProcessed(Ticket ticket) {
    m_logContext.error("<- PL error onCreateLocationInputNotProcessed");
    m_logContext.debug(" BL instance: %d", instanceOf(ticket));
}

// A new address makes the engine's previous result list meaningless. Setting total size, offset
// and window size to 0 together keeps later code from asking for rows of the old list.
void BLLocationInputController::onSetAddress(Ticket) {
    m_logContext.debug("<- PL onSetAddress");
    m_logContext.debug(" the address has been set successfully in PL");
    m_logContext.debug(" invalidating previous result list internally");
    m_resultListTotalSize = m_resultListWindowOffset = m_resultListWindowSize = 0;
}

// Here and in the next four answers the engine merely confirms that it took the request. The
// outcome follows through the subscribed notifications, so no state changes here.
void BLLocationInputController::onSetSelectionCriterion(Ticket) {
    m_logContext.debug("<- PL onSetSelectionCriterion");
    m_logContext.debug(" current SelCrit has been set successfully in PL");
}
void BLLocationInputController::onSpell(Ticket) {
    m_logContext.debug("<- PL onSpell");
    m_logContext.debug(" the speller string has been set successfully in PL");
}
void BLLocationInputController::onSearch(Ticket) {
    m_logContext.debug("<- PL onSearch");
    m_logContext.debug(" the search has been accepted successfully in PL");
}
void BLLocationInputController::onRequestListUpdate(Ticket) {
    m_logContext.debug("<- PL onRequestListUpdate");
    m_logContext.debug(" the request has been accepted successfully in PL");
}
void BLLocationInputController::onSelectEntry(Ticket) {
    m_logContext.debug("<- PL onSelectEntry");
    m_logContext.debug(" the entry has been selected successfully in PL");
}
void BLLocationInputController::onCurrentSelectionCriterionError() {
    m_logContext.error("<- PL onCurrentSelectionCriterionError");
}
// The search time-out is left running on purpose of the flow: if no status or result follows,
// searchTimeOut still ends the wait for the HMI.
void BLLocationInputController::onSearchStatusError() {
    m_logContext.error("<- PL onSearchStatusError");
}
void BLLocationInputController::onSpellResultError() {
    m_logContext.error("<- PL onSpellResultError");
}
void BLLocationInputController::onSearchResultListError() {
    m_logContext.error("<- PL onSearchResultListError");
}
void BLLocationInputController::onCharacterOffsetsInResultListError() {
    m_logContext.error("<- PL onCharacterOffsetsInResultListError");
}
void BLLocationInputController::onContentUpdatedError() {
    m_logContext.error("<- PL error onContentUpdatedError");
}

void BLLocationInputController::onDeleteLocationInput(Ticket) {
    m_logContext.debug("<- PL not implemented - onDeleteLocationInput");
}
void BLLocationInputController::onDeleteLocationInputError(Ticket, std::int32_t) {
    m_logContext.error("<- PL error onDeleteLocationInputError");
}
void BLLocationInputController::onDeleteLocationInputNotProcessed(Ticket) {
    m_logContext.error("<- PL error onDeleteLocationInputNotProcessed");
}
// A refused address leaves the result list window as it was, since the reset happens in
// onSetAddress alone.
void BLLocationInputController::onSetAddressError(Ticket, std::int32_t) {
    m_logContext.error("<- PL error onSetAddressError");
}
void BLLocationInputController::onSetAddressNotProcessed(Ticket) {
    m_logContext.error("<- PL error onSetAddressNotProcessed");
}
void BLLocationInputController::onSetSelectionCriterionError(Ticket, std::int32_t) {
    m_logContext.error("<- PL error onSetSelectionCriterionError");
}
void BLLocationInputController::onSetSelectionCriterionNotProcessed(Ticket) {
    m_logContext.error("<- PL error onSetSelectionCriterionNotProcessed");
}
void BLLocationInputController::onSpellError(Ticket, std::int32_t) {
    m_logContext.error("<- PL onSpellError");
}
void BLLocationInputController::onSpellNotProcessed(Ticket) {
    m_logContext.error("<- PL onSpellNotProcessed");
}
// As with a status error, no state is touched, and a time-out that is running goes on and ends the
// input.
void BLLocationInputController::onSearchError(Ticket, std::int32_t) {
    m_logContext.error("<- PL onSearchError");
}
void BLLocationInputController::onSearchNotProcessed(Ticket) {
    m_logContext.error("<- PL onSearchNotProcessed");
}
void BLLocationInputController::onRequestListUpdateError(Ticket, std::int32_t) {
    m_logContext.error("<- PL onRequestListUpdateError");
}
void BLLocationInputController::onRequestListUpdateNotProcessed(Ticket) {
    m_logContext.error("<- PL onRequestListUpdateNotProcessed");
}
void BLLocationInputController::onSelectEntryError(Ticket, std::int32_t) {
    m_logContext.error("<- PL onSelectEntryError");
}
void BLLocationInputController::onSelectEntryNotProcessed(Ticket) {
    m_logContext.error("<- PL onSelectEntryNotProcessed");
}
void BLLocationInputController::onGetListDetailsError(Ticket, std::int32_t) {
    m_logContext.error("<- PL onGetListDetailsError");
}
void BLLocationInputController::onGetListDetailsNotProcessed(Ticket) {
    m_logContext.error("<- PL onGetListDetailsNotProcessed");
}

// -- Operations answered without being served -----------------------------------------------

template <class Record>
void BLLocationInputController::notImplemented(Call<Record>& call, const char* operation) {
    // The call is completed as a success without a result, so the caller is not left waiting; that
    // the operation does nothing can be seen in the log alone. The template has to stand before
    // the macro lines below, which instantiate it.
    m_logContext.debug("<- MW ERROR: %s not implemented", operation);
    qz::comm::succeedCallNoResult(call);
}

// Unlike the operations below, this one has a result to fill, so it cannot use notImplemented. The
// caller receives version 0.0.0 with an empty text.
void BLLocationInputController::GetVersion(Call<GetVersionRecord> call) {
    GetVersionRecord::result_type result;
    result.apiVersion.MajorNum = 0;
    result.apiVersion.MinorNum = 0;
    result.apiVersion.MicroNum = 0;
    result.apiVersion.VersionString.clear();
    m_logContext.debug("<- MW ERROR: GetVersion not implemented");
    qz::comm::succeedCall(call, result);
}

// Op##Record joins the operation's name to its argument type and #Op turns it into the text for
// the log: SetLocationWithPoiData becomes a method taking Call<SetLocationWithPoiDataRecord>. To
// serve one of these operations, take its line out of the list and write the method; keeping both
// would define it twice.
#define QZ_NOT_SERVED(Op) \
    void BLLocationInputController::Op(Call<Op##Record> call) { notImplemented(call, #Op); }
QZ_NOT_SERVED(SetLocationWithWaypointIndex)
QZ_NOT_SERVED(SetLocationWithPoiData)
QZ_NOT_SERVED(RequestAddressDetailsForCoordinate)
QZ_NOT_SERVED(SetAllowPositionBasedDistanceAndDirectionUpdates)
QZ_NOT_SERVED(RequestAddressFormatForAvailableCountries)
QZ_NOT_SERVED(RequestAddressesNearPosition)
QZ_NOT_SERVED(UpdateParkingSettings)
QZ_NOT_SERVED(DenyMotorwayUsageInCurrentLocation)
QZ_NOT_SERVED(RequestLastSelectedAddressElements)
QZ_NOT_SERVED(SelectFromLastSelectedAddressElements)
QZ_NOT_SERVED(ClearAddressCategory)
QZ_NOT_SERVED(LeaveFormBasedAddressInput)
#undef QZ_NOT_SERVED

// -- The current location -------------------------------------------------------------------

const char* BLLocationInputController::locationTypeName(std::int32_t type) {
    // The position in the table is the enumeration's number, so order and bound must change
    // together with the enumeration. Type 1 gives "ADDRESS"; 3 or a negative number gives an empty
    // text instead of reading past the table.
    static const char* const names[] = {"COORDINATE", "ADDRESS", "POI"};
    return type >= 0 && type < 3 ? names[type] : "";
}

// Works like locationTypeName with four entries: status 2 gives "AVOIDABLE_MOTORWAY", while 4 and
// -1 give an empty text.
const char* BLLocationInputController::motorwaySelectionStatusName(std::int32_t status) {
    static const char* const names[] = {"UNKNOWN", "NO_MOTORWAY", "AVOIDABLE_MOTORWAY",
                                        "NONE_AVOIDABLE_MOTORWAY"};
    return status >= 0 && status < 4 ? names[status] : "";
}

void BLLocationInputController::logLocationDetails(
    const navigation::InfoTypes::LocationDetailInfos& details) const {
    common::logLocationDetails(
        m_logContext, details, locationTypeName(static_cast<std::int32_t>(details.locationType)),
        motorwaySelectionStatusName(static_cast<std::int32_t>(details.motorwaySelectionStatus)),
        dm::categoryName(details.destinationMemoryAliasInfo.destinationMemoryEntryCategory));
}

// The common end of the operations that set a location. It replaces the current location and
// publishes it twice, as one line of text and as details. The engine is not asked here: the
// details hold what the location itself knows until RequestLocationDetails completes them.
void BLLocationInputController::setLocation(const common::BLLocation& location) {
    m_logContext.debug("<- BL setLocation");
    // Stored first, because the text and the details below are both built from the member, and a
    // later RequestLocationDetails resolves the position of this same member.
    m_location = location;
    const std::string text = m_location.getAddressString();
    m_logContext.debug(" GeoCoordinate=%s", common::positionKind(m_location.getGeoCoordinate()));
    m_logContext.debug(" CurrentLocationString='%s'", common::sizeOf(text).c_str());
    m_logContext.debug("-> MW CurrentLocationString");
    CurrentLocationStringRecord::status_type current;
    current.currentLocationString = text;
    setAttributeCurrentLocationString(current);
    LocationDetailsRecord::status_type details;
    m_location.toLocationDetails(details.locationDetailInfos);
    logLocationDetails(details.locationDetailInfos);
    m_logContext.debug("-> MW LocationDetails");
    setAttributeLocationDetails(details);
}

void BLLocationInputController::SetLocationWithCoordinates(
    Call<SetLocationWithCoordinatesRecord> call) {
    const double latitude = call->m_Argument.latitude;
    const double longitude = call->m_Argument.longitude;
    m_logContext.debug("<- MW SetLocationWithCoordinates (latitude,longitude:%s,%s)",
                       common::positionKind(latitude, longitude), common::positionKind(latitude, longitude));
    // GeoPos takes the longitude first, the reverse of the order in the request. Latitude 48.1 and
    // longitude 11.6 become GeoPos(11.6, 48.1); swapped, the place would lie elsewhere without any
    // error.
    common::BLLocation location{qz::nav::geo::GeoPos(longitude, latitude)};
    m_logContext.debug("-> LI setLocation");
    setLocation(location);
    qz::comm::succeedCallNoResult(call);
}

void BLLocationInputController::SetLocationWithExternalLocation(
    Call<SetLocationWithExternalLocationRecord> call) {
    const auto& external = call->m_Argument.externalLocation;
    const char* where = common::positionKind(external.coordinate.latitude, external.coordinate.longitude);
    m_logContext.debug("<- MW SetLocationWithExternalLocation (name:'%s locationDetailsValid : %d address : %s "
                       "phoneNumber : %s latitude,longitude: %s,%s)",
                       common::sizeOf(external.name).c_str(), external.locationDetailsValid ? 1 : 0,
                       common::sizeOf(external.locationDetails.address).c_str(),
                       common::sizeOf(external.locationDetails.phoneNumber).c_str(), where, where);
    common::BLLocation location;
    location.setPoiName(external.name);
    location.setLatitude(external.coordinate.latitude);
    location.setLongitude(external.coordinate.longitude);
    // When the details are marked as not valid, their address and phone number are ignored even if
    // they are filled, and the name serves as the address.
    if (external.locationDetailsValid) {
        const auto& details = external.locationDetails;
        // The POI address is thus taken from the name when none is given: name "Museum" with an
        // empty address yields the address "Museum". An empty phone number is not set at all.
        location.setPoiAddress(details.address.empty() ? external.name : details.address);
        if (!details.phoneNumber.empty()) location.setPoiPhoneNumber(details.phoneNumber);
    } else {
        location.setPoiAddress(external.name);
    }
    m_logContext.debug("-> LI setLocation");
    setLocation(location);
    qz::comm::succeedCallNoResult(call);
}

void BLLocationInputController::SetLocationWithDestinationMemoryId(
    Call<SetLocationWithDestinationMemoryIdRecord> call) {
    const std::uint64_t id = call->m_Argument.destinationMemoryId;
    m_logContext.debug("<- MW SetLocationWithDestinationMemoryId (destinationMemoryId:%llu)",
                       static_cast<unsigned long long>(id));
    m_logContext.debug("<-> BL getStoredDestination()");
    common::BLLocation location;
    // The null check comes first and spares the lookup. In both failing cases the call fails
    // before setLocation, so the previous current location and its published attributes stay as
    // they are.
    if (m_destinationMemory == nullptr || !m_destinationMemory->getStoredDestination(id, location)) {
        m_logContext.error(" could not get location from DM");
        qz::comm::failCall(call);
        return;
    }
    m_logContext.debug("-> LI setLocation");
    setLocation(location);
    qz::comm::succeedCallNoResult(call);
}

void BLLocationInputController::SetLocationWithPickingResult(
    Call<SetLocationWithPickingResultRecord> call) {
    const auto& picking = call->m_Argument.pickingResult;
    const char* where = common::positionKind(picking.geoCoordinate.latitude, picking.geoCoordinate.longitude);
    m_logContext.debug("<- MW SetLocationWithPickingResult (latitude,longitude:%s,%s)", where, where);
    // The picked map element is turned into a location by BLLocation itself, so this operation
    // differs from the others just in where its location comes from.
    common::BLLocation location{common::BLLocation::pickedElementOf(picking)};
    m_logContext.debug("-> LI setLocation");
    setLocation(location);
    qz::comm::succeedCallNoResult(call);
}

void BLLocationInputController::SetLocationWithCurrentAddressInput(
    Call<SetLocationWithCurrentAddressInputRecord> call) {
    m_logContext.debug("<- MW SetLocationWithCurrentAddressInput");
    const char* where = common::positionKind(m_currentAddress.getGeoCoordinate());
    m_logContext.debug(" latitude,longitude:%s,%s", where, where);
    // Takes the address input as it stands now. The current location is a copy, so further input
    // does not change it until this operation is called again. There is no check for an empty
    // input; it is set like any other.
    const common::BLLocation location = m_currentAddress;
    m_logContext.debug("-> LI setLocation");
    setLocation(location);
    qz::comm::succeedCallNoResult(call);
}

}  // namespace locationinput
}  // namespace mgr
}  // namespace bl
