#pragma once

// Stand-in of the engine's command channel: every delegated command is answered with its own
// content, which names the command as a real answer does. Its files: the map database's
// information file, the positioning's GNSS snapshot (a 3D fix where the vehicle is, with its
// heading and speed, at the current UTC time, made at each read) and whatever was written;
// reading any other file is an error.

#include "ServiceStandIn.h"
#include "pellium/mpd/MpdConsumer.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace qz::platform {

class MpdConsumerStandIn final
    : public ServiceStandIn<sdk::com::quellor::pellium::mpd::MpdConsumer> {
public:
    using Bytes = sdk::com::quellor::pellium::Bytes;

    static constexpr const char* INFORMATION_FILE = "\\qz_pellium\\mgr\\nds\\information.json";
    static constexpr const char* INFORMATION =
        "{\"dbinfo\": [{\"uri\": \"nds://qz/maps\", \"versionName\": \"QZ_NDS 2026.06\", "
        "\"versionId\": 202606, \"ndsDbSupplierName\": \"QZ Maps\", "
        "\"creationDateTime\": \"2026-06-01\", \"copyright\": \"(c) QZ Maps\"}], "
        "\"fingerprint\": \"0f1e2d3c\"}";

    explicit MpdConsumerStandIn(EngineCore& core)
        : ServiceStandIn(core, "mpd::MpdConsumer"), m_files(std::make_shared<Files>()) {
        const std::string information(INFORMATION);
        m_files->contents[INFORMATION_FILE] = Bytes(information.begin(), information.end());
    }

    // Journal arguments: the name and the content as text.
    RequestId delegate(const std::string& name, const Bytes& content, Ticket ticket) override {
        return request(
            "delegate", {name, std::string(content.begin(), content.end())}, ticket,
            [content] {
                return Reply([content](Listener& l, Ticket t) { l.onDelegate(t, content); });
            },
            [](Listener& l, Ticket t) { l.onDelegateNotProcessed(t); });
    }

    // Journal arguments: the name and the request type.
    RequestId read(const std::string& name, std::int32_t requestType, Ticket ticket) override {
        return request(
            "read", {name, std::to_string(requestType)}, ticket,
            [this, files = m_files, name, requestType] {
                if (name == GNSS_SNAPSHOT_PATH) {
                    double heading = 0.0;
                    const RoutePlan::Point at = core().vehiclePosition(heading);
                    const std::string text = gnssSnapshot(std::time(nullptr), at.latitude, at.longitude,
                                                          heading, core().vehicleSpeedKmh());
                    const Bytes content(text.begin(), text.end());
                    return Reply([content, requestType](Listener& l, Ticket t) { l.onRead(t, requestType, content); });
                }
                std::lock_guard<std::mutex> lock(files->mutex);
                const auto it = files->contents.find(name);
                if (it == files->contents.end()) return Reply([](Listener& l, Ticket t) { l.onReadError(t); });
                const Bytes content = it->second;
                return Reply([content, requestType](Listener& l, Ticket t) { l.onRead(t, requestType, content); });
            },
            [](Listener& l, Ticket t) { l.onReadNotProcessed(t); });
    }

    // Journal arguments: the name and the content as text.
    RequestId write(const std::string& name, const Bytes& content, Ticket ticket) override {
        return request(
            "write", {name, std::string(content.begin(), content.end())}, ticket,
            [files = m_files, name, content] {
                std::lock_guard<std::mutex> lock(files->mutex);
                files->contents[name] = content;
                return Reply([](Listener& l, Ticket t) { l.onWrite(t); });
            },
            [](Listener& l, Ticket t) { l.onWriteNotProcessed(t); });
    }

    static constexpr const char* GNSS_SNAPSHOT_PATH = "\\qz_pellium\\mgr\\positioning\\gps.json";

    // The snapshot as the positioning writes it: date "dd.mm.yyyy", time "hh:mm:ss.ffff" (UTC),
    // the heading (degrees) and speed (km/h) in whole numbers.
    static std::string gnssSnapshot(std::time_t utc, double latitude, double longitude, double heading,
                                    double speedKmh) {
        std::tm t{};
        gmtime_r(&utc, &t);
        char text[640];
        std::snprintf(text, sizeof text,
                      "{\"Base\": [{\"date\": \"%02d.%02d.%04d\", \"time\": \"%02d:%02d:%02d.0000\", "
                      "\"latitude\": %.6f, \"longitude\": %.6f, \"altitude\": 478, \"heading\": %ld, "
                      "\"speed\": %ld, \"fixtype\": 3}],\n"
                      " \"Quality\": [{\"hdop\": 1, \"pdop\": 2}],\n"
                      " \"Satinfo\": [{\"systems\": \"5\", \"inview\": 11, \"inuse\": 8, "
                      "\"altitude\": 478, \"Satellites\": [[{\"id\": 5, \"elevation\": 61, "
                      "\"azimuth\": 112, \"snr\": 44, \"flags\": \"1\"}, {\"id\": 13, "
                      "\"elevation\": 37, \"azimuth\": 250, \"snr\": 39, \"flags\": \"1\"}]]}]}\n",
                      t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec,
                      latitude, longitude, std::lround(heading), std::lround(speedKmh));
        return text;
    }

private:
    struct Files {
        std::mutex mutex;
        std::map<std::string, Bytes> contents;
    };
    // Shared with answers still to be made after the service is gone.
    std::shared_ptr<Files> m_files;
};

}  // namespace qz::platform
