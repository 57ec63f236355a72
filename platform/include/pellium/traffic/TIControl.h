#pragma once

// The engine's traffic-information control: the engine's own traffic decoding takes TPEG binary
// files handed to it, and it reports per kind of traffic data source whether data is there.
// Listener protocol as in pellium/common/Session.h.

#include "pellium/Types.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qz::sdk::com::quellor::pellium::traffic {

// The state of one kind of traffic data source; time in seconds since 1970 (UTC) of its last data.
struct SourceKindState {
    bool flowAvailable = false;
    bool eventsAvailable = false;
    bool parkingAvailable = false;
    int64_t time = 0;
};

class TIControl {
public:
    class IListener {
    public:
        // By source kind.
        virtual void onTrafficDataSourceKindState(const std::map<int32_t, SourceKindState>& states) {}
        virtual void onTrafficDataSourceKindStateError() {}

        virtual void onAvailable(TIControl* service) {}
        virtual void onUnavailable(TIControl* service) {}
        virtual void onEventsPending(TIControl* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

    // Decodes the TPEG binary file; its messages join the engine's traffic messages, whose
    // lists then report an update. No answer.
    virtual RequestId OpenTrafficBinaryFile(const std::string& file, int32_t source, int32_t mode,
                                            const std::vector<uint32_t>& filter, Ticket ticket) = 0;
    // End of use: the source-kind reports are given up.
    virtual RequestId releaseSourceKindReports() = 0;

protected:
    ~TIControl() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::traffic
