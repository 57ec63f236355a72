#include "jsonws/Sensitive.h"
#include "strings/JsonText.h"

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <exception>
#include <memory>
#include <mutex>
#include <set>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

namespace {

// Coordinates are a user's places (a destination, a stored entry, the car) in whichever record
// they stand, so their keys are withheld from every message shown in the log, beside the keys
// the generated modules add.
struct Registry {
    std::mutex mutex;
    std::set<std::string> keys{"latitude",         "longitude",         "longtitude",
                               "latitudeAsString", "longitudeAsString", "currentLatitude",
                               "currentLongitude"};
};

Registry& registry() {
    static Registry instance;
    return instance;
}

// Copies the set once per text, so that the walk needs no lock.
std::set<std::string> keys() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.keys;
}

bool redact(Json::Value& value, const std::set<std::string>& sensitive) {
    bool changed = false;
    if (value.isObject()) {
        for (const auto& name : value.getMemberNames()) {
            if (sensitive.count(name) != 0) {
                value[name] = "***";
                changed = true;
            } else {
                changed = redact(value[name], sensitive) || changed;
            }
        }
    } else if (value.isArray()) {
        for (auto& element : value) {
            changed = redact(element, sensitive) || changed;
        }
    }
    return changed;
}

}  // namespace

bool addSensitiveKeys(std::initializer_list<const char*> added) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (const char* key : added) {
        r.keys.insert(key);
    }
    return true;
}

bool isSensitiveKey(const std::string& key) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.keys.count(key) != 0;
}

std::string redacted(const std::string& text) {
    const std::set<std::string> sensitive = keys();
    if (sensitive.empty()) {
        return text;
    }
    Json::Value root;
    const bool parsed = qz::base::strings::readJson(Json::CharReaderBuilder(), text, root);
    if (!parsed || !root.isObject()) {
        for (const auto& key : sensitive) {
            if (text.find('"' + key + '"') != std::string::npos) {
                return "(withheld: may hold sensitive values)";
            }
        }
        return text;
    }
    if (!root.isMember("args") || !redact(root["args"], sensitive)) {
        return text;
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, root);
}

std::string redactedStart(const std::string& text, std::size_t shown) {
    if (text.size() <= shown) return redacted(text);
    std::size_t end = shown;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) --end;
    const std::string size = " (" + std::to_string(text.size()) + " bytes)";
    const std::string start = text.substr(0, end);
    for (const auto& key : keys()) {
        if (start.find('"' + key + '"') != std::string::npos) {
            return "(withheld: may hold sensitive values)" + size;
        }
    }
    return start + "..." + size;
}

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
