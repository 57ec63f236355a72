#pragma once

#include "proto/ISettings.h"

#include "EvCsPPoiControllerSettings.pb.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bl::mgr::evcsppoi {

// The EV charging-station controller's persisted settings: the user's own stations, stored as
// EvCsPPoiControllerSettings under "bl_mgr_evcsppoi_settings". Used on the main manager's
// agent only.
class LocalEvCsPPoiSettings
    : public proto::ISettings<proto::settings::evcsppoi::EvCsPPoiControllerSettings> {
public:
    struct ChargingSpot {
        int32_t connectorType = 0;
        bool quickCharge = false;
        bool freeOfCharge = false;
    };
    struct Station {
        uint32_t uniqueId = 0;
        std::string name;
        std::string address;
        double latitude = 0.0;
        double longitude = 0.0;
        std::string phoneNumber;
        bool twentyFourHrsOpen = false;
        std::vector<ChargingSpot> chargingSpots;
        uint32_t membershipIndex = 0;
        std::string membershipName;
    };

    static constexpr const char* kSettingsName = "bl_mgr_evcsppoi_settings";
    // Most stations the list holds.
    static constexpr std::size_t kMaxStations = 20;

    bool toProto(Message& message) override;
    // Takes the stored stations in their order, leaving out those the controller would not take:
    // id 0, a position off the earth, an id already read, and any beyond kMaxStations; of a
    // station's charging spots the first up to [bounds] list_entries.
    bool fromProto(const Message& message) override;
    // The same from the stored bytes, a station and a spot at a time: stations beyond kMaxStations
    // kept ones are decoded (the file must decode as a whole) but never held.
    bool fromBytes(const void* data, std::size_t size, std::string& leftOut) override;
    // No stations.
    void resetToDefaults() override { m_stations.clear(); }
    const char* getSettingsName() const override { return kSettingsName; }

    const std::vector<Station>& stations() const { return m_stations; }
    void setStations(std::vector<Station> stations) { m_stations = std::move(stations); }

    static bool validPosition(double latitude, double longitude);

private:
    std::vector<Station> m_stations;
};

}  // namespace bl::mgr::evcsppoi
