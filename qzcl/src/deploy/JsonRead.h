#pragma once

// The value rules of the deploy script and the run-time commands: a null or absent value counts
// as absent; a key looked up in a value that is neither an object nor null ends the reading.

#include <json/json.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace qz {
namespace app {
namespace deploy {
namespace json {

class NotAnObject : public std::runtime_error {
public:
    NotAnObject() : std::runtime_error("value is not an object") {}
};

// The member, or null when absent or null. Throws NotAnObject for a value that is neither an
// object nor null.
inline const Json::Value* member(const Json::Value& object, const char* key) {
    if (object.isNull()) return nullptr;
    if (!object.isObject()) throw NotAnObject();
    const Json::Value* value = object.find(key, key + std::strlen(key));
    if (!value || value->isNull()) return nullptr;
    return value;
}

// Strings, numbers and booleans (the latter two in their JSON text); false leaves out alone.
inline bool asText(const Json::Value& value, std::string& out) {
    if (!value.isString() && !value.isNumeric() && !value.isBool()) return false;
    out = value.asString();
    return true;
}

inline bool readString(const Json::Value& object, const char* key, std::string& out) {
    const Json::Value* value = member(object, key);
    return value && asText(*value, out);
}

// Non-negative integers, reals from 0 to 4294967295 (truncated) and booleans; false leaves out
// alone.
inline bool readUnsigned(const Json::Value& object, const char* key, unsigned& out) {
    const Json::Value* value = member(object, key);
    if (!value || !value->isConvertibleTo(Json::uintValue)) return false;
    out = value->asUInt();
    return true;
}

}  // namespace json
}  // namespace deploy
}  // namespace app
}  // namespace qz
