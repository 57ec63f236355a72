#include "../src/ReceivedMessage.h"

#include <json/reader.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {
namespace test {
namespace {

// The library's reader as the task sets it up (default settings).
bool libraryRead(const std::string& text, Json::Value& root) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        return reader->parse(text.data(), text.data() + text.size(), &root, &errors);
    } catch (const std::exception&) {
        return false;
    }
}

std::string nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') + "1" +
           std::string(static_cast<std::size_t>(depth), ']');
}

// "m01":1,"m02":2,... up to count, each with a comma after it.
std::string members(int count) {
    std::string out;
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        out += "\"m" + std::string(i < 10 ? "0" : "") + n + "\":" + n + ",";
    }
    return out;
}

// Every member the dispatcher reads is there exactly when the library's tree has it, with the
// same value and type.
void expectMembersOf(const Json::Value& library, const ReceivedMessage& message) {
    for (int i = 0; i < ReceivedMessage::MEMBER_COUNT; ++i) {
        const auto member = static_cast<ReceivedMessage::Member>(i);
        const char* name = ReceivedMessage::name(member);
        SCOPED_TRACE(name);
        const Json::Value* expected = library.find(name, name + std::strlen(name));
        const Json::Value* read = message.find(member);
        ASSERT_EQ(expected == nullptr, read == nullptr);
        // Equality compares the types too: an integer is the library's signed kind.
        if (expected) {
            EXPECT_EQ(*expected, *read) << read->toStyledString();
        }
        // The text of a string member, as the dispatcher reads names, without a value made.
        const char* begin = nullptr;
        const char* end = nullptr;
        ASSERT_EQ(expected && expected->isString(), message.text(member, begin, end));
        if (expected && expected->isString()) {
            EXPECT_EQ(expected->asString(), std::string(begin, end));
        }
    }
}

// Whatever the plain reading takes, it reads as the library does (values, types, a key written
// twice); whatever it refuses is left to the library, which may still take it.
TEST(ReceivedMessage, ThePlainFormIsReadAsTheLibraryReadsItAndTheRestIsLeftToTheLibrary) {
    struct Case {
        const char* name;
        std::string text;
        bool plain;
    } cases[] = {
        {"a request",
         "{\"type\":\"request\",\"component\":\"PelliumBL\",\"method\":\"a.B.reqC\","
         "\"args\":{\"n\":12,\"list\":[true,false,null,\"x\",[],{}]},\"token\":4294967296}",
         true},
        {"white space everywhere",
         " \t\r\n{ \"args\" : [ 1 , -2 ] ,\n\"customError\" : { } , \"token\" : null }\n ", true},
        {"empty object", "{}", true},
        {"members the dispatcher does not read",
         "{\"x\":{\"type\":1},\"builtinError\":\"NotProcessed\",\"description\":\"d\"}", true},
        {"escapes",
         "{\"args\":{\"s\":\"q\\\" b\\\\ s\\/ \\b\\f\\n\\r\\t\",\"e\\u00e9\":\"\\u20ac\\u0041\"}}",
         true},
        {"an escaped name", "{\"\\u0074ype\":\"signal\",\"sign\\u0061l\":\"a.B.C\"}", true},
        {"a name written twice as a string and as something else",
         "{\"type\":\"a\",\"type\":{\"x\":1},\"method\":[2],\"method\":\"b\",\"signal\":\"c\","
         "\"signal\":\"d\"}",
         true},
        {"an escaped name's text", "{\"method\":\"a.B\\u002eC\",\"component\":\"q\\\"\"}", true},
        {"a NUL in a key and a value", "{\"args\":{\"a\\u0000b\":\"\\u0000\"}}", true},
        {"raw UTF-8", "{\"component\":\"caf\xc3\xa9\",\"args\":{\"\xe2\x82\xac\":1}}", true},
        {"a key written twice keeps the later value",
         "{\"args\":{\"x\":1},\"token\":2,\"args\":[3],\"forceSend\":true,\"forceSend\":false}",
         true},
        {"integers: zero, minus zero, 18 digits",
         "{\"args\":[0,-0,999999999999999999,-999999999999999999],\"token\":-1}", true},
        {"64 levels", "{\"args\":" + nested(63) + "}", true},
        {"19 digits", "{\"token\":1000000000000000000}", false},
        {"19 digits past the signed range", "{\"token\":9999999999999999999,\"args\":-9999999999999999999}",
         false},
        {"beyond the signed range", "{\"token\":18446744073709551615}", false},
        {"a fraction", "{\"token\":1.5}", false},
        {"an exponent", "{\"token\":1e3}", false},
        {"a leading zero", "{\"token\":01}", false},
        {"a comment", "{\"token\":1 // one\n}", false},
        {"a comment before", "/* c */ {\"token\":1}", false},
        {"a byte order mark", "\xef\xbb\xbf{\"token\":1}", false},
        {"text after the object", "{\"token\":1} x", false},
        {"two objects", "{\"token\":1}{\"type\":\"request\"}", false},
        {"a surrogate pair", "{\"args\":\"\\ud83d\\ude00\"}", false},
        {"a lone surrogate", "{\"args\":\"\\udc00\"}", false},
        {"a raw control character", "{\"args\":\"x\ty\"}", false},
        {"an unknown escape", "{\"args\":\"\\x\"}", false},
        {"a short unicode escape", "{\"args\":\"\\u12\"}", false},
        {"65 levels", "{\"args\":" + nested(64) + "}", false},
        {"not an object", "[1]", false},
        {"a trailing comma", "{\"token\":1,}", false},
        {"a trailing comma in an array", "{\"args\":[1,]}", false},
        {"a missing colon", "{\"token\" 1}", false},
        {"an unquoted key", "{token:1}", false},
        {"truncated", "{\"type\":\"req", false},
        {"truncated after a member", "{\"token\":1", false},
        {"a misspelt literal", "{\"args\":tru}", false},
        {"a literal run on", "{\"args\":truex}", false},
        {"a minus alone", "{\"token\":-}", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReceivedMessage message;
        const bool taken = message.readPlain(c.text.data(), c.text.data() + c.text.size());
        ASSERT_EQ(c.plain, taken);
        Json::Value library;
        const bool read = libraryRead(c.text, library);
        if (taken) {
            ASSERT_TRUE(read);
            expectMembersOf(library, message);
            continue;
        }
        for (int i = 0; i < ReceivedMessage::MEMBER_COUNT; ++i)
            EXPECT_EQ(nullptr, message.find(static_cast<ReceivedMessage::Member>(i)));
        // What the library takes of the rest is adopted whole.
        if (read && library.isObject()) {
            ReceivedMessage adopted;
            ASSERT_TRUE(adopted.adopt(library));
            expectMembersOf(library, adopted);
        }
    }
}

// A string is scanned several bytes at a time: every byte that ends or breaks the plain run
// (its closing quote, an escape, a control character) is found at whatever offset it stands,
// and bytes beside them (a space, DEL, bytes beyond ASCII) are kept.
TEST(ReceivedMessage, StringsAreReadWhereverTheirSpecialBytesStand) {
    struct Kind {
        const char* name;
        std::string bytes;
        bool plain;
    } kinds[] = {
        {"nothing special", "", true},
        {"an escaped quote", "\\\"", true},
        {"an escaped backslash", "\\\\", true},
        {"a unicode escape", "\\u00e9", true},
        {"a space and DEL", " \x7f", true},
        {"UTF-8 and a byte of 0xa2", "\xc3\xa9\xa2", true},
        {"a byte of 0xdc (a backslash with its high bit)", "\xdc", true},
        {"a tab", "\t", false},
        {"a line feed", "\n", false},
        {"a NUL", std::string(1, '\0'), false},
        {"0x1f", "\x1f", false},
    };
    for (const Kind& kind : kinds) {
        for (std::size_t before = 0; before <= 17; ++before) {
            for (std::size_t after : {0, 1, 7, 8, 9}) {
                const std::string value = std::string(before, 'a') + kind.bytes +
                                          std::string(after, 'b');
                const std::string text = "{\"method\":\"" + value + "\",\"token\":1}";
                SCOPED_TRACE(std::string(kind.name) + " after " + std::to_string(before) +
                             " bytes, " + std::to_string(after) + " after it");
                ReceivedMessage message;
                ASSERT_EQ(kind.plain, message.readPlain(text.data(), text.data() + text.size()));
                if (!kind.plain) continue;
                Json::Value library;
                ASSERT_TRUE(libraryRead(text, library));
                expectMembersOf(library, message);
            }
        }
    }
}

// One message reads text after text over the values of the one before: each time it holds what
// the library's tree of that text holds, and nothing of an earlier text (members dropped, met
// in another order, of another type, nested deeper or shallower, written twice, a refused
// or adopted text between).
TEST(ReceivedMessage, EachTextReadOverTheLastHoldsItsOwnValuesOnly) {
    const std::string texts[] = {
        "{\"args\":{\"a\":1,\"b\":{\"c\":[1,2,3],\"d\":\"x\"},\"e\":true},\"token\":1}",
        "{\"args\":{\"b\":{\"c\":[4]},\"a\":2},\"token\":\"t\"}",
        "{\"args\":{\"a\":\"s\",\"b\":[{\"c\":1}],\"f\":null},\"type\":\"request\"}",
        "{\"args\":{\"a\":1,\"b\":",
        "{\"args\":{\"a\":{\"x\":1,\"y\":2},\"a\":{\"z\":3},\"b\":[1,2],\"b\":[]}}",
        "{\"args\":{}}",
        "{\"args\":{\"a\":{\"z\":{\"q\":[[1],[2,3]]}},\"b\":[[5,6],{}]},\"token\":{\"n\":1}}",
        "{\"args\":{\"a\":{\"z\":{}},\"b\":[[],{\"k\":\"v\"}]},\"token\":{}}",
        "{\"type\":\"request\"}",
        "{\"args\":[{\"a\":1},2],\"args\":[{\"b\":2}]}",
        "{\"args\":{\"a\":1.5,\"b\":{\"c\":1}}}",
        "{\"args\":{\"b\":{\"d\":2}},\"args\":{\"b\":{\"d\":3,\"e\":4}}}",
        "{\"args\":\"plain\",\"method\":\"a.B\"}",
        "{\"args\":{\"b\":{\"e\":4}},\"method\":{\"a\":1}}",
        "{\"args\":{\"k01\":1,\"k02\":2,\"k03\":3,\"k04\":4,\"k05\":5,\"k06\":6,\"k07\":7,"
        "\"k08\":8,\"k09\":9,\"k10\":10,\"k11\":11,\"k12\":12,\"k13\":13,\"k14\":14,"
        "\"k15\":15,\"k16\":16,\"k17\":17}}",
        "{\"args\":{\"k17\":1,\"k03\":{\"x\":[]}}}",
        "{\"args\":{\"\\u0061\":1,\"a\":2,\"k17\":3}}",
        "{\"args\":{\"b\":1,\"b\":2}}",
        "{\"args\":{\"c\":1,\"b\":[1]}}",
        "{\"args\":{" + members(26) + "\"b\":{}}}",
        "{\"args\":{\"m26\":[],\"b\":1}}",
    };
    ReceivedMessage message;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        Json::Value library;
        const bool read = libraryRead(text, library);
        if (message.readPlain(text.data(), text.data() + text.size())) {
            ASSERT_TRUE(read);
        } else if (!read) {
            for (int i = 0; i < ReceivedMessage::MEMBER_COUNT; ++i)
                EXPECT_EQ(nullptr, message.find(static_cast<ReceivedMessage::Member>(i)));
            continue;
        } else {
            ASSERT_TRUE(message.adopt(library));
        }
        expectMembersOf(library, message);
    }
}

}  // namespace
}  // namespace test
}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
