// What the search session publishes: result pages built from windows of the engine's result
// list, the empty and the cancel page, the details of one result, and the hand-over of a
// chosen result as the location of location input.

#include "common/BLDistanceAndHeadingCalculator.h"
#include "fts/SearchSession.h"

#include <algorithm>
#include <cstdio>

namespace bl {
namespace mgr {
namespace fts {

namespace {

namespace efts = pellium::fts;
namespace InfoTypes = ::qz::iface::mgr::com::quellor::navigation::InfoTypes;

// The text attribute with that id; the last one wins, empty without one.
std::string textAttribute(const efts::FtsAttributes& attributes, std::int32_t id) {
    std::string text;
    for (const efts::FtsAttribute& attribute : attributes) {
        if (attribute.attributeId != id || attribute.valueType != efts::VALUE_TYPE_TEXT) continue;
        if (const std::string* value = boost::get<std::string>(&attribute.value)) text = *value;
    }
    return text;
}

const std::vector<LocationInfos::SortOrder>& availableSortOrders() {
    static const std::vector<LocationInfos::SortOrder> orders = {
        LocationInfos::SortOrder::UNSORTED, LocationInfos::SortOrder::ALPHABETICALLY,
        LocationInfos::SortOrder::BY_AIR_DISTANCE, LocationInfos::SortOrder::BY_RELEVANCE};
    return orders;
}

}  // namespace

std::string SearchSession::formatDistance(double centimetres) const {
    if (m_formatDistance) return m_formatDistance(centimetres);
    char text[32];
    const double metres = centimetres / 100.0;
    if (metres < 1000.0) {
        std::snprintf(text, sizeof text, "%.0f m", metres);
    } else {
        std::snprintf(text, sizeof text, "%.1f km", metres / 1000.0);
    }
    return text;
}

LocationInfos::LocationInfo SearchSession::toLocationInfo(const FtsResultItem& item,
                                                          const qz::nav::geo::GeoPos& car) const {
    LocationInfos::LocationInfo info;
    info.index = item.ItemId;
    info.entryType = LocationInfos::LocationEntryType::COORDINATE_LOCATION;
    info.locationSource = LocationInfos::LocationSource::LOCATION_INPUT_ONBOARD;
    info.elementName = item.Name;
    info.description = textAttribute(item.attributes, efts::ATTRIBUTE_ADDRESS);
    info.phoneNumber = textAttribute(item.attributes, efts::ATTRIBUTE_PHONE_NUMBER);
    info.isElementScope = true;
    info.distanceMeter = item.Distance;
    info.coordinate.latitude = item.GeoPosition2D.latitude;
    info.coordinate.longitude = item.GeoPosition2D.longitude;
    info.coordinateValid = item.GeoPosition2D.latitude != 0 && item.GeoPosition2D.longitude != 0;
    info.sourceId = static_cast<std::uint8_t>(item.SourceValue);
    info.iconPath = !item.IconPath.empty()        ? item.IconPath
                    : !item.BrandIconPath.empty() ? item.BrandIconPath
                                                  : item.CategoryIconPath;
    info.isPoiElement = item.TypeValue == efts::TYPE_POI;
    info.distance = formatDistance(static_cast<double>(item.Distance) * 100.0);
    if (info.coordinateValid) {
        double heading = 0;
        double airMetres = 0;
        const qz::nav::geo::GeoPos to(item.GeoPosition2D.longitude, item.GeoPosition2D.latitude);
        common::BLDistanceAndHeadingCalculator::calculate(car, to, heading, airMetres);
        const int point = common::BLDistanceAndHeadingCalculator::toCompassPoint(heading);
        if (point >= 0 && point < common::BLDistanceAndHeadingCalculator::COMPASS_POINTS) {
            info.direction = static_cast<InfoTypes::Direction>(point);
            info.directionValid = true;
        }
        if (item.Distance == 0) info.distance = formatDistance(airMetres * 100.0);
        info.distance.erase(std::remove(info.distance.begin(), info.distance.end(), ' '),
                            info.distance.end());
    }
    return info;
}

void SearchSession::publishResultPage(std::int32_t status, const efts::FtsResultItems& items) {
    const qz::nav::geo::GeoPos car = carPosition();
    LocationInfos::LocationInfos page;
    for (const FtsResultItem& item : items) page.locationInfos.push_back(toLocationInfo(item, car));
    page.countOfAllLocations = m_resultListSize;
    page.currentSortOrder = m_searchContext->m_sortOrder;
    page.availableSortOrders = availableSortOrders();
    page.currentSearchScope = m_searchContext->m_searchScope;
    page.currentSearchSource = m_searchContext->m_searchSource;
    page.areResultsOutstanding = status == efts::SEARCHING;
    page.isCancelFinish = m_isCancelFinish;
    m_logContext.debug(" FreeTextSearchResultInfos: locationInfos.size=%zu countOfAllLocations=%u "
                       "areResultsOutstanding=%d",
                       page.locationInfos.size(), page.countOfAllLocations,
                       page.areResultsOutstanding ? 1 : 0);
    m_logContext.debug("-> MW FreeTextSearchResultInfos2");
    m_publisher.publishResultInfos(page);
}

void SearchSession::sendEmptyResultInfos() {
    LocationInfos::LocationInfos page;
    page.currentSearchScope = m_searchContext->m_searchScope;
    page.currentSearchSource = m_searchContext->m_searchSource;
    page.areResultsOutstanding = m_ftsStatus == efts::SEARCHING;
    page.isCancelFinish = m_isCancelFinish;
    m_logContext.debug(" FreeTextSearchResultInfos: locationInfos.size=0 areResultsOutstanding=%d",
                       page.areResultsOutstanding ? 1 : 0);
    m_logContext.debug("-> MW FreeTextSearchResultInfos3");
    m_publisher.publishResultInfos(page);
}

void SearchSession::sendCancelPage() {
    LocationInfos::LocationInfos page;
    page.isCancelFinish = m_isCancelFinish;
    m_logContext.debug("-> MW FreeTextSearchResultInfos (cancel, isCancelFinish=%d)",
                       m_isCancelFinish ? 1 : 0);
    m_publisher.publishResultInfos(page);
}

void SearchSession::sendLocationDetails(const common::BLLocation& location) {
    LocationDetailInfos details;
    location.toLocationDetails(details);
    m_logContext.debug(" LocationDetails: %zu lines", details.locationDetails.size());
    m_logContext.debug("-> MW LocationDetails");
    m_publisher.publishResultDetails(details);
}

void SearchSession::handOver(const FtsResultItem& item) {
    common::BLLocation location(qz::nav::geo::GeoPos(item.GeoPosition2D.longitude,
                                                     item.GeoPosition2D.latitude));
    if (item.TypeValue == efts::TYPE_POI) {
        location.setPoiName(item.Name);
    } else {
        location.setDescription(item.Name);
    }
    m_logContext.debug(" only basic data for location available in FTS result list ...");
    m_logContext.debug("-> BL setLocation(...)");
    if (m_sources.setLocation) m_sources.setLocation(location);
}

SearchSession::State* SearchSession::State::onRequestResultList(
    std::int32_t status, std::uint32_t size, const efts::FtsResultItems& items) {
    m_logContext.debug("<- PL onRequestResultList (status:%s, resultListSize:%u, numOfResultList:%zu)",
                       engineValueText(status), size, items.size());
    if (m_session.m_searchContext->m_ftsSearchHandle == 0) {
        m_logContext.debug(" ftsSearchHandle is invalid, ignoring data");
        return nullptr;
    }
    m_session.m_resultList->items = items;
    for (const FtsResultItem& item : items) {
        m_logContext.debug("   %u [%s] [%s] '%s' %u %u", item.ItemId,
                           engineValueText(item.SourceValue), engineValueText(item.TypeValue),
                           item.Name.c_str(), item.Distance, item.Relevance);
    }
    m_session.publishResultPage(status, items);
    return nullptr;
}

SearchSession::State* SearchSession::State::onRequestResultListError(std::int32_t errCode) {
    m_logContext.error("<- PL onRequestResultListError (errCode:%d)", errCode);
    if (m_session.m_searchContext->m_ftsSearchHandle == 0) {
        m_logContext.debug(" ftsSearchHandle is invalid, ignoring data");
        return nullptr;
    }
    m_logContext.debug(" sending empty list");
    m_session.sendEmptyResultInfos();
    return nullptr;
}

SearchSession::State* SearchSession::State::onGetDetailsEx(Ticket token,
                                                           const efts::FtsDetails& details) {
    m_logContext.debug("<- PL onGetDetailsEx (Details=...)");
    if (details.empty()) {
        m_logContext.error(" no details available");
        return nullptr;
    }
    const std::uintptr_t which = reinterpret_cast<std::uintptr_t>(token);
    if (which != HANDOVER_TOKEN && which != DETAILS_TOKEN) {
        m_logContext.warn(" cannot associate with a request");
        return nullptr;
    }
    const FtsResultItem& asked = m_session.m_detailsItem[which];
    common::BLLocation location;
    if (const auto* poi = boost::get<efts::FtsPoiDetails>(&details.front())) {
        m_logContext.debug(" ...POI:");
        location = common::BLLocation(textAttribute(poi->attributes, efts::ATTRIBUTE_ADDRESS),
                                      poi->Latitude, poi->Longitude);
        location.setPoiName(poi->Name);
        location.setPoiPhoneNumber(textAttribute(poi->attributes, efts::ATTRIBUTE_PHONE_NUMBER));
        location.setPoiCategory(textAttribute(poi->attributes, efts::ATTRIBUTE_CATEGORY));
    } else {
        m_logContext.debug(" ...Address:");
        location = common::BLLocation(asked.Name, asked.GeoPosition2D.latitude,
                                      asked.GeoPosition2D.longitude);
        for (const efts::FtsAddressElement& element : boost::get<efts::FtsAddress>(details.front())) {
            switch (element.type) {
                case 166: location.setCountry(element.text); break;
                case 167: location.setState(element.text); break;
                case 168: location.setCity(element.text); break;
                case 169: location.setZipcode(element.text); break;
                case 170: location.setStreet(element.text); break;
                case 171: location.setHouseNumber(element.text); break;
                case 172: location.setCrossStreet(element.text); break;
                case 173: location.setDistrict(element.text); break;
                case 1010: location.setAza(element.text); break;
                case 1011: location.setGaiku(element.text); break;
                default: break;
            }
        }
    }
    m_logContext.debug(" adding details to location");
    if (which == HANDOVER_TOKEN) {
        m_logContext.debug("-> BL setLocation(...)");
        if (m_session.m_sources.setLocation) m_session.m_sources.setLocation(location);
    } else {
        m_session.sendLocationDetails(location);
    }
    return nullptr;
}

}  // namespace fts
}  // namespace mgr
}  // namespace bl
