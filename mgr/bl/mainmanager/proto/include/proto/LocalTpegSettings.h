#pragma once

#include "proto/ISettings.h"

#include "TpegControllerSettings.pb.h"

namespace bl::mgr::tpeg {

// The TPEG controller's persisted settings: the traffic master switch, stored as
// TpegControllerSettings under "bl_mgr_tpeg_settings". Off until a stored value is read.
class LocalTpegSettings : public proto::ISettings<proto::settings::tpeg::TpegControllerSettings> {
public:
    static constexpr const char* kSettingsName = "bl_mgr_tpeg_settings";

    bool toProto(Message& message) override;
    bool fromProto(const Message& message) override;
    void resetToDefaults() override;
    const char* getSettingsName() const override;

    bool masterSwitchTraffic = false;
};

}  // namespace bl::mgr::tpeg
