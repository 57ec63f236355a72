#pragma once

// The personal EV charging-station controller: serves EvCsPPoi for the main manager (behind its
// proxy). It keeps the user's own stations, each under a unique id, adds, updates and removes
// them and publishes the whole list through EvCsPPoiInfos after every change and on request.
// Every change is answered with a status code: SUCCESS, ERROR_GENERAL for a station it cannot
// take (an unknown id, a taken id, a position off the earth) or
// ERROR_MAX_NUM_OF_EVCSPPOIS_REACHED when the list is full. The stations are persisted with the
// controller's settings, written after every change and cleared by a factory reset. It is a
// lifecycle client; everything runs on the main manager's agent.
//
// Names, addresses, positions and phone numbers stay out of the log (mgr/bl/README.md): lines
// name stations by id.

#include "blpersistency/ILifecycleClientPersistence.h"
#include "common/BLLogContext.h"
#include "core/ResourcesBinder.h"
#include "idl/controller/navigation/EvCsPPoiControllerBase.h"
#include "idl/fcallcpp/pellium/common/PersistenceProvider.h"
#include "lifecycle/ILifecycleProvider.h"
#include "proto/LocalEvCsPPoiSettings.h"

#include <cstddef>
#include <cstdint>

namespace bl {
namespace mgr {
namespace evcsppoi {

class BLEvCsPPoiController;

namespace detail {
typedef ILifecycleClientPersistence<
    BLEvCsPPoiController,
    ::qz::iface::adaptor::fcallcpp::com::quellor::pellium::common::PersistenceProvider,
    ::qz::sdk::com::quellor::pellium::common::Persistence,
    proto::settings::evcsppoi::EvCsPPoiControllerSettings>
    SettingsClient;
}  // namespace detail

class BLEvCsPPoiController
    : public ::qz::iface::mgr::com::quellor::navigation::EvCsPPoiControllerBase,
      public detail::SettingsClient {
public:
    using EvCsPPoiInfo = ::qz::iface::mgr::com::quellor::navigation::EvCsPPoiTypes::EvCsPPoiInfo;
    using StatusCode = ::qz::iface::mgr::com::quellor::navigation::EvCsPPoiTypes::EvCsPPoiStatusCode;

    static constexpr const char* CLIENT_NAME = "bl.mgr.evcsppoi.BLEvCsPPoiController";
    // Most stations the list holds.
    static constexpr std::size_t MAX_STATIONS = LocalEvCsPPoiSettings::kMaxStations;

    // The lifecycle provider is borrowed (may be null in tests).
    BLEvCsPPoiController(const qz::core::ResourcesBinder& binder,
                         ILifecycleProvider* lifecycleProvider);
    ~BLEvCsPPoiController();
    BLEvCsPPoiController(const BLEvCsPPoiController&) = delete;
    BLEvCsPPoiController& operator=(const BLEvCsPPoiController&) = delete;

    // EvCsPPoi.
    void GetVersion(Call<GetVersionRecord> call) override;
    void RequestEvCsPPoiInfos(Call<RequestEvCsPPoiInfosRecord> call) override;
    // A station with id 0 gets the next free id.
    void AddEvCsPPoi(Call<AddEvCsPPoiRecord> call) override;
    void UpdateEvCsPPoi(Call<UpdateEvCsPPoiRecord> call) override;
    void RemoveEvCsPPoi(Call<RemoveEvCsPPoiRecord> call) override;

    // Lifecycle client: the stored stations are published once read.
    void onStart() override;
    void onStop(int emergency) override;
    // 4 (before a factory reset) forgets every station.
    void resetOperation(std::int32_t resetType) override;
    void executePersistSettings() override { requestWrite(); }

protected:
    void logNotServed(const char* line) override { m_log.debug("%s", line); }

private:
    static bool validPosition(const EvCsPPoiInfo& station);
    // Publishes the list and has it written.
    void changed(const std::vector<EvCsPPoiInfo>& stations);

    common::BLLogContext m_log;
    LocalEvCsPPoiSettings m_localSettings;
};

}  // namespace evcsppoi
}  // namespace mgr
}  // namespace bl
