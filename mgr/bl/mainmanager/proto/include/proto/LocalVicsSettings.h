#pragma once

#include "proto/ISettings.h"

#include "VicsControllerSettings.pb.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bl::mgr::vics {

// The VICS controller's persisted settings: the TrafficInfoExtension VICS settings record and the
// traffic master switch, stored as VicsControllerSettings under "bl_mgr_vics_settings". Used on
// the main manager's agent only.
class LocalVicsSettings : public proto::ISettings<proto::settings::vics::VicsControllerSettings> {
public:
    struct VicsFmInfoArea {
        int32_t Index = 0;
        std::string Text;
    };

    struct VicsSettings {
        // The interface's target road (ALL_ROADS 0, TOLL_ROADS 1, ORDINARY_ROADS 2, DO_NOT_DISPLAY 3).
        int32_t vicsDisplayTargetRoad = 0;
        bool etc20ReceivingSound = false;
        bool etc20SoundAutoPlay = false;
        bool etc20ProbeInformation = false;
        bool vicsDisplayTrafficJam = false;
        bool vicsDisplayTrafficCongestion = false;
        bool vicsDisplaySmoothTraffic = false;
        bool vicsDisplayAccidentInfo = false;
        bool vicsDisplayParkingInfo = false;
        bool vicsDisplaySaPaInfo = false;
        bool vicsFmInfoAreaAuto = false;
        VicsFmInfoArea vicsFmInfoArea;
        bool vicsTrafficInfoDownloadWhenDestinationIsSet = false;
        int32_t vicsTrafficUpdateTimeInSeconds = 0;
        std::vector<VicsFmInfoArea> vicsFmInfoAreaHistoryList;
        bool vicsRealTimeTrafficMap = false;
    };

    static constexpr const char* kSettingsName = "bl_mgr_vics_settings";
    // Reading keeps the first entries of a longer stored history only.
    static constexpr std::size_t kMaxFmInfoAreaHistory = 3;

    LocalVicsSettings();

    bool toProto(Message& message) override;
    bool fromProto(const Message& message) override;
    // The same from the stored bytes, a history entry at a time: entries beyond the kept ones are
    // decoded (the file must decode as a whole) but never held.
    bool fromBytes(const void* data, std::size_t size, std::string& leftOut) override;
    void resetToDefaults() override;
    const char* getSettingsName() const override;

    VicsSettings vicsSettings;
    bool masterSwitchTraffic = false;

private:
    // What fromProto and fromBytes share once the history is read.
    void takeOver(const Message& message, std::vector<VicsFmInfoArea>& history);
};

}  // namespace bl::mgr::vics
