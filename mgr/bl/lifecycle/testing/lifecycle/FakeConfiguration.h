/*
 * Keeps configuration values in plain members, which the getters hand out by const reference. A
 * setter overwrites its member and then calls the inherited notifyObservers with the matching
 * property constant. Values without a setter stay as they were initialised.
 */
#pragma once

// The configuration provider for controller tests: the locale, the display time offset, the light
// mode and the generic configuration, each announced when set (the locale given at construction is
// read, not announced; setLocale announces it).

#include "lifecycle/IBLConfigurationProvider.h"

#include <cstdint>
#include <string>

class FakeConfiguration : public bl::mgr::IBLConfigurationProvider {
public:
    FakeConfiguration() = default;
    FakeConfiguration(const std::string& language, const std::string& country) : m_locale(language, country) {}
    void setLocale(const std::string& language, const std::string& country) {
        // Stored before the notification, so an observer that calls getLocale in response reads
        // the new locale; the other setters keep the same order.
        m_locale = {language, country};
        notifyObservers(bl::mgr::CONFIGURATION_PROPERTY_LOCALE);
    }
    void setDisplayTimeOffset(int32_t offset) {
        // No comparison with the old value: setting the same offset twice notifies twice.
        m_displayTimeOffset = offset;
        notifyObservers(bl::mgr::CONFIGURATION_PROPERTY_DISPLAY_TIME_OFFSET);
    }
    void setGenericConfiguration(const bl::mgr::configuration::GenericConfiguration& items) {
        m_generic = items;
        notifyObservers(bl::mgr::CONFIGURATION_PROPERTY_CONFIGURATION_INFOS);
    }
    void setDistanceUnitSystem(int32_t unitSystem) {
        // Takes a plain integer and casts it without a range check, so the number given is what
        // getDistanceUnitSystem reports.
        m_unitSystem = static_cast<bl::mgr::configuration::infos::DistanceUnitSystem>(unitSystem);
        notifyObservers(bl::mgr::CONFIGURATION_PROPERTY_DISTANCE_UNIT_SYSTEM);
    }
    void setLightMode(int32_t mode) {
        m_lightMode = static_cast<bl::mgr::configuration::infos::LightMode>(mode);
        notifyObservers(bl::mgr::CONFIGURATION_PROPERTY_LIGHT_MODE);
    }
    // The reference is to the member itself: a caller that holds on to it sees later setLocale
    // calls, and must not use it after this object is gone.
    const bl::mgr::configuration::Locale& getLocale() const override { return m_locale; }
    const bl::mgr::configuration::infos::LightMode& getLightMode() const override { return m_lightMode; }
    const int32_t& getDisplayTimeOffset() const override { return m_displayTimeOffset; }
    const bl::mgr::configuration::infos::DistanceUnitSystem& getDistanceUnitSystem() const override {
        return m_unitSystem;
    }
    const bl::mgr::configuration::infos::DateFormat& getDateFormat() const override { return m_dateFormat; }
    const bl::mgr::configuration::infos::TimeFormat& getTimeFormat() const override { return m_timeFormat; }
    const bl::mgr::configuration::GenericConfiguration& getGenericConfiguration() const override {
        return m_generic;
    }
    // Shares one member with getVehicleModeType; nothing here writes it, so both report 0.
    const int32_t& getVehicleFuelType() override { return m_zero; }
    const int32_t& getVehicleModeType() override { return m_zero; }

private:
    bl::mgr::configuration::Locale m_locale;
    bl::mgr::configuration::infos::LightMode m_lightMode{};
    int32_t m_displayTimeOffset = 0;
    bl::mgr::configuration::infos::DistanceUnitSystem m_unitSystem{};
    // Date and time format have no setter and keep their value-initialised state for the object's
    // whole life.
    bl::mgr::configuration::infos::DateFormat m_dateFormat{};
    bl::mgr::configuration::infos::TimeFormat m_timeFormat{};
    bl::mgr::configuration::GenericConfiguration m_generic;
    int32_t m_zero = 0;
};
