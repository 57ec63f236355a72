#include "ipc/IPCDecoder.h"
#include "ipc/IPCEncoder.h"
#include "location/DynamicParking.h"
#include "location/ITSFacility.h"
#include "location/Location.h"
#include "location/LocationAddress.h"
#include "location/LocationPoi.h"
#include "location/LocationRoadPosition.h"

namespace qz {
namespace nav {
namespace location {
namespace {

using LocationPackage::LocationBaseData;

// The frame carries the base data as its one value, in an event frame (nature 4) whose id is
// the interface version.
bool readFrame(const std::vector<uint8_t>& in, LocationBaseData& data) {
    base::ipc::IPCDecoder decoder(nullptr, nullptr);
    if (!decoder.decode(in.data(), in.size())) return false;
    return decoder.readMessage(data);
}

template <class Kind>
Location::Pointer make(core::memory::Model* model, const LocationBaseData& data) {
    return core::memory::pointer::refcounted::RefCountedPtr<Kind>::create(model, data);
}

}  // namespace

bool Location::serializeFrame(std::vector<uint8_t>& out) const {
    base::ipc::IPCEncoder encoder(m_interface.version, IPC::Packet::EVENT);
    const bool encoded = encoder.encodeMessage(m_baseData);
    // Finished also after a failed item: the encoder reports it and leaves out as it was.
    return encoder.finish(out) && encoded;
}

bool Location::deserializeFrame(const std::vector<uint8_t>& in) {
    return readFrame(in, m_baseData);
}

Location::Pointer Location::create(const std::vector<uint8_t>& bytes, core::memory::Model* model) {
    if (bytes.empty()) return Pointer();
    LocationBaseData data;
    // Bytes without a frame read as true and leave the type absent.
    if (!readFrame(bytes, data) || !data.has_type() || model == nullptr) return Pointer();
    switch (data.type()) {
        case LocationBaseData::LOCATION_TYPE_ADDRESS:
            return make<LocationAddress>(model, data);
        case LocationBaseData::LOCATION_TYPE_POI:
            return make<LocationPoi>(model, data);
        case LocationBaseData::LOCATION_TYPE_DYNAMIC_PARKING:
            return make<DynamicParking>(model, data);
        case LocationBaseData::LOCATION_TYPE_ROAD_POSITION:
            return make<LocationRoadPosition>(model, data);
        case LocationBaseData::LOCATION_TYPE_ITS_FACILITY:
            return make<ITSFacility>(model, data);
        default:
            return Pointer();
    }
}

}  // namespace location
}  // namespace nav
}  // namespace qz
