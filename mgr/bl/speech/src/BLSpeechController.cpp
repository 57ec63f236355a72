/*
 * Answers the speech dialogue's requests and matches spoken addresses against the engine's address
 * input. start() connects the listeners, and the connection subscribes to results and asks for a
 * location input, whose handle each match needs. SdsCheckAddress normalises the address into
 * m_sdsAddress, sendAddress passes it to the engine, and onMatchAddressResultList confirms it,
 * shortens and resends it, or offers house numbers. What matched stays in m_matchedElements and
 * m_matchedAddress, from which SetLocationWithSdsInput later builds the location, so a check has
 * to come first. Calls return as soon as the engine has been asked, and the outcome reaches the
 * dialogue as attributes.
 */
#include "speech/BLSpeechController.h"

#include "common/BLLocation.h"
#include "common/JapaneseStringConverter.h"
#include "common/LifecycleNumbers.h"
#include "common/LogPrivacy.h"

#include <boost/variant.hpp>

#include <cctype>
#include <cstdio>
#include <sstream>
#include <typeinfo>

namespace bl {
namespace mgr {
namespace speech {

namespace navigation = ::qz::iface::mgr::com::quellor::navigation;
namespace engine = ::qz::sdk::com::quellor::pellium::addr;
using SdsType = navigation::SdsLocationInfos::SDSAddressElementType;
using SdsElement = BLSpeechController::SdsElement;

namespace {

const std::uint16_t AZA = engine::SELCRIT_AZA;
const std::uint16_t GAIKU = engine::SELCRIT_GAIKU;
const std::uint16_t TIBAN = engine::SELCRIT_TIBAN;
const std::uint16_t EDBAN = engine::SELCRIT_EDBAN;

// One row pairs a dialogue level with its engine criterion. A spoken road corresponds to the
// engine's AZA and a house number to GAIKU; dialogue types such as COUNTRY or CROSSROAD have no
// row.
struct TypeMapping {
    SdsType sds;
    std::uint16_t engine;
};
// The only levels the dialogue and the engine translate, both ways.
const TypeMapping kMappings[] = {
    {SdsType::STATE, engine::SELCRIT_STATE},       {SdsType::PLACE, engine::SELCRIT_CITY},
    {SdsType::CITYDISTRICT, engine::SELCRIT_DISTRICT}, {SdsType::ROAD, AZA},
    {SdsType::HOUSENUMBER, GAIKU},
};

// Returns 0 for a type without a row. sendAddress does not meet that case, because SdsCheckAddress
// lets only the five mapped types into m_sdsAddress.
std::uint16_t engineType(SdsType type) {
    for (const TypeMapping& m : kMappings)
        if (m.sds == type) return m.engine;
    return 0;
}

// Writes out only when it returns true, so the caller must test the result before reading the
// type.
bool sdsType(std::uint16_t criterion, SdsType& out) {
    for (const TypeMapping& m : kMappings) {
        if (m.engine == criterion) {
            out = m.sds;
            return true;
        }
    }
    return false;
}

// Tells the levels whose value is compared as text from the rest. The gap at 177 is deliberate to
// the matching: like the coordinates 160 and 161, the location id is no address text, and
// onMatchAddressResultList carries such elements over without comparing them.
bool isAddressLevel(std::uint16_t type) {
    return (type >= 166 && type <= 176) || (type >= 178 && type <= 180) || type == 1000 ||
           type == 1001 || (type >= 1010 && type <= 1013);
}

// Serves the warnings about discarded elements. A criterion missing from the table shows as its
// number, for example 1005 as "1005".
std::string engineTypeName(std::uint16_t type) {
    static const std::pair<std::uint16_t, const char*> names[] = {
        {160, "LATITUDE"}, {161, "LONGITUDE"}, {166, "COUNTRY"}, {167, "STATE"},
        {168, "CITY"}, {169, "ZIPCODE"}, {170, "STREET"}, {171, "HOUSENUMBER"},
        {172, "CROSSING"}, {173, "DISTRICT"}, {174, "PHONENUMBER"}, {175, "POINAME"},
        {176, "TOWNCENTER"}, {177, "LOCATION_INPUT InternalData_LocationId"}, {178, "TOWN"},
        {179, "LOT_NUMBER"}, {180, "ROOM_NUMBER"}, {182, "PLACE_REFINEMENT"},
        {192, "NOT_STARTED"}, {193, "SEARCHING"}, {194, "FINISHED"},
        {1000, "CITY_SUB_DISTRICT"}, {1001, "CITY_BLOCK"}, {1002, "UPDATEREGIONID"},
        {1003, "NAMEDOBJECTID"}, {1004, "STREET_REFINEMENT"}, {1008, "XREF_ID"}, {1010, "AZA"},
        {1011, "GAIKU"}, {1012, "TIBAN"}, {1013, "EDBAN"}};
    for (const auto& n : names)
        if (n.first == type) return n.second;
    return std::to_string(type);
}

const char* sdsTypeName(SdsType type) {
    switch (type) {
        case SdsType::COUNTRY: return "COUNTRY";
        case SdsType::PLACE: return "PLACE";
        case SdsType::ROAD: return "ROAD";
        case SdsType::CROSSROAD: return "CROSSROAD";
        case SdsType::HOUSENUMBER: return "HOUSENUMBER";
        case SdsType::POSTALDISRICT: return "POSTALDISRICT";
        case SdsType::CITYDISTRICT: return "CITYDISTRICT";
        case SdsType::PLACEREFINEMENT: return "PLACEREFINEMENT";
        case SdsType::ROADREFINEMENT: return "ROADREFINEMENT";
        case SdsType::STATE: return "STATE";
    }
    // Reached only by a value outside the enumerators listed above, for instance one cast from an
    // integer.
    return "Invalid SDSAddressElementType";
}

// The text of an engine element as it is compared: a name for the address levels, degrees for
// the coordinates, "..." for everything else.
std::string elementText(const engine::AddressElement& element) {
    const std::uint16_t type = element.selectionCriterion;
    if (type == engine::SELCRIT_LATITUDE || type == engine::SELCRIT_LONGITUDE) {
        // The pointer form of boost::get yields null when the variant holds another type, where
        // the reference form would throw. An element with an unexpected value thus ends as "..."
        // instead of breaking the match.
        if (const double* degrees = boost::get<double>(&element.value)) {
            std::ostringstream out;
            // The stream's default of 6 significant digits would cut a coordinate such as
            // 139.123456 to 139.123.
            out.precision(15);
            out << *degrees;
            return out.str();
        }
        return "...";
    }
    if (isAddressLevel(type)) {
        if (const std::string* text = boost::get<std::string>(&element.value)) return *text;
    }
    return "...";
}

// A spoken or matched address is personal data (mgr/bl/README.md): in the log its texts show as
// their size and its coordinates as their kind.
std::string loggedElement(const engine::AddressElement& element) {
    const std::uint16_t type = element.selectionCriterion;
    if (type == engine::SELCRIT_LATITUDE || type == engine::SELCRIT_LONGITUDE) {
        const double* degrees = boost::get<double>(&element.value);
        // A coordinate element that holds no double is classified like 0.
        return common::coordinateKind(degrees != nullptr ? *degrees : 0);
    }
    if (isAddressLevel(type)) {
        if (const std::string* text = boost::get<std::string>(&element.value)) return common::sizeOf(*text);
    }
    return "...";
}

// Compares byte by byte without regard to case. Texts of different byte length are unequal at
// once, so a full-width digit in UTF-8, three bytes long, does not equal its one-byte ASCII form;
// both sides need the same digit form beforehand.
bool sameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The cast matters: std::tolower is undefined for negative values, which the bytes of
        // multi-byte characters become where char is signed.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string fullWidth(const std::string& text) {
    static const common::JapaneseStringConverter converter;
    std::string out;
    converter.toFullWidthDigits(text, out);
    return out;
}

std::string numberPart(const std::string& text) {
    static const common::JapaneseStringConverter converter;
    std::string out;
    converter.extractNumberPart(text, out);
    return out;
}

// Gives the first element of the type, or null. The pointer leads into the vector passed in and is
// valid only until that vector is changed.
const SdsElement* firstOf(const std::vector<SdsElement>& address, SdsType type) {
    for (const SdsElement& element : address)
        if (element.m_addressElementType == type) return &element;
    return nullptr;
}

// Returns null when the list has no AZA element, and also when the first one holds no string;
// later AZA elements are not looked at. The pointer belongs to the list.
const std::string* firstAza(const engine::AddressList& list) {
    for (const engine::AddressElement& element : list)
        if (element.selectionCriterion == AZA) return boost::get<std::string>(&element.value);
    return nullptr;
}

// False only when the list ends with a block.
bool openEnd(const engine::AddressList& list) {
    return list.empty() || list.back().selectionCriterion != AZA;
}

const char* yes(bool value) { return value ? "true" : "false"; }

// Shows sizes in place of the spoken texts, so that the dump can go to the log. The callers build
// it only while debug logging is enabled.
std::string sdsDump(const std::vector<SdsElement>& address) {
    std::ostringstream out;
    out << "sdsAddress:\nSdsAddress (num=" << address.size() << "):\n";
    for (std::size_t i = 0; i < address.size(); ++i) {
        out << " SdsAddress[" << i << "] = \n" << sdsTypeName(address[i].m_addressElementType)
            << "\n" << common::sizeOf(address[i].m_data) << "\nm_isAmbiguous: "
            << (address[i].m_elementOptions.m_isAmbiguous ? "TRUE" : "FALSE") << "\n";
    }
    return out.str();
}

std::string optionsDump(const navigation::SdsLocationInfos::SDSAddressWithOptions& value) {
    std::ostringstream out;
    const auto& o = value.m_addressOptions;
    out << "curSDSAddressWithOptions:\n" << sdsDump(value.m_address.m_addressElements)
        << "Options: isNavigable: " << yes(o.m_isNavigable) << "\nisAmbiguous: " << yes(o.m_isAmbiguous)
        << "\nhasRemovedInvalidEntry: " << yes(o.m_hasRemovedInvalidEntry)
        << "\nareMoreEntriesPossible: " << yes(o.m_areMoreEntriesPossible)
        << "\nisHousenumberAvailable: " << yes(o.m_isHousenumberAvailable)
        << "\nisHousenumberValid: " << yes(o.m_isHousenumberValid) << "\naddressElementTypes (num="
        << value.m_addressElementTypes.size() << "):\n";
    for (std::size_t i = 0; i < value.m_addressElementTypes.size(); ++i)
        out << " addressElementTypes[" << i << "] = " << sdsTypeName(value.m_addressElementTypes[i])
            << "\n";
    return out.str();
}

std::string listDump(const engine::AddressList& list) {
    std::ostringstream out;
    out << "addressList:\n";
    for (const engine::AddressElement& element : list)
        out << loggedElement(element) << ", " << element.selectionCriterion << "\n";
    return out.str();
}

// Lists every candidate, although the matching compares only the first one in detail.
std::string resultsDump(const engine::MatchResults& results) {
    std::ostringstream out;
    out << "matchedAddress:\n";
    for (std::size_t i = 0; i < results.size(); ++i) {
        out << "matchedAddress [" << i << "] is: "
            << (results[i].guidable ? "guidable" : "not guidable") << "\n"
            << "available selection criteria: \n";
        for (std::uint16_t criterion : results[i].availableSelectionCriteria)
            out << criterion << "\n";
        out << "matched address: \n";
        for (const engine::AddressElement& element : results[i].addressList)
            out << loggedElement(element) << ", " << element.selectionCriterion << "\n";
    }
    return out.str();
}

// Copies an element with its ambiguity mark cleared. The published address is built from these
// copies, so m_sdsAddress keeps the options the dialogue sent.
SdsElement plain(const SdsElement& element) {
    SdsElement out = element;
    out.m_elementOptions.m_isAmbiguous = false;
    return out;
}

}  // namespace

BLSpeechController::BLSpeechController(const ::qz::core::ResourcesBinder& binder,
                                       main::IInterfaceFactory* interfaceFactory,
                                       ILifecycleProvider* lifecycleProvider,
                                       tts::IBLTtsController* ttsController)
    : IListenerAdaptor(binder),
      m_lifecycleProvider(lifecycleProvider),
      m_interfaceFactory(interfaceFactory),
      m_ttsController(ttsController),
      m_logContext(typeid(BLSpeechController)),
      m_agent(binder.getAgent()),
      m_connector(this, binder.getAgent()) {
    // Registration hands out this, so it stands in the body, after all members are built. It also
    // precedes the first report, which refers to the client by name.
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->registerLifecycleClient(this);
    report(lcm::OPERATION_STATE_INITIAL);
}

// Detaches from the connector, the TTS controller and the lifecycle provider while the members
// still exist, so that none of them keeps a pointer to a destroyed listener.
BLSpeechController::~BLSpeechController() {
    m_connector.disconnect();
    if (m_ttsController != nullptr) m_ttsController->removeListener(this);
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->deregisterLifecycleClient(this);
}

const char* BLSpeechController::getClientName() { return typeid(BLSpeechController).name(); }

// Keeps the state locally as well as reporting it: onConnectionChanged reads m_operationState, and
// without a provider it is the only record.
void BLSpeechController::report(std::int32_t state) {
    m_operationState = state;
    if (m_lifecycleProvider != nullptr)
        m_lifecycleProvider->setClientOperationState(getClientName(), state);
}

// Only fetches the address input and starts connecting. UP is reported later, from
// onConnectionChanged(true). This is the one place that sets m_locationInput, so after a stop()
// the controller needs a new start().
void BLSpeechController::start() {
    m_locationInput = m_interfaceFactory != nullptr ? m_interfaceFactory->getLocationInput() : nullptr;
    if (m_locationInput == nullptr) {
        // Without the engine's address input the controller stays below UP: it matches
        // nothing and listens to no announcements.
        m_logContext.error("start: addr::LocationInput not available");
        return;
    }
    m_connector.addListener(m_locationInput, this);
    m_logContext.debug("start: connect Listeners");
    m_connector.connect();
}

void BLSpeechController::onConnectionChanged(bool allConnected) {
    m_logContext.debug("onConnectionChanged: %s", yes(allConnected));
    // A lost connection stops the controller by itself, unless the system is already stopping,
    // when the loss is expected, or the controller is already DOWN, when there is nothing left to
    // stop.
    if (!allConnected) {
        // The system's state: while it takes its clients down the engine goes too.
        const std::int32_t state = m_lifecycleProvider != nullptr
                                       ? m_lifecycleProvider->getSystemState()
                                       : m_operationState;
        if (state == lcm::OPERATION_STATE_STOPPING || m_operationState == lcm::OPERATION_STATE_DOWN)
            return;
        m_logContext.error("Pellium was disconnected during state: %d stopping controller now!",
                           static_cast<int>(state));
        stop(0);
        return;
    }
    if (m_locationInput == nullptr) return;
    // The subscriptions come before the request for a location input, since the answer to that
    // request can start a match whose results arrive through them.
    m_locationInput->subscribeContentUpdated();
    m_locationInput->subscribeMatchAddressResultList();
    // Session handle 0 means there is no session yet. The controller still goes UP; once a session
    // handle has arrived, the first address finds m_locationInputHandle at 0 and sendAddress
    // requests the location input then.
    if (m_navigationSessionHandle != 0) {
        m_locationInput->createLocationInput(m_navigationSessionHandle, ticket());
    } else {
        m_logContext.debug(" m_navigationSessionHandle is 0, create location input in start failed!");
    }
    report(lcm::OPERATION_STATE_UP);
    // Announcements are mirrored only from here until stop(), because the listener is added on
    // connection and not in start().
    if (m_ttsController != nullptr) m_ttsController->addListener(this);
}

// Runs on request of the lifecycle and on a lost connection. The engine calls must come before
// m_locationInput is cleared; afterwards the null pointer makes sendAddress merely store the
// address and onCreateLocationInput return early.
void BLSpeechController::stop(int emergency) {
    (void)emergency;
    report(lcm::OPERATION_STATE_STOPPING);
    if (m_locationInput != nullptr) {
        m_locationInput->unsubscribeContentUpdated();
        m_locationInput->unsubscribeMatchAddressResultList();
    }
    m_connector.disconnect();
    if (m_ttsController != nullptr) m_ttsController->removeListener(this);
    m_locationInput = nullptr;
    report(lcm::OPERATION_STATE_DOWN);
}

// Only stores the handle. It creates no location input and sends nothing; the next request uses
// the new value.
void BLSpeechController::onSessionHandleChanged(std::uint8_t sessionHandle) {
    m_navigationSessionHandle = sessionHandle;
}

// ---- operations

template <class Record>
void BLSpeechController::answerEmpty(Call<Record>& call, const char* line) {
    // The call succeeds with its result left untouched, so the dialogue gets an answer and is not
    // kept waiting for data the controller does not have.
    m_logContext.debug("%s", line);
    ::qz::comm::succeedCallNoResult(call);
}

void BLSpeechController::GetVersion(Call<GetVersionRecord> call) {
    m_logContext.debug("ERROR: GetVersion not (yet) implemented");
    // Answers with a default-constructed version.
    call->m_Result.m_apiVersion = navigation::CommonTypes::Version{};
    ::qz::comm::succeedCallNoResult(call);
}

void BLSpeechController::RequestSdsRefinementList(Call<RequestSdsRefinementListRecord> call) {
    answerEmpty(call, "ERROR: RequestSdsRefinementList not (yet) implemented");
}

void BLSpeechController::SelectSdsRefinement(Call<SelectSdsRefinementRecord> call) {
    answerEmpty(call, "ERROR: SelectSdsRefinement not (yet) implement");
}

void BLSpeechController::RequestGlobalSdsData(Call<RequestGlobalSdsDataRecord> call) {
    answerEmpty(call, "ERROR: RequestGlobalSdsData not (yet) implement");
}

void BLSpeechController::RequestIdListOfCountryAndSubCountry(
    Call<RequestIdListOfCountryAndSubCountryRecord> call) {
    answerEmpty(call, "ERROR: RequestIdListOfCountryAndSubCountry not (yet) implement");
}

void BLSpeechController::RequestNamesForNdsIds(Call<RequestNamesForNdsIdsRecord> call) {
    answerEmpty(call, "ERROR: RequestNamesForNdsIds not (yet) implement");
}

void BLSpeechController::RequestPhonemesForNdsIds(Call<RequestPhonemesForNdsIdsRecord> call) {
    answerEmpty(call, "ERROR: RequestPhonemesForNdsIds not (yet) implement");
}

void BLSpeechController::RequestCityHasStreets(Call<RequestCityHasStreetsRecord> call) {
    answerEmpty(call, "ERROR: RequestCityHasStreets not (yet) implement");
}

// Gives the numbers that the last address with a wrong block left behind. They travel in the
// attribute SdsHouseNumberPatternsInfo, set before the call is answered, while the call itself
// returns no data. Before any such address the texts and the list are empty.
void BLSpeechController::RequestSdsHouseNumberPatterns(
    Call<RequestSdsHouseNumberPatternsRecord> call) {
    m_logContext.debug("<- MW RequestSdsHouseNumberPatterns. m_minimum:%s,m_maximum:%s,%upatterns",
                       m_minimum.c_str(), m_maximum.c_str(),
                       static_cast<unsigned>(m_patterns.size()));
    Speech::SdsHouseNumberPatternsInfoStatus value;
    value.m_sdsHouseNumberPatternsInfos.m_minimum = m_minimum;
    value.m_sdsHouseNumberPatternsInfos.m_maximum = m_maximum;
    value.m_sdsHouseNumberPatternsInfos.m_patterns = m_patterns;
    setAttributeSdsHouseNumberPatternsInfo(value);
    ::qz::comm::succeedCallNoResult(call);
}

// ---- address matching

void BLSpeechController::SdsCheckAddress(Call<SdsCheckAddressRecord> call) {
    // A copy, because the house number is rewritten below while the call's argument stays as
    // received.
    std::vector<SdsElement> spoken = call->getArgument().m_sdsAddress.m_addressElements;
    if (m_logContext.isDebugEnabled())
        m_logContext.debug("<- MW SdsCheckAddress: %s", sdsDump(spoken).c_str());
    // Only the first house number is converted, which is enough because firstOf also takes the
    // first one below.
    for (SdsElement& element : spoken) {
        if (element.m_addressElementType == SdsType::HOUSENUMBER) {
            element.m_data = fullWidth(element.m_data);
            break;
        }
    }
    // Rebuilds the address in the order from the largest to the smallest level, which the
    // comparison by position and the dropping of the last level rely on. One element is taken for
    // each type and other types are left out: ROAD, CROSSROAD, PLACE becomes PLACE, ROAD.
    m_sdsAddress.clear();
    for (SdsType type : {SdsType::STATE, SdsType::PLACE, SdsType::CITYDISTRICT, SdsType::ROAD,
                         SdsType::HOUSENUMBER}) {
        if (const SdsElement* element = firstOf(spoken, type)) m_sdsAddress.push_back(*element);
    }
    if (m_navigationSessionHandle == 0) {
        m_logContext.error(" no valid navigationSessionHandle");
        ::qz::comm::failCall(call);
        return;
    }
    // The pending request must be set before sending: if a location input has to be created first,
    // onCreateLocationInput uses it to decide what to do with the new handle.
    m_pendingRequest = CHECK_ADDRESS;
    // Cleared once for each spoken address and not in sendAddress, so the mark survives the
    // repeated sending of a shortened address and reaches the final answer.
    m_hasRemovedInvalidEntry = false;
    sendAddress();
    ::qz::comm::succeedCallNoResult(call);
}

// Translates m_sdsAddress into the engine's list and starts a match. It serves both the first
// attempt and every shortened one, and takes one of three ways: match now, create a location input
// first, or only store the list.
void BLSpeechController::sendAddress() {
    if (m_navigationSessionHandle == 0) {
        m_logContext.error(" no valid navigationSessionHandle for removed invalid entry");
        return;
    }
    const SdsElement* house = firstOf(m_sdsAddress, SdsType::HOUSENUMBER);
    AddressList list;
    for (const SdsElement& element : m_sdsAddress) {
        if (element.m_addressElementType == SdsType::HOUSENUMBER) continue;
        if (element.m_addressElementType == SdsType::ROAD) {
            // The engine gets road and house number as a single AZA text: road "A" with house
            // number "5" goes out as one element with the 5 appended in its converted form. Hence
            // the house number is skipped as an element of its own. It was already converted in
            // SdsCheckAddress.
            list.push_back({AZA, fullWidth(element.m_data) + (house != nullptr ? house->m_data : "")});
        } else {
            list.push_back({engineType(element.m_addressElementType), element.m_data});
        }
    }
    // Stored before the engine is looked at, because onCreateLocationInput sends this list when no
    // handle exists yet.
    m_addressList = list;
    if (m_locationInput == nullptr) {
        // Kept for the next connection: the new location input carries it out.
        m_logContext.warn(" no engine address input, the address waits for the next connection");
        return;
    }
    if (m_locationInputHandle != 0) {
        m_logContext.debug(" LocationInputHandle is already available");
        if (m_logContext.isDebugEnabled())
            m_logContext.debug("<- MatchAddress %s", listDump(list).c_str());
        m_locationInput->matchAddress(m_navigationSessionHandle, m_locationInputHandle, list, true,
                                      openEnd(list), ticket());
    } else {
        requestLocationInput();
    }
}

// Asynchronous: the handle comes with onCreateLocationInput, which then carries out
// m_pendingRequest. The caller must have checked that m_locationInput is not null.
void BLSpeechController::requestLocationInput() {
    m_logContext.debug(" requesting LocationInputHandle from PL");
    m_logContext.debug("-> [PL:CreateLocationInput] (SH=%u)", m_navigationSessionHandle);
    m_locationInput->createLocationInput(m_navigationSessionHandle, ticket());
}

void BLSpeechController::publishAddress(const Speech::CurrentSDSAddressWithOptionsStatus& value,
                                        const char* why, bool pushFirst) {
    if (pushFirst) setAttributeCurrentSDSAddressWithOptions(value);
    if (m_logContext.isDebugEnabled())
        m_logContext.debug("-> MW curSDSAddressWithOptions: %s%s", why,
                           optionsDump(value.m_sdsAddressWithOptions).c_str());
    if (!pushFirst) setAttributeCurrentSDSAddressWithOptions(value);
}

void BLSpeechController::onMatchAddressResultList(LocationInputHandle handle,
                                                  const MatchResults& results) {
    if (m_logContext.isDebugEnabled())
        m_logContext.debug("<- PL onMatchAddressResultList: %s", resultsDump(results).c_str());
    // The result list carries no ticket, so the handle is what separates our results from those of
    // other users. Handle 0 means that no location input is ours yet.
    if (handle == 0 || handle != m_locationInputHandle) return;
    if (results.empty()) {
        // Nothing is left to shorten here: the address is empty, or it has come down to a state
        // that finds nothing itself. An empty address tells the dialogue that the search has
        // ended.
        if (m_sdsAddress.empty() || m_sdsAddress.back().m_addressElementType == SdsType::STATE) {
            m_logContext.debug("<- PL onMatchAddressResultList: no result matched, send an empty "
                               "SDSAddressWithOptions to HMI");
            publishAddress(Speech::CurrentSDSAddressWithOptionsStatus{}, "");
            return;
        }
        m_logContext.debug("<- PL onMatchAddressResultList return no result delete the last level: %d",
                           static_cast<int>(m_sdsAddress.back().m_addressElementType));
        // Drops the smallest level and tries again. PLACE, ROAD, HOUSENUMBER without results is
        // sent again as PLACE, ROAD, then as PLACE. Each round is one level shorter, so the
        // retries come to an end.
        m_sdsAddress.pop_back();
        m_hasRemovedInvalidEntry = true;
        sendAddress();
        return;
    }
    m_logContext.debug("<- PL onMatchAddressResultList return %u results",
                       static_cast<unsigned>(results.size()));
    // Rebuilt for every non-empty result list, so that elements of an earlier address do not get
    // into the next location.
    m_matchedElements.clear();
    const engine::MatchResult& best = results.front();
    const AddressList& candidate = best.addressList;
    // This is a reference to m_sdsAddress and not a copy, and house points into the same vector.
    // Neither may be used for the old address once m_sdsAddress is assigned further down.
    const std::vector<SdsElement>& spoken = m_sdsAddress;
    const std::size_t h = spoken.size();
    const SdsElement* house = firstOf(spoken, SdsType::HOUSENUMBER);
    std::vector<SdsElement> kept;
    bool equal = true;
    std::size_t stoppedAt = 0;
    if (h <= candidate.size()) {
        std::size_t i = 0;
        // Compares position by position, level i of the spoken address with element i of the
        // candidate, and stops at the first difference. The matching levels collect in kept, which
        // becomes the shortened address on a mismatch.
        for (; i < h; ++i) {
            const std::string t = elementText(candidate[i]);
            const bool textMatch = sameText(spoken[i].m_data, t);
            bool matches = textMatch;
            if (spoken[i].m_addressElementType == SdsType::ROAD) {
                // The road is compared in the form in which it was sent, with the house number
                // appended, since the candidate's AZA text contains both.
                const std::string r =
                    house != nullptr ? fullWidth(spoken[i].m_data) + house->m_data : spoken[i].m_data;
                matches = sameText(r, t);
                if (!matches) {
                    // A road that differs is kept all the same. As the last element of kept it
                    // later selects the offer of house numbers instead of another shortening.
                    kept.push_back(spoken[i]);
                    // Something was removed only if a house number follows the road. With PLACE,
                    // ROAD, HOUSENUMBER the road has i = 1 and h = 3, so 2 < 3 sets the mark; with
                    // PLACE, ROAD it is 2 < 2 and the mark stays as it was.
                    if (i + 1 < h) m_hasRemovedInvalidEntry = true;
                }
            } else if (spoken[i].m_addressElementType == SdsType::HOUSENUMBER) {
                // The house number was already checked as part of the road's text, so it needs no
                // comparison of its own.
                matches = true;
            }
            if (!matches) {
                equal = false;
                break;
            }
            m_matchedElements.push_back(candidate[i]);
            kept.push_back(spoken[i]);
        }
        stoppedAt = i;
    }
    // Takes over the candidate's coordinates and location id, which follow the compared levels and
    // have no spoken counterpart. With two matching levels and the candidate CITY, AZA, LATITUDE,
    // LONGITUDE, the loop starts at 2 and adds both coordinates. Address levels that were not
    // spoken are left out.
    for (std::size_t j = stoppedAt; j < candidate.size(); ++j) {
        if (!isAddressLevel(candidate[j].selectionCriterion)) m_matchedElements.push_back(candidate[j]);
    }
    if (equal) {
        m_logContext.debug("  the matched result equals to HMI");
        // The whole candidate is kept, including levels that were not spoken;
        // SetLocationWithSdsInput passes it to the engine.
        m_matchedAddress = candidate;
        Speech::CurrentSDSAddressWithOptionsStatus value;
        auto& out = value.m_sdsAddressWithOptions;
        // The dialogue gets its own texts back, not the engine's spelling, which may differ in
        // case.
        for (const SdsElement& element : m_sdsAddress) out.m_address.m_addressElements.push_back(plain(element));
        out.m_addressOptions.m_isNavigable = best.guidable;
        out.m_addressOptions.m_hasRemovedInvalidEntry = m_hasRemovedInvalidEntry;
        out.m_addressOptions.m_areMoreEntriesPossible = !best.availableSelectionCriteria.empty();
        out.m_addressOptions.m_isHousenumberAvailable = firstOf(m_sdsAddress, SdsType::ROAD) != nullptr;
        out.m_addressOptions.m_isHousenumberValid = house != nullptr;
        // Criteria without a dialogue type are passed over. If only TIBAN is available,
        // m_areMoreEntriesPossible is true while the list of element types stays empty.
        for (std::uint16_t criterion : best.availableSelectionCriteria) {
            SdsType type;
            if (sdsType(criterion, type)) out.m_addressElementTypes.push_back(type);
        }
        publishAddress(value, "");
        return;
    }
    // From here on house is dangling and spoken shows the shortened address; the code below uses
    // kept and results instead.
    m_sdsAddress = kept;
    // kept ends with a road only if the road's own text differed, because a house number after a
    // matching road is accepted. In every other case a larger level was wrong, and what remains
    // before it is sent again: STATE, PLACE with a wrong place goes out as STATE.
    if (kept.empty() || kept.back().m_addressElementType != SdsType::ROAD) {
        if (kept.empty()) {
            m_logContext.debug("  matched result is not equal to HMI, delete the last level: ");
        } else {
            m_logContext.debug("  matched result is not equal to HMI, delete the last level: %d",
                               static_cast<int>(kept.back().m_addressElementType));
        }
        m_hasRemovedInvalidEntry = true;
        sendAddress();
        return;
    }
    // The road stays and the house number is gone from the published address. HOUSENUMBER is
    // offered as the next element, so the dialogue can ask for one of the numbers collected below.
    // m_isNavigable and m_isHousenumberValid are not set here.
    Speech::CurrentSDSAddressWithOptionsStatus value;
    auto& out = value.m_sdsAddressWithOptions;
    for (const SdsElement& element : kept) out.m_address.m_addressElements.push_back(plain(element));
    out.m_addressOptions.m_hasRemovedInvalidEntry = m_hasRemovedInvalidEntry;
    out.m_addressOptions.m_areMoreEntriesPossible = true;
    out.m_addressOptions.m_isHousenumberAvailable = true;
    out.m_addressElementTypes.push_back(SdsType::HOUSENUMBER);
    publishAddress(value, "(matched result is not equal to HMI, blockNumber is wrong)", true);
    m_patterns.clear();
    // Minimum and maximum come from the position in the result list and not from comparing
    // numbers. Candidates whose AZA texts yield 1, 3 and 7, in this order, give minimum 1, maximum
    // 7 and the patterns 1, 3, 7.
    if (const std::string* first = firstAza(results.front().addressList)) m_minimum = numberPart(*first);
    if (const std::string* last = firstAza(results.back().addressList)) m_maximum = numberPart(*last);
    for (const engine::MatchResult& result : results) {
        if (const std::string* block = firstAza(result.addressList)) m_patterns.push_back(numberPart(*block));
    }
    m_logContext.debug("<- MW RequestSdsHouseNumberPatterns m_minimum:%s,m_maximum:%s,%upatterns",
                       m_minimum.c_str(), m_maximum.c_str(), static_cast<unsigned>(m_patterns.size()));
}

// Completes every request for a location input, whether it came from the connection or from an
// address that had no handle. The new handle is stored first and then used for whatever
// m_pendingRequest names.
void BLSpeechController::onCreateLocationInput(Ticket ticket, LocationInputHandle handle) {
    if (!ours(ticket)) return;
    m_logContext.debug("<- PL onCreateLocationInput (LIH=%u)", handle);
    m_locationInputHandle = handle;
    if (handle == 0) {
        m_logContext.error(" no locationInputInstanceHandle");
        return;
    }
    if (m_locationInput == nullptr) return;
    // m_pendingRequest does not go back to NONE after a request, so a location input created after
    // a reconnection receives the last check or location again.
    switch (m_pendingRequest) {
        case CHECK_ADDRESS:
            if (m_logContext.isDebugEnabled())
                m_logContext.debug("-> MatchAddress %s", listDump(m_addressList).c_str());
            m_locationInput->matchAddress(m_navigationSessionHandle, handle, m_addressList, true,
                                          openEnd(m_addressList), ticket);
            break;
        case SET_LOCATION:
            m_locationInput->setAddress(m_navigationSessionHandle, handle, m_matchedAddress, ticket);
            break;
        // No address has been requested since construction, so the new location input starts out
        // with an empty address.
        case NONE:
            m_logContext.debug(" initially set empty address in PL");
            m_logContext.debug("-> [PL:SetAddress] (SH=%u, LIH=%u, empty AddressList)",
                               m_navigationSessionHandle, handle);
            m_locationInput->setAddress(m_navigationSessionHandle, handle, AddressList(), ticket);
            break;
    }
}

// Uses the result of the last match twice: m_matchedElements become the location for the location
// input controller, and m_matchedAddress goes to the engine. The call's own argument is not read.
void BLSpeechController::SetLocationWithSdsInput(Call<SetLocationWithSdsInputRecord> call) {
    m_pendingRequest = SET_LOCATION;
    if (m_navigationSessionHandle == 0) {
        m_logContext.error(" no valid navigationSessionHandle");
        ::qz::comm::failCall(call);
        return;
    }
    common::BLLocation location;
    for (const engine::AddressElement& element : m_matchedElements) {
        const std::string* text = boost::get<std::string>(&element.value);
        const double* degrees = boost::get<double>(&element.value);
        // Handles the values that are not text. Here continue moves on to the next element of the
        // loop, while break only leaves the switch and goes on to the text levels below.
        switch (element.selectionCriterion) {
            case engine::SELCRIT_LATITUDE:
                if (degrees != nullptr) location.setLatitude(*degrees);
                continue;
            case engine::SELCRIT_LONGITUDE:
                if (degrees != nullptr) location.setLongitude(*degrees);
                continue;
            case engine::SELCRIT_LOCATION_ID:
                if (const auto* bytes = boost::get<::qz::sdk::com::quellor::pellium::Bytes>(&element.value))
                    location.setLocationData(bytes->data(), bytes->size());
                continue;
            default:
                break;
        }
        if (text == nullptr) {
            // Not the kind of value its type implies: nothing to take over.
            m_logContext.warn("  Address_:%s will be discarded",
                              engineTypeName(element.selectionCriterion).c_str());
            continue;
        }
        switch (element.selectionCriterion) {
            case engine::SELCRIT_STATE: location.setState(*text); break;
            case engine::SELCRIT_CITY: location.setCity(*text); break;
            case engine::SELCRIT_HOUSENUMBER: location.setHouseNumber(*text); break;
            case engine::SELCRIT_DISTRICT: location.setDistrict(*text); break;
            case AZA: location.setAza(*text); break;
            case GAIKU: location.setGaiku(*text); break;
            case TIBAN: location.setTiban(*text); break;
            case EDBAN: location.setEdban(*text); break;
            // Text levels without a field in this mapping, such as STREET or ZIPCODE, are reported
            // and left out; the remaining elements are still taken over.
            default:
                m_logContext.warn("  Address_:%s will be discarded",
                                  engineTypeName(element.selectionCriterion).c_str());
                break;
        }
    }
    if (m_locationInputController != nullptr) m_locationInputController->setLocation(location);
    if (m_locationInput != nullptr) {
        if (m_locationInputHandle != 0) {
            m_locationInput->setAddress(m_navigationSessionHandle, m_locationInputHandle,
                                        m_matchedAddress, ticket());
        } else {
            // The address is not lost: m_pendingRequest is SET_LOCATION, so onCreateLocationInput
            // sets m_matchedAddress as soon as the handle arrives.
            requestLocationInput();
        }
    }
    ::qz::comm::succeedCallNoResult(call);
}

void BLSpeechController::onCreateLocationInputError(Ticket ticket, std::int32_t) {
    if (ours(ticket)) m_logContext.error("<- PL error onCreateLocationInputError");
}
void BLSpeechController::onCreateLocationInputNotProcessed(Ticket ticket) {
    if (ours(ticket)) m_logContext.error("<- PL error onCreateLocationInputNotProcessed");
}
// Only confirms that the request was accepted; the candidates come separately through
// onMatchAddressResultList.
void BLSpeechController::onMatchAddress(Ticket ticket) {
    if (ours(ticket)) m_logContext.debug("<- PL onMatchAddress");
}
void BLSpeechController::onMatchAddressError(Ticket ticket, std::int32_t) {
    if (ours(ticket)) m_logContext.error("<- PL error onMatchAddressError");
}
void BLSpeechController::onMatchAddressNotProcessed(Ticket ticket) {
    if (ours(ticket)) m_logContext.error("<- PL error onMatchAddressNotProcessed");
}
// There is no ticket or handle to check here, so the error is logged whoever caused it.
void BLSpeechController::onMatchAddressResultListError() {
    m_logContext.error("<- PL onMatchAddressResultListError");
}
// Only traced. The log shows the number of elements and not their content, since the address is
// personal data.
void BLSpeechController::onContentUpdated(LocationInputHandle handle, bool guidable,
                                          const SelectionCriteria& available,
                                          const AddressList& address) {
    m_logContext.debug("<- PL onContentUpdated (LIH=%u, Guidable=%d, AvailableSelectionCriteria.size=%zu, "
                       "AddressList.size=%zu)",
                       handle, guidable ? 1 : 0, available.size(), address.size());
}
void BLSpeechController::onContentUpdatedError() {
    m_logContext.error("<- PL error onContentUpdatedError");
}

// ---- announcements

void BLSpeechController::onAnnouncementStatus(std::uint32_t handle,
                                              const tts::NaviAnnouncementStatus& status) {
    (void)handle;
    (void)status;
}

// May run on the engine's thread, so it only fills a local value and leaves setting the attribute
// to the agent.
void BLSpeechController::onAnnouncementData(std::uint32_t announcementType,
                                            const std::vector<std::string>& contexts,
                                            bool immediate) {
    // Every part of every announcement comes here: a trace, not an error.
    m_logContext.debug("BLSpeechController::onAnnouncementData annouceType=%u", announcementType);
    for (const std::string& context : contexts)
        m_logContext.debug("BLSpeechController::onAnnouncementData contexts=%s", context.c_str());
    // The job holds its own copy of this value, because contexts is a reference to the caller's
    // data and the job runs later.
    Speech::AnnouncementsStatus value;
    value.m_immediate = immediate;
    value.m_announcementType = static_cast<navigation::CommonTypes::AnnouncementType>(announcementType);
    value.m_contexts = contexts;
    // The attribute belongs to the agent; every part is pushed, in the order it came.
    ::qz::core::post(m_agent, m_lifetime.weak().guard(
                                  [this, value] { setAttributeAnnouncements(value); }));
}

}  // namespace speech
}  // namespace mgr
}  // namespace bl
