/*
 * Keeps the current settings of the navigation (units, formats, vehicle types, language and
 * locale) and passes changes on to observers, subscribers and the engine. A setter compares the
 * new value with the stored one and stays silent when they are equal; applyConfigurationInfos()
 * replaces the whole set at once and reports the differences. The language takes a longer path: a
 * numeric code becomes a locale, is matched against the list the engine reported, and is then
 * requested from the engine, whose answers come back through the on... callbacks. Engine calls
 * need the service pointer from holdEngineServices() and are skipped while it is null.
 */
#include "lifecycle/BLConfigurationProviderImpl.h"

#include "common/BLUnitFormatter.h"
#include "config/Configuration.h"
#include "pellium/common/Configuration.h"

#include <map>

namespace bl {
namespace mgr {
namespace lcm {

namespace {

namespace infos = configuration::infos;

// Reads the key on each call and keeps no copy, so callers that need one consistent value read it
// once into a local.
uint32_t iviUnsigned(const char* key) {
    return qz::base::config::Configuration::getSection("IVI").getValue(key).asUInt(0, 0);
}

struct LocaleEntry {
    int32_t code;
    const char* language;
    const char* country;
};

// Searched from the front by code. The codes 15, 42 and 54 that onSetSystemLanguage() produces
// must stay in this table, because a code without an entry falls back to eng_USA.
const LocaleEntry LOCALES[] = {
    {11, "eng", "AUS"}, {12, "eng", "CAN"}, {13, "eng", "IND"}, {14, "eng", "GBR"},
    {15, "eng", "USA"}, {16, "eng", "JPN"}, {17, "eng", "PRI"}, {30, "jpn", "JPN"},
    {42, "rus", "RUS"}, {54, "vie", "VNM"},
};

// Engine configuration entry of a distance unit: key 49, value by unit.
const int32_t DISTANCE_UNIT_ENTRY_KEY = 49;

// Ties a distance unit to the two values derived from it: the unit system kept in the
// configuration and the value sent to the engine under DISTANCE_UNIT_ENTRY_KEY.
struct DistanceUnitChoice {
    int32_t unitSystem;
    int32_t entryValue;  // 0: no entry
};

// Units 0 and 1 belong to system 0, units 2 to 4 to system 1. The entry values do not follow the
// order of the units: unit 3 gives system 1 and entry 54, unit 4 gives entry 53. An unknown unit
// gives system 0 and no entry.
DistanceUnitChoice distanceUnitChoice(int32_t unit) {
    switch (unit) {
        case 0: return {0, 50};
        case 1: return {0, 52};
        case 2: return {1, 51};
        case 3: return {1, 54};
        case 4: return {1, 53};
        default: return {0, 0};
    }
}

// Stores the value in the field (an enumeration or a number) when it differs; true then.
template <class Field>
bool assignChanged(Field& field, int32_t value) {
    if (value == static_cast<int32_t>(field)) return false;
    field = static_cast<Field>(value);
    return true;
}

}  // namespace

const char* const BLConfigurationProviderImpl::CALIBRATION_RESET_NAME =
    "\\qz_pellium\\mgr\\posphysical\\command.json";
const char* const BLConfigurationProviderImpl::CALIBRATION_RESET_CONTENT =
    "{ \"Command\": { \"Name\": \"ResetCalibration\" } }";

BLConfigurationProviderImpl::BLConfigurationProviderImpl()
    : m_log("bl::mgr::lcm::BLLifecycleController") {
    // Gives getDistanceUnitSystem() and formatDistance() a defined unit system before the first
    // setter or applyConfigurationInfos() runs.
    m_configurationInfos.distanceUnitSystem = infos::DistanceUnitSystem::METRIC;
}

BLConfigurationProviderImpl::~BLConfigurationProviderImpl() {
    // A caller must not wait for ever for an answer that will not come any more.
    for (RestoreFactorySettingsCall& call : m_pendingFactoryRestores) qz::comm::failCall(call);
}

const infos::LightMode& BLConfigurationProviderImpl::getLightMode() const {
    return m_configurationInfos.lightMode;
}
const int32_t& BLConfigurationProviderImpl::getDisplayTimeOffset() const {
    return m_configurationInfos.displayTimeOffset;
}
const infos::DistanceUnitSystem& BLConfigurationProviderImpl::getDistanceUnitSystem() const {
    return m_configurationInfos.distanceUnitSystem;
}
const infos::DateFormat& BLConfigurationProviderImpl::getDateFormat() const {
    return m_configurationInfos.dateFormat;
}
const infos::TimeFormat& BLConfigurationProviderImpl::getTimeFormat() const {
    return m_configurationInfos.timeFormat;
}
const configuration::GenericConfiguration& BLConfigurationProviderImpl::getGenericConfiguration()
    const {
    return m_configurationInfos.genericConfiguration;
}

// This getter can change state: with the key set to 1 or 2 the setter replaces the stored value
// and notifies the observers. With 5 stored and key 2, the first call stores 2 and notifies, and
// the next call finds 2 already there and stays silent. An observer that calls this getter
// therefore does not loop, since the value is stored before the notification.
const int32_t& BLConfigurationProviderImpl::getVehicleFuelType() {
    if (iviUnsigned("lifecycle_vehicle_fuel_type") != 0) setVehicleFuelType(m_vehicleFuelType);
    return m_vehicleFuelType;
}

// Works like getVehicleFuelType(): a key value of 1 to 3 is applied on reading, so the first read
// may notify observers.
const int32_t& BLConfigurationProviderImpl::getVehicleModeType() {
    if (iviUnsigned("lifecycle_vehicle_mode_type") != 0) setVehicleModeType(m_vehicleModeType);
    return m_vehicleModeType;
}

// Only the unit system reaches the formatter, not the distance unit. Units 2, 3 and 4, set through
// setDistanceUnit(), are therefore formatted with the same system, 1.
std::string BLConfigurationProviderImpl::formatDistance(const double& distance) const {
    return common::BLUnitFormatter::formatDistance(
        distance, static_cast<int32_t>(m_configurationInfos.distanceUnitSystem));
}

int32_t BLConfigurationProviderImpl::getUserProfile() const {
    return static_cast<int32_t>(m_configurationInfos.userProfile);
}

// Only stores the pointers and sends nothing. The destructor deletes neither, so the services must
// outlive their use here. A null configuration is allowed, as each engine call checks for it
// first.
void BLConfigurationProviderImpl::holdEngineServices(
    qz::sdk::com::quellor::pellium::common::Configuration* configuration,
    qz::sdk::com::quellor::pellium::mpd::MpdConsumer* mpdConsumer) {
    m_configuration = configuration;
    m_mpdConsumer = mpdConsumer;
}

void BLConfigurationProviderImpl::setLightMode(int32_t lightMode) {
    if (assignChanged(m_configurationInfos.lightMode, lightMode)) {
        notifyObservers(CONFIGURATION_PROPERTY_LIGHT_MODE);
    }
}

// Observers are told before the engine, and an unchanged offset reaches neither of them.
void BLConfigurationProviderImpl::setDisplayTimeOffset(int32_t offset) {
    if (!assignChanged(m_configurationInfos.displayTimeOffset, offset)) return;
    notifyObservers(CONFIGURATION_PROPERTY_DISPLAY_TIME_OFFSET);
    sendDisplayTimeOffset(offset);
}

void BLConfigurationProviderImpl::setDistanceUnitSystem(int32_t unitSystem) {
    if (assignChanged(m_configurationInfos.distanceUnitSystem, unitSystem)) {
        notifyObservers(CONFIGURATION_PROPERTY_DISTANCE_UNIT_SYSTEM);
    }
}

void BLConfigurationProviderImpl::setDateFormat(int32_t dateFormat) {
    if (assignChanged(m_configurationInfos.dateFormat, dateFormat)) {
        notifyObservers(CONFIGURATION_PROPERTY_DATE_FORMAT);
    }
}

void BLConfigurationProviderImpl::setTimeFormat(int32_t timeFormat) {
    if (assignChanged(m_configurationInfos.timeFormat, timeFormat)) {
        notifyObservers(CONFIGURATION_PROPERTY_TIME_FORMAT);
    }
}

void BLConfigurationProviderImpl::setDistanceUnit(int32_t unit) {
    // The guard compares with the configuration set, not with m_distanceUnit, so a unit that
    // applyConfigurationInfos() has already brought in is not sent a second time.
    if (unit == static_cast<int32_t>(m_configurationInfos.distanceUnit)) return;
    const DistanceUnitChoice choice = distanceUnitChoice(unit);
    m_distanceUnit = static_cast<uint32_t>(unit);
    // Subscribers get the new unit while m_configurationInfos still holds the old one; the
    // observers notified further down see the new one in both places.
    deliverDistanceUnitChanged(m_distanceUnit);
    sendDistanceUnitEntry(unit);
    m_configurationInfos.distanceUnit = static_cast<qz::iface::mgr::com::quellor::navigation::
                                                        InfoTypes::DistanceUnit>(unit);
    notifyObservers(CONFIGURATION_PROPERTY_DISTANCE_UNIT);
    // Comes last and notifies on its own only if the system changes. Going from unit 2 to 3 keeps
    // system 1 and reports just the unit, while going from 0 to 2 reports the unit and then the
    // system.
    setDistanceUnitSystem(choice.unitSystem);
}

void BLConfigurationProviderImpl::sendDistanceUnitEntry(int32_t unit) {
    const DistanceUnitChoice choice = distanceUnitChoice(unit);
    // Reached with a unit outside 0 to 4. Such a unit is still stored and reported by the callers,
    // but the engine keeps its previous entry.
    if (choice.entryValue == 0) return;
    if (m_configuration == nullptr) {
        m_log.debug("distance unit %d not sent: no engine configuration service", unit);
        return;
    }
    m_configuration->SetConfiguration({{DISTANCE_UNIT_ENTRY_KEY, choice.entryValue}}, nullptr);
}

void BLConfigurationProviderImpl::sendDisplayTimeOffset(int32_t offset) {
    if (m_configuration == nullptr) {
        m_log.debug("display time offset %d not sent: no engine configuration service", offset);
        return;
    }
    m_configuration->SetDisplayTimeOffset(offset, nullptr);
}

void BLConfigurationProviderImpl::setVehicleFuelType(int32_t fuelType) {
    const uint32_t forced = iviUnsigned("lifecycle_vehicle_fuel_type");
    // Only 1 and 2 override the argument; with another key value the caller's fuel type is used.
    // The override comes before the comparison, so a caller's differing value causes no
    // notification once the forced one is stored.
    if (forced == 1 || forced == 2) {
        fuelType = static_cast<int32_t>(forced);
        m_log.debug("setVehicleFuelType forcing vehicle fuel type: %d", fuelType);
    }
    if (fuelType == m_vehicleFuelType) return;
    m_vehicleFuelType = fuelType;
    notifyObservers(CONFIGURATION_PROPERTY_VEHICLE_FUEL_TYPE);
}

void BLConfigurationProviderImpl::setVehicleModeType(int32_t modeType) {
    const uint32_t forced = iviUnsigned("lifecycle_vehicle_mode_type");
    // The first element only fills index 0, which the range check below keeps out. Key value 2
    // thus forces mode 6, and 3 forces mode 7.
    static const int32_t FORCED_MODES[] = {0, 1, 6, 7};  // by key value 1..3
    if (forced >= 1 && forced <= 3) {
        modeType = FORCED_MODES[forced];
        m_log.debug("setVehicleModeType forcing vehicle mode type: %d", modeType);
    }
    if (modeType == m_vehicleModeType) return;
    m_vehicleModeType = modeType;
    notifyObservers(CONFIGURATION_PROPERTY_VEHICLE_MODE_TYPE);
}

// Takes the unit system from the given set as it is and does not derive it from the distance unit,
// unlike setDistanceUnit(). The persistency user profile is requested on each call, even when it
// has not changed.
void BLConfigurationProviderImpl::applyConfigurationInfos(const ConfigurationInfos& infos) {
    // The copy must be taken before the assignment below, since each later comparison needs the
    // previous values. The whole set is replaced before the first notification, so an observer
    // that reads other settings through the getters sees the new ones.
    const ConfigurationInfos old = m_configurationInfos;
    m_configurationInfos = infos;
    requestPersistencyUserProfile(static_cast<int32_t>(infos.userProfile));

    if (old.lightMode != infos.lightMode) notifyObservers(CONFIGURATION_PROPERTY_LIGHT_MODE);
    if (old.displayTimeOffset != infos.displayTimeOffset) {
        notifyObservers(CONFIGURATION_PROPERTY_DISPLAY_TIME_OFFSET);
    }
    if (old.distanceUnitSystem != infos.distanceUnitSystem) {
        notifyObservers(CONFIGURATION_PROPERTY_DISTANCE_UNIT_SYSTEM);
    }
    if (old.dateFormat != infos.dateFormat) notifyObservers(CONFIGURATION_PROPERTY_DATE_FORMAT);
    if (old.timeFormat != infos.timeFormat) notifyObservers(CONFIGURATION_PROPERTY_TIME_FORMAT);
    // Sent even when nothing differs, so observers can take it as the sign that a set was applied.
    notifyObservers(CONFIGURATION_PROPERTY_CONFIGURATION_INFOS);

    // The HMI's unit and time offset must reach the engine and the unit's subscribers as they
    // do when set one by one; otherwise they would only take effect with the next change.
    if (old.displayTimeOffset != infos.displayTimeOffset) {
        sendDisplayTimeOffset(infos.displayTimeOffset);
    }
    if (old.distanceUnit != infos.distanceUnit) {
        const int32_t unit = static_cast<int32_t>(infos.distanceUnit);
        m_distanceUnit = static_cast<uint32_t>(unit);
        deliverDistanceUnitChanged(m_distanceUnit);
        sendDistanceUnitEntry(unit);
        notifyObservers(CONFIGURATION_PROPERTY_DISTANCE_UNIT);
    }
}

void BLConfigurationProviderImpl::applyConfiguration() {
    applyConfigurationInfos(m_pendingConfigurationInfos);
}

// Changes only the pending set. getUserProfile() reads the active set and returns the new profile
// once applyConfiguration() has copied it over.
void BLConfigurationProviderImpl::setPendingUserProfile(int32_t userProfile) {
    m_pendingConfigurationInfos.userProfile =
        static_cast<qz::iface::mgr::com::quellor::navigation::CommonTypes::UserProfile>(userProfile);
    notifyObservers(CONFIGURATION_PROPERTY_USER_PROFILE);
}

// Returns a usable locale for any code: 16 gives eng_JPN, 30 gives jpn_JPN, and a code missing
// from the table, such as 99, gives eng_USA.
BLConfigurationProviderImpl::Locale BLConfigurationProviderImpl::localeForLanguageCode(
    int32_t languageCode) const {
    Locale locale("eng", "USA");
    bool found = false;
    for (const LocaleEntry& entry : LOCALES) {
        if (entry.code == languageCode) {
            locale = Locale(entry.language, entry.country);
            found = true;
            break;
        }
    }
    if (!found) m_log.debug("%d not found, using default eng_USA", languageCode);
    m_log.debug("language code %d, using Locale %s_%s", languageCode, locale.first.c_str(),
                locale.second.c_str());
    return locale;
}

void BLConfigurationProviderImpl::switchLocale(const int32_t& languageCode) {
    requestLocaleSwitch(languageCode);
}

void BLConfigurationProviderImpl::requestLocaleSwitch(int32_t languageCode) {
    const Locale requested = localeForLanguageCode(languageCode);
    // The list must have at least one entry, because front() on an empty vector is undefined. It
    // is filled by onGetSupportedLocales().
    if (requested.second.empty() || m_supportedLocales.empty()) return;

    // The first exact match, else the last entry of the language, else the first entry.
    Locale candidate = m_supportedLocales.front();
    // The loop goes on after a match of the language alone, in case the exact country follows.
    // With eng_USA and eng_GBR supported, a request for eng_CAN ends at eng_GBR; with no entry of
    // the language, the candidate stays the first in the list.
    for (const Locale& supported : m_supportedLocales) {
        if (supported.first != requested.first) continue;
        candidate = supported;
        if (supported.second == requested.second) break;
    }
    m_log.debug("requested locale %s_%s matched to %s_%s", requested.first.c_str(),
                requested.second.c_str(), candidate.first.c_str(), candidate.second.c_str());
    // Compares the matched candidate, not the requested locale, so a request that falls back to
    // the locale already in use is not sent.
    if (candidate == m_currentLocale) {
        m_log.debug("request matches current locale, no need to switch");
        return;
    }
    m_log.debug("requesting locale switch");
    if (m_configuration == nullptr) {
        m_log.debug("locale switch not sent: no engine configuration service");
        return;
    }
    m_configuration->SetLocale(candidate, nullptr);
}

// The answers arrive in onGetLocale() and onGetSupportedLocales(); the second one also starts the
// choice of the language.
void BLConfigurationProviderImpl::requestEngineLocales() {
    if (m_configuration == nullptr) return;
    m_configuration->GetLocale(nullptr);
    m_configuration->GetSupportedLocales(nullptr);
}

void BLConfigurationProviderImpl::storeSystemLanguage(int32_t languageCode) {
    m_systemLanguage = languageCode;
    deliverSystemLanguageChanged(languageCode);
}

// Maps 0 to code 15 (eng_USA), 2 to 42 (rus_RUS), and 1 as well as unknown values to 54 (vie_VNM).
// There is no check for an unchanged language, so each call stores, broadcasts and writes the code
// again.
void BLConfigurationProviderImpl::onSetSystemLanguage(uint32_t middlewareLanguage) {
    m_log.debug("BLLifecycleController::onSetSystemLanguage %u", middlewareLanguage);
    int32_t code = 54;
    if (middlewareLanguage == 0) {
        code = 15;
    } else if (middlewareLanguage == 2) {
        code = 42;
    } else if (middlewareLanguage != 1) {
        m_log.debug("middleware language %u is not known, taken as Vietnamese",
                    middlewareLanguage);
    }
    // From here on onGetSupportedLocales() leaves the language alone, so a saved or default code
    // cannot replace the one set by the middleware.
    m_languageFromMiddleware = true;
    m_configurationInfos.hmiLanguageCode =
        static_cast<qz::iface::mgr::com::quellor::navigation::InfoTypes::LanguageCode>(code);
    m_log.debug("Mid send a broadcast to HMI current m_configurationInfos.m_hmiLanguageCode is %d",
                code);
    storeSystemLanguage(code);
    broadcastSystemLanguage(code);
    writeLanguageCode(code);
    requestLocaleSwitch(code);
}

// Asks the engine for its locale instead of assuming the requested one. m_currentLocale is then
// updated in onGetLocale(), which also notifies the observers.
void BLConfigurationProviderImpl::onSetLocale(Ticket) {
    m_log.debug("onSetLocale");
    if (m_configuration != nullptr) m_configuration->GetLocale(nullptr);
}

void BLConfigurationProviderImpl::onSetLocaleError(Ticket) { m_log.debug("onSetLocaleError"); }

void BLConfigurationProviderImpl::onGetLocale(Ticket, const Locale& locale) {
    m_log.debug("onGetLocale: [%s,%s]", locale.second.c_str(), locale.first.c_str());
    m_currentLocale = locale;
    notifyObservers(CONFIGURATION_PROPERTY_LOCALE);
}

void BLConfigurationProviderImpl::onGetLocaleError(Ticket) { m_log.debug("onGetLocaleError"); }

void BLConfigurationProviderImpl::onGetLocaleNotProcessed(Ticket) {
    m_log.debug("onGetLocaleNotProcessed");
}

void BLConfigurationProviderImpl::onGetSupportedLocales(Ticket, const std::vector<Locale>& locales) {
    m_log.debug("onGetSupportedLocales");
    // Must be stored before switchLocale() is called below, which matches against this list.
    m_supportedLocales = locales;
    for (const Locale& locale : m_supportedLocales) {
        m_log.debug("%s, %s", locale.second.c_str(), locale.first.c_str());
    }

    const uint32_t countryLocation = iviUnsigned("navi_country_location");
    if (countryLocation == 42) {
        m_log.debug("NotifyMarket: Russia");
        m_market = 2;
    } else {
        m_log.debug("NotifyMarket: Vietnam");
        m_market = 1;
    }
    // Delivered before the check for a middleware language, so the market is announced in either
    // case.
    deliverNotifyMarket(m_market);

    if (m_languageFromMiddleware) return;

    // A saved code wins over the country location; 0 counts as nothing saved. With nothing saved
    // and a country location of 42, the code becomes 42 and the requested locale rus_RUS. The
    // number thus serves both as a country location and as a language code.
    int32_t code = readLanguageCode();
    if (code != 0) {
        m_log.debug("saved send a broadcast to HMI current m_configurationInfos.m_hmiLanguageCode "
                    "is %d",
                    code);
    } else {
        code = static_cast<int32_t>(countryLocation);
        m_log.debug("default send a broadcast to HMI current m_configurationInfos.m_hmiLanguageCode "
                    "is %d",
                    code);
    }
    m_configurationInfos.hmiLanguageCode =
        static_cast<qz::iface::mgr::com::quellor::navigation::InfoTypes::LanguageCode>(code);
    switchLocale(code);
    storeSystemLanguage(code);
    broadcastSystemLanguage(code);
}

// The error and not-processed callbacks only log, so the locales stored earlier stay in use.
void BLConfigurationProviderImpl::onGetSupportedLocalesError(Ticket) {
    m_log.debug("onGetSupportedLocalesError");
}

void BLConfigurationProviderImpl::onGetSupportedLocalesNotProcessed(Ticket) {
    m_log.debug("onGetSupportedLocalesNotProcessed");
}

void BLConfigurationProviderImpl::onDelegate(Ticket, const qz::sdk::com::quellor::pellium::Bytes&) {
    m_log.debug("onDelegate");
}

void BLConfigurationProviderImpl::onDelegateError(Ticket) { m_log.debug("onDelegateError"); }

void BLConfigurationProviderImpl::onDelegateNotProcessed(Ticket) {
    m_log.debug("onDelegateNotProcessed");
}

}  // namespace lcm
}  // namespace mgr
}  // namespace bl
