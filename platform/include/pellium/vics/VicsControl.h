#pragma once

// The engine's VICS traffic-information control: the raw VICS data the head unit receives goes
// in here (FM multiplex DARC blocks, infrared-beacon LB data, ETC 2.0 RW push data), and the
// engine reports the FM stations that carry VICS around the vehicle. Listener protocol as in
// pellium/common/Session.h: requests return at once, answers come to every listener later.

#include "pellium/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qz::sdk::com::quellor::pellium::vics {

// A station broadcasting VICS, with its frequencies in the engine's unit.
struct FMStation {
    std::string name;
    std::vector<uint16_t> frequencies;
};

class VicsControl {
public:
    class IListener {
    public:
        virtual void onUpdateFMStation(const std::vector<FMStation>& stations) {}
        virtual void onUpdateFMStationError() {}
        virtual void onStartUpdateLBData(Ticket ticket) {}
        virtual void onStartUpdateLBDataError(Ticket ticket) {}
        virtual void onStartUpdateLBDataNotProcessed(Ticket ticket) {}
        virtual void onUpdateLBData(Ticket ticket) {}
        virtual void onUpdateLBDataError(Ticket ticket) {}
        virtual void onUpdateLBDataNotProcessed(Ticket ticket) {}
        virtual void onStopUpdateLBData(Ticket ticket) {}
        virtual void onStopUpdateLBDataError(Ticket ticket) {}
        virtual void onStopUpdateLBDataNotProcessed(Ticket ticket) {}
        virtual void onResetUplinkDataIr(Ticket ticket) {}
        virtual void onResetUplinkDataIrError(Ticket ticket) {}
        virtual void onResetUplinkDataIrNotProcessed(Ticket ticket) {}

        virtual void onAvailable(VicsControl* service) {}
        virtual void onUnavailable(VicsControl* service) {}
        virtual void onEventsPending(VicsControl* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

    // One DARC block of the FM multiplex tuner. No answer.
    virtual RequestId setDarcData(const Bytes& block, Ticket ticket) = 0;
    // An infrared-beacon phase: opened, then closed with the data still held (may be empty).
    virtual RequestId startUpdateLBData(Ticket ticket) = 0;
    virtual RequestId stopUpdateLBData(const Bytes& data, Ticket ticket) = 0;
    // An ETC 2.0 push phase: opened, each push data, closed. No answers.
    virtual RequestId startUpdateRWData(Ticket ticket) = 0;
    virtual RequestId updateRWData(const Bytes& data, Ticket ticket) = 0;
    virtual RequestId stopUpdateRWData(const Bytes& data, Ticket ticket) = 0;
    // Replays a recorded raw data file (engineering). No answer.
    virtual RequestId replayRawDataFile(const std::string& path, int32_t source, int32_t offset,
                                        int32_t speed, Ticket ticket) = 0;
    // A request of the engine's own numbering, passed through. No answer.
    virtual RequestId forwardRequest(int32_t kind, int32_t a, int32_t b, int32_t c, int32_t d,
                                     Ticket ticket) = 0;
    // Clears the ETC unit's memory of the given kind. No answer.
    virtual RequestId clearEtcMemory(Ticket ticket, uint32_t value) = 0;
    // End of use: the uplink data and the FM station reports are given up.
    virtual RequestId releaseUplinkData() = 0;
    virtual RequestId releaseFMStationUpdates() = 0;

protected:
    ~VicsControl() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::vics
