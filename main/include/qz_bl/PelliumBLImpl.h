#pragma once

// The application object behind qz_sdk_createPelliumBL: keeps the three argument lists of the
// BL, the engine client and positioning, and runs start-up and shutdown. The deployment and the
// engine-side clients are process-wide state, so stop through a later object still stops what
// an earlier one started; release touches neither.

#include "qz_bl/PelliumBL.h"

#include <string>
#include <vector>

namespace qz {
namespace sdk {

class PelliumBLImpl : public PelliumBL {
public:
    // start's result when the deploy script is not loaded or the deployment does not start.
    static constexpr int START_FAILED = 14;
    // stop's result when settings could not be saved (their files could not be written).
    static constexpr int STOP_UNSAVED_SETTINGS = 15;

    PelliumBLImpl();
    ~PelliumBLImpl() override;
    PelliumBLImpl(const PelliumBLImpl&) = delete;
    PelliumBLImpl& operator=(const PelliumBLImpl&) = delete;

    // The process-wide object, created on first use; null after release.
    static PelliumBLImpl* instance();

    int release() override;
    int setArguments(int argc, char** argv) override;
    int setArguments(const std::vector<std::string>& args) override;
    int addConfig(const std::string& text) override;
    int start() override;
    int stop() override;

    com::quellor::navigation::DestinationMemory* getDestinationMemory() override;
    com::quellor::navigation::Engineering* getEngineering() override;
    com::quellor::navigation::FreeTextSearch* getFreeTextSearch() override;
    com::quellor::navigation::Guidance* getGuidance() override;
    com::quellor::navigation::Lifecycle* getLifecycle() override;
    com::quellor::navigation::LocationInput* getLocationInput() override;
    com::quellor::navigation::Map* getMap() override;
    com::quellor::navigation::NavDataUpdate* getNavDataUpdate() override;
    com::quellor::navigation::POI* getPOI() override;
    com::quellor::navigation::Position* getPosition() override;
    com::quellor::navigation::Routing* getRouting() override;
    com::quellor::navigation::RouteInfosExtension* getRouteInfosExtension() override;
    com::quellor::navigation::SafetyExtension* getSafetyExtension() override;
    com::quellor::navigation::Speech* getSpeech() override;
    com::quellor::navigation::Traffic* getTraffic() override;
    com::quellor::navigation::TrafficInfoExtension* getTrafficInfoExtension() override;
    com::quellor::navigation::NaviCloud* getNaviCloud() override;
    com::quellor::navigation::EtcExtension* getEtcExtension() override;
    com::quellor::navigation::EvCsPPoi* getEvCsPPoi() override;
    com::quellor::navigation::NavMiddleware* getNavMiddleware() override;
    com::quellor::framework::WrapperControl* getWrapperControl() override;
    com::quellor::framework::WrapperKeyboardControl* getWrapperKeyboardControl() override;
    com::quellor::framework::WrapperPopupControl* getWrapperPopupControl() override;
    com::quellor::framework::WrapperBluetoothControl* getWrapperBluetoothControl() override;
    com::quellor::framework::WrapperCanControl* getWrapperCanControl() override;
    com::quellor::framework::WrapperCcfControl* getWrapperCcfControl() override;
    com::quellor::framework::Adas* getAdas() override;
    com::quellor::framework::HomeTile* getHomeTile() override;
    com::quellor::framework::WrapperVicsFM* getWrapperVicsFM() override;
    com::quellor::framework::Cluster* getCluster() override;

    bool setVicsOnHorizon(com::quellor::navigation::VicsOnHorizon* service) override;
    bool setExtCanMsgService(com::quellor::navigation::ExtCanMsgService* service) override;
    bool setExtHall(com::quellor::navigation::ExtHall* service) override;
    bool setExtHallProperties(com::quellor::navigation::ExtHallProperties* service) override;
    bool setNavigationExtAgent(com::quellor::navigation::NavigationExtAgent* service) override;

    void setContextLogging(
        const boost::shared_ptr<qz::base::log::IContextLogging>& logging) override;

    // The build's version text, fixed when the library is built.
    virtual std::string getVersion();
    virtual bool setLocation(com::quellor::navigation::Location* service);
    virtual bool setSpeechService(com::quellor::navigation::SpeechService* service);

    const std::vector<std::string>& getBlArguments() const { return blArguments; }
    const std::vector<std::string>& getClientArguments() const { return clientArguments; }
    const std::vector<std::string>& getPosArguments() const { return posArguments; }

private:
    // The shutdown sequence, shared by stop and a start whose deployment failed.
    void stopBL();

    std::vector<std::string> blArguments;
    std::vector<std::string> clientArguments;
    std::vector<std::string> posArguments;
};

}  // namespace sdk
}  // namespace qz
