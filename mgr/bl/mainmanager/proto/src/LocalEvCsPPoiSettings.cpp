#include "proto/LocalEvCsPPoiSettings.h"

#include "proto/StoredElements.h"

#include <algorithm>
#include <cmath>

namespace bl::mgr::evcsppoi {

namespace pb = proto::settings::evcsppoi;

bool LocalEvCsPPoiSettings::validPosition(double latitude, double longitude)
{
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0 &&
           std::fabs(longitude) <= 180.0;
}

bool LocalEvCsPPoiSettings::toProto(Message& message)
{
    for (const Station& station : m_stations) {
        pb::EvCsPPoi& stored = *message.add_stations();
        stored.set_uniqueid(station.uniqueId);
        stored.set_name(station.name);
        stored.set_address(station.address);
        stored.set_latitude(station.latitude);
        stored.set_longitude(station.longitude);
        stored.set_phonenumber(station.phoneNumber);
        stored.set_twentyfourhrsopen(station.twentyFourHrsOpen);
        for (const ChargingSpot& spot : station.chargingSpots) {
            pb::ChargingSpot& s = *stored.add_chargingspots();
            s.set_connectortype(spot.connectorType);
            s.set_quickcharge(spot.quickCharge);
            s.set_freeofcharge(spot.freeOfCharge);
        }
        stored.set_membershipindex(station.membershipIndex);
        stored.set_membershipname(station.membershipName);
    }
    return true;
}

namespace {

// Appends the stored station when the controller would take it: not id 0, not an id already
// read, on the earth.
void keepStation(const pb::EvCsPPoi& stored, std::vector<LocalEvCsPPoiSettings::Station>& kept)
{
    const bool taken = std::any_of(kept.begin(), kept.end(), [&](const LocalEvCsPPoiSettings::Station& s) {
        return s.uniqueId == stored.uniqueid();
    });
    if (stored.uniqueid() == 0 || taken ||
        !LocalEvCsPPoiSettings::validPosition(stored.latitude(), stored.longitude())) {
        return;
    }
    LocalEvCsPPoiSettings::Station station;
    station.uniqueId = stored.uniqueid();
    station.name = stored.name();
    station.address = stored.address();
    station.latitude = stored.latitude();
    station.longitude = stored.longitude();
    station.phoneNumber = stored.phonenumber();
    station.twentyFourHrsOpen = stored.twentyfourhrsopen();
    for (const pb::ChargingSpot& s : stored.chargingspots()) {
        station.chargingSpots.push_back({s.connectortype(), s.quickcharge(), s.freeofcharge()});
    }
    station.membershipIndex = stored.membershipindex();
    station.membershipName = stored.membershipname();
    kept.push_back(std::move(station));
}

}  // namespace

bool LocalEvCsPPoiSettings::fromProto(const Message& message)
{
    std::vector<Station> kept;
    for (const pb::EvCsPPoi& stored : message.stations()) {
        if (kept.size() >= kMaxStations) {
            break;
        }
        keepStation(stored, kept);
    }
    m_stations = std::move(kept);
    return true;
}

bool LocalEvCsPPoiSettings::fromBytes(const void* data, std::size_t size)
{
    // One station decoded at a time: a file of millions holds no more than the kept ones. The
    // ones beyond are still decoded, so that bytes that do not decode fail as a whole.
    std::vector<Station> kept;
    pb::EvCsPPoi stored;
    const bool decoded = proto::forEachStoredElement(
        data, size, Message::kStationsFieldNumber, [&](const void* element, std::size_t length) {
            stored.Clear();
            if (!stored.ParseFromArray(element, static_cast<int>(length))) {
                return false;
            }
            if (kept.size() < kMaxStations) {
                keepStation(stored, kept);
            }
            return true;
        });
    if (!decoded) {
        return false;
    }
    m_stations = std::move(kept);
    return true;
}

}  // namespace bl::mgr::evcsppoi
