#include "speech/BLSpeechController.h"

#include "common/LifecycleNumbers.h"

#include <typeinfo>

namespace bl {
namespace mgr {
namespace speech {

namespace navigation = ::qz::iface::mgr::com::quellor::navigation;

BLSpeechController::BLSpeechController(const ::qz::core::ResourcesBinder& binder,
                                       main::IInterfaceFactory* interfaceFactory,
                                       ILifecycleProvider* lifecycleProvider,
                                       tts::IBLTtsController* ttsController)
    : m_lifecycleProvider(lifecycleProvider),
      m_interfaceFactory(interfaceFactory),
      m_ttsController(ttsController),
      m_logContext(typeid(BLSpeechController)),
      m_agent(binder.getAgent()) {
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->registerLifecycleClient(this);
    report(lcm::OPERATION_STATE_INITIAL);
}

BLSpeechController::~BLSpeechController() {
    if (m_ttsController != nullptr) m_ttsController->removeListener(this);
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->deregisterLifecycleClient(this);
}

const char* BLSpeechController::getClientName() { return typeid(BLSpeechController).name(); }

void BLSpeechController::report(std::int32_t state) {
    m_operationState = state;
    if (m_lifecycleProvider != nullptr)
        m_lifecycleProvider->setClientOperationState(getClientName(), state);
}

void BLSpeechController::start() {
    m_logContext.debug("start: connect Listeners");
    if (m_ttsController != nullptr) m_ttsController->addListener(this);
    report(lcm::OPERATION_STATE_UP);
}

void BLSpeechController::stop(int emergency) {
    (void)emergency;
    report(lcm::OPERATION_STATE_STOPPING);
    if (m_ttsController != nullptr) m_ttsController->removeListener(this);
    report(lcm::OPERATION_STATE_DOWN);
}

void BLSpeechController::onSessionHandleChanged(std::uint8_t sessionHandle) {
    m_navigationSessionHandle = sessionHandle;
}

// ---- operations

template <class Record>
void BLSpeechController::answerEmpty(Call<Record>& call, const char* line) {
    m_logContext.debug("%s", line);
    ::qz::comm::succeedCallNoResult(call);
}

void BLSpeechController::GetVersion(Call<GetVersionRecord> call) {
    m_logContext.debug("ERROR: GetVersion not (yet) implemented");
    call->m_Result.apiVersion = navigation::CommonTypes::Version{};
    ::qz::comm::succeedCallNoResult(call);
}

void BLSpeechController::RequestSdsRefinementList(Call<RequestSdsRefinementListRecord> call) {
    answerEmpty(call, "ERROR: RequestSdsRefinementList not (yet) implemented");
}

void BLSpeechController::SelectSdsRefinement(Call<SelectSdsRefinementRecord> call) {
    answerEmpty(call, "ERROR: SelectSdsRefinement not (yet) implement");
}

void BLSpeechController::RequestGlobalSdsData(Call<RequestGlobalSdsDataRecord> call) {
    answerEmpty(call, "ERROR: RequestGlobalSdsData not (yet) implement");
}

void BLSpeechController::RequestIdListOfCountryAndSubCountry(
    Call<RequestIdListOfCountryAndSubCountryRecord> call) {
    answerEmpty(call, "ERROR: RequestIdListOfCountryAndSubCountry not (yet) implement");
}

void BLSpeechController::RequestNamesForNdsIds(Call<RequestNamesForNdsIdsRecord> call) {
    answerEmpty(call, "ERROR: RequestNamesForNdsIds not (yet) implement");
}

void BLSpeechController::RequestPhonemesForNdsIds(Call<RequestPhonemesForNdsIdsRecord> call) {
    answerEmpty(call, "ERROR: RequestPhonemesForNdsIds not (yet) implement");
}

void BLSpeechController::RequestCityHasStreets(Call<RequestCityHasStreetsRecord> call) {
    answerEmpty(call, "ERROR: RequestCityHasStreets not (yet) implement");
}

void BLSpeechController::RequestSdsHouseNumberPatterns(
    Call<RequestSdsHouseNumberPatternsRecord> call) {
    m_logContext.debug("<- MW RequestSdsHouseNumberPatterns. m_minimum:%s,m_maximum:%s,%upatterns",
                       m_minimum.c_str(), m_maximum.c_str(),
                       static_cast<unsigned>(m_patterns.size()));
    Speech::SdsHouseNumberPatternsInfoStatus value;
    value.sdsHouseNumberPatternsInfos.minimum = m_minimum;
    value.sdsHouseNumberPatternsInfos.maximum = m_maximum;
    value.sdsHouseNumberPatternsInfos.patterns = m_patterns;
    setAttributeSdsHouseNumberPatternsInfo(value);
    ::qz::comm::succeedCallNoResult(call);
}

// ---- announcements

void BLSpeechController::onAnnouncementStatus(std::uint32_t handle,
                                              const tts::NaviAnnouncementStatus& status) {
    (void)handle;
    (void)status;
}

void BLSpeechController::onAnnouncementData(std::uint32_t announcementType,
                                            const std::vector<std::string>& contexts,
                                            bool immediate) {
    m_logContext.error("BLSpeechController::onAnnouncementData annouceType=%u", announcementType);
    for (const std::string& context : contexts)
        m_logContext.error("BLSpeechController::onAnnouncementData contexts=%s", context.c_str());
    Speech::AnnouncementsStatus value;
    value.immediate = immediate;
    value.announcementType = static_cast<navigation::CommonTypes::AnnouncementType>(announcementType);
    value.contexts = contexts;
    // The attribute belongs to the agent; every part is pushed, in the order it came.
    ::qz::core::post(m_agent, m_lifetime.weak().guard(
                                  [this, value] { setAttributeAnnouncements(value); }));
}

}  // namespace speech
}  // namespace mgr
}  // namespace bl
