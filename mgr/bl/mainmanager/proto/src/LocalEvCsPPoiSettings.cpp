#include "proto/LocalEvCsPPoiSettings.h"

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

bool LocalEvCsPPoiSettings::fromProto(const Message& message)
{
    m_stations.clear();
    for (const pb::EvCsPPoi& stored : message.stations()) {
        if (m_stations.size() >= kMaxStations) {
            break;
        }
        const bool taken = std::any_of(m_stations.begin(), m_stations.end(), [&](const Station& s) {
            return s.uniqueId == stored.uniqueid();
        });
        if (stored.uniqueid() == 0 || taken || !validPosition(stored.latitude(), stored.longitude())) {
            continue;
        }
        Station station;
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
        m_stations.push_back(std::move(station));
    }
    return true;
}

}  // namespace bl::mgr::evcsppoi
