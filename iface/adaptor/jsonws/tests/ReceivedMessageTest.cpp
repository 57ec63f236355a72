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

// The library's reader in its default settings, which the messages are read as.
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

// What it reads, it reads as the library's default reader does (values, types), in the standard
// syntax and outside it; what it refuses, that reader refuses too, except where it is stricter
// (marked): a root that is not an object, more than 64 levels.
TEST(ReceivedMessage, ReadsAsTheLibrarysDefaultReaderAndRefusesTheRest) {
    enum Outcome { READ, REFUSED, STRICTER };
    struct Case {
        const char* name;
        std::string text;
        Outcome outcome;
    } cases[] = {
        {"a request",
         "{\"type\":\"request\",\"component\":\"PelliumBL\",\"method\":\"a.B.reqC\","
         "\"args\":{\"n\":12,\"list\":[true,false,null,\"x\",[],{}]},\"token\":4294967296}",
         READ},
        {"white space everywhere",
         " \t\r\n{ \"args\" : [ 1 , -2 ] ,\n\"customError\" : { } , \"token\" : null }\n ", READ},
        {"empty object", "{}", READ},
        {"members the dispatcher does not read",
         "{\"x\":{\"type\":1},\"builtinError\":\"NotProcessed\",\"description\":\"d\"}", READ},
        {"escapes",
         "{\"args\":{\"s\":\"q\\\" b\\\\ s\\/ \\b\\f\\n\\r\\t\",\"e\\u00e9\":\"\\u20ac\\u0041\"}}",
         READ},
        {"an escaped name", "{\"\\u0074ype\":\"signal\",\"sign\\u0061l\":\"a.B.C\"}", READ},
        {"a name written twice as a string and as something else",
         "{\"type\":\"a\",\"type\":{\"x\":1},\"method\":[2],\"method\":\"b\",\"signal\":\"c\","
         "\"signal\":\"d\"}",
         READ},
        {"a name the dispatcher does not read written twice", "{\"x\":1,\"token\":2,\"x\":3}", READ},
        {"a name written twice deeper", "{\"args\":{\"a\":{\"b\":1,\"b\":2}}}", READ},
        {"the same name in two objects", "{\"args\":{\"a\":{\"b\":1},\"c\":{\"b\":1}}}", READ},
        {"an escaped name's text", "{\"method\":\"a.B\\u002eC\",\"component\":\"q\\\"\"}", READ},
        {"a NUL in a key and a value", "{\"args\":{\"a\\u0000b\":\"\\u0000\"}}", READ},
        {"raw UTF-8", "{\"component\":\"caf\xc3\xa9\",\"args\":{\"\xe2\x82\xac\":1}}", READ},
        {"a key written twice",
         "{\"args\":{\"x\":1},\"token\":2,\"args\":[3],\"forceSend\":true,\"forceSend\":false}",
         READ},
        {"integers: zero, minus zero, 18 digits",
         "{\"args\":[0,-0,999999999999999999,-999999999999999999],\"token\":-1}", READ},
        {"64 levels", "{\"args\":" + nested(63) + "}", READ},
        {"19 digits", "{\"token\":1000000000000000000}", READ},
        {"19 digits past the signed range", "{\"token\":9999999999999999999,\"args\":-9999999999999999999}",
         READ},
        {"the signed range's ends", "{\"token\":-9223372036854775808,\"args\":9223372036854775807}",
         READ},
        {"beyond the signed range", "{\"token\":18446744073709551615}", READ},
        {"beyond 64 bits", "{\"token\":18446744073709551616,\"args\":-18446744073709551616}", READ},
        {"a fraction", "{\"token\":1.5,\"args\":[-0.0,0.1,123.456e-7]}", READ},
        {"an exponent", "{\"token\":1e3,\"args\":[1E+2,-5e-1]}", READ},
        {"too small for a double", "{\"token\":1e-400}", READ},
        {"too large for a double", "{\"token\":1e400}", REFUSED},
        {"a leading zero", "{\"token\":01,\"args\":-007}", READ},
        {"a point without digits", "{\"token\":1.}", READ},
        {"an exponent without digits", "{\"token\":1e}", REFUSED},
        {"a comment", "{\"token\":1 // one\n}", READ},
        {"a comment before", "/* c */ {\"token\":1}", READ},
        {"comments everywhere",
         "\xef\xbb\xbf// a\n{/*b*/\"args\":/*\"c\"*/[1/**/,2]//\r,\"type\":\"d\"}//", READ},
        {"a comment between a name and its colon", "{\"token\"/**/:1}", REFUSED},
        {"a comment not closed", "{\"token\":1 /* one}", REFUSED},
        {"a slash alone", "{\"token\":1 / 2}", REFUSED},
        {"a byte order mark", "\xef\xbb\xbf{\"token\":1}", READ},
        {"text after the object", "{\"token\":1} x", READ},
        {"two objects", "{\"token\":1}{\"type\":\"request\"}", READ},
        {"a surrogate pair", "{\"args\":\"\\ud83d\\ude00\",\"type\":\"\\uDBFF\\uDFFF\"}", READ},
        {"a raw control character", "{\"args\":\"x\ty\"}", READ},
        {"an unknown escape", "{\"args\":\"\\x\"}", REFUSED},
        {"a short unicode escape", "{\"args\":\"\\u12\"}", REFUSED},
        {"65 levels", "{\"args\":" + nested(64) + "}", STRICTER},
        {"not an object", "[1]", STRICTER},
        {"a trailing comma", "{\"token\":1,}", READ},
        {"a trailing comma in an array", "{\"args\":[1,]}", READ},
        {"two commas", "{\"args\":[1,,2]}", REFUSED},
        {"65 levels outside the standard syntax", "{\"args\":" + nested(64) + "}//", STRICTER},
        {"not an object outside the standard syntax", "[1,]", STRICTER},
        {"a missing colon", "{\"token\" 1}", REFUSED},
        {"an unquoted key", "{token:1}", REFUSED},
        {"truncated", "{\"type\":\"req", REFUSED},
        {"truncated after a member", "{\"token\":1", REFUSED},
        {"a misspelt literal", "{\"args\":tru}", REFUSED},
        {"a literal run on", "{\"args\":truex}", REFUSED},
        {"a minus alone", "{\"token\":-}", READ},
        {"single quotes", "{\"token\":'a'}", REFUSED},
        {"a numeric key", "{1:2}", REFUSED},
        {"empty", "", REFUSED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReceivedMessage message;
        const bool taken = message.read(c.text.data(), c.text.data() + c.text.size());
        ASSERT_EQ(c.outcome == READ, taken);
        EXPECT_FALSE(message.hasUnpairedSurrogate());
        Json::Value library;
        const bool read = libraryRead(c.text, library);
        EXPECT_EQ(c.outcome != REFUSED, read);
        if (taken && read) {
            expectMembersOf(library, message);
            continue;
        }
        for (int i = 0; i < ReceivedMessage::MEMBER_COUNT; ++i)
            EXPECT_EQ(nullptr, message.find(static_cast<ReceivedMessage::Member>(i)));
    }
}

// A string is scanned several bytes at a time: every byte that ends or breaks the plain run
// (its closing quote, an escape, a control character, which leaves the text to the library's
// reader) is found at whatever offset it stands, and bytes beside them (a space, DEL, bytes
// beyond ASCII) are kept.
TEST(ReceivedMessage, StringsAreReadWhereverTheirSpecialBytesStand) {
    struct Kind {
        const char* name;
        std::string bytes;
    } kinds[] = {
        {"nothing special", ""},
        {"an escaped quote", "\\\""},
        {"an escaped backslash", "\\\\"},
        {"a unicode escape", "\\u00e9"},
        {"a space and DEL", " \x7f"},
        {"UTF-8 and a byte of 0xa2", "\xc3\xa9\xa2"},
        {"a byte of 0xdc (a backslash with its high bit)", "\xdc"},
        {"a tab", "\t"},
        {"a line feed", "\n"},
        {"a NUL", std::string(1, '\0')},
        {"0x1f", "\x1f"},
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
                ASSERT_TRUE(message.read(text.data(), text.data() + text.size()));
                Json::Value library;
                ASSERT_TRUE(libraryRead(text, library));
                expectMembersOf(library, message);
            }
        }
    }
}

// One message reads text after text over the values of the one before: each time it holds what
// the library's tree of that text holds, and nothing of an earlier text (members dropped, met
// in another order, of another type, nested deeper or shallower, a refused text between: one
// with a name written twice, also after more members than are followed over a kept object).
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
        "{\"args\":{\"m26\":1,\"b\":2,\"m26\":3}}",
        "{\"args\":{\"b\":[],\"m26\":{}}}",
        "{\"args\":{" + members(26) + "\"m02\":{}}}",
        "{\"args\":{\"m02\":1,\"b\":[2]}}",
    };
    ReceivedMessage message;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        Json::Value library;
        const bool read = libraryRead(text, library);
        ASSERT_EQ(read, message.read(text.data(), text.data() + text.size()));
        if (!read) {
            for (int i = 0; i < ReceivedMessage::MEMBER_COUNT; ++i)
                EXPECT_EQ(nullptr, message.find(static_cast<ReceivedMessage::Member>(i)));
            continue;
        }
        expectMembersOf(library, message);
    }
}

// Escaped surrogates: a pair reads as its character; one without its partner (alone, before
// another escape, at a string's end, a low one first) marks the message, and the text holds the
// replacement character in its place, never bytes that are not UTF-8.
TEST(ReceivedMessage, ASurrogatePairIsItsCharacterAndAnUnpairedOneMarksTheMessage) {
    const std::string R = "\xef\xbf\xbd";  // U+FFFD
    struct Case {
        const char* escaped;
        std::string text;
        bool unpaired;
    } cases[] = {
        {"\\ud83d\\ude00", "\xf0\x9f\x98\x80", false},
        {"\\uD800\\uDC00", "\xf0\x90\x80\x80", false},
        {"\\udbff\\udfff", "\xf4\x8f\xbf\xbf", false},
        {"\\ud800\\u0041", R + "A", true},
        {"\\ud800", R, true},
        {"a\\ud800b", "a" + R + "b", true},
        {"\\ud800\\n", R + "\n", true},
        {"\\udc80", R, true},
        {"\\ude00\\ud83d", R + R, true},
        {"\\ud800\\ud83d\\ude00", R + "\xf0\x9f\x98\x80", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escaped);
        for (const char* member : {"method", "args"}) {
            const std::string text = std::string("{\"") + member + "\":\"" + c.escaped + "\"}";
            ReceivedMessage message;
            ASSERT_TRUE(message.read(text.data(), text.data() + text.size()));
            EXPECT_EQ(c.unpaired, message.hasUnpairedSurrogate());
            const auto which = member[0] == 'm' ? ReceivedMessage::METHOD : ReceivedMessage::ARGS;
            ASSERT_NE(nullptr, message.find(which));
            EXPECT_EQ(c.text, message.find(which)->asString());
        }
    }
    // Outside the standard syntax the library's reader reads the text: it refuses a high
    // surrogate not followed by an escape and pairs one with whatever escape follows; whatever
    // it takes with a surrogate unpaired is marked as above.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escaped);
        const std::string text = std::string("{\"args\":\"") + c.escaped + "\" /* \"\\udc00\" */}";
        Json::Value library;
        ReceivedMessage message;
        const bool taken = message.read(text.data(), text.data() + text.size());
        ASSERT_EQ(libraryRead(text, library), taken);
        if (!taken) continue;
        EXPECT_EQ(c.unpaired, message.hasUnpairedSurrogate());
        if (!c.unpaired) {
            EXPECT_EQ(c.text, message.find(ReceivedMessage::ARGS)->asString());
        }
    }
    // In a key, at any depth; the next text read starts unmarked.
    ReceivedMessage message;
    const std::string keyed = "{\"args\":{\"a\":[{\"\\udfff\":1}]}}";
    ASSERT_TRUE(message.read(keyed.data(), keyed.data() + keyed.size()));
    EXPECT_TRUE(message.hasUnpairedSurrogate());
    const std::string plain = "{\"args\":{\"a\":[{\"b\":1}]}}";
    ASSERT_TRUE(message.read(plain.data(), plain.data() + plain.size()));
    EXPECT_FALSE(message.hasUnpairedSurrogate());
}

// Every value counts against the bound, however deep: the object's members, the elements of
// arrays, those of members the dispatcher does not read.
TEST(ReceivedMessage, ATextWithMoreValuesThanAllowedIsRefused) {
    struct Case {
        std::string text;
        std::size_t values;
    } cases[] = {
        {"{}", 0},
        {"{\"token\":1}", 1},
        {"{\"args\":[1,2,3]}", 4},
        {"{\"args\":{\"a\":[[1],{\"b\":null}]},\"x\":[true,\"s\"]}", 9},
    };
    for (const Case& c : cases) {
        // The same bound in the standard syntax and outside it (read by the library's reader).
        for (const std::string& text : {c.text, c.text + " // end", "/**/" + c.text}) {
            SCOPED_TRACE(text);
            ReceivedMessage message;
            EXPECT_TRUE(message.read(text.data(), text.data() + text.size(), c.values));
            if (c.values == 0) continue;
            EXPECT_FALSE(message.read(text.data(), text.data() + text.size(), c.values - 1));
            EXPECT_EQ(nullptr, message.find(ReceivedMessage::ARGS));
        }
    }
}

}  // namespace
}  // namespace test
}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
