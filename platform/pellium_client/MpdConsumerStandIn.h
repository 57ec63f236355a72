#pragma once

// Stand-in of the engine's command channel: every delegated command is answered with its own
// content, which names the command as a real answer does.

#include "ServiceStandIn.h"
#include "pellium/mpd/MpdConsumer.h"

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
};

}  // namespace qz::platform
