#pragma once

// The configuration part of the lifecycle controller: the current and pending configuration
// infos, the setters behind the Lifecycle operations, the engine locale with its switching, the
// market, the system language with its language-code file, the vehicle type overrides and the
// two resets (RestoreDefaultSettings, RestoreFactorySettings).
//
// The lifecycle controller derives from this class. Everything runs on the controller's agent.
// What lies outside the configuration is reached through the pure virtual hooks (the client
// registry and its broadcasts, the system state, the PersistencyControl client and the
// Lifecycle attribute registrations); the engine services are handed in with
// holdEngineServices. The engine's replies arrive through the controller's listeners, which
// forward them to the on<Reply> operations here.
//
// The language-code file is "languageCode.txt" in the directory of section "main" key
// "LanguageCodeDirectory" (default "/var/navilog/persistency").

#include "common/BLLogContext.h"
#include "comm/Interface.h"
#include "idl/mgr/navigation/Lifecycle.h"
#include "lifecycle/IBLConfigurationProvider.h"
#include "pellium/Types.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace qz::sdk::com::quellor::pellium {
namespace common {
class Configuration;
}
namespace mpd {
class MpdConsumer;
}
}  // namespace qz::sdk::com::quellor::pellium

namespace bl {
namespace mgr {
namespace lcm {

class BLConfigurationProviderImpl : public IBLConfigurationProvider {
public:
    typedef configuration::Locale Locale;
    typedef configuration::ConfigurationInfos ConfigurationInfos;
    typedef ::qz::iface::mgr::com::quellor::navigation::Lifecycle LifecycleInterface;
    typedef ::qz::comm::InterfaceBase::Call<LifecycleInterface::RestoreDefaultSettingsRecord>
        RestoreDefaultSettingsCall;
    typedef ::qz::comm::InterfaceBase::Call<LifecycleInterface::RestoreFactorySettingsRecord>
        RestoreFactorySettingsCall;
    typedef ::qz::sdk::com::quellor::pellium::Ticket Ticket;

    static const char* const DEFAULT_LANGUAGE_CODE_DIRECTORY;  // "/var/navilog/persistency"
    static const char* const LANGUAGE_CODE_FILE_NAME;          // "languageCode.txt"
    static const char* const CALIBRATION_RESET_NAME;
    static const char* const CALIBRATION_RESET_CONTENT;

    // Values of the Lifecycle attributes at construction.
    static const int32_t INITIAL_SYSTEM_LANGUAGE = 15;  // ENGLISH_US
    static const uint32_t INITIAL_DISTANCE_UNIT = 1;    // KILOMETERS
    static const int32_t INITIAL_MARKET = 0;            // UNKNOWN

    BLConfigurationProviderImpl();
    ~BLConfigurationProviderImpl() override;

    // IBLConfigurationProvider
    const Locale& getLocale() const override { return m_currentLocale; }
    const configuration::infos::LightMode& getLightMode() const override;
    const int32_t& getDisplayTimeOffset() const override;
    const configuration::infos::DistanceUnitSystem& getDistanceUnitSystem() const override;
    const configuration::infos::DateFormat& getDateFormat() const override;
    const configuration::infos::TimeFormat& getTimeFormat() const override;
    const configuration::GenericConfiguration& getGenericConfiguration() const override;
    const int32_t& getVehicleFuelType() override;
    const int32_t& getVehicleModeType() override;

    // The two configuration operations of the lifecycle provider.
    std::string formatDistance(const double& distance) const;
    int32_t getUserProfile() const;

    // The engine services, null while not held; kept until destruction.
    void holdEngineServices(::qz::sdk::com::quellor::pellium::common::Configuration* configuration,
                            ::qz::sdk::com::quellor::pellium::mpd::MpdConsumer* mpdConsumer);

    // Setters of the Lifecycle operations; each notifies its property only on a change.
    void setLightMode(int32_t lightMode);
    void setDisplayTimeOffset(int32_t offset);
    void setDistanceUnitSystem(int32_t unitSystem);
    void setDateFormat(int32_t dateFormat);
    void setTimeFormat(int32_t timeFormat);
    void setDistanceUnit(int32_t unit);
    void setVehicleFuelType(int32_t fuelType);
    void setVehicleModeType(int32_t modeType);

    // Makes the record current and announces what changed; applyConfiguration applies the
    // pending record.
    void applyConfigurationInfos(const ConfigurationInfos& infos);
    void applyConfiguration();
    // A new user profile for the pending record, announced at once (property 10);
    // getUserProfile keeps the current one until the pending record is applied.
    void setPendingUserProfile(int32_t userProfile);

    // Asks the engine for the locale that best matches the language code.
    void switchLocale(const int32_t& languageCode);
    // Asks the engine for its current and its supported locales (after each session creation).
    void requestEngineLocales();
    // The language of the head unit's middleware (0 English, 2 Russian, other Vietnamese).
    void onSetSystemLanguage(uint32_t middlewareLanguage);

    // Replies of the engine's configuration service.
    void onSetLocale(Ticket ticket);
    void onSetLocaleError(Ticket ticket);
    void onGetLocale(Ticket ticket, const Locale& locale);
    void onGetLocaleError(Ticket ticket);
    void onGetLocaleNotProcessed(Ticket ticket);
    void onGetSupportedLocales(Ticket ticket, const std::vector<Locale>& locales);
    void onGetSupportedLocalesError(Ticket ticket);
    void onGetSupportedLocalesNotProcessed(Ticket ticket);
    // Replies of the engine's command channel (the calibration reset).
    void onDelegate(Ticket ticket, const ::qz::sdk::com::quellor::pellium::Bytes& result);
    void onDelegateError(Ticket ticket);
    void onDelegateNotProcessed(Ticket ticket);

    // The Lifecycle operations; each answers its call.
    void restoreDefaultSettings(RestoreDefaultSettingsCall call);
    // Answered once the persistency manager has reported the wipe (at once without a
    // PersistencyControl client), so that a failed wipe reaches the HMI as an error.
    void restoreFactorySettings(RestoreFactorySettingsCall call);
    // The same for everything, asked for by the head unit rather than an HMI call.
    void restoreAllFactorySettings();
    // The PersistencyControl answers to RestoreFactorySettings.
    void onPersistencyRestoreFactorySettings();
    void onPersistencyRestoreFactorySettingsError();
    void onPersistencyRestoreFactorySettingsNotProcessed();

    // The language-code file: 0 when it is missing, empty or holds no language code.
    int32_t readLanguageCode() const;
    void writeLanguageCode(int32_t languageCode) const;
    static std::string languageCodePath();

    Locale localeForLanguageCode(int32_t languageCode) const;

    // Current values of the Lifecycle attributes, for their sign-ins.
    int32_t systemLanguageValue() const { return m_systemLanguage; }
    uint32_t distanceUnitValue() const { return m_distanceUnit; }
    int32_t marketValue() const { return m_market; }

    const ConfigurationInfos& configurationInfos() const { return m_configurationInfos; }
    ConfigurationInfos& pendingConfigurationInfos() { return m_pendingConfigurationInfos; }
    const std::vector<Locale>& supportedLocales() const { return m_supportedLocales; }
    bool languageFromMiddleware() const { return m_languageFromMiddleware; }

    // The context of the lifecycle controller's lines ("bl::mgr::lcm::BLLifecycleController").
    const common::BLLogContext& configurationLog() const { return m_log; }

protected:
    // Hooks the lifecycle controller provides.
    // Calls onSystemLanguageChanged with the code on every registered lifecycle client.
    virtual void broadcastSystemLanguage(const int32_t& languageCode) = 0;
    // Calls resetOperation on every registered lifecycle client in registry order, with each
    // of the types in order on one client before the next client.
    virtual void resetLifecycleClients(const std::vector<int32_t>& resetTypes) = 0;
    // The broadcast system state (3 is Ready).
    virtual int32_t configurationSystemState() const = 0;
    // Sends SetUserProfile (token 0) to the PersistencyControl client; false when none is held.
    virtual bool requestPersistencyUserProfile(int32_t userProfile) = 0;
    // Sends RestoreFactorySettings (token 0) to the PersistencyControl client; false when none
    // is held.
    virtual bool requestPersistencyFactoryRestore() = 0;
    // Pushes the new value to the registrations of the Lifecycle attribute.
    virtual void deliverSystemLanguageChanged(int32_t languageCode) = 0;
    virtual void deliverDistanceUnitChanged(uint32_t distanceUnit) = 0;
    virtual void deliverNotifyMarket(int32_t market) = 0;
    // A factory reset has ended: the persisted data wiped (or nothing to wipe), or not.
    virtual void factoryResetFinished(bool success) { (void)success; }

    ConfigurationInfos m_configurationInfos;
    ConfigurationInfos m_pendingConfigurationInfos;
    ::qz::sdk::com::quellor::pellium::common::Configuration* m_configuration = nullptr;
    ::qz::sdk::com::quellor::pellium::mpd::MpdConsumer* m_mpdConsumer = nullptr;

private:
    void storeSystemLanguage(int32_t languageCode);
    void requestLocaleSwitch(int32_t languageCode);
    void sendDistanceUnitEntry(int32_t unit);
    void sendDisplayTimeOffset(int32_t offset);
    void finishFactoryRestore(bool success, const char* outcome);
    // An empty call is answered to nobody.
    void factoryReset(RestoreFactorySettingsCall call, int32_t restoreType);
    // False, with the error line (a format taking the state), outside system state Ready.
    bool readyForReset(const char* refusal) const;

    common::BLLogContext m_log;
    std::vector<Locale> m_supportedLocales;
    Locale m_currentLocale;
    int32_t m_vehicleFuelType = 0;
    int32_t m_vehicleModeType = 0;
    bool m_languageFromMiddleware = false;
    int32_t m_systemLanguage = INITIAL_SYSTEM_LANGUAGE;
    uint32_t m_distanceUnit = INITIAL_DISTANCE_UNIT;
    int32_t m_market = INITIAL_MARKET;
    // Factory restores waiting for the persistency manager's answer, oldest first.
    std::deque<RestoreFactorySettingsCall> m_pendingFactoryRestores;
};

}  // namespace lcm
}  // namespace mgr
}  // namespace bl
