#include "pos/WhereAmI.h"

#include "common/LogPrivacy.h"

#include <variant>

namespace bl {
namespace mgr {
namespace pos {

namespace location = qz::sdk::com::quellor::pellium::location;

namespace {

enum class Kind { INTEGER, TEXT, DOUBLE };

struct Key {
    std::uint16_t key;
    const char* name;
    Kind kind;
};

const Key KEYS[] = {
    {17, "GENIVI_TIMEZONE_OFFSET", Kind::INTEGER},
    {18, "GENIVI_DAYLIGHT_OFFSET", Kind::INTEGER},
    {19, "GENIVI_DAYLIGHT_ACTIVE", Kind::INTEGER},
    {160, "GENIVI_LATITUDE", Kind::DOUBLE},
    {161, "GENIVI_LONGITUDE", Kind::DOUBLE},
    {166, "GENIVI_COUNTRY", Kind::TEXT},
    {167, "GENIVI_STATE", Kind::TEXT},
    {168, "GENIVI_CITY", Kind::TEXT},
    {169, "GENIVI_ZIPCODE", Kind::TEXT},
    {170, "GENIVI_STREET", Kind::TEXT},
    {171, "GENIVI_HOUSENUMBER", Kind::TEXT},
    {172, "GENIVI_CROSSING", Kind::TEXT},
    {173, "GENIVI_DISTRICT", Kind::TEXT},
    {1005, "GENIVI_EXT_ISO_COUNTRY_CODE", Kind::TEXT},
    {1009, "GENIVI_EXT_ISO_SUB_COUNTRY_CODE", Kind::TEXT},
};
// Known to carry nothing of interest here.
const std::uint16_t SKIPPED_KEY = 1002;

const char* typeName(const location::WhereAmIValue& value) {
    switch (value.index()) {
        case 0: return "integer";
        case 1: return "text";
        default: return "double";
    }
}

bool holds(const location::WhereAmIValue& value, Kind kind) {
    switch (kind) {
        case Kind::INTEGER: return std::holds_alternative<std::int32_t>(value);
        case Kind::TEXT: return std::holds_alternative<std::string>(value);
        default: return std::holds_alternative<double>(value);
    }
}

std::string* textField(WhereAmISummary& s, std::uint16_t key) {
    switch (key) {
        case 166: return &s.country;
        case 167: return &s.state;
        case 168: return &s.city;
        case 169: return &s.zipCode;
        case 170: return &s.street;
        case 171: return &s.houseNumber;
        case 172: return &s.crossing;
        case 173: return &s.district;
        case 1005: return &s.isoCountryCode;
        case 1009: return &s.isoSubCountryCode;
        default: return nullptr;
    }
}

void logUnknown(const location::WhereAmIElement& element, const common::BLLogContext& log) {
    if (const auto* text = std::get_if<std::string>(&element.value)) {
        log.verbose("WhereAmI: 0x%x %s", element.key, common::sizeOf(*text).c_str());
    } else if (const auto* number = std::get_if<std::int32_t>(&element.value)) {
        log.verbose("WhereAmI: 0x%x %d", element.key, *number);
    } else {
        log.verbose("WhereAmI: 0x%x %s", element.key,
                    common::coordinateKind(std::get<double>(element.value)));
    }
}

}  // namespace

const std::string* readWhereAmIText(const location::WhereAmIElement& element, const char* name,
                                    const common::BLLogContext& log) {
    const auto* text = std::get_if<std::string>(&element.value);
    if (text == nullptr) {
        log.error("%s: unexpected data type %s", name, typeName(element.value));
        return nullptr;
    }
    log.verbose("%s = %s", name, common::sizeOf(*text).c_str());
    return text;
}

WhereAmISummary summarizeWhereAmI(const std::vector<location::WhereAmIElement>& elements,
                                  const common::BLLogContext& log) {
    WhereAmISummary s;
    for (const location::WhereAmIElement& element : elements) {
        const Key* key = nullptr;
        for (const Key& k : KEYS) {
            if (k.key == element.key) key = &k;
        }
        if (key == nullptr) {
            if (element.key != SKIPPED_KEY) logUnknown(element, log);
            continue;
        }
        if (std::string* field = textField(s, element.key)) {
            const std::string* text = readWhereAmIText(element, key->name, log);
            if (text == nullptr) continue;
            *field = *text;
            if (element.key == 173) s.districtList += *field;
            continue;
        }
        if (!holds(element.value, key->kind)) {
            log.error("%s: unexpected data type %s", key->name, typeName(element.value));
            continue;
        }
        if (key->kind == Kind::DOUBLE) {
            const double value = std::get<double>(element.value);
            (element.key == 160 ? s.latitude : s.longitude) = value;
            log.verbose("%s = %s", key->name, common::coordinateKind(value));
        } else {
            const std::int32_t value = std::get<std::int32_t>(element.value);
            log.verbose("%s = %d", key->name, value);
            if (element.key == 17) s.timeZoneOffset = value;
            if (element.key == 18) s.daylightSavingOffset = value;
            if (element.key == 19) s.daylightSavingActive = value != 0;
        }
    }
    s.timeZoneValid = true;
    return s;
}

WhereAmILocation locationOfWhereAmI(const std::vector<location::WhereAmIElement>& elements,
                                    const common::BLLogContext& log) {
    WhereAmILocation l;
    for (const location::WhereAmIElement& element : elements) {
        std::string* text = nullptr;
        double* number = nullptr;
        const char* name = nullptr;
        switch (element.key) {
            case 160: number = &l.latitude; name = "GENIVI_LATITUDE"; break;
            case 161: number = &l.longitude; name = "GENIVI_LONGITUDE"; break;
            case 166: text = &l.country; name = "GENIVI_COUNTRY"; break;
            case 167: text = &l.state; name = "GENIVI_STATE"; break;
            case 168: text = &l.city; name = "GENIVI_CITY"; break;
            case 170: text = &l.street; name = "GENIVI_STREET"; break;
            case 171: text = &l.houseNumber; name = "GENIVI_HOUSENUMBER"; break;
            case 173: text = &l.district; name = "GENIVI_DISTRICT"; break;
            case 1001: text = &l.cityBlock; name = "GENIVI_EXT_CITY_BLOCK"; break;
            case 1005: text = &l.isoCountryCode; name = "GENIVI_EXT_ISO_COUNTRY_CODE"; break;
            case 1009: text = &l.isoSubCountryCode; name = "GENIVI_EXT_ISO_SUB_COUNTRY_CODE"; break;
            default: log.debug("except data"); continue;
        }
        if (text != nullptr) {
            if (const std::string* read = readWhereAmIText(element, name, log)) *text = *read;
            continue;
        }
        if (!holds(element.value, Kind::DOUBLE)) {
            log.error("%s: unexpected data type %s", name, typeName(element.value));
            continue;
        }
        *number = std::get<double>(element.value);
        log.verbose("%s = %s", name, common::coordinateKind(*number));
    }
    return l;
}

}  // namespace pos
}  // namespace mgr
}  // namespace bl
