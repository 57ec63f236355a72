#pragma once

// Stand-in of the engine's vehicle position: while subscribed, a position status on every step
// of the simulated vehicle that guidance drives (its speed on the route, an ordinary road),
// and one at once when a finding changes. The wrong-way finding is scripted: through
// setWrongWay, or a line "wrong_way on" / "wrong_way off" appended to the file that
// QZ_POS_REQUESTS names.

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
    void readRequests(std::string file);
    void stopReader();

    // Engine thread only.
    bool m_subscribed = false;
    bool m_wrongWay = false;
    float m_speedKmh = 0.0F;

    std::mutex m_readerMutex;
    std::condition_variable m_readerWake;
    bool m_readerStopping = false;
    std::thread m_reader;
};

}  // namespace qz::platform
