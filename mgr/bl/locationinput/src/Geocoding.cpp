// Geocoding of the location input controller: the current location's details, the address at
// a coordinate, the coordinate of an address, the addresses of a post code and the cross-road
// search text. Each geocoding request runs in an engine context of its own (BL instances 3 to
// 6), created on first use and kept; the request waits in its members until the context
// exists. Typed texts (post codes, address parts, search texts) and the user's places are
// logged by size and kind; the engine's candidates are map data.

#include "locationinput/BLLocationInputController.h"

#include "common/LogPrivacy.h"

#include <cstdio>

namespace bl {
namespace mgr {
namespace locationinput {

namespace {
namespace navigation = ::qz::iface::mgr::com::quellor::navigation;
using Ticket = ::qz::sdk::com::quellor::pellium::Ticket;

// Puts the instance number into the pointer itself, so nothing is allocated and nothing has to be
// released when the answer arrives. The result points to no object; its one use is to be turned
// back by instanceOf.
Ticket ticketOf(int instance) {
    return reinterpret_cast<Ticket>(static_cast<std::uintptr_t>(instance));
}
// Reverses ticketOf: the ticket made for instance 6 gives 6 again.
int instanceOf(Ticket ticket) { return static_cast<int>(reinterpret_cast<std::uintptr_t>(ticket)); }

// The pointer form of boost::get returns null when the element holds another type, where the
// reference form would throw. The result points into the element and is valid no longer than the
// element is.
const std::string* textOf(const engine::AddressElement& element) {
    return boost::get<std::string>(&element.value);
}
// An element that holds no text gives an empty string, so a caller cannot tell it from an empty
// text. Where that matters, as in comparing candidates, textOf is used instead.
std::string valueOf(const engine::AddressElement& element) {
    const std::string* text = textOf(element);
    return text != nullptr ? *text : std::string();
}
// An element without a number gives 0.0, which is also a real coordinate. Callers therefore decide
// by the element's criterion, not by this value, whether a coordinate is present.
double degreesOf(const engine::AddressElement& element) {
    const double* value = boost::get<double>(&element.value);
    return value != nullptr ? *value : 0.0;
}
// Post codes are completed as whole codes only, whatever the HMI's ExactMatch asks.
constexpr bool kPostCodeExactMatch = true;
// Both ranges include their ends: 166, 173, 1010 and 1013 belong to the description, 174 and 1009
// do not. The codes 169 to 172 count here although onAddressFromCoordinatesContent has no field
// for them.
bool isDescriptionPart(std::uint16_t code) {
    return (code >= 166 && code <= 173) || (code >= 1010 && code <= 1013);
}
}  // namespace

// The same lookup as formBasedHandle for a freely chosen instance: 0 stands both for no entry and
// for a creation that the engine answered with 0.
std::uint8_t BLLocationInputController::handleOf(int instance) const {
    const auto it = m_locationInputHandles.find(instance);
    return it == m_locationInputHandles.end() ? 0 : it->second;
}

// Prepares a geocoding request, with three outcomes. False means the call has already failed. True
// with handle 0 means a context was asked for and the call is already completed. True with another
// handle leaves both sending and completing to the caller. Callers must therefore stop on false
// and on handle 0 alike, or the call would be completed twice.
template <class Record>
bool BLLocationInputController::openGeocodingRequest(Call<Record>& call, int instance,
                                                     std::uint8_t& handle) {
    // The session is checked together with the service pointer, since the creation below needs
    // both, and so does a request sent with an existing handle.
    if (m_sessionHandle == 0 || m_locationInputService == nullptr) {
        m_logContext.error(" no valid SessionHandle");
        qz::comm::failCall(call);
        return false;
    }
    handle = handleOf(instance);
    if (handle == 0) {
        // The details and the post code ask for their context; the coordinate requests find
        // theirs missing.
        if (instance == INSTANCE_LOCATION_DETAILS || instance == INSTANCE_POST_CODE) {
            m_logContext.debug(" requesting LocationInputHandle for BL instance %d from PL", instance);
        } else {
            m_logContext.error(" no valid LocationInputHandle for BL instance %d", instance);
        }
        // Both branches above arrive here, so the context is created for each kind of request;
        // they differ in their log line alone.
        m_logContext.debug("-> [PL:CreateLocationInput] (SH=%u)", m_sessionHandle);
        // The ticket brings the instance back to onCreateLocationInput, which then sends the
        // request from the members. That is why callers must fill those members before they call
        // this method.
        m_locationInputService->createLocationInput(m_sessionHandle, ticketOf(instance));
        // Completed now rather than on the engine's answer: the result reaches the HMI as an
        // attribute, not as the result of this call.
        qz::comm::succeedCallNoResult(call);
    }
    // With a handle the caller sends the request first and then completes the call.
    return true;
}

// Sends the request of one instance with what its members hold at this moment. It is used with an
// existing context as well as from onCreateLocationInput, so a request that waited for its context
// goes out with the newest values. The caller guarantees a non-zero handle and a service.
void BLLocationInputController::sendGeocodingRequest(int instance, std::uint8_t handle) {
    switch (instance) {
        case INSTANCE_LOCATION_DETAILS: {
            // On the positions' grid, as the engine keeps positions.
            const qz::nav::geo::GeoPos position = m_location.getGeoCoordinate();
            const double latitude = position.getLatitude();
            const double longitude = position.getLongitude();
            m_logContext.debug(" resolving geocoordinate of current location");
            const char* where = common::positionKind(latitude, longitude);
            m_logContext.debug("-> [PL:ReverseGeocode] (SH=%u, LIH=%u, Coordinate(lat,lon)=(%s,%s)",
                               m_sessionHandle, handle, where, where);
            // The position is that of the current location at the time of sending. If the location
            // was replaced while the context was being created, the new one is resolved.
            m_locationInputService->reverseGeocode(m_sessionHandle, handle, latitude, longitude, 0,
                                                   0, ticketOf(instance));
            break;
        }
        case INSTANCE_POST_CODE:
            m_logContext.debug(" request address info depend on the postcode.");
            // The "%s" and "%d" are part of the line's words.
            m_logContext.debug("-> [PL:ReverseAddressCompletion] SH=%u, LIH=%u, PostCodeStr = %%s%s, exactMatch = %%d%d",
                               m_sessionHandle, handle,
                               common::sizeOf(m_postCodeAddressList.empty() ? std::string()
                                                                            : valueOf(m_postCodeAddressList.front()))
                                   .c_str(),
                               kPostCodeExactMatch ? 1 : 0);
            // The list holds the single post code element that RequestAddressElementsForPostCode
            // stored. The results come back in onReverseAddressCompletionResultList.
            m_locationInputService->reverseAddressCompletion(m_sessionHandle, handle,
                                                             m_postCodeAddressList,
                                                             kPostCodeExactMatch,
                                                             ticketOf(instance));
            break;
        case INSTANCE_ADDRESS_FROM_COORDINATES:
            m_logContext.debug(" request address info depend on the geo coordinates.");
            m_logContext.debug("-> [PL:ReverseGeocode] SH=%u, LIH=%u", m_sessionHandle, handle);
            // These are the coordinates as the HMI gave them. Unlike the details request above,
            // they do not pass through GeoPos first.
            m_locationInputService->reverseGeocode(m_sessionHandle, handle,
                                                   m_reverseGeocodeLatitude,
                                                   m_reverseGeocodeLongitude, 0, 0,
                                                   ticketOf(instance));
            break;
        case INSTANCE_COORDINATES_FROM_ADDRESS:
            m_logContext.debug(" request geo coordinates info depend on address.");
            m_logContext.debug("-> [PL:MatchAddress] SH=%u, LIH=%u, exactMatch = %%d%d",
                               m_sessionHandle, handle, 0);
            // A match result list arrives without a ticket, so the queue remembers whose answer is
            // due next. The entry has to be in place before the call, so that an answer finds it.
            m_matchInstances.push_back(instance);
            m_locationInputService->matchAddress(m_sessionHandle, handle, m_geocodeAddressList,
                                                 false, false, ticketOf(instance));
            break;
        default:
            m_logContext.warn(" cannot associate with a request");
            break;
    }
}

// -- Operations -----------------------------------------------------------------------------

void BLLocationInputController::RequestLocationDetails(Call<RequestLocationDetailsRecord> call) {
    m_logContext.debug("<- MW RequestLocationDetails");
    std::uint8_t handle = 0;
    // A handle of 0 needs no more work here, because openGeocodingRequest has then completed the
    // call, and onCreateLocationInput sends the request later.
    if (!openGeocodingRequest(call, INSTANCE_LOCATION_DETAILS, handle) || handle == 0) return;
    m_logContext.debug(" LocationInputHandle is already available");
    // Resolves m_location, which setLocation stored. The answer is published as LocationDetails,
    // or as a details error when the place is off the map or the engine refuses.
    sendGeocodingRequest(INSTANCE_LOCATION_DETAILS, handle);
    qz::comm::succeedCallNoResult(call);
}

void BLLocationInputController::RequestAddressWithGeoCoordinates(
    Call<RequestAddressWithGeoCoordinatesRecord> call) {
    // Kept in members and not in local variables, because without a context the request is sent
    // after this method has returned. A second request made in the meantime overwrites the first.
    m_reverseGeocodeLatitude = call->m_Argument.coordinate.latitude;
    m_reverseGeocodeLongitude = call->m_Argument.coordinate.longitude;
    const char* where = common::positionKind(m_reverseGeocodeLatitude, m_reverseGeocodeLongitude);
    m_logContext.debug("<- MW RequestAddressWithGeoCoordinates: latitude: %s longitude: %s", where, where);
    std::uint8_t handle = 0;
    if (!openGeocodingRequest(call, INSTANCE_ADDRESS_FROM_COORDINATES, handle) || handle == 0) {
        return;
    }
    // The same engine call as in sendGeocodingRequest for this instance, without its log lines. A
    // change to the arguments has to be made in both places.
    m_locationInputService->reverseGeocode(m_sessionHandle, handle, m_reverseGeocodeLatitude,
                                           m_reverseGeocodeLongitude, 0, 0,
                                           ticketOf(INSTANCE_ADDRESS_FROM_COORDINATES));
    qz::comm::succeedCallNoResult(call);
}

void BLLocationInputController::RequestAddressElementsForPostCode(
    Call<RequestAddressElementsForPostCodeRecord> call) {
    const std::string& postCode = call->m_Argument.postCode;
    m_logContext.debug("<- MW RequestAddressElementsForPostCode");
    // assign replaces the old content, so the list holds exactly one element however often this is
    // called. It is filled before the context is checked, since the request may have to wait for
    // it.
    m_postCodeAddressList.assign(1, engine::AddressElement{engine::SELCRIT_ZIPCODE, postCode});
    std::uint8_t handle = 0;
    if (!openGeocodingRequest(call, INSTANCE_POST_CODE, handle) || handle == 0) return;
    sendGeocodingRequest(INSTANCE_POST_CODE, handle);
    qz::comm::succeedCallNoResult(call);
}

// Turns the filled fields of the address into a list for the engine to match; the coordinate of
// the first suitable candidate is published by onMatchAddressResultList. The list is complete
// before the handle is looked up, so it can wait in the member for a new context.
void BLLocationInputController::RequestGeoCoordinatesWithAddress(
    Call<RequestGeoCoordinatesWithAddressRecord> call) {
    const AddressInputInfo& info = call->m_Argument.addressInfo;
    {
        using common::sizeOf;
        m_logContext.debug("<- MW RequestGeoCoordinatesWithAddress: Country: %s State: %s City: %s District: %s "
                           "HouseNumberAza: %s HouseNumberGaiku: %s HouseNumberTiban: %s HouseNumberEdban: %s",
                           sizeOf(info.currentCountry).c_str(), sizeOf(info.currentState).c_str(),
                           sizeOf(info.currentCity).c_str(), sizeOf(info.currentDistrict).c_str(),
                           sizeOf(info.currentHouseNumberAza).c_str(),
                           sizeOf(info.currentHouseNumberGaiku).c_str(),
                           sizeOf(info.currentHouseNumberTiban).c_str(),
                           sizeOf(info.currentHouseNumberEdban).c_str());
    }
    // Without this the parts of the previous address would stay in the list and be matched along
    // with the new ones.
    m_geocodeAddressList.clear();
    // An empty field adds no element, so the engine is not asked to match an empty part. With
    // country and city filled and the rest empty, the list has two elements. The last argument
    // sends the text through the digit conversion, which is used for the four house number parts.
    const auto add = [this](std::uint16_t code, const std::string& text, bool digits) {
        if (text.empty()) return;
        std::string value = text;
        // value starts as a copy of the text, and the converter writes its result over it. Its
        // return value is not looked at.
        if (digits) m_converter.toFullWidthDigits(text, value);
        m_logContext.debug("<- MW RequestGeoCoordinatesWithAddress: %u %s", code,
                           common::sizeOf(value).c_str());
        m_geocodeAddressList.push_back(engine::AddressElement{code, value});
    };
    // The elements go into the list in this order, from the country down to the smallest house
    // number part.
    add(engine::SELCRIT_COUNTRY, info.currentCountry, false);
    add(engine::SELCRIT_STATE, info.currentState, false);
    add(engine::SELCRIT_CITY, info.currentCity, false);
    add(engine::SELCRIT_DISTRICT, info.currentDistrict, false);
    add(engine::SELCRIT_AZA, info.currentHouseNumberAza, true);
    add(engine::SELCRIT_GAIKU, info.currentHouseNumberGaiku, true);
    add(engine::SELCRIT_TIBAN, info.currentHouseNumberTiban, true);
    add(engine::SELCRIT_EDBAN, info.currentHouseNumberEdban, true);
    std::uint8_t handle = 0;
    if (!openGeocodingRequest(call, INSTANCE_COORDINATES_FROM_ADDRESS, handle) || handle == 0) {
        return;
    }
    // Queued before the call for the same reason as in sendGeocodingRequest: the result list names
    // no request, so its owner is found by order. Each matchAddress needs exactly one entry, or
    // later lists would be given to the wrong request.
    m_matchInstances.push_back(INSTANCE_COORDINATES_FROM_ADDRESS);
    m_locationInputService->matchAddress(m_sessionHandle, handle, m_geocodeAddressList, false,
                                         false, ticketOf(INSTANCE_COORDINATES_FROM_ADDRESS));
    qz::comm::succeedCallNoResult(call);
}

// Stores the search text without sending anything to the engine. The call fails without a session;
// without a form-based context it succeeds, but the text is not kept and the previous one remains.
void BLLocationInputController::SetCrossRoadSearchString(Call<SetCrossRoadSearchStringRecord> call) {
    const std::string& text = call->m_Argument.searchString;
    m_logContext.debug("<- MW SetCrossRoadSearchString: searchString '%s'", common::sizeOf(text).c_str());
    if (m_sessionHandle == 0) {
        m_logContext.error(" no valid SessionHandle");
        qz::comm::failCall(call);
        return;
    }
    if (formBasedHandle() == 0) {
        m_logContext.error(" no valid LocationInputHandle for BL instance %d", INSTANCE_FORM_BASED);
        qz::comm::succeedCallNoResult(call);
        return;
    }
    std::string converted;
    // The converter returns true when it has changed the text. Otherwise its output is not used
    // and the text is taken as typed, so m_searchString is set in both cases.
    if (m_converter.convertSearchString(text, converted)) {
        m_logContext.debug("%s is converted to :%s", common::sizeOf(text).c_str(),
                           common::sizeOf(converted).c_str());
        m_searchString = converted;
    } else {
        m_logContext.debug("no character is not converted.");
        m_searchString = text;
    }
    // Marks the stored text as given, which an empty m_searchString alone could not show: an empty
    // search text is accepted too.
    m_searchStringValid = true;
    qz::comm::succeedCallNoResult(call);
}

// -- Hierarchical input --------------------------------------------------------------------

std::string BLLocationInputController::normalized(const std::string& text) const {
    // Applies the conversion that StartFormHierarchicalAddressInput applies to the HMI's parts, so
    // that engine texts can be compared with them in the same form.
    std::string converted;
    return m_converter.convertSearchString(text, converted) ? converted : text;
}

// Begins an address input with several parts at once. The parts are converted and stored, then
// matched in the form-based context, which is created first if need be. onHierarchicalCandidates
// later picks the candidate. Completing the call says just that the input has been started.
void BLLocationInputController::StartFormHierarchicalAddressInput(
    Call<StartFormHierarchicalAddressInputRecord> call) {
    const auto& context = call->m_Argument.context;
    m_logContext.debug(
        "<- MW StartFormHierarchicalAddressInput (context.hmiContext:%d, context.appId:%d, "
        "context.inputInstanceNumber:%u)",
        static_cast<int>(context.hmiContext), static_cast<int>(context.appId),
        context.inputInstanceNumber);
    // Checked before anything is reset, so a refused call leaves a running input and its time-out
    // untouched.
    if (m_sessionHandle == 0 || m_locationInputService == nullptr) {
        m_logContext.error(" no valid SessionHandle");
        qz::comm::failCall(call);
        return;
    }
    // These three resets must come before the timer starts. searchTimeOut judges by them, and a
    // result left from the previous input would make it take this one as answered.
    m_searchStatus = 0;
    m_haveSearchResult = false;
    m_AddressElementsLocationInfos.isSearchTimeOut = false;
    // Started before the context is looked up, so the time limit also covers the creation of a new
    // one.
    startSearchTimer();
    m_currentAddressList.clear();
    m_logContext.debug("search address from HMI:");
    for (const auto& part : call->m_Argument.addressElement) {
        // Each part is a pair of the HMI's category and the text. The category is translated into
        // the engine's criterion, under which the candidates' elements are compared later.
        const std::uint16_t code = criterionOfCategory(part.first);
        const char* name = categoryName(part.first);
        m_logContext.debug("%s = %s", name, common::sizeOf(part.second).c_str());
        std::string converted;
        if (m_converter.convertSearchString(part.second, converted)) {
            m_logContext.debug("%s is converted to : %s%s", common::sizeOf(part.second).c_str(), name,
                               common::sizeOf(converted).c_str());
        } else {
            m_logContext.debug("no character is not converted.");
            converted = part.second;
        }
        // The converted text is stored, not the typed one. onHierarchicalCandidates relies on this
        // and converts the candidate's side alone.
        m_currentAddressList.push_back(engine::AddressElement{code, converted});
    }
    const std::uint8_t handle = formBasedHandle();
    if (handle != 0) {
        // A context that exists already may carry state from an earlier input, so it is reset
        // before the new address goes in. A newly created one has no such past and skips this
        // step.
        resetInputContext();
        sendHierarchicalAddress(handle, false);
    } else {
        m_logContext.debug(" requesting LocationInputHandle for BL instance %d from PL",
                           INSTANCE_FORM_BASED);
        m_logContext.debug("-> [PL:CreateLocationInput] (SH=%u)", m_sessionHandle);
        // This ticket differs from the plain form-based one so that onCreateLocationInput sends
        // the waiting address instead of setting an empty one.
        m_locationInputService->createLocationInput(m_sessionHandle,
                                                    ticketOf(INSTANCE_HIERARCHICAL));
    }
    qz::comm::succeedCallNoResult(call);
}

// Once the handle has just been created the lines say so; the input has no line of its own
// for the match.
void BLLocationInputController::sendHierarchicalAddress(std::uint8_t handle, bool created) {
    // With no parts there is nothing to match, so the engine gets an empty address directly and no
    // entry goes into the match queue, as no result list will follow.
    if (m_currentAddressList.empty()) {
        if (created) {
            m_logContext.debug(" initially set empty address in PL");
            m_logContext.debug("-> [PL:SetAddress] (SH=%u, LIH=%u, empty AddressList)",
                               m_sessionHandle, handle);
        } else {
            m_logContext.debug(" set empty address in PL");
            m_logContext.debug("-> [PL:SetAddress] (SH=%u, LIH=%u, ...)", m_sessionHandle, handle);
        }
        m_locationInputService->setAddress(m_sessionHandle, handle, engine::AddressList(), nullptr);
        // A context that has just been created has no input history to clean, so this is done for
        // a reused one alone.
        if (!created) cleanInputHistory();
        return;
    }
    if (created) m_logContext.debug("-> [PL:MatchAddress] (SH=%u, LIH=%u", m_sessionHandle, handle);
    // Queued under the form-based instance, which makes onMatchAddressResultList pass the list to
    // onHierarchicalCandidates instead of looking for a coordinate in it.
    m_matchInstances.push_back(INSTANCE_FORM_BASED);
    m_locationInputService->matchAddress(m_sessionHandle, handle, m_currentAddressList, true, true,
                                         ticketOf(INSTANCE_FORM_BASED));
}

// Goes through the candidates in the engine's order and takes the first that agrees with every
// part the HMI gave. Its address is then set in the form-based context, from where the input goes
// on.
void BLLocationInputController::onHierarchicalCandidates(const engine::MatchResults& candidates) {
    if (candidates.empty()) {
        m_logContext.debug("<- PL onMatchAddressResultList: no result matched");
        // No candidate at all is a final answer, so the HMI is told at once and does not have to
        // wait for the time-out. Stopping the timer also keeps a second publication from
        // following.
        stopSearchTimer();
        publishAddressElements();
        return;
    }
    for (const engine::MatchResult& candidate : candidates) {
        for (std::uint16_t code : candidate.availableSelectionCriteria) {
            m_logContext.debug("AvailableSelectionCriteria = %s", criterionLabel(code).c_str());
        }
        for (const engine::AddressElement& element : candidate.addressList) {
            m_logContext.debug("%s = %s", criterionLabel(element.selectionCriterion).c_str(),
                               addressValueText(element).c_str());
        }
        // Counts the wanted parts that this candidate confirms. With country, city and street
        // wanted, a candidate that has the same country and city but another street reaches 2 of 3
        // and is passed over.
        std::size_t agreeing = 0;
        for (const engine::AddressElement& wanted : m_currentAddressList) {
            m_logContext.debug("Address in HMI call: %s = %s",
                               criterionLabel(wanted.selectionCriterion).c_str(),
                               addressValueText(wanted).c_str());
            for (const engine::AddressElement& element : candidate.addressList) {
                // The first element with the wanted criterion decides, because the loop ends after
                // it whether or not the texts agree. A criterion missing from the candidate adds
                // nothing to the count, so that candidate cannot be chosen.
                if (element.selectionCriterion != wanted.selectionCriterion) continue;
                const std::string* have = textOf(element);
                const std::string* want = textOf(wanted);
                // Only the candidate's text is converted, since the wanted one was stored
                // converted. An element that holds no text on either side counts as not agreeing.
                if (have != nullptr && want != nullptr && normalized(*have) == *want) ++agreeing;
                break;
            }
        }
        if (agreeing != m_currentAddressList.size()) continue;
        m_logContext.debug("Find all the level address, the total level count is %zu", agreeing);
        // The candidate's own list is set, not the HMI's parts. It has the engine's spelling and
        // may contain levels the HMI did not name.
        m_locationInputService->setAddress(m_sessionHandle, formBasedHandle(), candidate.addressList,
                                           nullptr);
        // The address has been replaced as a whole, so the steps of the earlier input no longer
        // lead to it. The search time-out keeps running here, as the outcome of the new address is
        // still to come.
        cleanInputHistory();
        return;
    }
    // No candidate agrees in every part: the search time-out ends the input.
}

// -- Engine answers -------------------------------------------------------------------------

void BLLocationInputController::onLocationDetailsContent(bool guidable,
                                                         const engine::AddressList& address) {
    // A place that cannot be guided to is reported as off the map through the error attribute. The
    // method ends before m_location is changed, so the current location keeps its data.
    if (!guidable) {
        m_logContext.debug("-> MW LocationDetailsError %d", 1);
        RequestLocationDetailsErrorOutRecord::status_type error;
        error.locationError = navigation::LocationInfos::LocationError::LOCATION_IS_OFF_MAP;
        setAttributeRequestLocationDetailsErrorOut(error);
        return;
    }
    // Written over the current location: a field the engine does not name keeps what the
    // caller gave (a house number, a cross street).
    for (const engine::AddressElement& element : address) setAddressElement(m_location, element);
    LocationDetailsRecord::status_type details;
    // Built after the engine's elements have been written into m_location, so the details combine
    // them with what the caller had given.
    m_location.toLocationDetails(details.locationDetailInfos);
    // One more detail is added after those from the location: the position as text under the type
    // NAME.
    navigation::InfoTypes::LocationDetailInfo name;
    name.type = navigation::InfoTypes::LocationDetailType::NAME;
    name.typeName = "Name";
    char content[64];
    const qz::nav::geo::GeoPos position = m_location.getGeoCoordinate();
    // Four decimals are kept, so 48.13743 and 11.57549 give "48.1374,11.5755". The longest regular
    // position, such as "-90.0000,-180.0000", has 18 characters and fits well; snprintf would cut
    // a longer text and still terminate it.
    std::snprintf(content, sizeof content, "%.4f,%.4f", position.getLatitude(),
                  position.getLongitude());
    name.content = content;
    details.locationDetailInfos.locationDetails.push_back(name);
    logLocationDetails(details.locationDetailInfos);
    m_logContext.debug("-> MW LocationDetails");
    setAttributeLocationDetails(details);
}

// Publishes the address that the engine found at a requested coordinate. It fills a fresh record
// and leaves m_location alone, as the coordinate need not be that of the current location.
void BLLocationInputController::onAddressFromCoordinatesContent(const engine::AddressList& address) {
    AddressInputInfo info;
    for (const engine::AddressElement& element : address) {
        const std::string value = valueOf(element);
        // Sorts each value into its field by the criterion's number. A part the engine does not
        // name stays empty, and if a criterion occurs twice the later value wins. Codes without a
        // field here, such as 170, are logged and dropped.
        switch (element.selectionCriterion) {
            case 166: info.currentCountry = value; break;
            case 167: info.currentState = value; break;
            case 168: info.currentCity = value; break;
            case 173: info.currentDistrict = value; break;
            case 1010: info.currentHouseNumberAza = value; break;
            case 1011: info.currentHouseNumberGaiku = value; break;
            case 1012: info.currentHouseNumberTiban = value; break;
            case 1013: info.currentHouseNumberEdban = value; break;
            default:
                m_logContext.warn("  Address_:%s will be discarded",
                                  criterionLabel(element.selectionCriterion).c_str());
                break;
        }
    }
    m_logContext.debug("-> MW Address from geo coordinates");
    AddressFromGeoCoordinatesRecord::status_type value;
    value.addressInfo = info;
    setAttributeAddressFromGeoCoordinates(value);
}

// Receives the answers to both kinds of match. The list has no ticket, so the handle merely shows
// that it belongs to this controller, and the queue then tells which request it answers.
void BLLocationInputController::onMatchAddressResultList(engine::LocationInputHandle handle,
                                                         const engine::MatchResults& candidates) {
    // The engine tells every listener; another client's context (the speech dialogue's) is not ours.
    bool ours = false;
    // A handle of 0 never counts as ours. Otherwise an entry stored as 0 after a failed creation
    // would claim a list that belongs to nobody here.
    for (const auto& entry : m_locationInputHandles) ours = ours || (handle != 0 && entry.second == handle);
    if (!ours) return;
    m_logContext.debug("<- PL onMatchAddressResultList return %zu results", candidates.size());
    if (m_matchInstances.empty()) {
        m_logContext.warn(" match result list without a request");
        return;
    }
    // The oldest request is taken to be the one answered, so this depends on the engine answering
    // in the order of the requests. The entry is removed before the list is handled, because
    // handling it may start new work.
    const int instance = m_matchInstances.front();
    m_matchInstances.pop_front();
    if (instance == INSTANCE_FORM_BASED) {
        onHierarchicalCandidates(candidates);
        return;
    }
    if (instance != INSTANCE_COORDINATES_FROM_ADDRESS) {
        m_logContext.warn(" match result list without a request");
        return;
    }
    // The first candidate with a coordinate is the address's position.
    for (const engine::MatchResult& candidate : candidates) {
        // The two flags and the value start afresh for each candidate, so the latitude of one is
        // never paired with the longitude of another. The flags are needed because 0.0 is a valid
        // degree and cannot stand for a missing one.
        bool haveLatitude = false;
        bool haveLongitude = false;
        GeoCoordinatesFromAddressRecord::status_type value;
        for (const engine::AddressElement& element : candidate.addressList) {
            if (element.selectionCriterion == engine::SELCRIT_LATITUDE) {
                value.coordinate.latitude = degreesOf(element);
                haveLatitude = true;
            } else if (element.selectionCriterion == engine::SELCRIT_LONGITUDE) {
                value.coordinate.longitude = degreesOf(element);
                haveLongitude = true;
            }
        }
        // A candidate with just one of the two is skipped and the next one is tried; the first
        // complete pair is published and ends the search.
        if (haveLatitude && haveLongitude) {
            m_logContext.debug("-> MW GeoCoordinatesFromAddress (%s,%s)",
                               common::coordinateKind(value.coordinate.latitude),
                               common::coordinateKind(value.coordinate.longitude));
            setAttributeGeoCoordinatesFromAddress(value);
            return;
        }
    }
    m_logContext.debug("<- PL onMatchAddressResultList: no result matched");
}

// Turns the engine's list of addresses for a post code into one attribute, with one entry for each
// address in the engine's order. An empty list is published as well, so the HMI gets an answer
// when nothing was found.
void BLLocationInputController::onReverseAddressCompletionResultList(
    const engine::AddressLists& addresses) {
    m_logContext.debug("<- PL onReverseAddressCompletionResultList");
    m_logContext.debug("    AddressArray list");
    AddressElementsForPostCodeRecord::status_type value;
    LocationInfosRecord& list = value.locationInfos;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        // Location and description are new for each address, so no part of the previous entry is
        // carried into the next.
        common::BLLocation location;
        std::string description;
        for (const engine::AddressElement& element : addresses[i]) {
            const std::uint16_t code = element.selectionCriterion;
            if (code == engine::SELCRIT_LATITUDE || code == engine::SELCRIT_LONGITUDE) {
                // The addresses of a post code are map data.
                m_logContext.debug("%s=%f", criterionName(code), degreesOf(element));
                if (code == engine::SELCRIT_LATITUDE) location.setLatitude(degreesOf(element));
                else location.setLongitude(degreesOf(element));
            } else if (isDescriptionPart(code)) {
                // The parts are joined with single spaces in the order in which the engine lists
                // them: "Bayern" followed by "Ulm" gives "Bayern Ulm". The check keeps the first
                // part from starting with a space.
                if (!description.empty()) description += " ";
                description += valueOf(element);
                // Logs the description as it has grown so far, not the single part. The second
                // line of an address therefore repeats the first part.
                m_logContext.debug("%s='%s'", criterionName(code), description.c_str());
            } else if (code == engine::SELCRIT_LOCATION_ID) {
                const auto* bytes =
                    boost::get<::qz::sdk::com::quellor::pellium::Bytes>(&element.value);
                // The data is handed over with its size, as it is raw bytes and not a terminated
                // text. If the element holds another type the pointer is null and the step is left
                // out.
                if (bytes != nullptr) location.setLocationData(bytes->data(), bytes->size());
            } else {
                m_logContext.debug("SelCrit %s is not processed", criterionLabel(code).c_str());
            }
        }
        navigation::LocationInfos::LocationInfo entry;
        // Counts from 0 and equals the entry's place in the published list.
        entry.index = static_cast<std::uint32_t>(i);
        entry.elementName = description;
        // The coordinate is read back from the location instead of being copied from the elements,
        // so it has the same form as other positions that pass through GeoPos.
        const qz::nav::geo::GeoPos position = location.getGeoCoordinate();
        entry.coordinate.latitude = position.getLatitude();
        entry.coordinate.longitude = position.getLongitude();
        entry.coordinateValid = false;
        list.locationInfos.push_back(entry);
    }
    // The total equals the number of entries added above, because the whole result is sent in one
    // piece; this is also why no results are marked as outstanding.
    list.countOfAllLocations = static_cast<std::uint32_t>(addresses.size());
    list.currentSortOrder = navigation::LocationInfos::SortOrder(0);
    list.areResultsOutstanding = false;
    m_logContext.debug("-> MW AddressElementsForPostCode (%zu entries)", addresses.size());
    setAttributeAddressElementsForPostCode(value);
}

// Says merely that the engine took the request. The address itself arrives later and is handled by
// onLocationDetailsContent or onAddressFromCoordinatesContent.
void BLLocationInputController::onReverseGeocode(Ticket ticket) {
    m_logContext.debug("<- PL onReverseGeocode");
    m_logContext.debug(" BL instance: %d", instanceOf(ticket));
    m_logContext.debug(" the request has been accepted successfully in PL");
}

// Shared by both ways in which the engine can turn down a reverse geocoding. The ticket decides: a
// request for the current location's details publishes an error, while one for the address at a
// coordinate ends with the log line.
void BLLocationInputController::reverseGeocodeRefused(Ticket ticket) {
    m_logContext.debug(" BL instance: %d", instanceOf(ticket));
    // The HMI waits for the details: tell it they will not come.
    if (instanceOf(ticket) == INSTANCE_LOCATION_DETAILS) {
        RequestLocationDetailsErrorOutRecord::status_type error;
        // A different error from the one in onLocationDetailsContent: here the request itself
        // failed, and nothing is known about whether the place lies on the map.
        error.locationError = navigation::LocationInfos::LocationError::INTERNAL_FAILURE;
        setAttributeRequestLocationDetailsErrorOut(error);
    }
}

void BLLocationInputController::onReverseGeocodeError(Ticket ticket, std::int32_t) {
    m_logContext.error("<- PL onReverseGeocodeError");
    reverseGeocodeRefused(ticket);
}

void BLLocationInputController::onReverseGeocodeNotProcessed(Ticket ticket) {
    m_logContext.error("<- PL onReverseGeocodeNotProcessed");
    reverseGeocodeRefused(ticket);
}

// The queue entry stays in place, since an accepted request is still to be followed by its result
// list, and that list removes the entry.
void BLLocationInputController::onMatchAddress(Ticket) {
    m_logContext.debug("<- PL onMatchAddress");
}

// The refused request must give up its place in the queue. If its entry stayed, the list for the
// next request would be taken as the answer to this one: a hierarchical input could be searched
// for a coordinate instead of for its parts.
void BLLocationInputController::onMatchAddressError(Ticket, std::int32_t) {
    m_logContext.error("<- PL error onMatchAddressError");
    // No result list follows a refusal.
    if (!m_matchInstances.empty()) m_matchInstances.pop_front();
}

// Handled like onMatchAddressError: a request that was not processed gets no list either, so the
// queue has to be shortened here too. The check for an empty queue is needed because pop_front on
// an empty container is undefined.
void BLLocationInputController::onMatchAddressNotProcessed(Ticket) {
    m_logContext.error("<- PL error onMatchAddressNotProcessed");
    // No result list follows a refusal.
    if (!m_matchInstances.empty()) m_matchInstances.pop_front();
}

void BLLocationInputController::onReverseAddressCompletion(Ticket ticket) {
    m_logContext.debug("<- PL onReverseAddressCompletion");
    m_logContext.debug(" BL instance: %d", instanceOf(ticket));
    m_logContext.debug(" the request has been accepted successfully in PL");
}

// The published record is default-constructed and carries no addresses, so to the HMI a refused
// request looks the same as a post code without any result.
void BLLocationInputController::onReverseAddressCompletionError(Ticket ticket, std::int32_t) {
    m_logContext.error("<- PL onReverseAddressCompletionError");
    m_logContext.debug(" BL instance: %d", instanceOf(ticket));
    // An empty list answers the HMI instead of silence.
    setAttributeAddressElementsForPostCode(AddressElementsForPostCodeRecord::status_type());
}

// Publishes the same empty record as the error case, so a waiting HMI is answered whichever way
// the request ends.
void BLLocationInputController::onReverseAddressCompletionNotProcessed(Ticket ticket) {
    m_logContext.error("<- PL onReverseAddressCompletionNotProcessed");
    m_logContext.debug(" BL instance: %d", instanceOf(ticket));
    setAttributeAddressElementsForPostCode(AddressElementsForPostCodeRecord::status_type());
}

// This error takes the place of a result list and therefore uses up one queue entry, just as the
// list would have done. For a hierarchical input nothing is published here; a running search
// time-out ends it.
void BLLocationInputController::onMatchAddressResultListError() {
    m_logContext.error("<- PL onMatchAddressResultListError");
    if (!m_matchInstances.empty()) m_matchInstances.pop_front();
}

// The request had been accepted but its list failed. Post code requests have no queue, so the
// empty record is all that is needed to close the request for the HMI.
void BLLocationInputController::onReverseAddressCompletionResultListError() {
    m_logContext.error("<- PL error onReverseAddressCompletionResultListError");
    setAttributeAddressElementsForPostCode(AddressElementsForPostCodeRecord::status_type());
}

}  // namespace locationinput
}  // namespace mgr
}  // namespace bl
