#pragma once

// The location input controller: serves LocationInput for the main manager (behind its
// generated proxy). It drives one address-input context of the engine (BL instance 1) for the
// form-based address input: the HMI picks a category, types into the speller, pages the
// element list and selects elements level by level; the engine's content updates, spell
// results and result lists come back on the controller's listener and are published as
// FormBasedAddressInputInfo, AddressSpellerInfo and AddressElements. It also keeps the BL's
// current location (IBLLocationInputController). A lifecycle client: linked to the engine once
// the lifecycle starts it.
//
// Everything runs on the main manager's agent; nothing is locked. Typed texts, the entered
// address and the current location are personal: the log names them by size and kind
// (mgr/bl/README.md); the engine's lists of candidates are map data.

#include "comm/Callback.h"
#include "comm/DynamicProxy.h"
#include "common/BLLocation.h"
#include "common/BLLogContext.h"
#include "common/JapaneseStringConverter.h"
#include "core/ResourcesBinder.h"
#include "destinationmemory/IBLDestinationMemory.h"
#include "idl/controller/navigation/LocationInputControllerBase.h"
#include "lifecycle/IBLConfigurationProvider.h"
#include "lifecycle/ILifecycleClient.h"
#include "lifecycle/ILifecycleProvider.h"
#include "locationinput/IBLLocationInputController.h"
#include "mainmanager/IInterfaceFactory.h"
#include "mainmanager/IListenerAdaptor.h"
#include "mainmanager/IProxyConnector.h"
#include "pellium/addr/LocationInput.h"
#include "timer/TimerMgr.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace locationinput {

namespace engine = ::qz::sdk::com::quellor::pellium::addr;

class BLLocationInputController
    : public ::qz::iface::mgr::com::quellor::navigation::LocationInputControllerBase,
      public ILifecycleClient,
      public IListenerAdaptor::IListenerAdaptor<engine::LocationInput>,
      public IBLLocationInputController,
      public IProxyConnector::IConnectorConsumer,
      public qz::comm::Callback<BLLocationInputController, qz::core::ResourcesBinder> {
public:
    using TimerMgr = ::qz::iface::mgr::system::timer::TimerMgr;
    using TimerSubscription = Subscription<TimerMgr::TimerAttribute>;
    using AddressCategory = ::qz::iface::mgr::com::quellor::navigation::LocationInfos::AddressCategory;
    using LocationInfosRecord = ::qz::iface::mgr::com::quellor::navigation::LocationInfos::LocationInfos;
    using AddressInputInfo = ::qz::iface::mgr::com::quellor::navigation::LocationInfos::AddressInputInfo;
    using Ticket = ::qz::sdk::com::quellor::pellium::Ticket;

    // BL instances of the engine's input contexts; the instance travels as the ticket.
    static constexpr int INSTANCE_FORM_BASED = 1;
    // Creation token of the hierarchical input; its context is the form-based one.
    static constexpr int INSTANCE_HIERARCHICAL = 2;
    static constexpr int INSTANCE_LOCATION_DETAILS = 3;
    static constexpr int INSTANCE_POST_CODE = 4;
    static constexpr int INSTANCE_ADDRESS_FROM_COORDINATES = 5;
    static constexpr int INSTANCE_COORDINATES_FROM_ADDRESS = 6;

    // The pointers are borrowed; any may be null in tests (the destination memory then knows
    // no entry, the locale is "eng").
    BLLocationInputController(const qz::core::ResourcesBinder& binder,
                              main::IInterfaceFactory* interfaceFactory,
                              ILifecycleProvider* lifecycleProvider,
                              dm::IBLDestinationMemory* destinationMemory,
                              IBLConfigurationProvider* configurationProvider);
    ~BLLocationInputController();
    BLLocationInputController(const BLLocationInputController&) = delete;
    BLLocationInputController& operator=(const BLLocationInputController&) = delete;

    // The search time-out runs on this timer manager; without one a search ends only with the
    // engine's answers.
    void setTimerMgr(const qz::comm::DynamicProxy<TimerMgr>& timerMgr);
    void onStatus(TimerSubscription& subscription, const ::qz::iface::mgr::system::timer::TimerStatus&);
    void onCancel(TimerSubscription& subscription);
    bool searchTimerRunning() const { return m_updateCheckTimerSubscription != nullptr; }

    // The current sub-country code of the vehicle position ("JP-13"); empty without one.
    void setSubcountrySource(std::function<std::string()> source) { m_subcountry = std::move(source); }
    std::string currentSubcountry() const { return m_subcountry ? m_subcountry() : std::string(); }

    // LocationInput.
    void GetVersion(Call<GetVersionRecord> call) override;
    void SetLocationWithCoordinates(Call<SetLocationWithCoordinatesRecord> call) override;
    void SetLocationWithExternalLocation(Call<SetLocationWithExternalLocationRecord> call) override;
    void SetLocationWithDestinationMemoryId(
        Call<SetLocationWithDestinationMemoryIdRecord> call) override;
    void SetLocationWithWaypointIndex(Call<SetLocationWithWaypointIndexRecord> call) override;
    void SetLocationWithPickingResult(Call<SetLocationWithPickingResultRecord> call) override;
    void SetLocationWithPoiData(Call<SetLocationWithPoiDataRecord> call) override;
    void RequestAddressDetailsForCoordinate(
        Call<RequestAddressDetailsForCoordinateRecord> call) override;
    void SetAllowPositionBasedDistanceAndDirectionUpdates(
        Call<SetAllowPositionBasedDistanceAndDirectionUpdatesRecord> call) override;
    void RequestAddressFormatForAvailableCountries(
        Call<RequestAddressFormatForAvailableCountriesRecord> call) override;
    void RequestAddressesNearPosition(Call<RequestAddressesNearPositionRecord> call) override;
    void UpdateParkingSettings(Call<UpdateParkingSettingsRecord> call) override;
    void DenyMotorwayUsageInCurrentLocation(
        Call<DenyMotorwayUsageInCurrentLocationRecord> call) override;
    void StartFormBasedAddressInput(Call<StartFormBasedAddressInputRecord> call) override;
    void SelectAddressCategoryForInput(Call<SelectAddressCategoryForInputRecord> call) override;
    void SetAddressSpellerString(Call<SetAddressSpellerStringRecord> call) override;
    void RequestAddressElements(Call<RequestAddressElementsRecord> call) override;
    void SelectAddressElement(Call<SelectAddressElementRecord> call) override;
    void RequestLastSelectedAddressElements(
        Call<RequestLastSelectedAddressElementsRecord> call) override;
    void SelectFromLastSelectedAddressElements(
        Call<SelectFromLastSelectedAddressElementsRecord> call) override;
    void UndoLastAddressInputStep(Call<UndoLastAddressInputStepRecord> call) override;
    void ClearAddressCategory(Call<ClearAddressCategoryRecord> call) override;
    void SetLocationWithCurrentAddressInput(
        Call<SetLocationWithCurrentAddressInputRecord> call) override;
    void LeaveFormBasedAddressInput(Call<LeaveFormBasedAddressInputRecord> call) override;
    void SetFormBasedAddressInputScope(Call<SetFormBasedAddressInputScopeRecord> call) override;
    // Geocoding: each request runs in an engine context of its own, created on first use.
    void RequestLocationDetails(Call<RequestLocationDetailsRecord> call) override;
    // A whole address handed over part by part: the engine's first candidate that agrees with
    // every part becomes the form-based input's address.
    void StartFormHierarchicalAddressInput(
        Call<StartFormHierarchicalAddressInputRecord> call) override;
    void SetCrossRoadSearchString(Call<SetCrossRoadSearchStringRecord> call) override;
    void RequestAddressElementsForPostCode(
        Call<RequestAddressElementsForPostCodeRecord> call) override;
    void RequestAddressWithGeoCoordinates(Call<RequestAddressWithGeoCoordinatesRecord> call) override;
    void RequestGeoCoordinatesWithAddress(Call<RequestGeoCoordinatesWithAddressRecord> call) override;

    // IBLLocationInputController.
    common::BLLocation getLocation() override { return m_location; }
    void setLocation(const common::BLLocation& location) override;

    // Lifecycle.
    const char* getClientName() override;
    void start() override;
    void stop(int emergency) override;
    void onSessionHandleChanged(std::uint8_t sessionHandle) override;

    // IConnectorConsumer.
    void onConnectionChanged(bool allConnected) override;

    // Engine listener.
    void onCreateLocationInput(Ticket ticket, engine::LocationInputHandle handle) override;
    void onCreateLocationInputError(Ticket ticket, std::int32_t errCode) override;
    void onCreateLocationInputNotProcessed(Ticket ticket) override;
    void onDeleteLocationInput(Ticket ticket) override;
    void onDeleteLocationInputError(Ticket ticket, std::int32_t errCode) override;
    void onDeleteLocationInputNotProcessed(Ticket ticket) override;
    void onSetAddress(Ticket ticket) override;
    void onSetAddressError(Ticket ticket, std::int32_t errCode) override;
    void onSetAddressNotProcessed(Ticket ticket) override;
    void onSetSelectionCriterion(Ticket ticket) override;
    void onSpell(Ticket ticket) override;
    void onSearch(Ticket ticket) override;
    void onRequestListUpdate(Ticket ticket) override;
    void onSelectEntry(Ticket ticket) override;
    void onCurrentSelectionCriterionError() override;
    void onSearchStatusError() override;
    void onSpellResultError() override;
    void onSearchResultListError() override;
    void onCharacterOffsetsInResultListError() override;
    void onContentUpdatedError() override;
    void onSetSelectionCriterionError(Ticket ticket, std::int32_t errCode) override;
    void onSetSelectionCriterionNotProcessed(Ticket ticket) override;
    void onSpellError(Ticket ticket, std::int32_t errCode) override;
    void onSpellNotProcessed(Ticket ticket) override;
    void onSearchError(Ticket ticket, std::int32_t errCode) override;
    void onSearchNotProcessed(Ticket ticket) override;
    void onRequestListUpdateError(Ticket ticket, std::int32_t errCode) override;
    void onRequestListUpdateNotProcessed(Ticket ticket) override;
    void onSelectEntryError(Ticket ticket, std::int32_t errCode) override;
    void onSelectEntryNotProcessed(Ticket ticket) override;
    void onCurrentSelectionCriterion(engine::LocationInputHandle handle,
                                     std::uint16_t criterion) override;
    void onSearchStatus(engine::LocationInputHandle handle, std::uint16_t status) override;
    void onSpellResult(engine::LocationInputHandle handle, const std::string& uniqueString,
                       const std::string& validCharacters, bool fullMatch) override;
    void onSearchResultList(engine::LocationInputHandle handle, std::uint16_t totalSize,
                            std::uint16_t windowOffset, std::uint16_t windowSize,
                            const engine::ResultListWindow& window) override;
    void onGetListDetails(Ticket ticket, const engine::ResultListWindow& details) override;
    void onGetListDetailsError(Ticket ticket, std::int32_t errCode) override;
    void onGetListDetailsNotProcessed(Ticket ticket) override;
    void onCharacterOffsetsInResultList(engine::SessionHandle session,
                                        engine::LocationInputHandle handle,
                                        const engine::CharacterOffsets& offsets) override;
    void onContentUpdated(engine::LocationInputHandle handle, bool guidable,
                          const engine::SelectionCriteria& available,
                          const engine::AddressList& address) override;
    void onReverseGeocode(Ticket ticket) override;
    void onReverseGeocodeError(Ticket ticket, std::int32_t errCode) override;
    void onReverseGeocodeNotProcessed(Ticket ticket) override;
    void onMatchAddress(Ticket ticket) override;
    void onMatchAddressError(Ticket ticket, std::int32_t errCode) override;
    void onMatchAddressNotProcessed(Ticket ticket) override;
    void onReverseAddressCompletion(Ticket ticket) override;
    void onReverseAddressCompletionError(Ticket ticket, std::int32_t errCode) override;
    void onReverseAddressCompletionNotProcessed(Ticket ticket) override;
    void onMatchAddressResultList(engine::LocationInputHandle handle,
                                  const engine::MatchResults& candidates) override;
    void onMatchAddressResultListError() override;
    void onReverseAddressCompletionResultList(const engine::AddressLists& addresses) override;
    void onReverseAddressCompletionResultListError() override;

    // Codes and categories: the names of the log lines, empty for a value not listed.
    static const char* criterionName(std::uint16_t code);
    static const char* categoryName(AddressCategory category);
    static const char* locationTypeName(std::int32_t type);
    static const char* motorwaySelectionStatusName(std::int32_t status);
    // A code as the log lines print it: its name, or its number where it has none.
    static std::string criterionLabel(std::uint16_t code);
    static std::uint16_t criterionOfCategory(AddressCategory category);
    // False for a code without a category.
    static bool categoryOfCriterion(std::uint16_t code, AddressCategory& category);

    // A text of ASCII digits and hyphens only becomes full width, in place (what the engine's
    // speller takes for house and block numbers); any other byte (one error line each) leaves
    // the text as it is and gives false.
    bool convertToFullWidthDigits(std::string& text) const;

    // What the tests look at.
    std::int32_t getOperationState() const { return m_state; }
    std::uint16_t currentSelectionCriterion() const { return m_currentSelectionCriterion; }
    std::size_t inputHistorySize() const { return m_AddressListHistory.size(); }
    std::uint8_t formBasedHandle() const;
    void setAddressElement(common::BLLocation& location, const engine::AddressElement& element);

protected:
    void logNotServed(const char* line) override { m_logContext.debug("%s", line); }

private:
    template <class Record>
    void notImplemented(Call<Record>& call, const char* operation);
    void reportState(std::int32_t state);
    void subscribeNotifications();
    void unsubscribeNotifications();

    // Form-based input.
    void requestSpell(const std::string& text);
    bool selectNextSelectionCriterion();
    bool updateCurrentSelectionCriterion(const engine::SelectionCriteria& codes);
    void generateFormBasedAddressInputInfo(AddressInputInfo& info, bool ambiguity);
    void publishFormBasedAddressInputInfo(const AddressInputInfo& info);
    void resetInputContext();
    // Drops the newest entry before a new address is set; an empty history is logged at ERROR,
    // also right after a reset of the context, where it is the rule.
    void cleanInputHistory();
    // An address element's value as the log shows it: texts by size, coordinates by kind.
    static std::string addressValueText(const engine::AddressElement& element);
    void logAddressList(const engine::AddressList& address) const;
    void logLocationDetails(
        const ::qz::iface::mgr::com::quellor::navigation::InfoTypes::LocationDetailInfos& details) const;
    void sendSelectionCriterion();
    // The search time-out: a search that brings no result within the delay publishes the
    // element list with its time-out flag set.
    void startSearchTimer();
    void stopSearchTimer();
    void searchTimeOut();
    // Element lists.
    void requestAddressElementWindow();
    void publishAddressElements();
    void publishElementList(const LocationInfosRecord& list);
    void logElementSummary(const LocationInfosRecord& list, bool last = true);
    void publishSpellerInfo(const std::string& match, const std::string& next, std::uint32_t count);
    std::string locale() const;
    // The hiragana letter of one half-width katakana letter (small letters and marks have
    // none): empty, with an error line, for any other text.
    std::string halfWidthKatakanaToHiragana(const std::string& character) const;
    // The window asked for, cut out of the held element list; at most `limit` elements.
    LocationInfosRecord heldWindow(std::uint32_t limit) const;
    // Geocoding.
    std::uint8_t handleOf(int instance) const;
    // False (and the call failed) without a session; otherwise true with the instance's
    // handle (the call left for the caller to complete once it sent), or 0 after its context
    // was asked for (the call completed).
    template <class Record>
    bool openGeocodingRequest(Call<Record>& call, int instance, std::uint8_t& handle);
    void sendGeocodingRequest(int instance, std::uint8_t handle);
    void onLocationDetailsContent(bool guidable, const engine::AddressList& address);
    void onAddressFromCoordinatesContent(const engine::AddressList& address);
    // The engine refused a reverse geocoding: the details the HMI waits for will not come.
    void reverseGeocodeRefused(Ticket ticket);
    void sendHierarchicalAddress(std::uint8_t handle, bool created);
    void onHierarchicalCandidates(const engine::MatchResults& candidates);
    std::string normalized(const std::string& text) const;

    main::IInterfaceFactory* const m_interfaceFactory;
    dm::IBLDestinationMemory* const m_destinationMemory;
    IBLConfigurationProvider* const m_configurationProvider;
    ILifecycleProvider* const m_lifecycleProvider;
    engine::LocationInput* m_locationInputService = nullptr;
    common::BLLogContext m_logContext;
    common::JapaneseStringConverter m_converter;
    std::function<std::string()> m_subcountry;

    std::uint8_t m_sessionHandle = 0;
    std::map<int, std::uint8_t> m_locationInputHandles;
    common::BLLocation m_location;
    common::BLLocation m_currentAddress;
    std::vector<common::BLLocation> m_resultListLocations;
    LocationInfosRecord m_AddressElementsLocationInfos;
    AddressCategory m_addressCategoryLimit = AddressCategory::COUNTRY;
    std::uint32_t m_startIndexRequestAddressElements = 0;
    std::uint32_t m_numElementsRequestAddressElements = 0;
    bool m_addressCategoryLimitSet = false;
    bool m_guidable = false;
    engine::SelectionCriteria m_availableSelectionCriteria;
    engine::AddressList m_currentAddressList;
    std::uint16_t m_resultListTotalSize = 0;
    std::uint16_t m_resultListWindowOffset = 0;
    std::uint16_t m_resultListWindowSize = 0;
    std::uint16_t m_searchStatus = 0;
    std::string m_spellUniqueString;
    std::string m_spellValidCharacters;
    bool m_spellFullMatch = false;
    std::uint16_t m_currentSelectionCriterion = 0;
    std::string m_spellerString;
    std::uint16_t m_maxWindowSize = 0;
    bool m_spellerStringValid = false;
    bool m_resultListSpellRelated = false;
    std::string m_searchString;
    bool m_searchStringValid = false;
    std::vector<engine::AddressList> m_AddressListHistory;
    std::string m_selectedElementName;
    bool m_haveSearchResult = false;
    // Inputs of the geocoding requests, kept until their context exists.
    engine::AddressList m_postCodeAddressList;
    double m_reverseGeocodeLatitude = 0;
    double m_reverseGeocodeLongitude = 0;
    engine::AddressList m_geocodeAddressList;
    // The instances whose MatchAddress result lists are awaited, oldest first: the list names
    // no context, and the engine answers in order.
    std::deque<int> m_matchInstances;
    std::int32_t m_state = 0;
    qz::comm::DynamicProxy<TimerMgr> m_timerMgr;
    TimerSubscription* m_updateCheckTimerSubscription = nullptr;
    std::uint32_t m_searchTimeOutSeconds = 10;
    IProxyConnector::Connector m_connector;
};

}  // namespace locationinput
}  // namespace mgr
}  // namespace bl
