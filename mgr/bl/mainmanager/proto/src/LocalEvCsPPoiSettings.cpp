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

using Station = LocalEvCsPPoiSettings::Station;
using ChargingSpot = LocalEvCsPPoiSettings::ChargingSpot;

// The stored stations as the controller keeps them, a station at a time, from a message or from
// the stored bytes: no more than kMaxStations, each with no more charging spots than a caller may
// hand in one list ([bounds] list_entries).
struct StoredStations {
    const std::size_t spotBound = proto::storedListBound();
    std::vector<Station> kept;
    std::size_t stationsLeftOut = 0;
    std::size_t spotsLeftOut = 0;

    bool full()
    {
        if (kept.size() < LocalEvCsPPoiSettings::kMaxStations) {
            return false;
        }
        ++stationsLeftOut;
        return true;
    }

    // Counted against a station that may yet be refused: spotsLeftOut only takes the count of
    // one that is kept.
    void takeSpot(const pb::ChargingSpot& s, std::vector<ChargingSpot>& spots, std::size_t& leftOut) const
    {
        if (spots.size() >= spotBound) {
            ++leftOut;
            return;
        }
        spots.push_back({s.connectortype(), s.quickcharge(), s.freeofcharge()});
    }

    // Appends the stored station when the controller would take it: not id 0, not an id already
    // read, on the earth.
    void takeStation(const pb::EvCsPPoi& stored, std::vector<ChargingSpot> spots, std::size_t spotsBeyond)
    {
        const bool taken = std::any_of(kept.begin(), kept.end(),
                                       [&](const Station& s) { return s.uniqueId == stored.uniqueid(); });
        if (stored.uniqueid() == 0 || taken ||
            !LocalEvCsPPoiSettings::validPosition(stored.latitude(), stored.longitude())) {
            return;
        }
        Station station;
        station.uniqueId = stored.uniqueid();
        station.name = stored.name();
        station.address = stored.address();
        station.latitude = stored.latitude();
        station.longitude = stored.longitude();
        station.phoneNumber = stored.phonenumber();
        station.twentyFourHrsOpen = stored.twentyfourhrsopen();
        station.chargingSpots = std::move(spots);
        station.membershipIndex = stored.membershipindex();
        station.membershipName = stored.membershipname();
        kept.push_back(std::move(station));
        spotsLeftOut += spotsBeyond;
    }
};

}  // namespace

bool LocalEvCsPPoiSettings::fromProto(const Message& message)
{
    StoredStations stations;
    for (const pb::EvCsPPoi& stored : message.stations()) {
        if (stations.full()) {
            break;
        }
        std::vector<ChargingSpot> spots;
        std::size_t beyond = 0;
        for (const pb::ChargingSpot& spot : stored.chargingspots()) {
            stations.takeSpot(spot, spots, beyond);
        }
        stations.takeStation(stored, std::move(spots), beyond);
    }
    m_stations = std::move(stations.kept);
    return true;
}

bool LocalEvCsPPoiSettings::fromBytes(const void* data, std::size_t size, std::string& leftOut)
{
    // One station decoded at a time, and its charging spots one at a time: a file of millions
    // holds no more than the kept ones. The ones beyond are still decoded, so that bytes that do
    // not decode fail as a whole.
    StoredStations stations;
    pb::EvCsPPoi stored;
    pb::ChargingSpot spot;
    std::string stationRest;
    const bool decoded = proto::forEachStoredElement(
        data, size, {Message::kStationsFieldNumber}, [&](const void* element, std::size_t length) {
            const bool full = stations.full();
            std::vector<ChargingSpot> spots;
            std::size_t beyond = 0;
            if (!proto::forEachStoredElement(element, length, {pb::EvCsPPoi::kChargingSpotsFieldNumber},
                                             proto::decodedElements(spot,
                                                                    [&](const pb::ChargingSpot& s) {
                                                                        if (!full) stations.takeSpot(s, spots, beyond);
                                                                    }),
                                             &stationRest) ||
                !stored.ParseFromString(stationRest)) {
                return false;
            }
            if (!full) {
                stations.takeStation(stored, std::move(spots), beyond);
            }
            return true;
        });
    if (!decoded) {
        return false;
    }
    m_stations = std::move(stations.kept);
    proto::noteLeftOut(leftOut, "stations", m_stations.size(), stations.stationsLeftOut);
    proto::noteLeftOut(leftOut, "charging spots of a station", stations.spotBound, stations.spotsLeftOut);
    return true;
}

}  // namespace bl::mgr::evcsppoi
