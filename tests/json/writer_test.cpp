#include "json/writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pondrik::json::Style;
using pondrik::json::Value;
using pondrik::json::Writer;

std::string json_quoted(std::string_view s) {
    std::string out;
    pondrik::json::append_quoted(out, s);
    return out;
}

TEST(Writer, EscapesEveryControlCharacterExactly) {
    const char* expected[32] = {
        "\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
        "\\b",     "\\t",     "\\n",     "\\u000b", "\\f",     "\\r",     "\\u000e", "\\u000f",
        "\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
        "\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f"};
    for (int c = 0; c < 32; ++c) {
        std::string in(1, static_cast<char>(c));
        EXPECT_EQ(json_quoted(in), "\"" + std::string(expected[c]) + "\"") << c;
    }
}

TEST(Writer, WritesEverythingElseUnchanged) {
    EXPECT_EQ(json_quoted("\"\\"), R"("\"\\")");
    EXPECT_EQ(json_quoted("a/b"), "\"a/b\"");
    EXPECT_EQ(json_quoted("\x7f"), "\"\x7f\"");
    EXPECT_EQ(json_quoted("caf\xC3\xA9 \xE2\x80\xA8 \xF0\x9F\x90\x8A"),
              "\"caf\xC3\xA9 \xE2\x80\xA8 \xF0\x9F\x90\x8A\"");
    EXPECT_EQ(json_quoted(std::string("a\0b", 3)), "\"a\\u0000b\"");
}

Value sample() {
    Value v = Value::object();
    v.add("list", Value::array({Value::string("x"), Value::number(std::uint64_t{2})}));
    v.add("empty", Value::array());
    v.add("none", Value::object());
    Value inner = Value::object();
    inner.add("k", Value::null());
    v.add("inner", inner);
    v.add("flag", Value::boolean(true));
    return v;
}

TEST(Writer, CompactFormHasNoWhiteSpace) {
    EXPECT_EQ(pondrik::json::write(sample(), Style::compact),
              R"({"list":["x",2],"empty":[],"none":{},"inner":{"k":null},"flag":true})");
}

TEST(Writer, IndentedFormUsesTwoBlanksPerLevelAndNoFinalNewline) {
    EXPECT_EQ(pondrik::json::write(sample(), Style::indented),
              "{\n"
              "  \"list\": [\n"
              "    \"x\",\n"
              "    2\n"
              "  ],\n"
              "  \"empty\": [],\n"
              "  \"none\": {},\n"
              "  \"inner\": {\n"
              "    \"k\": null\n"
              "  },\n"
              "  \"flag\": true\n"
              "}");
}

TEST(Writer, NumbersAndScalarsAtTopLevel) {
    auto one = [](auto&& fn) {
        Writer w;
        fn(w);
        return std::move(w).take();
    };
    EXPECT_EQ(one([](Writer& w) { w.number(std::uint64_t{18446744073709551615u}); }),
              "18446744073709551615");
    EXPECT_EQ(one([](Writer& w) { w.number(std::int64_t{-9223372036854775807 - 1}); }),
              "-9223372036854775808");
    EXPECT_EQ(one([](Writer& w) { w.number(2.0); }), "2.0");
    EXPECT_EQ(one([](Writer& w) { w.number(0.1); }), "0.1");
    EXPECT_EQ(one([](Writer& w) { w.number(1.0 / 0.0); }), "null");
    EXPECT_EQ(one([](Writer& w) { w.string("x"); }), "\"x\"");
}

}  // namespace
