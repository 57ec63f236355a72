#pragma once

// Reading one JSON text with jsoncpp. Its reader throws, instead of answering false, where a
// text nests deeper than its stack limit; here every refusal is a false, so a text from outside
// can never unwind the caller. Include only where the target links jsoncpp.

#include <json/json.h>

#include <exception>
#include <memory>
#include <string>

namespace qz {
namespace base {
namespace strings {

inline bool readJson(const Json::CharReaderBuilder& builder, const char* begin, const char* end,
                     Json::Value& root, std::string* errors = nullptr) {
    std::string ignored;
    try {
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        return reader->parse(begin, end, &root, errors != nullptr ? errors : &ignored);
    } catch (const std::exception& e) {
        if (errors != nullptr) *errors = e.what();
        return false;
    }
}

inline bool readJson(const Json::CharReaderBuilder& builder, const std::string& text,
                     Json::Value& root, std::string* errors = nullptr) {
    return readJson(builder, text.data(), text.data() + text.size(), root, errors);
}

}  // namespace strings
}  // namespace base
}  // namespace qz
