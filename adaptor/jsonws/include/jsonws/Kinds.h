#pragma once

// The JSON form of the field kinds every JSON adaptor shares: numbers, flags, texts, vectors,
// byte blobs, records without fields and enumerations by name. Writers fill a target value and
// return true; readers test the JSON kind before every conversion, so bad input of any shape
// ends in false and never in an exception. The generated record converters build on these.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

bool toJson(Json::Value& target, bool value);
bool toJson(Json::Value& target, std::uint8_t value);
bool toJson(Json::Value& target, std::uint16_t value);
bool toJson(Json::Value& target, std::uint32_t value);
bool toJson(Json::Value& target, std::uint64_t value);
bool toJson(Json::Value& target, std::int8_t value);
bool toJson(Json::Value& target, std::int16_t value);
bool toJson(Json::Value& target, std::int32_t value);
bool toJson(Json::Value& target, std::int64_t value);
bool toJson(Json::Value& target, float value);
bool toJson(Json::Value& target, double value);
bool toJson(Json::Value& target, const std::string& value);
// A string literal would otherwise convert to bool.
bool toJson(Json::Value& target, const char* value) = delete;

bool fromJson(const Json::Value& source, bool& target);
bool fromJson(const Json::Value& source, std::uint8_t& target);
bool fromJson(const Json::Value& source, std::uint16_t& target);
bool fromJson(const Json::Value& source, std::uint32_t& target);
bool fromJson(const Json::Value& source, std::uint64_t& target);
bool fromJson(const Json::Value& source, std::int8_t& target);
bool fromJson(const Json::Value& source, std::int16_t& target);
bool fromJson(const Json::Value& source, std::int32_t& target);
bool fromJson(const Json::Value& source, std::int64_t& target);
bool fromJson(const Json::Value& source, float& target);
bool fromJson(const Json::Value& source, double& target);
// Only a string whose text is UTF-8: a peer's lone surrogate escape or raw bytes that are not
// UTF-8 would be stored as given and break every later read of the store.
bool fromJson(const Json::Value& source, std::string& target);
// A number a peer may have dialled: any text without control characters (C0, DEL, C1), pauses,
// waits and letters included, since a dialler takes them. Its length is held to the bounds.
bool isDialable(const std::string& number);
// A number the middleware link can pass on whole: dialable with at most 31 characters other
// than blanks (it drops the blanks and keeps 31 bytes, so a longer number would be dialled cut
// short).
bool isCallNumber(const std::string& number);
// A text that may go into a protocol header (a token): no byte below 0x20 and no DEL, so that
// neither CR nor LF can end the header early.
bool hasNoControlCharacters(const std::string& text);

// A record without fields: nothing is written (the target stays null); null or any object reads.
bool emptyToJson(Json::Value& target);
bool emptyFromJson(const Json::Value& source);

// The target becomes an object on its first key; false when it already holds something else.
bool prepareObject(Json::Value& target);

// One field of a record being written or read: its JSON key, the converter of its type, and
// the member itself.
struct FieldOut {
    const char* key;
    bool (*write)(Json::Value& target, const void* value);
    const void* value;
};
struct FieldIn {
    const char* key;
    bool (*read)(const Json::Value& source, void* target);
    void* target;
};

// The object of fields, key by key in order; the first field that fails ends the write (the
// target then holds the keys written before it). Keys come from `keys` when it is given (one per
// field), else from the fields. False when the target already holds something but an object.
bool writeFields(Json::Value& target, const FieldOut* fields, std::size_t count,
                 const char* const* keys);
// Every key must be there and read; unknown keys are ignored. False for anything but an object.
bool readFields(const Json::Value& source, const FieldIn* fields, std::size_t count,
                const char* const* keys);

// An enumeration's JSON names with their values (as the widest integer, so that one table
// serves both sides' types).
struct EnumEntry {
    const char* name;
    std::int64_t value;
};
// A value without a name is written as "" (which no reader accepts) and the write succeeds.
bool writeEnum(Json::Value& target, std::int64_t value, const EnumEntry* table, std::size_t count);
// Names compare byte for byte; on a failure the value is left as it was.
bool readEnum(const Json::Value& source, std::int64_t& value, const EnumEntry* table,
              std::size_t count);

// Vectors with an explicit element converter, so that element converters declared after this
// header (generated records) are found where the converter is written.
template <class T, class Write>
bool writeArray(Json::Value& target, const std::vector<T>& values, Write write) {
    Json::Value array(Json::arrayValue);
    for (const auto& value : values) {
        Json::Value element;
        if (!write(element, value)) {
            return false;
        }
        array.append(std::move(element));
    }
    target = std::move(array);
    return true;
}

// The target is cleared first; elements read before a failing one stay appended.
template <class T, class Read>
bool readArray(const Json::Value& source, std::vector<T>& target, Read read) {
    target.clear();
    if (!source.isArray()) {
        return false;
    }
    for (const auto& element : source) {
        T value{};
        if (!read(element, value)) {
            return false;
        }
        target.push_back(std::move(value));
    }
    return true;
}

// An ordered map as an array of [key, value] pairs in ascending key order. On a failing entry
// the target is left as it was.
template <class K, class V, class WriteKey, class WriteValue>
bool writePairs(Json::Value& target, const std::map<K, V>& values, WriteKey writeKey,
                WriteValue writeValue) {
    Json::Value array(Json::arrayValue);
    for (const auto& entry : values) {
        Json::Value pair(Json::arrayValue);
        Json::Value key;
        Json::Value value;
        if (!writeKey(key, entry.first) || !writeValue(value, entry.second)) {
            return false;
        }
        pair.append(std::move(key));
        pair.append(std::move(value));
        array.append(std::move(pair));
    }
    target = std::move(array);
    return true;
}

// The target is cleared first; each entry must be an array of exactly two elements; of two
// entries with one key the first stays. Entries read before a failing one stay in the map.
template <class K, class V, class ReadKey, class ReadValue>
bool readPairs(const Json::Value& source, std::map<K, V>& target, ReadKey readKey,
               ReadValue readValue) {
    target.clear();
    if (!source.isArray()) {
        return false;
    }
    for (const auto& pair : source) {
        if (!pair.isArray() || pair.size() != 2) {
            return false;
        }
        K key{};
        V value{};
        if (!readKey(pair[0u], key) || !readValue(pair[1u], value)) {
            return false;
        }
        target.emplace(std::move(key), std::move(value));
    }
    return true;
}

template <class T>
bool toJson(Json::Value& target, const std::vector<T>& values) {
    return writeArray(target, values,
                      [](Json::Value& element, const T& value) { return toJson(element, value); });
}

template <class T>
bool fromJson(const Json::Value& source, std::vector<T>& target) {
    return readArray(source, target,
                     [](const Json::Value& element, T& value) { return fromJson(element, value); });
}

// One enumeration's names; a name may stand in several tables with different values.
template <class E>
struct EnumName {
    const char* name;
    E value;
};

// A value without a name is written as "" (which no reader accepts) and the write succeeds.
template <class E, std::size_t N>
bool enumToJson(Json::Value& target, E value, const EnumName<E> (&table)[N]) {
    for (const auto& entry : table) {
        if (entry.value == value) {
            target = entry.name;
            return true;
        }
    }
    target = "";
    return true;
}

// Names compare byte for byte, case-sensitively and untrimmed.
template <class E, std::size_t N>
bool enumFromJson(const Json::Value& source, E& target, const EnumName<E> (&table)[N]) {
    std::string text;
    if (!fromJson(source, text)) {
        return false;
    }
    for (const auto& entry : table) {
        if (text == entry.name) {
            target = entry.value;
            return true;
        }
    }
    return false;
}

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz

// The declarations of a generated type's two converters, inside namespace
// qz::iface::adaptor::jsonws (an enumeration passes by value).
#define QZ_JSONWS_DECLARE(T)                            \
    bool toJson(Json::Value& target, const T& value); \
    bool fromJson(const Json::Value& source, T& target)
#define QZ_JSONWS_DECLARE_ENUM(E)                \
    bool toJson(Json::Value& target, E value); \
    bool fromJson(const Json::Value& source, E& target)
