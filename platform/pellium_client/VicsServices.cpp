// The VICS services. The driving safety support service takes its subscription and every
// brake state the BL reports (a state other than unknown, on and off is answered with the
// error); the roadside services ahead come from tests (control::notify).

#include "ServiceStandIn.h"

namespace qz::platform {

namespace pellium = sdk::com::quellor::pellium;

template MadeService<pellium::vics::VicsControl> makePlainService(EngineCore&, const char*);
template MadeService<pellium::vics::VicsL1L2> makePlainService(EngineCore&, const char*);

namespace {

namespace vics = pellium::vics;

class DsssStandIn final : public ServiceStandIn<vics::DSSSService> {
public:
    explicit DsssStandIn(EngineCore& core) : ServiceStandIn(core, "vics::DSSSService") {}

    RequestId subscribeServiceAvailable() override {
        return recorded("SubscribeServiceAvailable");
    }
    RequestId unsubscribeServiceAvailable() override {
        return recorded("UnsubscribeServiceAvailable");
    }
    RequestId SetBrakeStatus(uint8_t status, Ticket ticket) override {
        return request(
            "SetBrakeStatus", {std::to_string(status)}, ticket,
            [status] {
                if (status > vics::BRAKE_STATUS_OFF) {
                    return Reply([](Listener& l, Ticket t) { l.onSetBrakeStatusError(t); });
                }
                return Reply([](Listener& l, Ticket t) { l.onSetBrakeStatus(t); });
            },
            [](Listener& l, Ticket t) { l.onSetBrakeStatusNotProcessed(t); });
    }
};

}  // namespace

MadeService<pellium::vics::DSSSService> makeDsssStandIn(EngineCore& core) {
    return makeStandIn<pellium::vics::DSSSService, DsssStandIn>(core);
}

}  // namespace qz::platform
