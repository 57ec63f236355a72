#pragma once

// A place the navigation system can talk about: an address, a point of interest, a dynamic
// parking area, a road position or an ITS facility. Every kind owns one base-data message
// (kind, subtype, text, position) with its kind's data in the message's extension; the kind
// classes translate between plain records and that extension. Locations cross component
// boundaries only as bytes: one IPC frame carrying the base data (serialize, deserialize,
// create). A location is used by one thread at a time and is neither copyable nor comparable:
// duplicate it through its bytes or its base data.

#include <cstdint>
#include <string>
#include <vector>

#include "core/RefCountedPtr.h"
#include "geo/GeoPos.h"
#include "ipc/IPCDescription.h"
#include "location/LocationPackage.pb.h"

namespace qz {
namespace nav {
namespace location {

// The kind as this API names it; stored as the base data's type (see setKind).
enum LocationKind : int32_t {
    LOCATION_KIND_NONE = 0,
    LOCATION_KIND_ADDRESS = 1,
    LOCATION_KIND_POI = 2,
    LOCATION_KIND_DYNAMIC_PARKING = 3,
    LOCATION_KIND_POI_4 = 4,  // stored as POI, reads back as POI
    LOCATION_KIND_POI_5 = 5,  // stored as POI, reads back as POI
    LOCATION_KIND_ROAD_POSITION = 6,
    LOCATION_KIND_ITS_FACILITY = 7,
};

class Location {
public:
    // How the location came to be ("creation" from a base-data message, "serialization" when
    // built empty for a kind) and the version that its byte form carries.
    struct InterfaceRecord {
        std::string name;
        uint32_t version = 0;
        base::ipc::IPCDescription description;
    };

    typedef core::memory::pointer::refcounted::RefCountedPtr<Location> Pointer;

    // Takes the message as it comes, whatever kind it names.
    explicit Location(const LocationPackage::LocationBaseData& data);
    // Empty base data of the kind (the type is present afterwards).
    Location(uint32_t version, LocationKind kind);
    virtual ~Location();
    Location(const Location&) = delete;
    Location& operator=(const Location&) = delete;

    // Appends the frame to out (what out held stays in front); false, with out unchanged,
    // when it cannot be encoded.
    virtual bool serialize(std::vector<uint8_t>& out) const = 0;
    // Reads the base data from the last frame in the bytes. True also when the bytes hold no
    // frame with data; the base data is then unchanged. False for a malformed frame, after
    // which the base data may hold part of it and is to be discarded.
    virtual bool deserialize(const std::vector<uint8_t>& in) = 0;

    // A new location of the kind the bytes name, in one block from the model; empty for bytes
    // without a usable frame or kind, and without a model.
    static Pointer create(const std::vector<uint8_t>& bytes, core::memory::Model* model);

    const InterfaceRecord& getInterface() const { return m_interface; }
    LocationPackage::LocationBaseData& getBaseData() { return m_baseData; }
    const LocationPackage::LocationBaseData& getBaseData() const { return m_baseData; }
    void setBaseData(const LocationPackage::LocationBaseData& data);

    LocationKind getKind() const;
    // Kinds without a stored type are stored as none.
    void setKind(LocationKind kind);
    // 1..8, or 0.
    int32_t getSubtype() const;
    void setSubtype(int32_t subtype);
    std::string getText() const;
    // Stores the byte length plus one beside the text, as readers of the stored form expect.
    void setText(const std::string& text);
    // Longitude 0 and latitude -2147483647 stand for "no position".
    geo::GeoPos getPosition() const;
    void setPosition(const geo::GeoPos& position);
    void setBaseValues(LocationKind kind, int32_t subtype, const std::string& text,
                       const geo::GeoPos& position);

    static constexpr int32_t NO_POSITION_LATITUDE = -2147483647;

protected:
    // The byte form shared by every kind.
    bool serializeFrame(std::vector<uint8_t>& out) const;
    bool deserializeFrame(const std::vector<uint8_t>& in);

private:
    InterfaceRecord m_interface;
    LocationPackage::LocationBaseData m_baseData;
};

}  // namespace location
}  // namespace nav
}  // namespace qz
