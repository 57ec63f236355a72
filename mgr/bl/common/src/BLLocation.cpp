/*
 * Converts one location between several outside record kinds and the single protobuf message held
 * in m_location. Each constructor first reaches the default one, which sets up the log, and then
 * fills the message through setters or through tables that map a number to a field accessor. The
 * to... methods go the other way: they read the message, take the display text from
 * getAddressString and derive the typed detail lines from whichever fields are filled. Incoming
 * engine values are read after a check of their type, and a mismatch costs that one value and an
 * error line. Log lines give personal texts by size and coordinates by kind.
 */
#include "common/BLLocation.h"

#include "common/BLPhoneNumberNormalizer.h"
#include "common/LogPrivacy.h"
#include "proto/UnknownFields.h"
#include "strings/StringUtils.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace bl {
namespace mgr {
namespace common {

namespace {

namespace pellium = qz::sdk::com::quellor::pellium;
namespace poi = qz::sdk::com::quellor::pellium::poi;
namespace info = qz::iface::mgr::com::quellor::navigation::InfoTypes;
using proto::common::location::CommonLocation;

// Points to a mutable_... accessor, so one table can name fields of the message without a switch.
// A call through it returns the string inside the message, and assigning to that string replaces
// what an earlier record entry stored.
typedef std::string* (CommonLocation::*TextField)();

// A text of the location, by the number that names it in an outside record.
struct TextById {
    // The meaning of the number depends on the table: kAttributeTexts holds attribute ids,
    // kPickedDetailTexts holds detail types. The two numberings are unrelated, so an entry can't
    // be moved from one table to the other.
    uint32_t id;
    TextField field;
};

// N is deduced from the array, so a table can grow without a separate count to keep in step.
template <size_t N>
const TextById* textFor(const TextById (&table)[N], uint32_t id) {
    // A linear scan that stops at the first match. Ids are unique within each table, so the order
    // of entries does not matter.
    for (const TextById& entry : table) {
        if (entry.id == id) return &entry;
    }
    // Null means that the id carries no text of the location. Both callers treat that as something
    // to pass over, not as an error.
    return nullptr;
}

// Engine location attributes that carry a text of the location.
constexpr TextById kAttributeTexts[] = {
    {166, &CommonLocation::mutable_country},     {167, &CommonLocation::mutable_state},
    {168, &CommonLocation::mutable_city},        {169, &CommonLocation::mutable_zipcode},
    {170, &CommonLocation::mutable_street},      {171, &CommonLocation::mutable_housenumber},
    {172, &CommonLocation::mutable_crossstreet}, {173, &CommonLocation::mutable_district},
    {174, &CommonLocation::mutable_poiphonenumber}, {175, &CommonLocation::mutable_poiname},
    {1010, &CommonLocation::mutable_aza},        {1011, &CommonLocation::mutable_gaiku},
    {1012, &CommonLocation::mutable_tiban},      {1013, &CommonLocation::mutable_edban},
};

// These three ids stay out of kAttributeTexts because their values are doubles or bytes, which a
// string accessor can't take.
constexpr pellium::AttributeId kAttributeLatitude = 160;
constexpr pellium::AttributeId kAttributeLongitude = 161;
constexpr pellium::AttributeId kAttributeLocationId = 177;

// A peer's text as a log line may quote it: no control character can end the line.
std::string shown(const std::string& text) { return qz::base::strings::escapeControls(text); }

// Empty parts keep their separator, so each part stays at a fixed position: "A", "" and "C" give
// "A,,C". The flag marks the first part, because testing the text for emptiness would lose the
// separator after an empty first part. The pointers must not be null.
std::string joined(std::initializer_list<const std::string*> parts, const char* separator) {
    std::string text;
    bool first = true;
    for (const std::string* part : parts) {
        if (!first) text += separator;
        text += *part;
        first = false;
    }
    return text;
}

// The declared valueType and the type the variant really holds are checked against each other. The
// pointer form of boost::get returns null on a difference instead of throwing, so a broken detail
// still yields a printable text.
std::string detailValueText(const poi::PoiDetail& detail) {
    char buffer[96];
    switch (detail.valueType) {
    case poi::POI_DETAIL_BYTES:
        if (const auto* bytes = boost::get<pellium::Bytes>(&detail.value)) {
            std::snprintf(buffer, sizeof buffer, "(size:%zu)", bytes->size());
            return buffer;
        }
        break;
    case poi::POI_DETAIL_TEXT:
        if (const auto* text = boost::get<std::string>(&detail.value)) return "'" + *text + "'";
        break;
    // Both number kinds are held as int64_t and print alike, but applyPoiDetail accepts
    // POI_DETAIL_NUMBER alone.
    case poi::POI_DETAIL_INTEGER:
    case poi::POI_DETAIL_NUMBER:
        if (const auto* number = boost::get<int64_t>(&detail.value)) {
            std::snprintf(buffer, sizeof buffer, "%" PRId64, *number);
            return buffer;
        }
        break;
    case poi::POI_DETAIL_COORDINATE:
        if (const auto* pair = boost::get<poi::PoiCoordinate>(&detail.value)) {
            std::snprintf(buffer, sizeof buffer, "(lat %.4f,lon %.4f)", pair->latitude,
                          pair->longitude);
            return buffer;
        }
        break;
    case poi::POI_DETAIL_DOUBLE:
        if (const auto* number = boost::get<double>(&detail.value)) {
            std::snprintf(buffer, sizeof buffer, "%f", *number);
            return buffer;
        }
        break;
    default:
        return "? (UNSUPPORTED TYPE)";
    }
    // Reached through the breaks above: the kind is known, but the variant holds another type.
    return "? (MISMATCHED VALUE)";
}

// A text detail may be a phone number or an address, a coordinate a place: the log gives the
// one by its size, the other by its kind.
std::string detailValueShown(const poi::PoiDetail& detail) {
    if (detail.valueType == poi::POI_DETAIL_TEXT) {
        if (const auto* text = boost::get<std::string>(&detail.value)) return "'" + sizeOf(*text) + "'";
    } else if (detail.valueType == poi::POI_DETAIL_COORDINATE) {
        if (const auto* pair = boost::get<poi::PoiCoordinate>(&detail.value)) {
            return std::string("(lat ") + coordinateKind(pair->latitude) + ",lon " +
                   coordinateKind(pair->longitude) + ")";
        }
    }
    // Numbers and byte sizes are printed as they are. A text or coordinate detail gets here when
    // its variant holds another type, and then comes out as "? (MISMATCHED VALUE)", so no personal
    // content passes through.
    return detailValueText(detail);
}

// The detail's value when it is of the kind its id requires, else null.
template <typename T>
const T* detailValue(const poi::PoiDetail& detail, uint32_t requiredType) {
    // Both the declared kind and the held type must fit. Checking the variant alone would accept
    // an int64_t that was declared as POI_DETAIL_INTEGER where POI_DETAIL_NUMBER is required.
    return detail.valueType == requiredType ? boost::get<T>(&detail.value) : nullptr;
}

// Appends to the end, so the order of calls is the order of lines in the record.
void addLine(info::LocationDetailInfos& details, info::LocationDetailType type,
             const char* typeName, const std::string& content) {
    info::LocationDetailInfo line;
    line.type = type;
    line.typeName = typeName;
    line.content = content;
    details.locationDetails.push_back(std::move(line));
}

template <typename T>
std::string lineText(const T& value) {
    // The test must be made at compile time: std::to_string has no overload for a string, so an
    // ordinary if would not compile for text lists.
    if constexpr (std::is_same_v<T, std::string>) {
        return value;
    } else {
        return std::to_string(value);
    }
}

// Each value followed by its group; a group list shorter than its value list gives empty
// groups rather than reading past its end.
template <typename Values>
void addPairedLines(info::LocationDetailInfos& details, const Values& values,
                    const google::protobuf::RepeatedField<uint64_t>& groups,
                    info::LocationDetailType valueType, const char* valueName,
                    info::LocationDetailType groupType, const char* groupName) {
    // The value list sets the number of pairs. Values 50 and 150 with the single group 1 give the
    // lines "50", "1", "150" and "", so each value line is still followed by a group line. Groups
    // beyond the last value are not written.
    for (int i = 0; i < values.size(); ++i) {
        addLine(details, valueType, valueName, lineText(values.Get(i)));
        addLine(details, groupType, groupName, i < groups.size() ? lineText(groups.Get(i)) : "");
    }
}

}  // namespace

// What a POI search result detail sets, by attribute id. Texts want the text kind and numbers
// the number kind; a detail of another kind is skipped.
struct BLLocation::PoiDetailRule {
    // The action decides which accessors a rule must supply. TEXT, PHONE and BLANK use text,
    // TEXT_WITH_GROUP uses texts and groups, NUMBER_WITH_GROUP uses numbers and groups, and SKIP
    // and LOCATION_ID use none. Accessors the action does not use are null; one that it does use
    // must not be, since applyPoiDetail calls it unchecked.
    enum Action { SKIP, TEXT, PHONE, BLANK, TEXT_WITH_GROUP, NUMBER_WITH_GROUP, LOCATION_ID };
    // The id of a search result detail. It is a numbering of its own: 4 is the POI's phone number
    // here but the country in kPickedDetailTexts.
    uint32_t id;
    Action action;
    // Adds a debug line before the detail is applied and has no effect on what is stored.
    bool logAdding;
    // Target of a single text. A second detail with the same id replaces the first.
    std::string* (CommonLocation::*text)();
    // Target list for texts that may occur several times. Each detail adds an element, and its
    // group goes to the same index of the groups list.
    google::protobuf::RepeatedPtrField<std::string>* (CommonLocation::*texts)();
    google::protobuf::RepeatedField<uint64_t>* (CommonLocation::*numbers)();
    google::protobuf::RepeatedField<uint64_t>* (CommonLocation::*groups)();
};

namespace {

typedef BLLocation::PoiDetailRule Rule;
// Ids are unique here, which the lookup in the search result constructor relies on. An id with
// SKIP is accepted silently, while an id missing from the table is logged as ignored.
const Rule kPoiDetailRules[] = {
    {0, Rule::SKIP, false, nullptr, nullptr, nullptr, nullptr},
    {3, Rule::TEXT, false, &CommonLocation::mutable_poiaddress, nullptr, nullptr, nullptr},
    {4, Rule::PHONE, false, &CommonLocation::mutable_poiphonenumber, nullptr, nullptr, nullptr},
    {8, Rule::TEXT, false, &CommonLocation::mutable_poibrand, nullptr, nullptr, nullptr},
    {9, Rule::TEXT_WITH_GROUP, false, nullptr, &CommonLocation::mutable_poilongdescription,
     nullptr, &CommonLocation::mutable_poilongdescriptiongroup},
    {12, Rule::LOCATION_ID, false, nullptr, nullptr, nullptr, nullptr},
    {25, Rule::TEXT, true, &CommonLocation::mutable_poievenergyprovider, nullptr, nullptr, nullptr},
    {26, Rule::NUMBER_WITH_GROUP, true, nullptr, nullptr,
     &CommonLocation::mutable_poievnochargingstations,
     &CommonLocation::mutable_poievnochargingstationsgroup},
    {27, Rule::TEXT_WITH_GROUP, false, nullptr, &CommonLocation::mutable_poievchargingspeed,
     nullptr, &CommonLocation::mutable_poievchargingspeedgroup},
    {28, Rule::TEXT_WITH_GROUP, false, nullptr, &CommonLocation::mutable_poievconnector, nullptr,
     &CommonLocation::mutable_poievconnectorgroup},
    {29, Rule::NUMBER_WITH_GROUP, false, nullptr, nullptr, &CommonLocation::mutable_poievpowervolt,
     &CommonLocation::mutable_poievpowervoltgroup},
    {30, Rule::NUMBER_WITH_GROUP, true, nullptr, nullptr,
     &CommonLocation::mutable_poievpowerampere, &CommonLocation::mutable_poievpoweramperegroup},
    {31, Rule::TEXT, false, &CommonLocation::mutable_poievacdc, nullptr, nullptr, nullptr},
    {32, Rule::TEXT, false, &CommonLocation::mutable_poievopeninghrs, nullptr, nullptr, nullptr},
    {33, Rule::TEXT, false, &CommonLocation::mutable_poievfee, nullptr, nullptr, nullptr},
    // The engine marks a station open around the clock; its own text is not shown.
    {34, Rule::BLANK, false, &CommonLocation::mutable_poiev24hrsopen, nullptr, nullptr, nullptr},
};

}  // namespace

// The other constructors delegate here, directly or through one another, so m_log is ready before
// their bodies log anything.
BLLocation::BLLocation() : m_log(typeid(BLLocation)) {}

BLLocation::BLLocation(const qz::nav::geo::GeoPos& position) : BLLocation() {
    setGeoPos(position);
}

// The coordinate comes as integers in engine units with longitude first, while the constructor
// from a description takes degrees with latitude first. Both orders compile when swapped, so check
// them at each call.
BLLocation::BLLocation(int32_t longitude, int32_t latitude, const Bytes& locationId,
                       const std::string& description, const std::string& country,
                       const std::string& state, const std::string& city,
                       const std::string& zipcode, const std::string& street,
                       const std::string& houseNumber, const std::string& crossStreet,
                       const std::string& district, const std::string& aza,
                       const std::string& gaiku, const std::string& tiban,
                       const std::string& edban, const std::string& poiName,
                       const std::string& poiCategory, const std::string& poiBrand,
                       const std::string& poiAddress, const std::string& poiPhoneNumber)
    : BLLocation(qz::nav::geo::GeoPos::fromUnits(longitude, latitude)) {
    // An empty id leaves the location data field untouched.
    if (!locationId.empty()) setLocationData(locationId.data(), locationId.size());
    setDescription(description);
    setCountry(country);
    setState(state);
    setCity(city);
    setZipcode(zipcode);
    setStreet(street);
    setHouseNumber(houseNumber);
    setCrossStreet(crossStreet);
    setDistrict(district);
    setAza(aza);
    setGaiku(gaiku);
    setTiban(tiban);
    setEdban(edban);
    setPoiName(poiName);
    setPoiCategory(poiCategory);
    setPoiBrand(poiBrand);
    setPoiAddress(poiAddress);
    setPoiPhoneNumber(poiPhoneNumber);
}

// Attributes may come in any order and need not be complete; a field without an attribute stays
// unset. When an id occurs twice, the later value wins.
BLLocation::BLLocation(const pellium::Attributes& attributes) : BLLocation() {
    for (const pellium::Attribute& attribute : attributes) {
        // Starts as true so that an attribute with an id unknown to this class passes without an
        // error. It turns false when a known id carries a value of the wrong type.
        bool matched = true;
        if (attribute.id == kAttributeLatitude || attribute.id == kAttributeLongitude) {
            // The variant must hold exactly a double. An integer in it is not converted; it gives
            // null and ends in the error line below.
            const double* degrees = boost::get<double>(&attribute.value);
            matched = degrees != nullptr;
            if (matched && attribute.id == kAttributeLatitude) setLatitude(*degrees);
            if (matched && attribute.id == kAttributeLongitude) setLongitude(*degrees);
        } else if (attribute.id == kAttributeLocationId) {
            const pellium::Bytes* bytes = boost::get<pellium::Bytes>(&attribute.value);
            matched = bytes != nullptr;
            if (matched && !bytes->empty()) setLocationData(bytes->data(), bytes->size());
        } else {
            if (const TextById* entry = textFor(kAttributeTexts, attribute.id)) {
                const std::string* text = boost::get<std::string>(&attribute.value);
                matched = text != nullptr;
                if (matched) *(m_location.*entry->field)() = *text;
            }
        }
        if (!matched) {
            // Bad engine data costs this one value, never the agent.
            m_log.error("unexpected Type of the AttrId of the Attribute: %u", attribute.id);
        }
    }
    logContent();
}

// The coordinate and name are stored first, then each detail is looked up by its id and handed to
// applyPoiDetail.
BLLocation::BLLocation(const poi::PoiSearchResult& result) : BLLocation() {
    m_log.debug(" BLLocation:");
    // The same two fields may hold degrees or engine units. The pair counts as degrees when both
    // values lie within range, so one value out of range sends both through the unit conversion.
    if (isValidCoordinate(result.latitude, result.longitude)) {
        setLatitude(result.latitude);
        setLongitude(result.longitude);
    } else {
        // Not degrees: engine units, which a broken result may hold out of range or as NaN.
        using qz::nav::geo::GeoPos;
        setGeoPos(GeoPos::fromUnits(GeoPos::unitsOf(result.longitude), GeoPos::unitsOf(result.latitude)));
    }
    m_log.debug("   coordinate(lon,lat)=(%s,%s)", coordinateKind(getLongitude()),
                coordinateKind(getLatitude()));
    setPoiName(result.name);
    m_log.debug("   poiName='%s'", shown(result.name).c_str());

    if (result.details.empty()) {
        m_log.debug("   details: not available");
        return;
    }
    m_log.debug("   details:");
    for (const poi::PoiDetail& detail : result.details) {
        // Spares the building of the escaped and masked texts for each detail when debug output is
        // off.
        if (m_log.isDebugEnabled()) {
            m_log.debug("     Name='%s', AttrId=%u, Type=%u, Value=%s", shown(detail.name).c_str(),
                        detail.attributeId, detail.valueType, detailValueShown(detail).c_str());
        }
        const PoiDetailRule* rule = nullptr;
        for (const PoiDetailRule& candidate : kPoiDetailRules) {
            // The loop runs on after a match, so the last entry with the id would win. With unique
            // ids that equals the first.
            if (candidate.id == detail.attributeId) rule = &candidate;
        }
        if (rule == nullptr) {
            m_log.debug("       ignoring detail");
            continue;
        }
        if (rule->logAdding) m_log.debug("       adding detail to location");
        // A refused detail is logged and the loop goes on; details already applied stay in the
        // location.
        if (!applyPoiDetail(*rule, detail)) {
            m_log.error("     unexpected Type of the AttrId of the Attribute");
        }
    }
}

// False means that the value is not of the kind the rule requires. True does not promise that
// something was stored: a skipped detail and an empty location id also return true. The first
// switch settles the actions that need no text, and the second one shares a single text check
// among the rest.
bool BLLocation::applyPoiDetail(const PoiDetailRule& rule, const poi::PoiDetail& detail) {
    switch (rule.action) {
    case PoiDetailRule::SKIP:
        return true;
    case PoiDetailRule::LOCATION_ID:
        if (const auto* bytes = detailValue<pellium::Bytes>(detail, poi::POI_DETAIL_BYTES)) {
            if (bytes->empty()) {
                m_log.debug("         locationId is empty, cannot add detail");
            } else {
                setLocationData(bytes->data(), bytes->size());
            }
            return true;
        }
        return false;
    case PoiDetailRule::BLANK:
        // Only the declared kind is checked, because the value itself is not used. The stored
        // space matters: toLocationDetails drops empty texts, so an empty string here would lose
        // the TWENTY_FOUR_HOURS_OPEN line.
        if (detail.valueType != poi::POI_DETAIL_TEXT) return false;
        *(m_location.*rule.text)() = " ";
        return true;
    case PoiDetailRule::NUMBER_WITH_GROUP:
        // Value and group are added together, which keeps both lists equally long. addPairedLines
        // later matches them by index, so adding one without the other would shift the groups of
        // all later values.
        if (const int64_t* value = detailValue<int64_t>(detail, poi::POI_DETAIL_NUMBER)) {
            (m_location.*rule.numbers)()->Add(static_cast<uint64_t>(*value));
            (m_location.*rule.groups)()->Add(detail.group);
            return true;
        }
        return false;
    default:
        break;
    }
    // TEXT, PHONE and TEXT_WITH_GROUP are left at this point, and all three need a text.
    const std::string* value = detailValue<std::string>(detail, poi::POI_DETAIL_TEXT);
    if (value == nullptr) return false;
    switch (rule.action) {
    // The number is converted to its domestic form before it is stored. The attribute and picked
    // detail tables copy a phone number as it stands.
    case PoiDetailRule::PHONE:
        *(m_location.*rule.text)() = BLPhoneNumberNormalizer::toDomesticNumber(*value);
        break;
    case PoiDetailRule::TEXT_WITH_GROUP:
        *(m_location.*rule.texts)()->Add() = *value;
        (m_location.*rule.groups)()->Add(detail.group);
        break;
    default:
        *(m_location.*rule.text)() = *value;
        break;
    }
    return true;
}

// Fills the coordinate and the texts. The entry supplies no location id and no charging details
// here, so those fields stay empty.
BLLocation::BLLocation(const DestinationMemoryEntry& entry) : BLLocation() {
    const auto& destination = entry.destination;
    const auto& texts = destination.destinationMemoryDestinationDetails;
    setLatitude(destination.latitude);
    setLongitude(destination.longitude);
    setDescription(destination.name);
    setCountry(texts.country);
    setState(texts.sstate);
    setCity(texts.city);
    setZipcode(texts.zipCode);
    setStreet(texts.street);
    setHouseNumber(texts.houseNumber);
    setCrossStreet(texts.crossStreet);
    setAza(texts.houseNumberAza);
    setGaiku(texts.houseNumberGaiku);
    setTiban(texts.houseNumberTiban);
    setEdban(texts.houseNumberEdban);
    setPoiName(texts.poiName);
    setPoiCategory(texts.poiCategory);
    setPoiBrand(texts.poiBrand);
    setPoiAddress(texts.poiAddress);
    setPoiPhoneNumber(texts.poiPhoneNumber);
    // The entry keeps no district of its own.
    setDistrict(texts.street);
}

// Takes degrees, latitude first, and stores them without a range check. The coordinate counts as
// present afterwards even for 0,0.
BLLocation::BLLocation(const std::string& description, double latitude, double longitude)
    : BLLocation() {
    setDescription(description);
    setLatitude(latitude);
    setLongitude(longitude);
}

namespace {

// The detail lines of a picked POI that fill a text of the location, by detail type.
constexpr TextById kPickedDetailTexts[] = {
    {3, &CommonLocation::mutable_poiaddress},   {4, &CommonLocation::mutable_country},
    {5, &CommonLocation::mutable_state},        {6, &CommonLocation::mutable_housenumber},
    {7, &CommonLocation::mutable_crossstreet},  {8, &CommonLocation::mutable_street},
    {9, &CommonLocation::mutable_city},         {11, &CommonLocation::mutable_zipcode},
    {13, &CommonLocation::mutable_poiphonenumber}, {14, &CommonLocation::mutable_poicategory},
    {26, &CommonLocation::mutable_district},    {27, &CommonLocation::mutable_poibrand},
};

}  // namespace

// The element type decides where the title goes: a POI's title becomes the POI name, any other
// title the description. The detail lines are read for a POI only.
BLLocation::BLLocation(const PickedElement& picked) : BLLocation() {
    m_log.debug(" BLLocation:");
    setLatitude(picked.latitude);
    setLongitude(picked.longitude);
    m_log.debug("   coordinate(lon,lat)=(%s,%s)", coordinateKind(getLongitude()),
                coordinateKind(getLatitude()));
    if (picked.locationIdValid) {
        if (picked.locationId.empty()) {
            m_log.debug("LocationId data is empty");
        } else {
            setLocationData(picked.locationId.data(), picked.locationId.size());
        }
    }
    const bool isPoi = picked.elementType == kPickedPoi;
    if (picked.titleValid) {
        if (isPoi) {
            setPoiName(picked.title);
            m_log.debug("   poiName='%s'", shown(picked.title).c_str());
        } else {
            setDescription(picked.title);
            // A place's description is its address: personal.
            m_log.debug("   description='%s'", sizeOf(picked.title).c_str());
        }
    }
    // poiDetails may be null, so this check must come before the dereference below.
    if (!isPoi || picked.poiDetails == nullptr) return;

    const LocationDetailInfos& details = *picked.poiDetails;
    m_log.debug("   PickingResultType POI");
    m_log.debug("   locationType=%d", static_cast<int>(details.locationType));
    m_log.debug("   details:");
    // Lines are applied in list order. The later of two lines with one type wins, even when its
    // content is empty.
    for (const auto& line : details.locationDetails) {
        const int type = static_cast<int>(line.type);
        // Contents are addresses, phone numbers and names: personal, logged by size.
        m_log.debug("     type=%d, typeName='%s', content='%s'", type, shown(line.typeName).c_str(),
                    sizeOf(line.content).c_str());
        // A negative type wraps to a large number, -1 to 4294967295, which no table entry has, so
        // the line is ignored.
        const TextById* rule = textFor(kPickedDetailTexts, static_cast<uint32_t>(type));
        if (rule == nullptr) {
            m_log.debug("       detail will be ignored");
            continue;
        }
        *(m_location.*rule->field)() = line.content;
    }
}

BLLocation::BLLocation(const TourStop& stop) : BLLocation(stop.locationText, stop.latitude,
                                                          stop.longitude) {
    // One non-empty text of the two is enough for toLocationDetails to class the stop as a POI.
    if (stop.hasPoiTexts) {
        setPoiPhoneNumber(stop.phoneNumber);
        setPoiAddress(stop.address);
    }
}

bool BLLocation::toProto(CommonLocation& message) {
    // The cast to const selects the const overload. Without it this method would call itself
    // without end.
    return static_cast<const BLLocation&>(*this).toProto(message);
}

bool BLLocation::toProto(CommonLocation& message) const {
    message = m_location;
    return true;
}

bool BLLocation::fromProto(const CommonLocation& message) {
    m_location = message;
    // What a stored location holds beyond its fields (a newer writer's or a foreign one's) is not
    // carried on into the next blob written from it.
    proto::UnknownFields::discard(m_location);
    // The check comes first because mutable_coordinate creates a coordinate where there is none.
    // The location would then count as having one, and getGeoCoordinate would return it in place
    // of the default position.
    if (m_location.has_coordinate()) proto::UnknownFields::discard(*m_location.mutable_coordinate());
    return true;
}

void BLLocation::resetToDefaults() {
    // Clear also removes the coordinate, so getGeoCoordinate returns a default position
    // afterwards.
    m_location.Clear();
    m_flag = false;
}

// The text is kept in a member because the returned pointer must outlive the call. It holds until
// the next call on this object or the end of the object. The name follows the address text, so it
// changes when the location does.
const char* BLLocation::getSettingsName() const {
    m_settingsName = "bl_mgr_common_location_" + getAddressString();
    return m_settingsName.c_str();
}

qz::nav::geo::GeoPos BLLocation::getGeoCoordinate() const {
    // Tells a location without a coordinate apart from one that was set to 0,0.
    if (!m_location.has_coordinate()) return qz::nav::geo::GeoPos();
    return qz::nav::geo::GeoPos(getLongitude(), getLatitude());
}

BLLocation::Bytes BLLocation::getLocationId() const {
    const std::string& data = m_location.locationdata();
    return Bytes(data.begin(), data.end());
}

// mutable_coordinate creates the coordinate on first use, so has_coordinate is true from then on.
// Setting latitude alone leaves longitude at its default.
void BLLocation::setLatitude(double latitude) {
    m_location.mutable_coordinate()->set_latitude(latitude);
}

void BLLocation::setLongitude(double longitude) {
    m_location.mutable_coordinate()->set_longitude(longitude);
}

void BLLocation::setGeoPos(const qz::nav::geo::GeoPos& position) {
    setLatitude(position.getLatitude());
    setLongitude(position.getLongitude());
}

void BLLocation::setLocationData(const uint8_t* data, size_t size) {
    // The size is passed along because the id is binary: a zero byte inside it must not end it.
    // The message keeps its own copy.
    m_location.set_locationdata(reinterpret_cast<const char*>(data), size);
}

// Takes latitude first. Longitude -180 is accepted and 180 is not, since both name the same
// meridian; latitude includes both poles.
bool BLLocation::isValidCoordinate(double latitude, double longitude) {
    // Comparisons with not-a-number are false, so NaN fails here.
    return longitude >= -180.0 && longitude < 180.0 && latitude >= -90.0 && latitude <= 90.0;
}

// Latitude comes first here, while the log lines give longitude first. 48.13712 and 11.57541 give
// "48.1371,11.5754". In-range values need at most 18 characters, well within the buffer.
std::string BLLocation::coordinateText() const {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4f,%.4f", getLatitude(), getLongitude());
    return buffer;
}

// Picks the first that applies: the POI name, then the description or coordinate when there is no
// address, then the address put together from its parts. getSettingsName and the record methods
// build on this text, so a change here shows in all of them.
std::string BLLocation::getAddressString() const {
    const CommonLocation& l = m_location;
    if (!l.poiname().empty()) return l.poiname();
    // Country, state and zipcode are not counted. A location with a country and a description but
    // nothing finer is shown by its description.
    const bool noAddress = l.city().empty() && l.street().empty() && l.housenumber().empty() &&
                           l.crossstreet().empty() && l.district().empty() && l.aza().empty() &&
                           l.gaiku().empty() && l.tiban().empty() && l.edban().empty();
    if (noAddress) return l.description().empty() ? coordinateText() : l.description();

    // The state stands in place of the country when both are known. State "S", country "N", city
    // "C" and street "R" give "S, C, R".
    std::string text = l.state().empty() ? l.country() : l.state();
    const auto append = [&text](const std::string& part) {
        if (!part.empty()) text += ", " + part;
    };
    append(l.city());
    append(l.street().empty() ? l.district() : l.street());
    // Only the first non-empty number is used: house number "5" with aza "2" adds "5". The
    // pointers refer to strings inside m_location, which this const method leaves unchanged.
    for (const std::string* number : {&l.housenumber(), &l.aza(), &l.gaiku(), &l.tiban(), &l.edban()}) {
        if (!number->empty()) {
            append(*number);
            break;
        }
    }
    append(l.crossstreet());
    return text;
}

void BLLocation::toLocationRecord(DestinationInfoItem& record) const {
    // Starting from a fresh record clears whatever the caller's object held before.
    record = DestinationInfoItem();
    record.latitude = getLatitude();
    record.longitude = getLongitude();
    record.locationString = getAddressString();
    toLocationDetails(record.locationDetailInfos);
}

void BLLocation::toDisplayRecord(WaypointEntry& record) const {
    record = WaypointEntry();
    record.locationString = getAddressString();
    record.coordinate.latitude = getLatitude();
    record.coordinate.longitude = getLongitude();
}

void BLLocation::toAddressRecord(DestinationMemoryDestination& record) const {
    record = DestinationMemoryDestination();
    // The details are those of a location holding only what the record carries.
    BLLocation carried;
    carried.setLatitude(getLatitude());
    carried.setLongitude(getLongitude());
    carried.setDescription(getDescription());
    auto& texts = record.destinationMemoryDestinationDetails;
    // Each row ties a getter of this location to a field of the record and a setter of the carried
    // location. A text added to one side alone would let the record's fields and its detail lines
    // disagree.
    const struct {
        std::string (BLLocation::*get)() const;
        void (BLLocation::*set)(const std::string&);
        std::string* field;
    } carriedTexts[] = {
        {&BLLocation::getCountryString, &BLLocation::setCountry, &texts.country},
        {&BLLocation::getStateString, &BLLocation::setState, &texts.sstate},
        {&BLLocation::getCityString, &BLLocation::setCity, &texts.city},
        {&BLLocation::getStreetString, &BLLocation::setStreet, &texts.street},
        {&BLLocation::getCrossStreetString, &BLLocation::setCrossStreet, &texts.crossStreet},
        {&BLLocation::getHouseNumberString, &BLLocation::setHouseNumber, &texts.houseNumber},
        {&BLLocation::getZipcodeString, &BLLocation::setZipcode, &texts.zipCode},
        {&BLLocation::getPoiNameString, &BLLocation::setPoiName, &texts.poiName},
        {&BLLocation::getPoiCategoryString, &BLLocation::setPoiCategory, &texts.poiCategory},
        {&BLLocation::getPoiBrandString, &BLLocation::setPoiBrand, &texts.poiBrand},
        {&BLLocation::getPoiAddressString, &BLLocation::setPoiAddress, &texts.poiAddress},
        {&BLLocation::getPoiPhoneNumberString, &BLLocation::setPoiPhoneNumber,
         &texts.poiPhoneNumber},
    };
    // The field must be written before the setter runs, because the setter takes its value from
    // the field.
    for (const auto& text : carriedTexts) {
        *text.field = (this->*text.get)();
        (carried.*text.set)(*text.field);
    }
    record.name = getDescription();
    record.latitude = getLatitude();
    record.longitude = getLongitude();
    // Comes last because it reads everything put into the carried location. District and charging
    // data are not carried, so a location whose sole address text is a district is described here
    // by its description or coordinate.
    carried.toLocationDetails(texts.locationDetailInfos);
}

// Any filled POI field makes the location a POI, otherwise any address field makes it an address,
// and the rest is a coordinate. An address or a coordinate gets one line, a POI one line for each
// filled text and two for each list element.
void BLLocation::toLocationDetails(LocationDetailInfos& details) const {
    const CommonLocation& l = m_location;
    details = LocationDetailInfos();
    details.coordinate.latitude = getLatitude();
    details.coordinate.longitude = getLongitude();
    // 0,0 is treated as not set, but a single zero is fine: latitude 0 with longitude 9 is valid.
    details.coordinateValid = getLatitude() != 0.0 || getLongitude() != 0.0;

    // The group lists need no check, since they produce lines only along with their values.
    const bool noPoi = l.poiname().empty() && l.poicategory().empty() && l.poibrand().empty() &&
                       l.poiaddress().empty() && l.poiphonenumber().empty() &&
                       l.poievenergyprovider().empty() && l.poievacdc().empty() &&
                       l.poievopeninghrs().empty() && l.poievfee().empty() &&
                       l.poiev24hrsopen().empty() && l.poievnochargingstations().empty() &&
                       l.poievchargingspeed().empty() && l.poievconnector().empty() &&
                       l.poievpowervolt().empty() && l.poievpowerampere().empty() &&
                       l.poilongdescription().empty();
    if (noPoi) {
        // Wider than the check in getAddressString: country, state and zipcode count here. A
        // location with just a country is typed as an address, while its line shows the
        // description or the coordinate.
        const bool noAddress = l.country().empty() && l.state().empty() && l.city().empty() &&
                               l.zipcode().empty() && l.street().empty() &&
                               l.housenumber().empty() && l.crossstreet().empty() &&
                               l.district().empty() && l.aza().empty() && l.gaiku().empty() &&
                               l.tiban().empty() && l.edban().empty();
        if (noAddress) {
            details.locationType = info::LocationType::COORDINATE;
            addLine(details, info::LocationDetailType::NAME, "Name",
                    l.description().empty() ? coordinateText() : l.description());
        } else {
            details.locationType = info::LocationType::ADDRESS;
            addLine(details, info::LocationDetailType::ADDRESS, "Address", getAddressString());
        }
        return;
    }

    typedef info::LocationDetailType Type;
    details.locationType = info::LocationType::POI;
    // An empty text produces no line, so a reader can take each single line as having content.
    const auto single = [&details](Type type, const char* name, const std::string& content) {
        if (!content.empty()) addLine(details, type, name, content);
    };
    single(Type::NAME, "POIName", l.poiname());
    single(Type::PHONE_NO, "PHONE_NO", l.poiphonenumber());
    single(Type::ADDRESS, "ADDRESS", l.poiaddress());
    single(Type::EVS_ENERGY_PROVIDER, "EVS_ENERGY_PROVIDER", l.poievenergyprovider());
    addPairedLines(details, l.poievnochargingstations(), l.poievnochargingstationsgroup(),
                   Type::EVS_NO_CHARGING_STATIONS, "EVS_NO_CHARGING_STATIONS",
                   Type::EVS_NO_CHARGING_STATIONS_GROUP, "EVS_NO_CHARGING_STATIONS_GROUP");
    addPairedLines(details, l.poievchargingspeed(), l.poievchargingspeedgroup(),
                   Type::EVS_CHARGING_SPEED, "EVS_CHARGING_SPEED", Type::EVS_CHARGING_SPEED_GROUP,
                   "EVS_CHARGING_SPEED_GROUP");
    addPairedLines(details, l.poievconnector(), l.poievconnectorgroup(), Type::EVS_CONNECTOR,
                   "EVS_CONNECTOR", Type::EVS_CONNECTOR_GROUP, "EVS_CONNECTOR_GROUP");
    addPairedLines(details, l.poievpowervolt(), l.poievpowervoltgroup(), Type::EVS_POWER_VOLT,
                   "EVS_POWER_VOLT", Type::EVS_POWER_VOLT_GROUP, "EVS_POWER_VOLT_GROUP");
    addPairedLines(details, l.poievpowerampere(), l.poievpoweramperegroup(),
                   Type::EVS_POWER_AMPERE, "EVS_POWER_AMPERE", Type::EVS_POWER_AMPERE_GROUP,
                   "EVS_POWER_AMPERE_GROUP");
    single(Type::EVS_ACDC, "EVS_ACDC", l.poievacdc());
    single(Type::OPENING_HOURS, "OPENING_HOURS", l.poievopeninghrs());
    single(Type::EVS_FEE, "EVS_FEE", l.poievfee());
    single(Type::TWENTY_FOUR_HOURS_OPEN, "TWENTY_FOUR_HOURS_OPEN", l.poiev24hrsopen());
    addPairedLines(details, l.poilongdescription(), l.poilongdescriptiongroup(),
                   Type::LONG_DESCRIPTION, "LONG_DESCRIPTION", Type::LONG_DESCRIPTION_GROUP,
                   "LONG_DESCRIPTION_GROUP");
}

void BLLocation::logContent() const {
    // Returns early so that the texts below are not joined for nothing.
    if (!m_log.isDebugEnabled()) return;
    const CommonLocation& l = m_location;
    m_log.debug(" BLLocation:");
    m_log.debug("   coordinate(lon,lat)=(%s,%s)", coordinateKind(getLongitude()),
                coordinateKind(getLatitude()));
    // The address and the phone number are personal: their sizes only.
    m_log.debug("   address='%s'",
                sizeOf(joined({&l.country(), &l.state(), &l.city(), &l.zipcode(), &l.street(),
                               &l.housenumber(), &l.crossstreet(), &l.district(), &l.aza(),
                               &l.gaiku(), &l.tiban(), &l.edban()}, ",")).c_str());
    // Name, category and brand are quoted with their control characters escaped; the POI's address
    // and phone number are given by size.
    m_log.debug("   poi='%s,%s'", shown(joined({&l.poiname(), &l.poicategory(), &l.poibrand()}, ",")).c_str(),
                sizeOf(joined({&l.poiaddress(), &l.poiphonenumber()}, ",")).c_str());
}

}  // namespace common
}  // namespace mgr
}  // namespace bl
