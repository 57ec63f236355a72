/*
 * Reports the simulated vehicle's place, speed and wrong-way finding to subscribers. The engine
 * core's position observer, a new subscription and a changed finding all lead to publish, which
 * builds a fresh status from the core and broadcasts it. Subscription count and finding are
 * touched on the engine thread alone. An optional reader thread follows a script file and posts
 * what it finds to that thread, so it has to be joined before the engine thread stops.
 */
#include "PositioningStandIn.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

namespace qz::platform {

namespace pellium = sdk::com::quellor::pellium;

// The observer's argument is ignored: publish asks the core for the place itself, so every status
// is built the same way.
PositioningStandIn::PositioningStandIn(EngineCore& core) : ServiceStandIn(core, "pos::Positioning") {
    // Set before the engine thread runs any job; the services outlive the thread.
    core.positionObserver() = [this](const DrivePosition&) { publish(); };
    if (const char* file = std::getenv("QZ_POS_REQUESTS"))
        m_reader = std::thread(&PositioningStandIn::readRequests, this, std::string(file));
}

PositioningStandIn::~PositioningStandIn() { stopReader(); }

void PositioningStandIn::detach() {
    // The reader posts to the engine thread, which stops after detach.
    stopReader();
    ServiceStandIn::detach();
}

// The flag is set under the mutex so that the reader cannot miss it between its check and its
// wait. A second call, from the destructor after detach, finds the thread no longer joinable and
// does nothing more.
void PositioningStandIn::stopReader() {
    {
        std::lock_guard<std::mutex> lock(m_readerMutex);
        m_readerStopping = true;
    }
    m_readerWake.notify_all();
    if (m_reader.joinable()) m_reader.join();
}

PositioningStandIn::RequestId PositioningStandIn::subscribePosStatus() {
    return request(
        "SubscribePosStatus", {}, nullptr,
        [this] {
            ++m_subscriptions;
            // A new subscriber gets a status at once instead of waiting for the vehicle's next
            // step.
            publish();
            return Reply();
        },
        Reply());
}

PositioningStandIn::RequestId PositioningStandIn::unsubscribePosStatus() {
    return request(
        "UnsubscribePosStatus", {}, nullptr,
        [this] {
            // An unsubscribe without a subscription leaves the count at 0, so it cannot swallow a
            // later subscription.
            if (m_subscriptions > 0) --m_subscriptions;
            return Reply();
        },
        Reply());
}

void PositioningStandIn::setWrongWay(bool wrongWay) {
    core().thread().post([this, wrongWay] {
        // A repeated finding is not published again.
        if (m_wrongWay == wrongWay) return;
        m_wrongWay = wrongWay;
        publish();
    });
}

void PositioningStandIn::place(PosStatus& status) {
    double heading = 0.0;
    const RoutePlan::Point point = core().vehiclePosition(heading);
    status.m_Latitude = point.latitude;
    status.m_Longitude = point.longitude;
    status.m_Heading = static_cast<float>(heading);
    status.m_PosMode = pellium::pos::POS_MODE_ON_ROAD;
    // Off a route the vehicle stands in town.
    const RoutePlan::Segment* road = core().vehicleRoad();
    status.m_RoadClass = roadKindInfo(road != nullptr ? road->roadKind : RoadKind::TOWN).positioningClass;
}

void PositioningStandIn::publish() {
    if (m_subscriptions == 0) return;
    PosStatus status;
    place(status);
    status.m_Flags = m_wrongWay ? static_cast<uint32_t>(pellium::pos::POS_STATUS_FLAG_WRONG_WAY) : 0u;
    status.m_Speed = static_cast<float>(core().vehicleSpeedKmh());
    broadcastEvent([status](Listener& l) { l.onPosStatus(status); });
}

// Polls the file for complete new lines; a line it does not know is skipped.
void PositioningStandIn::readRequests(std::string file) {
    // Bytes read so far; the next poll seeks here. A half-written line waits in pending:
    // "wrong_way o" in one poll and "n" with its line end in the next make one command.
    std::streamoff done = 0;
    std::string pending;
    std::unique_lock<std::mutex> lock(m_readerMutex);
    while (!m_readerStopping) {
        m_readerWake.wait_for(lock, std::chrono::milliseconds(100));
        if (m_readerStopping) break;
        std::ifstream in(file, std::ios::binary);
        // The file may appear later: until it can be opened, the next poll tries again.
        if (!in) continue;
        in.seekg(done);
        std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        done += static_cast<std::streamoff>(chunk.size());
        pending += chunk;
        for (std::size_t end = pending.find('\n'); end != std::string::npos;
             end = pending.find('\n')) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            // The match is exact, so a trailing blank or carriage return makes a line unknown.
            if (line == "wrong_way on") {
                setWrongWay(true);
            } else if (line == "wrong_way off") {
                setWrongWay(false);
            } else if (line == "off_route") {
                core().thread().post([this] {
                    if (core().offRouteObserver()) core().offRouteObserver()();
                });
            }
        }
    }
}

MadeService<pellium::pos::Positioning> makePositioningStandIn(EngineCore& core) {
    return makeStandIn<pellium::pos::Positioning, PositioningStandIn>(core);
}

}  // namespace qz::platform
