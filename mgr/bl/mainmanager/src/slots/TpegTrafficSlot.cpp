/*
 * Builds the traffic slot published by default, with one TPEG proxy behind both interfaces; with
 * traffic_source set to vics, the VICS proxy is published instead.
 */
#include "mainmanager/ControllerSlots.h"
#include "mainmanager/TrafficControllerProxy.h"

namespace bl::mgr::main::slots {

SlotPtr makeTpegTrafficSlot(const char* name, const Binder& binder, navigation::Traffic* traffic,
                            navigation::TrafficInfoExtension* extension, bool lifecycleClient) {
    return SlotPtr(
        new DualProxySlot<navigation::Traffic, navigation::TrafficInfoExtension,
                          TpegControllerProxy>(name, binder, traffic, extension, lifecycleClient));
}

}  // namespace bl::mgr::main::slots
