#pragma once

// Records on the JSON wire in the conversion tests: the names those tests read and write with,
// a record's written form as a peer reads it, a default record against its documented text, and
// a table of one-key changes to a documented text. Include it after the interface's generated
// header, which brings the fromJson and toJson overloads the names below stand for.
//
//     namespace {
//     using namespace wiretext;
//     namespace mgr = ::qz::iface::mgr::com::quellor::navigation;

#include "JsonText.h"

#include <json/value.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wiretext {

using jsontext::parse;
using jsontext::text;
using qz::iface::adaptor::jsonws::fromJson;
using qz::iface::adaptor::jsonws::toJson;

// Through the text, as a peer reads it: numbers compare by value, not by their C++ kind.
template <class Record>
Json::Value written(const Record& record) {
    Json::Value value;
    EXPECT_TRUE(toJson(value, record));
    return value.isNull() ? value : parse(text(value));
}

// The default record writes as the documented text, and the text reads back as the default
// into `changed`, a record that is not the default.
template <class Record>
void expectDefaultWrittenAndRead(const std::string& documented, Record changed) {
    Json::Value out;
    ASSERT_TRUE(toJson(out, Record{}));
    EXPECT_EQ(parse(documented), parse(text(out))) << text(out);
    ASSERT_TRUE(fromJson(parse(documented), changed));
    EXPECT_EQ(Record{}, changed);
}

// One change to a documented text: the key set to `value`, or left out with `remove`.
struct KeyCase {
    const char* what;
    const char* key;
    Json::Value value;
    bool remove;
    bool accepted;  // whether the changed text still reads as a Record
};

template <class Record>
void expectKeyCases(const std::string& documented, const std::vector<KeyCase>& cases) {
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        Json::Value in = parse(documented);
        if (c.remove) {
            in.removeMember(c.key);
        } else {
            in[c.key] = c.value;
        }
        Record record;
        EXPECT_EQ(c.accepted, fromJson(in, record));
    }
}

}  // namespace wiretext
