// The reader of location packages: a location's bytes (one framework IPC frame carrying the
// base data) as another component hands them over, turned into a location of the kind they
// name and read through every kind's accessors.
//
// Checks beyond "no crash": the bytes of a location read back from its own bytes are those
// bytes again.

#include "FuzzSupport.h"

#include "location/DynamicParking.h"
#include "location/ITSFacility.h"
#include "location/LocationAddress.h"
#include "location/LocationPoi.h"
#include "location/LocationRoadPosition.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace qz::nav::location;
typedef std::vector<uint8_t> Bytes;

namespace {

class MallocModel : public qz::core::memory::Model {
public:
    void* allocate(std::size_t size, std::size_t) override { return std::malloc(size); }
    void deallocate(void* pointer) override { std::free(pointer); }
};

void readKind(const Location& location) {
    location.getKind();
    location.getSubtype();
    location.getText();
    location.getPosition();
    if (const auto* address = dynamic_cast<const LocationAddress*>(&location)) {
        address->getNdsAddress();
        address->getCommonAddress();
    } else if (const auto* poi = dynamic_cast<const LocationPoi*>(&location)) {
        poi->getPoiInfo();
    } else if (const auto* parking = dynamic_cast<const DynamicParking*>(&location)) {
        parking->getParkingInfo();
    } else if (const auto* facility = dynamic_cast<const ITSFacility*>(&location)) {
        facility->getFacilityInfo();
    } else if (const auto* road = dynamic_cast<const LocationRoadPosition*>(&location)) {
        road->roadPosition();
    }
}

// Each kind reads the bytes whatever kind they name.
template <class Kind>
void readAs(const Bytes& bytes) {
    Kind location;
    if (!location.deserialize(bytes)) return;
    readKind(location);
    Bytes out;
    location.serialize(out);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qzfuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const Bytes bytes(data, data + size);
    readAs<LocationAddress>(bytes);
    readAs<LocationPoi>(bytes);
    readAs<DynamicParking>(bytes);
    readAs<LocationRoadPosition>(bytes);
    readAs<ITSFacility>(bytes);

    MallocModel model;
    const Location::Pointer created = Location::create(bytes, &model);
    if (!created) return 0;
    readKind(*created);

    Bytes first;
    if (!created->serialize(first)) return 0;
    const Location::Pointer again = Location::create(first, &model);
    if (!again) {
        std::fprintf(stderr, "a location's own bytes do not make a location\n");
        std::abort();
    }
    readKind(*again);
    Bytes second;
    if (!again->serialize(second) || second != first) {
        std::fprintf(stderr, "a location's bytes change when read back\n");
        std::abort();
    }
    return 0;
}
