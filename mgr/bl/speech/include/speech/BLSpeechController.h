#pragma once

// The speech controller: serves Speech to the head unit's speech-dialogue system for the main
// manager (behind its proxy, in every system state). It mirrors the parts of every
// announcement the TTS controller schedules into the attribute Announcements, and answers the
// requests whose data it does not have with an empty result.
//
// Everything runs on the main manager's agent, except that the TTS controller reports
// announcement parts on the thread that schedules them (the engine's for engine announcements):
// those are handed to the agent as jobs, in their order.
//
// Address matching: a spoken address is normalised (state, place, district, road, house
// number), sent to the engine's address input and compared level by level with the best
// candidate; levels that find nothing are dropped and the rest is sent again, a road whose
// block does not match offers the candidates' house numbers. Spoken addresses are personal
// data (mgr/bl/README.md): the log shows the size of their texts.

#include "common/BLLogContext.h"
#include "core/Agent.h"
#include "core/Post.h"
#include "core/ResourcesBinder.h"
#include "idl/controller/navigation/SpeechControllerBase.h"
#include "lifecycle/ILifecycleClient.h"
#include "lifecycle/ILifecycleProvider.h"
#include "locationinput/IBLLocationInputController.h"
#include "mainmanager/IInterfaceFactory.h"
#include "mainmanager/IListenerAdaptor.h"
#include "mainmanager/IProxyConnector.h"
#include "pellium/addr/LocationInput.h"
#include "tts/IBLTtsController.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace speech {

class BLSpeechController : public ::qz::iface::mgr::com::quellor::navigation::SpeechControllerBase,
                           public IListenerAdaptor::IListenerAdaptor<
                               ::qz::sdk::com::quellor::pellium::addr::LocationInput>,
                           public ILifecycleClient,
                           public IProxyConnector::IConnectorConsumer,
                           public tts::IBLTtsController::IListener {
public:
    using Speech = ::qz::iface::mgr::com::quellor::navigation::Speech;
    using Ticket = ::qz::sdk::com::quellor::pellium::Ticket;
    using LocationInputHandle = ::qz::sdk::com::quellor::pellium::addr::LocationInputHandle;
    using AddressList = ::qz::sdk::com::quellor::pellium::addr::AddressList;
    using MatchResults = ::qz::sdk::com::quellor::pellium::addr::MatchResults;
    using SelectionCriteria = ::qz::sdk::com::quellor::pellium::addr::SelectionCriteria;
    using SdsElement = ::qz::iface::mgr::com::quellor::navigation::SdsLocationInfos::SDSAddressElement;
    enum SdsPendingRequest : std::int32_t { NONE = 0, CHECK_ADDRESS = 1, SET_LOCATION = 2 };

    // Everything is borrowed and may be null (tests); the main manager owns it.
    BLSpeechController(const ::qz::core::ResourcesBinder& binder,
                       main::IInterfaceFactory* interfaceFactory,
                       ILifecycleProvider* lifecycleProvider, tts::IBLTtsController* ttsController);
    ~BLSpeechController();
    BLSpeechController(const BLSpeechController&) = delete;
    BLSpeechController& operator=(const BLSpeechController&) = delete;

    // Receives the location that SetLocationWithSdsInput builds; borrowed, may stay null.
    void setLocationInputController(locationinput::IBLLocationInputController* controller) {
        m_locationInputController = controller;
    }

    // Speech.
    void GetVersion(Call<GetVersionRecord> call) override;
    void SdsCheckAddress(Call<SdsCheckAddressRecord> call) override;
    void SetLocationWithSdsInput(Call<SetLocationWithSdsInputRecord> call) override;
    void RequestSdsRefinementList(Call<RequestSdsRefinementListRecord> call) override;
    void SelectSdsRefinement(Call<SelectSdsRefinementRecord> call) override;
    void RequestSdsHouseNumberPatterns(Call<RequestSdsHouseNumberPatternsRecord> call) override;
    void RequestGlobalSdsData(Call<RequestGlobalSdsDataRecord> call) override;
    void RequestIdListOfCountryAndSubCountry(
        Call<RequestIdListOfCountryAndSubCountryRecord> call) override;
    void RequestNamesForNdsIds(Call<RequestNamesForNdsIdsRecord> call) override;
    void RequestPhonemesForNdsIds(Call<RequestPhonemesForNdsIdsRecord> call) override;
    void RequestCityHasStreets(Call<RequestCityHasStreetsRecord> call) override;

    // Lifecycle client.
    const char* getClientName() override;
    void start() override;
    void stop(int emergency) override;
    void onSessionHandleChanged(std::uint8_t sessionHandle) override;
    void onConnectionChanged(bool allConnected) override;

    // The engine's address input.
    void onCreateLocationInput(Ticket ticket, LocationInputHandle handle) override;
    void onCreateLocationInputError(Ticket ticket, std::int32_t errCode) override;
    void onCreateLocationInputNotProcessed(Ticket ticket) override;
    void onMatchAddress(Ticket ticket) override;
    void onMatchAddressError(Ticket ticket, std::int32_t errCode) override;
    void onMatchAddressNotProcessed(Ticket ticket) override;
    void onMatchAddressResultList(LocationInputHandle handle, const MatchResults& results) override;
    void onMatchAddressResultListError() override;
    void onContentUpdated(LocationInputHandle handle, bool guidable,
                          const SelectionCriteria& available, const AddressList& address) override;
    void onContentUpdatedError() override;

    // The TTS controller's listener (any thread).
    void onAnnouncementStatus(std::uint32_t handle, const tts::NaviAnnouncementStatus& status) override;
    void onAnnouncementData(std::uint32_t announcementType, const std::vector<std::string>& contexts,
                            bool immediate) override;

    std::int32_t getOperationState() const { return m_operationState; }

protected:
    void logNotServed(const char* line) override { m_logContext.debug("%s", line); }

private:
    template <class Record>
    void answerEmpty(Call<Record>& call, const char* operation);
    void report(std::int32_t state);
    // Our own requests travel with this ticket; the other users of the engine's address
    // input receive their answers too.
    Ticket ticket() { return this; }
    bool ours(Ticket ticket) { return ticket == this; }
    void sendAddress();
    void requestLocationInput();
    // A wrong block number is pushed before it is logged; a confirmed address the other way round.
    void publishAddress(const Speech::CurrentSDSAddressWithOptionsStatus& value, const char* why,
                        bool pushFirst = false);

    ILifecycleProvider* const m_lifecycleProvider;
    main::IInterfaceFactory* const m_interfaceFactory;
    tts::IBLTtsController* const m_ttsController;
    locationinput::IBLLocationInputController* m_locationInputController = nullptr;
    ::qz::sdk::com::quellor::pellium::addr::LocationInput* m_locationInput = nullptr;
    common::BLLogContext m_logContext;
    ::qz::core::Agent m_agent;
    std::uint8_t m_navigationSessionHandle = 0;
    LocationInputHandle m_locationInputHandle = 0;
    SdsPendingRequest m_pendingRequest = NONE;
    bool m_hasRemovedInvalidEntry = false;
    std::string m_minimum;
    std::string m_maximum;
    std::vector<std::string> m_patterns;
    std::vector<SdsElement> m_sdsAddress;
    AddressList m_addressList;
    AddressList m_matchedAddress;
    AddressList m_matchedElements;
    IProxyConnector::Connector m_connector;
    std::int32_t m_operationState = 0;
    ::qz::core::LifetimeToken m_lifetime;
};

}  // namespace speech
}  // namespace mgr
}  // namespace bl
