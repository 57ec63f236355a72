#pragma once

// JSON text in the conversion tests: parsing that fails the test on malformed text, and one-line
// writing for comparisons.

#include <json/reader.h>
#include <json/writer.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace jsontext {

inline Json::Value parse(const std::string& text) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << text;
    return value;
}

inline std::string text(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

}  // namespace jsontext
