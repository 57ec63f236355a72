#pragma once

// The engine's configuration service: its locale, configuration entries, the display time offset
// and the information of the installed map databases. Listener protocol as in
// pellium/common/Session.h.

#include "pellium/Types.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qz::sdk::com::quellor::pellium::common {

// One installed database.
struct NDSDBInfo {
    // Bit 0 marks the database whose version the system reports.
    uint32_t m_Flags = 0;
    std::string m_Text;
    uint32_t m_Number = 0;
};

class Configuration {
public:
    class IListener {
    public:
        virtual void onGetLocale(Ticket ticket, const Locale& locale) {}
        virtual void onGetLocaleError(Ticket ticket) {}
        virtual void onGetLocaleNotProcessed(Ticket ticket) {}
        virtual void onGetSupportedLocales(Ticket ticket, const std::vector<Locale>& locales) {}
        virtual void onGetSupportedLocalesError(Ticket ticket) {}
        virtual void onGetSupportedLocalesNotProcessed(Ticket ticket) {}
        virtual void onSetLocale(Ticket ticket) {}
        virtual void onSetLocaleError(Ticket ticket) {}
        virtual void onSetLocaleNotProcessed(Ticket ticket) {}
        virtual void onSetDisplayTimeOffset(Ticket ticket) {}
        virtual void onSetDisplayTimeOffsetError(Ticket ticket) {}
        virtual void onSetDisplayTimeOffsetNotProcessed(Ticket ticket) {}
        virtual void onSetConfiguration(Ticket ticket) {}
        virtual void onSetConfigurationError(Ticket ticket) {}
        virtual void onSetConfigurationNotProcessed(Ticket ticket) {}
        virtual void onGetNDSDBInfo(Ticket ticket, const std::vector<NDSDBInfo>& databases) {}
        virtual void onGetNDSDBInfoError(Ticket ticket) {}
        virtual void onGetNDSDBInfoNotProcessed(Ticket ticket) {}

        virtual void onAvailable(Configuration* service) {}
        virtual void onUnavailable(Configuration* service) {}
        virtual void onEventsPending(Configuration* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

    virtual RequestId GetLocale(Ticket ticket) = 0;
    virtual RequestId GetSupportedLocales(Ticket ticket) = 0;
    // A later GetLocale answers with the locale set here.
    virtual RequestId SetLocale(const Locale& locale, Ticket ticket) = 0;
    virtual RequestId SetDisplayTimeOffset(int32_t offset, Ticket ticket) = 0;
    // Entries by key; the meaning of keys and values is the engine's.
    virtual RequestId SetConfiguration(const std::map<int32_t, int32_t>& entries,
                                       Ticket ticket) = 0;
    virtual RequestId GetNDSDBInfo(Ticket ticket) = 0;

protected:
    ~Configuration() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::common
