#pragma once

// The speech controller: serves Speech to the head unit's speech-dialogue system for the main
// manager (behind its proxy, in every system state). It mirrors the parts of every
// announcement the TTS controller schedules into the attribute Announcements, and answers the
// requests whose data it does not have with an empty result.
//
// Everything runs on the main manager's agent, except that the TTS controller reports
// announcement parts on the thread that schedules them (the engine's for engine announcements):
// those are handed to the agent as jobs, in their order.

#include "common/BLLogContext.h"
#include "core/Agent.h"
#include "core/Post.h"
#include "core/ResourcesBinder.h"
#include "idl/controller/navigation/SpeechControllerBase.h"
#include "lifecycle/ILifecycleClient.h"
#include "lifecycle/ILifecycleProvider.h"
#include "mainmanager/IInterfaceFactory.h"
#include "tts/IBLTtsController.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace speech {

class BLSpeechController : public ::qz::iface::mgr::com::quellor::navigation::SpeechControllerBase,
                           public ILifecycleClient,
                           public tts::IBLTtsController::IListener {
public:
    using Speech = ::qz::iface::mgr::com::quellor::navigation::Speech;

    // Everything is borrowed and may be null (tests); the main manager owns it.
    BLSpeechController(const ::qz::core::ResourcesBinder& binder,
                       main::IInterfaceFactory* interfaceFactory,
                       ILifecycleProvider* lifecycleProvider, tts::IBLTtsController* ttsController);
    ~BLSpeechController();
    BLSpeechController(const BLSpeechController&) = delete;
    BLSpeechController& operator=(const BLSpeechController&) = delete;

    // Speech.
    void GetVersion(Call<GetVersionRecord> call) override;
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

    ILifecycleProvider* const m_lifecycleProvider;
    main::IInterfaceFactory* const m_interfaceFactory;
    tts::IBLTtsController* const m_ttsController;
    common::BLLogContext m_logContext;
    ::qz::core::Agent m_agent;
    std::uint8_t m_navigationSessionHandle = 0;
    std::string m_minimum;
    std::string m_maximum;
    std::vector<std::string> m_patterns;
    std::int32_t m_operationState = 0;
    ::qz::core::LifetimeToken m_lifetime;
};

}  // namespace speech
}  // namespace mgr
}  // namespace bl
