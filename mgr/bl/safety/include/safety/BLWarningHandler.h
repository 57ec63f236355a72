#pragma once

// The engine warnings of the safety controller: railway crossings (registered only while
// guidance runs) and traffic cameras (always). For every warning the engine reports coming it
// fetches the warning's data and the road book's position of it, shows an icon there, mirrors
// the first camera's type and speed limit into CameraTypeAndSpeed and has the warning spoken
// by the "warnings" script; an ended warning takes its icon with it.
//
// Everything runs on the main manager's agent (the listener adaptors pull the engine's events
// there). The engine hands every answer to every listener: only tickets this handler made are
// taken back, anyone else's are left alone.

#include "common/BLLogContext.h"
#include "core/ResourcesBinder.h"
#include "guidance/IBLGuidanceController.h"
#include "idl/mgr/navigation/SafetyExtension.h"
#include "mainmanager/IInterfaceFactory.h"
#include "mainmanager/IListenerAdaptor.h"
#include "pos/IBLPositionController.h"
#include "pellium/roadbook/Roadbook.h"
#include "pellium/warning/Warning.h"
#include "tts/IBLTtsController.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace safety {

namespace warningdetail {
namespace pellium = ::qz::sdk::com::quellor::pellium;
typedef IListenerAdaptor::EngineListeners<pellium::warning::Warning,
                                          pellium::roadbook::Roadbook>
    EngineListeners;
}  // namespace warningdetail

class BLWarningHandler : public warningdetail::EngineListeners,
                         public guidance::IGuidanceCtrlClient,
                         public pos::IPositionCtrlClient {
public:
    using Ticket = warningdetail::pellium::Ticket;
    using WarningData = warningdetail::pellium::warning::WarningData;
    using ActiveWarning = warningdetail::pellium::warning::ActiveWarning;
    using GeoPosition = warningdetail::pellium::roadbook::GeoPosition;
    using VehiclePosition = warningdetail::pellium::roadbook::VehiclePosition;
    using RouteHandle = warningdetail::pellium::roadbook::RouteHandle;
    using RouteUid = warningdetail::pellium::roadbook::RouteUid;
    using CameraStatus =
        ::qz::iface::mgr::com::quellor::navigation::SafetyExtension::CameraTypeAndSpeedStatus;

    enum WarningType : std::int32_t {
        RAILWAY = 1,
        SCHOOLZONE = 2,
        AVOIDAREA = 3,
        LANEMERGE = 5,
        TRAFFICCAMERA = 6,
        TUNNEL = 15,
        BORDER_PROVINCE = 19,
    };
    // When registrationWarning registers a type.
    enum Condition : int { ALWAYS = 0, WHILE_GUIDANCE = 1, NEVER = 2 };

    struct WarningRecord {
        std::uint64_t warningId = 0;
        std::uint8_t routeHandle = 0;
        std::uint32_t uid = 0;
        std::uint32_t watermark = 0;
        std::uint32_t distance = 0;
        std::uint32_t reserved = 0;
        double latitude = 0.0;
        double longitude = 0.0;
        std::uint64_t iconId = 0;
        float speedLimit = 0.0F;  // m/s
        std::uint32_t cameraReserved1 = 0;
        std::uint32_t cameraReserved2 = 0;
        std::uint32_t cameraType = 0;
        std::uint32_t currentDistance = 0;  // m
    };

    // Where the map shows and hides the warning icons; without them the icons are only logged.
    struct IconSink {
        std::function<void(double latitude, double longitude, std::uint64_t iconId,
                           std::uint32_t iconType)>
            show;
        std::function<void(std::uint64_t iconId)> remove;
    };

    static constexpr std::uint64_t CAMERA_ICON_BASE = 0xABAEULL << 48;
    static constexpr std::uint64_t RAILWAY_ICON_BASE = 0xABADULL << 48;

    // The borrowed collaborators outlive the handler; tts may be null (nothing is spoken).
    // pushCamera receives every CameraTypeAndSpeed value; the spoken speed is the position
    // controller's last status, or what speedKmh gives while there is none.
    BLWarningHandler(const qz::core::ResourcesBinder& binder,
                     main::IInterfaceFactory* interfaceFactory, tts::IBLTtsController* tts,
                     std::function<void(const CameraStatus&)> pushCamera,
                     std::function<float()> speedKmh);
    virtual ~BLWarningHandler();
    BLWarningHandler(const BLWarningHandler&) = delete;
    BLWarningHandler& operator=(const BLWarningHandler&) = delete;

    // Before start.
    void setGuidanceController(guidance::IBLGuidanceController* guidance) { m_guidance = guidance; }
    void setPositionController(pos::IBLPositionController* position) { m_position = position; }
    void setIconSink(IconSink sink) { m_icons = std::move(sink); }

    void start();
    void updateWarningsRegistration();
    void stop();

    // The demo drive started or ended: its end takes every camera and railway warning along.
    void onDemoStateChanged() override;

    // Engine warnings.
    void onRegister(Ticket ticket, std::int32_t registrationId) override;
    void onRegisterError(Ticket ticket) override;
    void onRegisterNotProcessed(Ticket ticket) override;
    void onUnregister(Ticket ticket) override;
    void onUnregisterError(Ticket ticket) override;
    void onUnregisterNotProcessed(Ticket ticket) override;
    void onGetWarningData(Ticket ticket, const WarningData& data) override;
    void onGetWarningDataError(Ticket ticket) override;
    void onGetWarningDataNotProcessed(Ticket ticket) override;
    void onActiveWarnings(const std::vector<ActiveWarning>& warnings) override;
    void onActiveWarningsError() override;

    // Road book.
    void onGetGeoPosition(Ticket ticket, RouteHandle route, RouteUid uid,
                          const std::vector<GeoPosition>& positions) override;
    void onGetGeoPositionError(Ticket ticket) override;
    void onGetGeoPositionNotProcessed(Ticket ticket) override;
    void onVehiclePositionInformation(const std::vector<VehiclePosition>& positions) override;
    void onVehiclePositionInformationError() override;

    // Guidance client.
    const char* getClientName() override { return "BLWarningHandler"; }
    void guidanceStateChanged(bool active) override;

    static std::string typeName(std::int32_t type);
    // The distance (m) from the vehicle to a warning: 0 without positions, at most 999; the
    // positions it is worked out from go to the log when one is given.
    static std::uint32_t currentDistance(const std::vector<VehiclePosition>& positions,
                                         std::uint8_t route, std::uint32_t uid,
                                         std::uint32_t warningDistance,
                                         const common::BLLogContext* log = nullptr);
    // CameraTypeAndSpeed of a camera record, or of none.
    static CameraStatus cameraStatusOf(const WarningRecord* first);

    // What the tests look at.
    const std::vector<WarningRecord>& cameraWarnings() const { return m_cameraWarnings; }
    const std::vector<WarningRecord>& railwayWarnings() const { return m_railwayWarnings; }
    const std::map<std::int32_t, std::int32_t>& registrations() const { return m_registrations; }
    std::size_t pendingTickets() const { return m_registerTickets.size() + m_geoTickets.size(); }

private:
    struct WarningConfig {
        std::uint32_t distance = 0;
        std::string function;
    };
    struct GeoTicket {
        std::int32_t kind = 0;
        std::uint64_t warningId = 0;
    };

    void registrationWarning(std::int32_t type, int condition);
    void registerWarningInfo(std::int32_t type, std::uint32_t distance);
    void unregisterWarnningInfo(std::int32_t type);
    void clearWarningInfo(std::int32_t type);
    void handleWarningComing(std::int32_t type, std::uint64_t id);
    void handleWarningEnding(std::int32_t type, std::uint64_t id);
    // The two lines are printf formats of the id and icon id, and of the id.
    void removeRecord(std::vector<WarningRecord>& records, std::vector<std::uint64_t>& shown,
                      std::uint64_t id, const char* removedLine, const char* notFoundLine);
    void requestGeoPosition(const WarningRecord& record, std::int32_t kind);
    void announceWarningSentence(std::int32_t type, std::size_t index);
    void pushCameraTypeAndSpeed();
    void setWarningConfig(std::int32_t type, std::uint32_t distance, const char* function);
    // The line: a printf format of the id, icon id, latitude and longitude.
    void showIcon(const WarningRecord& record, std::uint32_t iconType, const char* line);
    void removeIcon(std::uint64_t iconId);
    // The ticket back from a reply, when it is one of this handler's.
    std::unique_ptr<std::int32_t> takeRegisterTicket(Ticket ticket);
    std::unique_ptr<GeoTicket> takeGeoTicket(Ticket ticket);

    warningdetail::pellium::warning::Warning* m_warning = nullptr;
    warningdetail::pellium::roadbook::Roadbook* m_roadbook = nullptr;
    bool m_roadbookListening = false;
    main::IInterfaceFactory* const m_interfaceFactory;
    tts::IBLTtsController* const m_tts;
    guidance::IBLGuidanceController* m_guidance = nullptr;
    pos::IBLPositionController* m_position = nullptr;
    IconSink m_icons;
    std::function<void(const CameraStatus&)> m_pushCamera;
    std::function<float()> m_speedKmh;
    std::vector<WarningRecord> m_cameraWarnings;
    std::vector<std::uint64_t> m_shownCameraIcons;
    std::vector<WarningRecord> m_railwayWarnings;
    std::vector<std::uint64_t> m_shownRailwayIcons;
    std::uint32_t m_cameraIconType = 66;
    std::uint32_t m_railwayIconType = 67;
    std::map<std::int32_t, std::int32_t> m_registrations;
    std::map<std::int32_t, WarningConfig> m_warningConfigs;
    common::BLLogContext m_log;
    bool m_guidanceActive = false;
    bool m_demoDriveActive = false;
    std::optional<std::vector<VehiclePosition>> m_vehiclePositions;
    std::map<Ticket, std::unique_ptr<std::int32_t>> m_registerTickets;
    std::map<Ticket, std::unique_ptr<GeoTicket>> m_geoTickets;
};

}  // namespace safety
}  // namespace mgr
}  // namespace bl
