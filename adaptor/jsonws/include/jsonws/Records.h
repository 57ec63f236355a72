#pragma once

// The JSON converters of generated records and enumerations, defined over the records' field
// tables (qzgen/Fields.h) and the enumerations' name tables, so that a generated conversion
// source names per type only what differs: its table, or JSON keys that are not the field names.
//
// Only generated conversion sources include this header, and only after the declarations of
// every converter their fields use (their module's header and its imports): `JsonKind` finds the
// converters of generated types where it is defined.

#include "jsonws/Kinds.h"
#include "qzgen/Fields.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

// The converter of one field type: generated types through their declared converters, lists
// and maps element by element.
template <class M>
struct JsonKind {
    static bool write(Json::Value& target, const M& value) { return toJson(target, value); }
    static bool read(const Json::Value& source, M& target) { return fromJson(source, target); }
};
template <class M>
struct JsonKind<std::vector<M>> {
    static bool write(Json::Value& target, const std::vector<M>& value) {
        return writeArray(target, value, &JsonKind<M>::write);
    }
    static bool read(const Json::Value& source, std::vector<M>& target) {
        return readArray(source, target, &JsonKind<M>::read);
    }
};
template <class K, class V>
struct JsonKind<std::map<K, V>> {
    static bool write(Json::Value& target, const std::map<K, V>& value) {
        return writePairs(target, value, &JsonKind<K>::write, &JsonKind<V>::write);
    }
    static bool read(const Json::Value& source, std::map<K, V>& target) {
        return readPairs(source, target, &JsonKind<K>::read, &JsonKind<V>::read);
    }
};

// Instantiated once per field type, whatever the number of records that use it.
template <class M>
bool writeMember(Json::Value& target, const void* value) {
    return JsonKind<M>::write(target, *static_cast<const M*>(value));
}
template <class M>
bool readMember(const Json::Value& source, void* target) {
    return JsonKind<M>::read(source, *static_cast<M*>(target));
}

// The visitors of a record's field table (qzgen/Fields.h): the fields' keys, converters and
// members in one array, walked by writeFields and readFields.
template <class T>
struct RecordWriter {
    Json::Value& target;
    const T& value;
    const char* const* keys;

    template <class... M>
    bool operator()(const ::qz::gen::Field<T, M>&... field) const {
        const FieldOut fields[] = {{field.name, &writeMember<M>, &(value.*(field.member))}...};
        return writeFields(target, fields, sizeof...(M), keys);
    }
};

template <class T>
struct RecordReader {
    const Json::Value& source;
    T& target;
    const char* const* keys;

    template <class... M>
    bool operator()(const ::qz::gen::Field<T, M>&... field) const {
        const FieldIn fields[] = {{field.name, &readMember<M>, &(target.*(field.member))}...};
        return readFields(source, fields, sizeof...(M), keys);
    }
};

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz

// The definitions of a type's two converters (declared by QZ_JSONWS_DECLARE*, jsonws/Kinds.h),
// inside namespace qz::iface::adaptor::jsonws. `keys` is null when the JSON keys are the field
// names, else an array of one key per field.
#define QZ_JSONWS_RECORD(T, keys)                                                         \
    bool toJson(Json::Value& target, const T& value) {                                    \
        return qzFields(static_cast<const T*>(nullptr), RecordWriter<T>{target, value, keys}); \
    }                                                                                     \
    bool fromJson(const Json::Value& source, T& target) {                                 \
        return qzFields(static_cast<const T*>(nullptr), RecordReader<T>{source, target, keys}); \
    }                                                                                     \
    static_assert(true, "")

// A record without fields: written as null, read from null or any object.
#define QZ_JSONWS_EMPTY_RECORD(T)                                                  \
    bool toJson(Json::Value& target, const T&) { return emptyToJson(target); }     \
    bool fromJson(const Json::Value& source, T&) { return emptyFromJson(source); } \
    static_assert(true, "")

// An enumeration by its name table (EnumEntry); a failed read leaves the target as it was.
#define QZ_JSONWS_ENUM(E, table)                                                                \
    bool toJson(Json::Value& target, E value) {                                                 \
        return writeEnum(target, static_cast<std::int64_t>(value), table,                       \
                         sizeof(table) / sizeof(table[0]));                                     \
    }                                                                                           \
    bool fromJson(const Json::Value& source, E& target) {                                       \
        std::int64_t value = 0;                                                                 \
        if (!readEnum(source, value, table, sizeof(table) / sizeof(table[0]))) {                \
            return false;                                                                       \
        }                                                                                       \
        target = static_cast<E>(value);                                                         \
        return true;                                                                            \
    }                                                                                           \
    static_assert(true, "")
