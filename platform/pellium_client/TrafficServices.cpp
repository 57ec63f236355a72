// The traffic message services.

#include "TrafficMessagesStandIn.h"

namespace qz::platform {

namespace pellium = sdk::com::quellor::pellium;

namespace {

// The engine's traffic decoding: a file handed over is read on the engine thread, where the
// traffic messages take in what it carries.
class TIControlStandIn final : public ServiceStandIn<pellium::traffic::TIControl> {
public:
    explicit TIControlStandIn(EngineCore& core) : ServiceStandIn(core, "traffic::TIControl") {}

    RequestId OpenTrafficBinaryFile(const std::string& file, int32_t source, int32_t mode,
                                    const std::vector<uint32_t>& filter, Ticket ticket) override {
        return request(
            "OpenTrafficBinaryFile",
            {file, std::to_string(source), std::to_string(mode), std::to_string(filter.size())},
            ticket,
            [this, file] {
                if (core().trafficFileObserver()) core().trafficFileObserver()(file);
                return Reply();
            },
            Reply());
    }
    RequestId releaseSourceKindReports() override { return recorded("releaseSourceKindReports"); }
};

}  // namespace

MadeService<pellium::traffic::TIControl> makeTIControlStandIn(EngineCore& core) {
    return makeStandIn<pellium::traffic::TIControl, TIControlStandIn>(core);
}

MadeService<pellium::traffic::TrafficMessages> makeTrafficMessagesStandIn(EngineCore& core) {
    return makeStandIn<pellium::traffic::TrafficMessages, TrafficMessagesStandIn>(core);
}

}  // namespace qz::platform
