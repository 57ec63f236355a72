#pragma once

// Stand-in of the engine's command channel: every delegated command is answered with its own
// content, which names the command as a real answer does. Of the engine's files it has the
// GNSS snapshot of the positioning, a 3D fix at the fixed place at the current UTC time; any
// other path is answered with status 1 (no such file).

#include "ServiceStandIn.h"
#include "pellium/mpd/MpdConsumer.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace qz::platform {

class MpdConsumerStandIn final
    : public ServiceStandIn<sdk::com::quellor::pellium::mpd::MpdConsumer> {
public:
    using Bytes = sdk::com::quellor::pellium::Bytes;

    explicit MpdConsumerStandIn(EngineCore& core) : ServiceStandIn(core, "mpd::MpdConsumer") {}

    // Journal arguments: the name and the content as text.
    RequestId delegate(const std::string& name, const Bytes& content, Ticket ticket) override {
        return request(
            "delegate", {name, std::string(content.begin(), content.end())}, ticket,
            [content] {
                return Reply([content](Listener& l, Ticket t) { l.onDelegate(t, content); });
            },
            [](Listener& l, Ticket t) { l.onDelegateNotProcessed(t); });
    }

    RequestId read(const std::string& path, Ticket ticket) override {
        return request(
            "read", {path}, ticket,
            [path] {
                if (path != GNSS_SNAPSHOT_PATH) {
                    return Reply([](Listener& l, Ticket t) { l.onRead(t, 1, Bytes()); });
                }
                const std::string text = gnssSnapshot(std::time(nullptr));
                const Bytes bytes(text.begin(), text.end());
                return Reply([bytes](Listener& l, Ticket t) { l.onRead(t, 0, bytes); });
            },
            [](Listener& l, Ticket t) { l.onReadError(t); });
    }

    static constexpr const char* GNSS_SNAPSHOT_PATH = "\\qz_pellium\\mgr\\positioning\\gps.json";

    // The snapshot as the positioning writes it: date "dd.mm.yyyy", time "hh:mm:ss.ffff" (UTC).
    static std::string gnssSnapshot(std::time_t utc) {
        std::tm t{};
        gmtime_r(&utc, &t);
        char text[640];
        std::snprintf(text, sizeof text,
                      "{\"Base\": [{\"date\": \"%02d.%02d.%04d\", \"time\": \"%02d:%02d:%02d.0000\", "
                      "\"latitude\": %.6f, \"longitude\": %.6f, \"altitude\": 478, \"heading\": 0, "
                      "\"speed\": 0, \"fixtype\": 3}],\n"
                      " \"Quality\": [{\"hdop\": 1, \"pdop\": 2}],\n"
                      " \"Satinfo\": [{\"systems\": \"5\", \"inview\": 11, \"inuse\": 8, "
                      "\"altitude\": 478, \"Satellites\": [[{\"id\": 5, \"elevation\": 61, "
                      "\"azimuth\": 112, \"snr\": 44, \"flags\": \"1\"}, {\"id\": 13, "
                      "\"elevation\": 37, \"azimuth\": 250, \"snr\": 39, \"flags\": \"1\"}]]}]}\n",
                      t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec,
                      FIXED_PLACE_LATITUDE, FIXED_PLACE_LONGITUDE);
        return text;
    }
};

}  // namespace qz::platform
