#pragma once

// The location value the BL controllers exchange and keep in their route and memory lists: one
// place (a coordinate, an address or a point of interest) held as a CommonLocation message, so
// that it can be stored and restored as bytes. It builds itself from the engine's and the
// interfaces' location records and fills the records the HMI receives.

#include "common/BLLogContext.h"
#include "proto/ISettings.h"

#include "CommonLocation.pb.h"

#include "geo/GeoPos.h"
#include "idl/mgr/common/InfoTypes.h"
#include "idl/mgr/navigation/DestinationMemoryInfos.h"
#include "idl/mgr/navigation/RoutingTypes.h"
#include "pellium/common/AttributeValue.h"
#include "pellium/poi/PoiSearchResult.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace bl {
namespace mgr {
namespace common {

class BLLocation : public proto::ISettings<proto::common::location::CommonLocation> {
public:
    typedef proto::common::location::CommonLocation CommonLocation;
    typedef std::vector<uint8_t> Bytes;
    typedef qz::iface::mgr::com::quellor::navigation::InfoTypes::LocationDetailInfos LocationDetailInfos;
    typedef qz::iface::mgr::com::quellor::navigation::DestinationMemoryInfos::DestinationMemoryEntry
        DestinationMemoryEntry;
    typedef qz::iface::mgr::com::quellor::navigation::DestinationMemoryInfos::
        DestinationMemoryDestination DestinationMemoryDestination;
    typedef qz::iface::mgr::com::quellor::navigation::RouteInfos::DestinationInfoItem
        DestinationInfoItem;
    typedef qz::iface::mgr::com::quellor::navigation::RouteInfos::WaypointEntry WaypointEntry;

    // The tag of the waypoints the highway-exit and route controllers insert and later replace.
    static constexpr int32_t kInsertedWaypointTag = 293;

    BLLocation();
    explicit BLLocation(const qz::nav::geo::GeoPos& position);
    // Longitude and latitude in GeoPos units; the identifier is kept only when not empty.
    BLLocation(int32_t longitude, int32_t latitude, const Bytes& locationId,
               const std::string& description, const std::string& country,
               const std::string& state, const std::string& city, const std::string& zipcode,
               const std::string& street, const std::string& houseNumber,
               const std::string& crossStreet, const std::string& district,
               const std::string& aza, const std::string& gaiku, const std::string& tiban,
               const std::string& edban, const std::string& poiName,
               const std::string& poiCategory, const std::string& poiBrand,
               const std::string& poiAddress, const std::string& poiPhoneNumber);
    // The engine's location attributes; unknown ids are ignored, and a value of the wrong kind
    // for its id is skipped with an error line.
    explicit BLLocation(const qz::sdk::com::quellor::pellium::Attributes& attributes);
    explicit BLLocation(const qz::sdk::com::quellor::pellium::poi::PoiSearchResult& result);
    explicit BLLocation(const DestinationMemoryEntry& entry);
    // A named position in degrees.
    BLLocation(const std::string& description, double latitude, double longitude);

    // What the location takes from a map picking result; pickedElementOf reduces the Map
    // interface's record to it.
    struct PickedElement {
        std::string title;
        bool titleValid = false;
        int32_t elementType = 0;
        double latitude = 0.0;
        double longitude = 0.0;
        Bytes locationId;
        bool locationIdValid = false;
        // The detail record of a picked POI, inside the picking result it was taken from;
        // null for every other element.
        const LocationDetailInfos* poiDetails = nullptr;
    };
    static constexpr int32_t kPickedPoi = 3;
    // The detail alternative of a picked POI within the picking result's detail variant.
    static constexpr size_t kPickedPoiDetailIndex = 2;
    template <typename PickingResult>
    static PickedElement pickedElementOf(const PickingResult& result);
    explicit BLLocation(const PickedElement& picked);

    // What the location takes from a tour waypoint: its text and position and, when the flag is
    // set, a phone number and an address.
    struct TourStop {
        std::string locationText;
        double latitude = 0.0;
        double longitude = 0.0;
        bool hasPoiTexts = false;
        std::string phoneNumber;
        std::string address;
    };
    explicit BLLocation(const TourStop& stop);

    BLLocation(const BLLocation&) = default;
    BLLocation& operator=(const BLLocation&) = default;

    bool toProto(CommonLocation& message) override;
    bool fromProto(const CommonLocation& message) override;
    // Clears the message and the flag; the tag stays.
    void resetToDefaults() override;
    // "bl_mgr_common_location_" and the address string, rebuilt at each call. The address text
    // may hold any character, so this name must never become a storage key or a path.
    const char* getSettingsName() const override;
    virtual ~BLLocation() = default;
    virtual bool toProto(CommonLocation& message) const;

    qz::nav::geo::GeoPos getGeoCoordinate() const;
    double getLatitude() const { return m_location.coordinate().latitude(); }
    double getLongitude() const { return m_location.coordinate().longitude(); }
    bool hasCoordinate() const { return m_location.has_coordinate(); }
    Bytes getLocationId() const;

#define BL_LOCATION_TEXT(Getter, Setter, field)                                 \
    std::string Getter() const { return m_location.field(); }                   \
    void Setter(const std::string& text) { m_location.set_##field(text); }
    BL_LOCATION_TEXT(getDescription, setDescription, description)
    BL_LOCATION_TEXT(getCountryString, setCountry, country)
    BL_LOCATION_TEXT(getStateString, setState, state)
    BL_LOCATION_TEXT(getCityString, setCity, city)
    BL_LOCATION_TEXT(getZipcodeString, setZipcode, zipcode)
    BL_LOCATION_TEXT(getStreetString, setStreet, street)
    BL_LOCATION_TEXT(getHouseNumberString, setHouseNumber, housenumber)
    BL_LOCATION_TEXT(getCrossStreetString, setCrossStreet, crossstreet)
    BL_LOCATION_TEXT(getDistrictString, setDistrict, district)
    BL_LOCATION_TEXT(getAzaString, setAza, aza)
    BL_LOCATION_TEXT(getGaikuString, setGaiku, gaiku)
    BL_LOCATION_TEXT(getTibanString, setTiban, tiban)
    BL_LOCATION_TEXT(getEdbanString, setEdban, edban)
    BL_LOCATION_TEXT(getPoiNameString, setPoiName, poiname)
    BL_LOCATION_TEXT(getPoiCategoryString, setPoiCategory, poicategory)
    BL_LOCATION_TEXT(getPoiBrandString, setPoiBrand, poibrand)
    BL_LOCATION_TEXT(getPoiAddressString, setPoiAddress, poiaddress)
    BL_LOCATION_TEXT(getPoiPhoneNumberString, setPoiPhoneNumber, poiphonenumber)
#undef BL_LOCATION_TEXT

    bool getFlag() const { return m_flag; }
    void setFlag(bool flag) { m_flag = flag; }
    std::optional<int32_t> getTag() const { return m_tag; }
    void setTag(int32_t tag) { m_tag = tag; }

    void setLatitude(double latitude);
    void setLongitude(double longitude);
    void setGeoPos(const qz::nav::geo::GeoPos& position);
    void setLocationData(const uint8_t* data, size_t size);

    // The one-line text the HMI shows for the location.
    std::string getAddressString() const;
    // Fills the record from scratch: a coordinate, an address or a POI with its details.
    void toLocationDetails(LocationDetailInfos& details) const;
    // The records the HMI receives, each filled from scratch. The location record: the
    // coordinate, no country codes, the address string and the details.
    void toLocationRecord(DestinationInfoItem& record) const;
    // The display record: the address string and the coordinate, everything else zero.
    void toDisplayRecord(WaypointEntry& record) const;
    // The address record: the address and POI texts (not the Japanese house-number parts), the
    // description as its name, the coordinate, and the details of just those texts.
    void toAddressRecord(DestinationMemoryDestination& record) const;

    // The message itself, for the charging-station lists that have no accessors of their own.
    const CommonLocation& message() const { return m_location; }

    // Degrees: -180 <= longitude < 180 and -90 <= latitude <= 90; not-a-number is invalid.
    static bool isValidCoordinate(double latitude, double longitude);

    struct PoiDetailRule;

private:
    bool applyPoiDetail(const PoiDetailRule& rule,
                        const qz::sdk::com::quellor::pellium::poi::PoiDetail& detail);
    std::string coordinateText() const;
    void logContent() const;

    BLLogContext m_log;
    CommonLocation m_location;
    bool m_flag = false;
    std::optional<int32_t> m_tag;
    mutable std::string m_settingsName;
};

template <typename PickingResult>
BLLocation::PickedElement BLLocation::pickedElementOf(const PickingResult& result) {
    PickedElement picked;
    picked.title = result.title;
    picked.titleValid = result.titleValid;
    picked.elementType = static_cast<int32_t>(result.elementType);
    picked.latitude = result.geoCoordinate.latitude;
    picked.longitude = result.geoCoordinate.longitude;
    picked.locationId.assign(result.locationId.begin(), result.locationId.end());
    picked.locationIdValid = result.locationIdValid;
    if (picked.elementType == kPickedPoi) {
        if (const auto* poi = std::get_if<kPickedPoiDetailIndex>(&result.pickingResultDetailData)) {
            picked.poiDetails = &poi->locationDetailInfos;
        }
    }
    return picked;
}

}  // namespace common
}  // namespace mgr
}  // namespace bl
