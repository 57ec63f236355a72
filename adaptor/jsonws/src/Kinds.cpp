#include "jsonws/Kinds.h"

#include "strings/Utf8.h"

#include <algorithm>
#include <limits>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

namespace {

template <class T>
bool readBoundedUnsigned(const Json::Value& source, T& target) {
    if (!source.isUInt()) {
        return false;
    }
    const Json::UInt value = source.asUInt();
    if (value > std::numeric_limits<T>::max()) {
        return false;
    }
    target = static_cast<T>(value);
    return true;
}

template <class T>
bool readBoundedSigned(const Json::Value& source, T& target) {
    if (!source.isInt()) {
        return false;
    }
    const Json::Int value = source.asInt();
    if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) {
        return false;
    }
    target = static_cast<T>(value);
    return true;
}

// A scalar replaces the target's value only: an assignment would also swap the (always empty)
// comments and offsets of the trees written here, a third of its cost.
template <class T>
void setScalar(Json::Value& target, T value) {
    Json::Value scalar(value);
    target.swapPayload(scalar);
}

}  // namespace

bool toJson(Json::Value& target, bool value) {
    setScalar(target, value);
    return true;
}

bool toJson(Json::Value& target, std::uint8_t value) {
    setScalar(target, Json::UInt(value));
    return true;
}

bool toJson(Json::Value& target, std::uint16_t value) {
    setScalar(target, Json::UInt(value));
    return true;
}

bool toJson(Json::Value& target, std::uint32_t value) {
    setScalar(target, Json::UInt(value));
    return true;
}

bool toJson(Json::Value& target, std::uint64_t value) {
    setScalar(target, Json::UInt64(value));
    return true;
}

bool toJson(Json::Value& target, std::int8_t value) {
    setScalar(target, Json::Int(value));
    return true;
}

bool toJson(Json::Value& target, std::int16_t value) {
    setScalar(target, Json::Int(value));
    return true;
}

bool toJson(Json::Value& target, std::int32_t value) {
    setScalar(target, Json::Int(value));
    return true;
}

bool toJson(Json::Value& target, std::int64_t value) {
    setScalar(target, Json::Int64(value));
    return true;
}

bool toJson(Json::Value& target, float value) {
    setScalar(target, static_cast<double>(value));
    return true;
}

bool toJson(Json::Value& target, double value) {
    setScalar(target, value);
    return true;
}

bool toJson(Json::Value& target, const std::string& value) {
    // A kept tree often holds the very text already (a name, a version): no copy then.
    const char* begin = nullptr;
    const char* end = nullptr;
    if (target.type() == Json::stringValue && target.getString(&begin, &end) &&
        static_cast<std::size_t>(end - begin) == value.size() &&
        std::equal(begin, end, value.data())) {
        return true;
    }
    Json::Value text(value);
    target.swapPayload(text);
    return true;
}

bool fromJson(const Json::Value& source, bool& target) {
    if (!source.isBool()) {
        return false;
    }
    target = source.asBool();
    return true;
}

bool fromJson(const Json::Value& source, std::uint8_t& target) {
    return readBoundedUnsigned(source, target);
}

bool fromJson(const Json::Value& source, std::uint16_t& target) {
    return readBoundedUnsigned(source, target);
}

bool fromJson(const Json::Value& source, std::uint32_t& target) {
    if (!source.isUInt()) {
        return false;
    }
    target = source.asUInt();
    return true;
}

bool fromJson(const Json::Value& source, std::uint64_t& target) {
    if (!source.isUInt64()) {
        return false;
    }
    target = source.asUInt64();
    return true;
}

bool fromJson(const Json::Value& source, std::int8_t& target) {
    return readBoundedSigned(source, target);
}

bool fromJson(const Json::Value& source, std::int16_t& target) {
    return readBoundedSigned(source, target);
}

bool fromJson(const Json::Value& source, std::int32_t& target) {
    if (!source.isInt()) {
        return false;
    }
    target = source.asInt();
    return true;
}

bool fromJson(const Json::Value& source, std::int64_t& target) {
    if (!source.isInt64()) {
        return false;
    }
    target = source.asInt64();
    return true;
}

bool fromJson(const Json::Value& source, float& target) {
    if (!source.isDouble()) {
        return false;
    }
    target = source.asFloat();
    return true;
}

bool fromJson(const Json::Value& source, double& target) {
    if (!source.isDouble()) {
        return false;
    }
    target = source.asDouble();
    return true;
}

bool fromJson(const Json::Value& source, std::string& target) {
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!source.isString() || !source.getString(&begin, &end) ||
        !::qz::base::strings::isWellFormedUtf8(begin, end)) {
        return false;
    }
    target.assign(begin, end);
    return true;
}

bool isDialable(const std::string& number) {
    // Diallers take pauses, waits and letters ("0711;1", "123p45", "12,34") and an empty text,
    // so only what could break a peer's line or log is refused; the length is the bounds' matter.
    for (std::size_t i = 0; i < number.size(); ++i) {
        const auto byte = static_cast<unsigned char>(number[i]);
        if (byte < 0x20 || byte == 0x7f) {
            return false;
        }
        // C1 controls (U+0080 to U+009F) in UTF-8.
        if (byte == 0xc2 && i + 1 < number.size()) {
            const auto next = static_cast<unsigned char>(number[i + 1]);
            if (next >= 0x80 && next <= 0x9f) {
                return false;
            }
        }
    }
    return true;
}

bool isCallNumber(const std::string& number) {
    const std::size_t MAX_DIALLED = 31;
    std::size_t kept = 0;
    for (const char c : number) {
        if (c != ' ') {
            ++kept;
        }
    }
    return kept <= MAX_DIALLED && isDialable(number);
}

bool hasNoControlCharacters(const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            return false;
        }
    }
    return true;
}

bool emptyToJson(Json::Value& target) {
    (void)target;
    return true;
}

bool emptyFromJson(const Json::Value& source) {
    return source.isNull() || source.isObject();
}

bool prepareObject(Json::Value& target) {
    if (target.isNull()) {
        target = Json::Value(Json::objectValue);
    }
    return target.isObject();
}

bool writeFields(Json::Value& target, const FieldOut* fields, std::size_t count,
                 const char* const* keys) {
    if (!prepareObject(target)) {
        return false;
    }
    // A tree kept from the record's last write holds these members under the very key texts
    // (the tree keeps a static key's pointer): they are found by that pointer in one walk
    // instead of a search of the map per key. Any key not found so is looked up as usual.
    constexpr std::size_t KEPT = 16;
    Json::Value* kept[KEPT];
    const char* keptKeys[KEPT];
    std::size_t keptCount = 0;
    if (count <= KEPT && target.size() == count) {
        const Json::ValueIterator end = target.end();
        for (Json::ValueIterator it = target.begin(); it != end; ++it) {
            const char* keyEnd = nullptr;
            keptKeys[keptCount] = it.memberName(&keyEnd);
            kept[keptCount] = &*it;
            ++keptCount;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        // The keys are the generated tables' texts, there as long as the program: the tree
        // keeps them as they are instead of copying each twice into its map.
        const char* key = keys ? keys[i] : fields[i].key;
        Json::Value* member = nullptr;
        for (std::size_t j = 0; j < keptCount; ++j) {
            if (keptKeys[j] == key) {
                member = kept[j];
                break;
            }
        }
        if (!member) {
            member = &target[Json::StaticString(key)];
        }
        if (!fields[i].write(*member, fields[i].value)) {
            return false;
        }
    }
    return true;
}

bool readFields(const Json::Value& source, const FieldIn* fields, std::size_t count,
                const char* const* keys) {
    if (!source.isObject()) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!fields[i].read(source[keys ? keys[i] : fields[i].key], fields[i].target)) {
            return false;
        }
    }
    return true;
}

bool writeEnum(Json::Value& target, std::int64_t value, const EnumEntry* table, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (table[i].value == value) {
            target = table[i].name;
            return true;
        }
    }
    target = "";
    return true;
}

bool readEnum(const Json::Value& source, std::int64_t& value, const EnumEntry* table,
              std::size_t count) {
    std::string text;
    if (!fromJson(source, text)) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (text == table[i].name) {
            value = table[i].value;
            return true;
        }
    }
    return false;
}

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
