/*
 * Takes sensor installation records, lane changes and real positions from the BL, and answers the
 * listener through the request call that ServiceStandIn supplies. Arguments are turned into
 * journal text and checked on the caller's side, while the job handed to request carries just the
 * verdict and the values it needs. Installation records and lane changes end at the journal. A
 * real position goes further: it is stored in the engine core, and the positioning's observer is
 * then told, so that subscribers hear of it.
 */
#pragma once

// Stand-in of the engine's sensor input: takes every sensor installation record.

#include "ServiceStandIn.h"
#include "pellium/pos/PosInput.h"

#include <cstdio>
#include <string>
#include <vector>

namespace qz::platform {

class PosInputStandIn final : public ServiceStandIn<sdk::com::quellor::pellium::pos::PosInput> {
public:
    using SensorsInstPos = sdk::com::quellor::pellium::pos::SensorsInstPos;

    explicit PosInputStandIn(EngineCore& core) : ServiceStandIn(core, "pos::PosInput") {}

    // Journal arguments: kind, the six angles, the six reserved words (or "null").
    RequestId SetSensorsInstPos(const SensorsInstPos* position, Ticket ticket) override {
        // The text is made before request is called, because the job must not depend on the
        // caller's pointer staying valid. The job captures the verdict alone, never the record.
        std::vector<std::string> arguments;
        if (position == nullptr) {
            arguments.push_back("null");
        } else {
            arguments.push_back(std::to_string(position->m_Kind));
            for (float angle : {position->m_GyroYaw, position->m_GyroPitch, position->m_GyroRoll,
                                position->m_AccYaw, position->m_AccPitch, position->m_AccRoll}) {
                arguments.push_back(number(angle));
            }
            for (uint32_t word : position->m_Reserved) {
                arguments.push_back(std::to_string(word));
            }
        }
        const bool valid = position != nullptr;
        return request(
            "SetSensorsInstPos", std::move(arguments), ticket,
            [valid] {
                // Both branches wrap their lambda in Reply, since a lambda with two return
                // statements needs the same type from each.
                if (!valid) {
                    return Reply([](Listener& l, Ticket t) { l.onSetSensorsInstPosError(t); });
                }
                return Reply([](Listener& l, Ticket t) { l.onSetSensorsInstPos(t); });
            },
            [](Listener& l, Ticket t) { l.onSetSensorsInstPosNotProcessed(t); });
    }

    // Journal arguments: kind, direction, reserved.
    RequestId LaneChange(uint8_t kind, uint8_t direction, uint8_t reserved, Ticket ticket) override {
        return request(
            "LaneChange",
            {std::to_string(kind), std::to_string(direction), std::to_string(reserved)}, ticket,
            [] { return Reply([](Listener& l, Ticket t) { l.onLaneChange(t); }); },
            [](Listener& l, Ticket t) { l.onLaneChangeNotProcessed(t); });
    }

    // Journal arguments: longitude, latitude, heading.
    RequestId setRealPosition(double longitude, double latitude, double heading, Ticket ticket) override {
        // NaN fails the range comparisons, and heading == heading is false for NaN alone, so a
        // heading of 400 passes while NaN is an error.
        const bool valid = latitude >= -90.0 && latitude <= 90.0 && longitude >= -180.0 &&
                           longitude <= 180.0 && heading == heading;
        return request(
            "SetRealPosition", {number(longitude), number(latitude), number(heading)}, ticket,
            [this, valid, longitude, latitude, heading] {
                if (!valid) return Reply([](Listener& l, Ticket t) { l.onSetRealPositionError(t); });
                // The core takes latitude first, the reverse of this method's parameters. It has
                // to be set before the observer runs, as the observer reads the vehicle's place
                // from the core.
                core().setRealPosition({latitude, longitude}, heading);
                // The positioning reports the new place at once.
                if (core().positionObserver()) core().positionObserver()(core().drivePosition());
                return Reply([](Listener& l, Ticket t) { l.onSetRealPosition(t); });
            },
            [](Listener& l, Ticket t) { l.onSetRealPositionError(t); });
    }

private:
    // %g keeps six significant digits, so 11.576124 is journalled as 11.5761; the core still gets
    // the full value.
    static std::string number(double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
        return text;
    }
};

}  // namespace qz::platform
