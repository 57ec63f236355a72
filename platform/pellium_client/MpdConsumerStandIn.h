#pragma once

// Stand-in of the engine's command channel: every delegated command is answered with its own
// content, which names the command as a real answer does. Its files: the map database's
// information file, and whatever was written; reading any other file is an error.

#include "ServiceStandIn.h"
#include "pellium/mpd/MpdConsumer.h"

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
            [files = m_files, name, requestType] {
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

private:
    struct Files {
        std::mutex mutex;
        std::map<std::string, Bytes> contents;
    };
    // Shared with answers still to be made after the service is gone.
    std::shared_ptr<Files> m_files;
};

}  // namespace qz::platform
