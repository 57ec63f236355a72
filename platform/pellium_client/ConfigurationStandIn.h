#pragma once

// Stand-in of the engine's configuration service. It starts with locale eng_USA, supports the
// locales of the markets the BL knows, takes every non-empty locale, display time offset and
// configuration entry, and reports one database, flagged.

#include "ServiceStandIn.h"
#include "pellium/common/Configuration.h"

#include <map>
#include <string>
#include <vector>

namespace qz::platform {

class ConfigurationStandIn final
    : public ServiceStandIn<sdk::com::quellor::pellium::common::Configuration> {
public:
    using Locale = sdk::com::quellor::pellium::Locale;
    using NDSDBInfo = sdk::com::quellor::pellium::common::NDSDBInfo;

    explicit ConfigurationStandIn(EngineCore& core)
        : ServiceStandIn(core, "common::Configuration") {}

    RequestId GetLocale(Ticket ticket) override {
        return request(
            "GetLocale", {}, ticket,
            [this] {
                const Locale locale = m_locale;
                return Reply([locale](Listener& l, Ticket t) { l.onGetLocale(t, locale); });
            },
            [](Listener& l, Ticket t) { l.onGetLocaleNotProcessed(t); });
    }

    RequestId GetSupportedLocales(Ticket ticket) override {
        return request(
            "GetSupportedLocales", {}, ticket,
            [] {
                const std::vector<Locale> locales = {{"eng", "USA"}, {"eng", "GBR"},
                                                     {"eng", "AUS"}, {"jpn", "JPN"},
                                                     {"rus", "RUS"}, {"vie", "VNM"}};
                return Reply(
                    [locales](Listener& l, Ticket t) { l.onGetSupportedLocales(t, locales); });
            },
            [](Listener& l, Ticket t) { l.onGetSupportedLocalesNotProcessed(t); });
    }

    RequestId SetLocale(const Locale& locale, Ticket ticket) override {
        return request(
            "SetLocale", {locale.first, locale.second}, ticket,
            [this, locale] {
                if (locale.first.empty() || locale.second.empty()) {
                    return Reply([](Listener& l, Ticket t) { l.onSetLocaleError(t); });
                }
                m_locale = locale;
                return Reply([](Listener& l, Ticket t) { l.onSetLocale(t); });
            },
            [](Listener& l, Ticket t) { l.onSetLocaleNotProcessed(t); });
    }

    RequestId SetDisplayTimeOffset(int32_t offset, Ticket ticket) override {
        return request(
            "SetDisplayTimeOffset", {std::to_string(offset)}, ticket,
            [] { return Reply([](Listener& l, Ticket t) { l.onSetDisplayTimeOffset(t); }); },
            [](Listener& l, Ticket t) { l.onSetDisplayTimeOffsetNotProcessed(t); });
    }

    RequestId SetConfiguration(const std::map<int32_t, int32_t>& entries, Ticket ticket) override {
        std::vector<std::string> arguments;
        for (const auto& entry : entries) {
            arguments.push_back(std::to_string(entry.first) + "=" + std::to_string(entry.second));
        }
        return request(
            "SetConfiguration", std::move(arguments), ticket,
            [] { return Reply([](Listener& l, Ticket t) { l.onSetConfiguration(t); }); },
            [](Listener& l, Ticket t) { l.onSetConfigurationNotProcessed(t); });
    }

    RequestId GetNDSDBInfo(Ticket ticket) override {
        return request(
            "GetNDSDBInfo", {}, ticket,
            [] {
                NDSDBInfo database;
                database.m_Flags = 1;
                database.m_Text = "QZ_NDS";
                database.m_Number = 1;
                const std::vector<NDSDBInfo> databases = {database};
                return Reply(
                    [databases](Listener& l, Ticket t) { l.onGetNDSDBInfo(t, databases); });
            },
            [](Listener& l, Ticket t) { l.onGetNDSDBInfoNotProcessed(t); });
    }

private:
    // Engine thread only.
    Locale m_locale{"eng", "USA"};
};

}  // namespace qz::platform
