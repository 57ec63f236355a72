#pragma once

// Stand-in of the engine's vehicle position: while subscribed, a position status on every step
// of the simulated vehicle that guidance drives (its place and speed on the route, an ordinary
// road) or the demo control's loop, and one at once when a finding changes. Without either the
// vehicle stands at the real position the BL gave the sensor input, else at the fixed place.
// Subscriptions are counted: the status goes on until every subscriber has unsubscribed. The
// wrong-way finding is scripted: through setWrongWay, or a line "wrong_way on" / "wrong_way off"
// appended to the file that QZ_POS_REQUESTS names; a line "off_route" there has the vehicle
// leave the guided route (the guidance reports it).

#include "ServiceStandIn.h"
#include "pellium/pos/Positioning.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace qz::platform {

class PositioningStandIn final : public ServiceStandIn<sdk::com::quellor::pellium::pos::Positioning> {
public:
    using PosStatus = sdk::com::quellor::pellium::pos::PosStatus;

    explicit PositioningStandIn(EngineCore& core);
    ~PositioningStandIn() override;

    void detach() override;

    RequestId subscribePosStatus() override;
    RequestId unsubscribePosStatus() override;

    // Any thread: the finding of every following status.
    void setWrongWay(bool wrongWay);

private:
    // Engine thread.
    void publish();
    // The vehicle's place and heading.
    void place(PosStatus& status);
    void readRequests(std::string file);
    void stopReader();

    // Engine thread only.
    int m_subscriptions = 0;
    bool m_wrongWay = false;

    std::mutex m_readerMutex;
    std::condition_variable m_readerWake;
    bool m_readerStopping = false;
    std::thread m_reader;
};

}  // namespace qz::platform
