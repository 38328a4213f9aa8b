#include "json/parse.h"

#include <gtest/gtest.h>

#include <string>

#include "json/writer.h"

namespace {

using pondrik::json::parse;
using pondrik::json::Type;
using pondrik::json::Value;

std::string nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

TEST(Parse, NestingOf127LevelsLoadsAnd128Fails) {
    EXPECT_TRUE(parse(nested(127)).ok());
    auto deep = parse(nested(128));
    ASSERT_FALSE(deep.ok());
    EXPECT_NE(deep.error().find("recursion limit"), std::string::npos) << deep.error();
    std::string objects;
    for (int i = 0; i < 128; ++i) {
        objects += "{\"a\":";
    }
    objects += "1" + std::string(128, '}');
    EXPECT_FALSE(parse(objects).ok());
}

TEST(Parse, RefusesWhatFollowsTheValueExceptWhiteSpace) {
    EXPECT_TRUE(parse(" \t\r\n{} \n\t ").ok());
    for (const char* text : {"{} x", "{}{}", "1 2", "[] // c", "\"a\" ,", ""}) {
        EXPECT_FALSE(parse(text).ok()) << text;
    }
}

TEST(Parse, RefusesByteOrderMark) {
    auto r = parse("\xEF\xBB\xBF{}");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "byte-order mark is not allowed at line 1 column 1");
}

TEST(Parse, ReportsLineAndColumnOfTheFault) {
    auto r = parse("{\n  \"a\": 1,\n  \"b\": tru\n}");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find(" at line 3 column "), std::string::npos) << r.error();
}

TEST(Parse, RefusesInvalidUtf8AndRawControlCharactersInStrings) {
    EXPECT_FALSE(parse("\"\xC3\x28\"").ok());
    EXPECT_FALSE(parse("\"a\x01\"").ok());
    EXPECT_FALSE(parse("\"\xED\xA0\x80\"").ok());  // an encoded surrogate
}

TEST(Parse, KeepsRepeatedKeysInDocumentOrder) {
    auto r = parse(R"({"b":1,"a":2,"b":3})");
    ASSERT_TRUE(r.ok());
    const auto& m = r->members();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].key, "b");
    EXPECT_EQ(m[1].key, "a");
    EXPECT_EQ(m[2].key, "b");
    EXPECT_EQ(m[2].value.text(), "3");
    EXPECT_EQ(r->find("b")->text(), "1");
}

TEST(Parse, KeepsTheTextOfNumbers) {
    auto r = parse("[0, -0, 1800.0, 1.8e3, -5, 18446744073709551616, 1E-2,7]");
    ASSERT_TRUE(r.ok());
    std::vector<std::string> texts;
    for (const Value& v : r->elements()) {
        ASSERT_EQ(v.type(), Type::number);
        texts.push_back(v.text());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"0", "-0", "1800.0", "1.8e3", "-5",
                                               "18446744073709551616", "1E-2", "7"}));
    auto single = parse("  42  ");
    ASSERT_TRUE(single.ok());
    EXPECT_EQ(single->text(), "42");
}

TEST(Parse, DecodesEscapesAndRoundTripsThroughTheWriter) {
    auto r = parse(R"({"s":"\u00e9\n\/\ud83d\ude00","t":[true,false,null,{}]})");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->find("s")->text(), "\xC3\xA9\n/\xF0\x9F\x98\x80");
    EXPECT_EQ(pondrik::json::write(*r),
              "{\"s\":\"\xC3\xA9\\n/\xF0\x9F\x98\x80\",\"t\":[true,false,null,{}]}");
}

}  // namespace
