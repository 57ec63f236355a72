#include "evcsppoi/BLEvCsPPoiController.h"

#include "comm/Interface.h"
#include "common/LifecycleNumbers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace bl {
namespace mgr {
namespace evcsppoi {

namespace {

using StatusCode = BLEvCsPPoiController::StatusCode;
using EvCsPPoiInfo = BLEvCsPPoiController::EvCsPPoiInfo;

template <class Record>
void answerCode(const qz::comm::InterfaceBase::Call<Record>& call, StatusCode code) {
    typename Record::result_type result;
    result.evCsPPoiStatusCode = code;
    qz::comm::succeedCall(call, result);
}

std::vector<EvCsPPoiInfo>::iterator findStation(std::vector<EvCsPPoiInfo>& stations,
                                                std::uint32_t id) {
    return std::find_if(stations.begin(), stations.end(),
                        [id](const EvCsPPoiInfo& s) { return s.uniqueId == id; });
}

}  // namespace

BLEvCsPPoiController::BLEvCsPPoiController(const qz::core::ResourcesBinder& binder,
                                           ILifecycleProvider* lifecycleProvider)
    : m_lifecycleProvider(lifecycleProvider), m_log(typeid(BLEvCsPPoiController)) {
    (void)binder;
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->registerLifecycleClient(this);
    report(lcm::OPERATION_STATE_INITIAL);
}

BLEvCsPPoiController::~BLEvCsPPoiController() {
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->deregisterLifecycleClient(this);
}

void BLEvCsPPoiController::report(std::int32_t state) {
    if (m_lifecycleProvider != nullptr)
        m_lifecycleProvider->setClientOperationState(getClientName(), state);
}

void BLEvCsPPoiController::start() {
    m_log.debug("start");
    report(lcm::OPERATION_STATE_UP);
}

void BLEvCsPPoiController::stop(int emergency) {
    m_log.debug("stop (emergency %d)", emergency);
    report(lcm::OPERATION_STATE_STOPPING);
    report(lcm::OPERATION_STATE_DOWN);
}

bool BLEvCsPPoiController::validPosition(const EvCsPPoiInfo& station) {
    const double latitude = station.coordinate.latitude;
    const double longitude = station.coordinate.longitude;
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0 &&
           std::fabs(longitude) <= 180.0;
}

void BLEvCsPPoiController::GetVersion(Call<GetVersionRecord> call) {
    m_log.warn("GetVersion not supported");
    qz::comm::failCall(call);
}

void BLEvCsPPoiController::RequestEvCsPPoiInfos(Call<RequestEvCsPPoiInfosRecord> call) {
    m_log.debug("receive RequestEvCsPPoiInfos call (%zu stations)",
                attributeEvCsPPoiInfos().getValue().evCsPPoiInfos.size());
    attributeEvCsPPoiInfos().notifyAll();
    answerCode(call, StatusCode::SUCCESS);
}

void BLEvCsPPoiController::AddEvCsPPoi(Call<AddEvCsPPoiRecord> call) {
    EvCsPPoiInfo station = call->m_Argument.evCsPPoiInfo;
    std::vector<EvCsPPoiInfo> stations = attributeEvCsPPoiInfos().getValue().evCsPPoiInfos;
    m_log.debug("receive AddEvCsPPoi call (id=%u)", station.uniqueId);
    if (stations.size() >= MAX_STATIONS) {
        m_log.warn("AddEvCsPPoi: the list holds %zu stations already", stations.size());
        answerCode(call, StatusCode::ERROR_MAX_NUM_OF_EVCSPPOIS_REACHED);
        return;
    }
    if (!validPosition(station)) {
        m_log.error("AddEvCsPPoi: the station's position is invalid");
        answerCode(call, StatusCode::ERROR_GENERAL);
        return;
    }
    if (station.uniqueId == 0) {
        std::uint32_t highest = 0;
        for (const EvCsPPoiInfo& s : stations) highest = std::max(highest, s.uniqueId);
        if (highest == UINT32_MAX) {
            m_log.error("AddEvCsPPoi: no free id");
            answerCode(call, StatusCode::ERROR_GENERAL);
            return;
        }
        station.uniqueId = highest + 1;
    } else if (findStation(stations, station.uniqueId) != stations.end()) {
        m_log.error("AddEvCsPPoi: id %u is taken", station.uniqueId);
        answerCode(call, StatusCode::ERROR_GENERAL);
        return;
    }
    m_log.debug("station %u added", station.uniqueId);
    stations.push_back(station);
    setAttributeEvCsPPoiInfos({stations});
    answerCode(call, StatusCode::SUCCESS);
}

void BLEvCsPPoiController::UpdateEvCsPPoi(Call<UpdateEvCsPPoiRecord> call) {
    const EvCsPPoiInfo& station = call->m_Argument.evCsPPoiInfo;
    std::vector<EvCsPPoiInfo> stations = attributeEvCsPPoiInfos().getValue().evCsPPoiInfos;
    m_log.debug("receive UpdateEvCsPPoi call (id=%u)", station.uniqueId);
    const auto it = findStation(stations, station.uniqueId);
    if (it == stations.end() || !validPosition(station)) {
        m_log.error("UpdateEvCsPPoi: no station %u, or an invalid position", station.uniqueId);
        answerCode(call, StatusCode::ERROR_GENERAL);
        return;
    }
    *it = station;
    setAttributeEvCsPPoiInfos({stations});
    answerCode(call, StatusCode::SUCCESS);
}

void BLEvCsPPoiController::RemoveEvCsPPoi(Call<RemoveEvCsPPoiRecord> call) {
    const std::uint32_t id = call->m_Argument.evCsPPoiUniqueId;
    std::vector<EvCsPPoiInfo> stations = attributeEvCsPPoiInfos().getValue().evCsPPoiInfos;
    m_log.debug("receive RemoveEvCsPPoi call (id=%u)", id);
    const auto it = findStation(stations, id);
    if (it == stations.end()) {
        m_log.error("RemoveEvCsPPoi: no station %u", id);
        answerCode(call, StatusCode::ERROR_GENERAL);
        return;
    }
    stations.erase(it);
    setAttributeEvCsPPoiInfos({stations});
    answerCode(call, StatusCode::SUCCESS);
}

}  // namespace evcsppoi
}  // namespace mgr
}  // namespace bl
