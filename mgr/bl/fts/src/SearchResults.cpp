// What the search session publishes: result pages built from windows of the engine's result
// list, the empty and the cancel page, the details of one result, and the hand-over of a
// chosen result as the location of location input. Results may come from the user's address
// book: their names, addresses, phone numbers and positions are logged by size and kind.

#include "common/BLDistanceAndHeadingCalculator.h"
#include "common/LocationDetailsLog.h"
#include "common/LogPrivacy.h"
#include "fts/SearchSession.h"
#include "strings/StringUtils.h"

#include <algorithm>
#include <cstdio>

namespace bl {
namespace mgr {
namespace fts {

namespace {

namespace efts = pellium::fts;
namespace InfoTypes = ::qz::iface::mgr::com::quellor::navigation::InfoTypes;

// The text attribute with that id; the last one wins, empty without one. With a log, each one
// found is logged after its line's opening.
// A text attribute's value into `text`, logged by size when a log is given; others leave it.
void readTextAttribute(const efts::FtsAttribute& attribute, std::string& text,
                       const common::BLLogContext* log, const char* opening) {
    // The declared type and the type actually held must both be text. The pointer form of
    // boost::get gives null on a mismatch instead of throwing, so `text` then keeps its value.
    if (attribute.valueType != efts::VALUE_TYPE_TEXT) return;
    if (const std::string* value = boost::get<std::string>(&attribute.value)) {
        text = *value;
        if (log != nullptr) {
            // `opening` ends with an open bracket that the format closes, giving for example
            // "address (name) [size]". The name comes from the engine, so its control characters
            // are escaped to keep the log line whole.
            log->debug("%s%s) [%s]", opening, qz::base::strings::escapeControls(attribute.name).c_str(),
                       common::sizeOf(text).c_str());
        }
    }
}

// Walks the whole list without stopping at a match, since each further text attribute with the id
// overwrites the one before.
std::string textAttribute(const efts::FtsAttributes& attributes, std::int32_t id) {
    std::string text;
    for (const efts::FtsAttribute& attribute : attributes) {
        if (attribute.attributeId == id) readTextAttribute(attribute, text, nullptr, "");
    }
    return text;
}

// An attribute's value as the details dump writes it, by its value type.
std::string attributeValueText(const efts::FtsAttribute& attribute) {
    const efts::FtsAttributeValue& value = attribute.value;
    // The tag picks the alternative to look for and boost::get confirms it. If they disagree, the
    // case breaks and ends in the same fallback text as an unknown tag.
    switch (attribute.valueType) {
        case efts::VALUE_TYPE_TEXT:
            if (const auto* text = boost::get<std::string>(&value)) return "'" + common::sizeOf(*text) + "'";
            break;
        case efts::VALUE_TYPE_INT64:
            if (const auto* number = boost::get<std::int64_t>(&value)) return std::to_string(*number);
            break;
        case efts::VALUE_TYPE_UINT64:
            if (const auto* number = boost::get<std::uint64_t>(&value)) return std::to_string(*number);
            break;
        case efts::VALUE_TYPE_DOUBLE:
            if (const auto* number = boost::get<double>(&value)) return std::to_string(*number);
            break;
        case efts::VALUE_TYPE_GEO_POSITION:
            if (const auto* where = boost::get<efts::FtsGeoPosition>(&value)) {
                // The kind is worked out from latitude and longitude together, so the same word
                // stands for both.
                const char* kind = common::positionKind(where->latitude, where->longitude);
                return std::string("(lat ") + kind + ",lon " + kind + ")";
            }
            break;
        case efts::VALUE_TYPE_BYTES:
            if (const auto* bytes = boost::get<pellium::Bytes>(&value)) {
                // Raw bytes show up in the log by their count alone.
                return "(size:" + std::to_string(bytes->size()) + ")";
            }
            break;
        default:
            break;
    }
    return "? (UNSUPPORTED TYPE)";
}

const char* position(const efts::FtsGeoPosition& where) {
    return common::positionKind(where.latitude, where.longitude);
}

const std::vector<LocationInfos::SortOrder>& availableSortOrders() {
    static const std::vector<LocationInfos::SortOrder> orders = {
        LocationInfos::SortOrder::UNSORTED, LocationInfos::SortOrder::ALPHABETICALLY,
        LocationInfos::SortOrder::BY_AIR_DISTANCE, LocationInfos::SortOrder::BY_RELEVANCE};
    return orders;
}

}  // namespace

// A formatter supplied to the session wins; the code below is the fallback in metric units. 12345
// centimetres give 123.45 metres and "123 m"; 250000 give "2.5 km".
std::string SearchSession::formatDistance(double centimetres) const {
    if (m_formatDistance) return m_formatDistance(centimetres);
    char text[32];
    const double metres = centimetres / 100.0;
    // The limit is tested before rounding, so 999.96 metres still takes the first branch and
    // prints as "1000 m".
    if (metres < 1000.0) {
        std::snprintf(text, sizeof text, "%.0f m", metres);
    } else {
        std::snprintf(text, sizeof text, "%.1f km", metres / 1000.0);
    }
    return text;
}

// Turns one engine result into the entry the result page shows. The car's position serves for the
// compass direction, and for the distance when the engine gave none.
LocationInfos::LocationInfo SearchSession::toLocationInfo(const FtsResultItem& item,
                                                          const qz::nav::geo::GeoPos& car,
                                                          const common::BLLogContext& log) const {
    LocationInfos::LocationInfo info;
    info.index = item.ItemId;
    info.entryType = LocationInfos::LocationEntryType::COORDINATE_LOCATION;
    info.locationSource = LocationInfos::LocationSource::LOCATION_INPUT_ONBOARD;
    info.elementName = item.Name;
    // One walk in the item's order, its address and phone lines as they come.
    for (const efts::FtsAttribute& attribute : item.attributes) {
        // Address and phone go through the same reader, which overwrites: the last text attribute
        // of each kind is the one shown, and a kind that is absent leaves its field as it was
        // created.
        if (attribute.attributeId == efts::ATTRIBUTE_ADDRESS) {
            readTextAttribute(attribute, info.description, &log, "      address (");
        } else if (attribute.attributeId == efts::ATTRIBUTE_PHONE_NUMBER) {
            readTextAttribute(attribute, info.phoneNumber, &log, "      phone (");
        }
    }
    info.isElementScope = true;
    // This number stays as the engine gave it, even when the distance text is replaced further
    // down.
    info.distanceMeter = item.Distance;
    info.coordinate.latitude = item.GeoPosition2D.latitude;
    info.coordinate.longitude = item.GeoPosition2D.longitude;
    // A 0 in either coordinate counts as no position; such an entry gets no direction and no
    // distance computed from the car.
    info.coordinateValid = item.GeoPosition2D.latitude != 0 && item.GeoPosition2D.longitude != 0;
    info.sourceId = static_cast<std::uint8_t>(item.SourceValue);
    // The most specific icon wins: the result's own, then the brand's, then the category's. The
    // path is empty if all three are.
    info.iconPath = !item.IconPath.empty()        ? item.IconPath
                    : !item.BrandIconPath.empty() ? item.BrandIconPath
                                                  : item.CategoryIconPath;
    info.isPoiElement = item.TypeValue == efts::TYPE_POI;
    // The formatter expects centimetres while the engine's distance is in metres: 1500 becomes
    // 150000 and, with the fallback format, "1.5 km".
    info.distance = formatDistance(static_cast<double>(item.Distance) * 100.0);
    if (info.coordinateValid) {
        double heading = 0;
        double airMetres = 0;
        // GeoPos takes longitude first, the reverse of the order in which the fields are copied
        // above.
        const qz::nav::geo::GeoPos to(item.GeoPosition2D.longitude, item.GeoPosition2D.latitude);
        common::BLDistanceAndHeadingCalculator::calculate(car, to, heading, airMetres);
        const int point = common::BLDistanceAndHeadingCalculator::toCompassPoint(heading);
        // The range is checked before the cast so that a number outside the compass points cannot
        // become a Direction. In that case directionValid keeps its initial value, and readers
        // should look at it before they use direction.
        if (point >= 0 && point < common::BLDistanceAndHeadingCalculator::COMPASS_POINTS) {
            info.direction = static_cast<InfoTypes::Direction>(point);
            info.directionValid = true;
        }
        // A distance of 0 from the engine is taken as not given, and the air distance from the car
        // takes its place in the text. Both figures come from the one calculation above.
        if (item.Distance == 0) info.distance = formatDistance(airMetres * 100.0);
        // Takes the blanks out of the finished text, so "1.5 km" becomes "1.5km". This must follow
        // the replacement above, which may bring a new blank. Entries without a valid coordinate
        // do not come through here and keep theirs.
        info.distance.erase(std::remove(info.distance.begin(), info.distance.end(), ' '),
                            info.distance.end());
    }
    return info;
}

// Shared by the result page and the empty page, so both write these fields alike. An order without
// a name shows as a blank in the list.
void SearchSession::logPageFields(const LocationInfos::LocationInfos& page,
                                  const common::BLLogContext& log) const {
    std::string orders;
    for (LocationInfos::SortOrder order : page.availableSortOrders) {
        orders += std::string(" ") + SearchContext::sortOrderName(static_cast<std::int32_t>(order));
    }
    log.debug("   currentSortOrder=%s, availableSortOrders=%s",
              SearchContext::sortOrderName(static_cast<std::int32_t>(page.currentSortOrder)),
              orders.c_str());
    log.debug("   currentSearchScope.type=%s, currentSearchScope.waypointIndex=%u, currentSearchSource=%s",
              SearchContext::scopeTypeName(static_cast<std::int32_t>(page.currentSearchScope.type)),
              page.currentSearchScope.waypointIndex,
              SearchContext::searchSourceName(static_cast<std::int32_t>(page.currentSearchSource)));
}

// Builds one page from a window of the engine's list, logs it in full and then hands it to the
// publisher. The scope, source and order come from the search context, so the page describes the
// search as it is set at this moment.
void SearchSession::publishResultPage(std::int32_t status, const efts::FtsResultItems& items,
                                      const common::BLLogContext& log) {
    // Read once for the whole page, so directions and computed distances of all its entries refer
    // to the same point even while the car moves.
    const qz::nav::geo::GeoPos car = carPosition(log);
    LocationInfos::LocationInfos page;
    for (const FtsResultItem& item : items) page.locationInfos.push_back(toLocationInfo(item, car, log));
    // This is the length of the engine's whole list, not of this window: a page with 10 entries
    // can report 250.
    page.countOfAllLocations = m_resultListSize;
    page.currentSortOrder = m_searchContext->m_sortOrder;
    page.availableSortOrders = availableSortOrders();
    page.currentSearchScope = m_searchContext->m_searchScope;
    page.currentSearchSource = m_searchContext->m_searchSource;
    // Follows the status that came with this window; the empty page uses the stored m_ftsStatus
    // instead, as it has no answer to go by.
    page.areResultsOutstanding = status == efts::SEARCHING;
    page.isCancelFinish = m_isCancelFinish;
    log.debug(" FreeTextSearchResultInfos:");
    log.debug("   locationInfos.size=%zu", page.locationInfos.size());
    log.debug("   LocationInfo list:");
    log.debug("     index 'elementName' 'description' isElementScope 'distance' directionValid "
              "direction coordinateValid coordinate(lat,lon) sourceId imageId imageBlob.size "
              "imageBlobLength");
    for (const LocationInfos::LocationInfo& info : page.locationInfos) {
        log.debug("     %u '%s' '%s' %d '%s' %d %d %d %s %u %llu %zu %u", info.index,
                  common::sizeOf(info.elementName).c_str(),
                  common::sizeOf(info.description).c_str(), info.isElementScope ? 1 : 0,
                  qz::base::strings::escapeControls(info.distance).c_str(),
                  info.directionValid ? 1 : 0,
                  static_cast<int>(info.direction), info.coordinateValid ? 1 : 0,
                  common::positionKind(info.coordinate.latitude, info.coordinate.longitude),
                  static_cast<unsigned>(info.sourceId),
                  static_cast<unsigned long long>(info.imageId), info.imageBlob.size(),
                  static_cast<unsigned>(info.imageBlobLength));
    }
    log.debug("   countOfAllLocations=%u", page.countOfAllLocations);
    logPageFields(page, log);
    log.debug("   areResultsOutstanding=%d, errorInfo=%d, startingLetterIndexMapValid=%d, "
              "startingLetterIndexMap.size=%zu",
              page.areResultsOutstanding ? 1 : 0, static_cast<int>(page.errorInfo),
              page.startingLetterIndexMapValid ? 1 : 0, page.startingLetterIndexMap.size());
    log.debug("-> MW FreeTextSearchResultInfos2");
    m_publisher.publishResultInfos(page);
}

// The page has no entries, and its count and sort orders stay as the page type creates them.
// `window` changes the wording of the log but not what is published.
void SearchSession::sendEmptyResultInfos(bool window) {
    LocationInfos::LocationInfos page;
    page.currentSearchScope = m_searchContext->m_searchScope;
    page.currentSearchSource = m_searchContext->m_searchSource;
    page.areResultsOutstanding = m_ftsStatus == efts::SEARCHING;
    page.isCancelFinish = m_isCancelFinish;
    m_logContext.debug(" FreeTextSearchResultInfos:");
    m_logContext.debug("   locationInfos.size=0");
    m_logContext.debug("   countOfAllLocations=0");
    logPageFields(page, m_logContext);
    if (window) {
        m_logContext.debug("   areResultsOutstanding=%d, errorInfo=%d", page.areResultsOutstanding ? 1 : 0,
                           static_cast<int>(page.errorInfo));
        m_logContext.debug("-> MW FreeTextSearchResultInfos1");
    } else {
        m_logContext.debug("   areResultsOutstanding=%d, errorInfo=%d, startingLetterIndexMapValid=0, "
                           "startingLetterIndexMap.size=0",
                           page.areResultsOutstanding ? 1 : 0, static_cast<int>(page.errorInfo));
        m_logContext.debug("-> MW FreeTextSearchResultInfos3");
    }
    m_publisher.publishResultInfos(page);
}

// Sets nothing but the cancel flag; scope, source and the outstanding mark keep their defaults,
// unlike on the empty page.
void SearchSession::sendCancelPage() {
    LocationInfos::LocationInfos page;
    page.isCancelFinish = m_isCancelFinish;
    m_logContext.debug("-> MW FreeTextSearchResultInfos (cancel, isCancelFinish=%d)",
                       m_isCancelFinish ? 1 : 0);
    m_publisher.publishResultInfos(page);
}

// Lets the location fill the details record and publishes that record. The three enum values go to
// the log as numbers in text form.
void SearchSession::sendLocationDetails(const common::BLLocation& location) {
    LocationDetailInfos details;
    location.toLocationDetails(details);
    common::logLocationDetails(m_logContext, details,
                               std::to_string(static_cast<int>(details.locationType)),
                               std::to_string(static_cast<int>(details.motorwaySelectionStatus)),
                               std::to_string(static_cast<int>(
                                   details.destinationMemoryAliasInfo.destinationMemoryEntryCategory)));
    m_logContext.debug("-> MW LocationDetails");
    m_publisher.publishResultDetails(details);
}

// Passes on a chosen result with what the list itself holds, position and name, without asking the
// engine for details. Address parts, phone number and category come with onGetDetailsEx.
void SearchSession::handOver(const FtsResultItem& item, const common::BLLogContext& log) {
    common::BLLocation location(qz::nav::geo::GeoPos(item.GeoPosition2D.longitude,
                                                     item.GeoPosition2D.latitude));
    // The name goes to a different field by type, so an address does not show up as a POI.
    if (item.TypeValue == efts::TYPE_POI) {
        location.setPoiName(item.Name);
    } else {
        location.setDescription(item.Name);
    }
    log.debug(" only basic data for location available in FTS result list ...");
    log.debug("-> BL setLocation(...)");
    // The callback is optional; without it the hand-over ends here with no effect beyond the log.
    if (m_sources.setLocation) m_sources.setLocation(location);
}

SearchSession::State* SearchSession::State::onRequestResultList(
    std::int32_t status, std::uint32_t size, const efts::FtsResultItems& items) {
    m_stateLog.debug("<- PL onRequestResultList (status:%s, resultListSize:%u, numOfResultList:%zu)",
                     engineStatusLog(status).c_str(), size, items.size());
    // A handle of 0 means that no search is open, as after SearchContext::reset. An answer still
    // under way must then neither replace the stored list nor be published.
    if (m_session.m_searchContext->m_ftsSearchHandle == 0) {
        m_stateLog.debug(" ftsSearchHandle is invalid, ignoring data");
        return nullptr;
    }
    // Replaces the list rather than extending it, and does so before publishing, so that whoever
    // reacts to the page finds its items by id.
    m_session.m_resultList->items = items;
    m_stateLog.debug(" Result list:");
    m_stateLog.debug("   ItemId [SourceValue] [TypeValue] 'Name' Distance Relevance "
                     "GeoPosition2D(lat,lon) 'IconPath' 'BrandIconPath' 'CategoryIconPath'");
    for (const FtsResultItem& item : items) {
        m_stateLog.debug("   %u [%s] [%s] '%s' %u %u %s '%s' '%s' '%s'", item.ItemId,
                         engineValueLog(item.SourceValue).c_str(),
                         engineValueLog(item.TypeValue).c_str(), common::sizeOf(item.Name).c_str(),
                         item.Distance, static_cast<unsigned>(item.Relevance),
                         position(item.GeoPosition2D),
                         qz::base::strings::escapeControls(item.IconPath).c_str(),
                         qz::base::strings::escapeControls(item.BrandIconPath).c_str(),
                         qz::base::strings::escapeControls(item.CategoryIconPath).c_str());
    }
    m_session.publishResultPage(status, items, m_stateLog);
    return nullptr;
}

SearchSession::State* SearchSession::State::onRequestResultListError(std::int32_t errCode) {
    m_stateLog.error("<- PL onRequestResultListError (errCode:%d)", errCode);
    // The same guard as for a good answer: an error of a search already closed must not send an
    // empty page into the next one.
    if (m_session.m_searchContext->m_ftsSearchHandle == 0) {
        m_stateLog.debug(" ftsSearchHandle is invalid, ignoring data");
        return nullptr;
    }
    m_stateLog.debug(" sending empty list");
    // The user side gets an empty page instead of waiting on, while the stored result list keeps
    // its last content.
    m_session.sendEmptyResultInfos();
    return nullptr;
}

// Answers a details request made earlier. It builds a location from the first entry, either POI or
// address, and the token then decides where it goes: HANDOVER_TOKEN to the location input,
// DETAILS_TOKEN to the publisher.
SearchSession::State* SearchSession::State::onGetDetailsEx(Ticket token,
                                                           const efts::FtsDetails& details) {
    m_stateLog.debug("<- PL onGetDetailsEx (Details=...)");
    // front() below needs at least one entry. On an empty answer neither a location is set nor
    // details are published.
    if (details.empty()) {
        m_stateLog.error(" no details available");
        return nullptr;
    }
    const std::uintptr_t which = reinterpret_cast<std::uintptr_t>(token);
    // The token doubles as the index into m_detailsItem, so it has to be checked before the
    // access. An unknown one works on with a default item and ends in the warning at the bottom.
    const bool known = which == HANDOVER_TOKEN || which == DETAILS_TOKEN;
    const FtsResultItem asked = known ? m_session.m_detailsItem[which] : FtsResultItem();
    common::BLLocation location;
    // The pointer form gives null when the entry is not a POI, and that null selects the address
    // branch here and the comparison further down.
    const auto* poi = boost::get<efts::FtsPoiDetails>(&details.front());
    if (poi != nullptr) {
        m_stateLog.debug(" ...POI:");
        m_stateLog.debug("   UniqueId:%llu, Name:'%s'", static_cast<unsigned long long>(poi->UniqueId),
                         common::sizeOf(poi->Name).c_str());
        const char* where = common::positionKind(poi->Latitude, poi->Longitude);
        m_stateLog.debug("   Latitude:%s, Longitude:%s, Altitude: %f", where, where, poi->Altitude);
        m_stateLog.debug("   Attributes:");
        for (const efts::FtsAttribute& attribute : poi->attributes) {
            m_stateLog.debug("     Name='%s', AttrId=%d, Type=%u, Value=%s",
                             qz::base::strings::escapeControls(attribute.name).c_str(),
                             attribute.attributeId, static_cast<unsigned>(attribute.valueType),
                             attributeValueText(attribute).c_str());
        }
        m_stateLog.debug(" adding details to location");
        // The constructed location replaces the whole object, so name, phone number and category
        // have to be set after it.
        location = common::BLLocation(textAttribute(poi->attributes, efts::ATTRIBUTE_ADDRESS),
                                      poi->Latitude, poi->Longitude);
        location.setPoiName(poi->Name);
        location.setPoiPhoneNumber(textAttribute(poi->attributes, efts::ATTRIBUTE_PHONE_NUMBER));
        location.setPoiCategory(textAttribute(poi->attributes, efts::ATTRIBUTE_CATEGORY));
    } else {
        m_stateLog.debug(" ...Address:");
        // The address elements are read for type and text alone, so name and position come from
        // the list item that was asked about. The elements below then add their parts.
        location = common::BLLocation(asked.Name, asked.GeoPosition2D.latitude,
                                      asked.GeoPosition2D.longitude);
        std::string joined;
        // The reference form of boost::get throws on a mismatch, so an entry that is not a POI is
        // expected to be an address.
        for (const efts::FtsAddressElement& element : boost::get<efts::FtsAddress>(details.front())) {
            // The joined text is used for its size in the log and does not enter the location.
            // Texts "AB" and "CDE" join to "AB, CDE", 7 bytes.
            if ((element.type >= 166 && element.type <= 175) || element.type == 1010 ||
                element.type == 1011) {
                if (!joined.empty()) joined += ", ";
                joined += element.text;
            }
            // Sorts each text into its field by the element's type. Types 174 and 175 count in the
            // joined text above but have no field, and the remaining types are skipped altogether.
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
        m_stateLog.debug(" %s", common::sizeOf(joined).c_str());
        m_stateLog.debug(" adding details to location");
    }
    // The comparison with the present location serves the log alone: whatever differs, the new
    // location is set afterwards.
    if (which == HANDOVER_TOKEN) {
        common::BLLocation old;
        // Skipped without a callback or when it reports no location, as there is then nothing to
        // compare with.
        if (m_session.m_sources.getLocation && m_session.m_sources.getLocation(old)) {
            // Both compared as the location input holds positions (in its units).
            const qz::nav::geo::GeoPos now = location.getGeoCoordinate();
            const qz::nav::geo::GeoPos before = old.getGeoCoordinate();
            if (now.longitude != before.longitude || now.latitude != before.latitude) {
                m_stateLog.warn(" new geocoordinate %s differs from old geocoordinate %s",
                                common::positionKind(now), common::positionKind(before));
            }
            // A POI is compared by its name and an address by its address string, matching what
            // each branch above filled in.
            if (poi != nullptr) {
                if (location.getPoiNameString() != old.getPoiNameString()) {
                    m_stateLog.warn(" new POI name '%s' differs from old POI name '%s'",
                                    common::sizeOf(location.getPoiNameString()).c_str(),
                                    common::sizeOf(old.getPoiNameString()).c_str());
                }
            } else if (location.getAddressString() != old.getAddressString()) {
                m_stateLog.warn(" new address string '%s' differs from old address string '%s'",
                                  common::sizeOf(location.getAddressString()).c_str(),
                                  common::sizeOf(old.getAddressString()).c_str());
            }
        }
        m_stateLog.debug("-> BL setLocation(...)");
        if (m_session.m_sources.setLocation) m_session.m_sources.setLocation(location);
    } else if (which == DETAILS_TOKEN) {
        // Shows the details without touching the location input, so looking at a result does not
        // change the chosen location.
        m_session.sendLocationDetails(location);
    } else {
        m_stateLog.warn(" cannot associate with a request");
    }
    return nullptr;
}

}  // namespace fts
}  // namespace mgr
}  // namespace bl
