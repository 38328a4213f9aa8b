#include "json/record.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace json = pondrik::json;

enum class Color { red, dark_blue };
constexpr std::array<std::string_view, 2> kColorIds = {"red", "dark-blue"};

struct Target {
    std::string pattern;
    std::uint64_t threshold_secs = 1800;
    std::optional<std::string> label;
};

struct Sample {
    std::vector<Target> targets;
    bool enabled = true;
    std::optional<std::uint64_t> limit;
    std::optional<Target> extra;
    Color color = Color::red;
    std::int64_t offset = 0;
};

}  // namespace

namespace pondrik::json {

template <>
struct Codec<Color> {
    static bool read(const Value& v, Color& out, ReadContext& cx) {
        std::size_t i = 0;
        if (!read_variant(v, kColorIds, i, cx)) {
            return false;
        }
        out = static_cast<Color>(i);
        return true;
    }
    static void write(Writer& w, Color c) { w.string(kColorIds[static_cast<std::size_t>(c)]); }
};

template <>
struct Record<Target> {
    static constexpr std::string_view name = "Target";
    static constexpr auto fields = std::make_tuple(field("pattern", &Target::pattern, kRequired),
                                                   field("threshold_secs", &Target::threshold_secs),
                                                   field("label", &Target::label));
};

template <>
struct Record<Sample> {
    static constexpr std::string_view name = "Sample";
    static constexpr auto fields = std::make_tuple(
        field("targets", &Sample::targets), field("enabled", &Sample::enabled),
        field("limit", &Sample::limit), field("extra", &Sample::extra, kNullWhenAbsent),
        field("color", &Sample::color), field("offset", &Sample::offset));
};

}  // namespace pondrik::json

namespace {

std::string error_of(std::string_view text) {
    auto r = json::read_text<Sample>(text);
    return r.ok() ? "ok" : r.error();
}

bool has(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

TEST(RecordReader, AbsentMembersTakeTheirDefaults) {
    for (const char* text : {"{}", "[]", R"({"x":1,"y":{"z":[]}})"}) {
        auto r = json::read_text<Sample>(text);
        ASSERT_TRUE(r.ok()) << text << ": " << r.error();
        EXPECT_TRUE(r->targets.empty());
        EXPECT_TRUE(r->enabled);
        EXPECT_FALSE(r->limit);
        EXPECT_FALSE(r->extra);
        EXPECT_EQ(r->color, Color::red);
    }
    auto t = json::read_text<Target>(R"({"pattern":"x"})");
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(t->threshold_secs, 1800u);
    EXPECT_FALSE(t->label);
}

TEST(RecordReader, KnownKeyTwiceIsRefusedUnknownKeyTwiceIsIgnored) {
    EXPECT_EQ(error_of("{\"enabled\":true,\n \"enabled\":false}"),
              "duplicate field `enabled` at line 2 column 10");
    EXPECT_EQ(error_of(R"({"other":1,"other":"x","enabled":false})"), "ok");
    EXPECT_TRUE(has(error_of(R"({"targets":[{"pattern":"a","pattern":"b"}]})"),
                    "duplicate field `pattern`"));
    // The value form keeps the last of a repeated key.
    auto parsed = json::parse(R"({"enabled":1,"enabled":false})");
    auto r = json::read_value<Sample>(*parsed);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_FALSE(r->enabled);
}

TEST(RecordReader, ReportsMissingRequiredMemberByName) {
    EXPECT_TRUE(has(error_of(R"({"targets":[{"label":"x"}]})"), "missing field `pattern`"));
    EXPECT_TRUE(has(error_of(R"({"targets":[{"pattern":null}]})"), "invalid type: null"));
}

TEST(RecordReader, ReadsArrayFormInDeclaredOrder) {
    auto r = json::read_text<Sample>(R"([[["a", 60, "L"], ["b"]], false, 5, null, "dark-blue"])");
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_EQ(r->targets.size(), 2u);
    EXPECT_EQ(r->targets[0].pattern, "a");
    EXPECT_EQ(r->targets[0].threshold_secs, 60u);
    EXPECT_EQ(r->targets[0].label, "L");
    EXPECT_EQ(r->targets[1].threshold_secs, 1800u);
    EXPECT_FALSE(r->enabled);
    EXPECT_EQ(r->limit, 5u);
    EXPECT_EQ(r->color, Color::dark_blue);
    EXPECT_TRUE(has(error_of(R"({"targets":[[]]})"),
                    "invalid length 0, expected struct Target with 3 elements"));
    EXPECT_TRUE(has(error_of("[[],true,null,null,\"red\",0,1]"), "invalid length 7"));
}

TEST(RecordReader, NullOnlyForOptionalMembers) {
    EXPECT_EQ(error_of(R"({"limit":null,"extra":null})"), "ok");
    EXPECT_TRUE(has(error_of(R"({"enabled":null})"), "invalid type: null, expected a boolean"));
    EXPECT_TRUE(has(error_of(R"({"targets":null})"), "invalid type: null, expected an array"));
    EXPECT_TRUE(has(error_of(R"({"targets":[{"pattern":"a","threshold_secs":null}]})"),
                    "invalid type: null, expected u64"));
}

TEST(RecordReader, UnsignedTakesOnlyPlainIntegersThatFit) {
    struct Case {
        const char* number;
        const char* outcome;
    };
    const Case cases[] = {
        {"0", "ok"},
        {"18446744073709551615", "ok"},
        {"1800.0", "invalid type: floating point `1800.0`, expected u64"},
        {"1.8e3", "invalid type: floating point `1.8e3`, expected u64"},
        {"18E2", "invalid type: floating point `18E2`, expected u64"},
        {"-5", "invalid value: integer `-5`, expected u64"},
        {"18446744073709551616", "beyond 64 bits"},
        {"\"5\"", "invalid type: string \"5\", expected u64"},
        {"true", "invalid type: boolean `true`, expected u64"},
    };
    for (const Case& c : cases) {
        std::string e = error_of(std::string(R"({"limit":)") + c.number + "}");
        EXPECT_TRUE(has(e, c.outcome)) << c.number << " -> " << e;
    }
    EXPECT_EQ(error_of(R"({"offset":-9223372036854775808})"), "ok");
    EXPECT_TRUE(has(error_of(R"({"offset":1.5})"), "expected i64"));
}

TEST(RecordReader, ReadsVariantsByExactIdOrAsSingleKeyObject) {
    auto r = json::read_text<Sample>(R"({"color":{"dark-blue":null}})");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->color, Color::dark_blue);
    EXPECT_TRUE(has(error_of(R"({"color":"Red"})"),
                    "unknown variant `Red`, expected one of `red`, `dark-blue`"));
    EXPECT_TRUE(has(error_of(R"({"color":" red"})"), "unknown variant"));
    EXPECT_TRUE(has(error_of(R"({"color":{}})"), "exactly one key"));
    EXPECT_TRUE(has(error_of(R"({"color":{"red":null,"x":null}})"), "exactly one key"));
    EXPECT_TRUE(has(error_of(R"({"color":{"red":1}})"), "expected unit variant"));
}

TEST(RecordReader, ValueFormReportsTheFirstKeyInByteOrder) {
    auto parsed = json::parse(R"({"limit":"x","enabled":"y","color":"z"})");
    ASSERT_TRUE(parsed.ok());
    auto value_form = json::read_value<Sample>(*parsed);
    ASSERT_FALSE(value_form.ok());
    EXPECT_EQ(value_form.error(), "unknown variant `z`, expected one of `red`, `dark-blue`");
    auto text_form = json::read_text<Sample>(R"({"limit":"x","enabled":"y","color":"z"})");
    ASSERT_FALSE(text_form.ok());
    EXPECT_EQ(text_form.error(), "invalid type: string \"x\", expected u64 at line 1 column 12");
}

TEST(RecordReader, RefusesOtherValuesAndBadText) {
    for (const char* text : {"null", "1", "\"x\"", "true"}) {
        EXPECT_TRUE(has(error_of(text), "expected struct Sample")) << text;
    }
    EXPECT_TRUE(has(error_of("{} x"), "at line 1 column"));
}

TEST(RecordWriter, WritesMembersInOrderLeavingOutAbsentOptionals) {
    Sample s;
    s.targets = {Target{"a", 60, std::nullopt}, Target{"b", 5, "L"}};
    EXPECT_EQ(
        json::to_text(s),
        R"({"targets":[{"pattern":"a","threshold_secs":60},{"pattern":"b","threshold_secs":5,"label":"L"}],)"
        R"("enabled":true,"extra":null,"color":"red","offset":0})");
    s.limit = 7;
    s.color = Color::dark_blue;
    auto back = json::read_text<Sample>(json::to_text(s, json::Style::indented));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(json::to_text(*back), json::to_text(s));
    json::Value v = json::to_value(s);
    ASSERT_TRUE(v.is_object());
    EXPECT_EQ(v.find("limit")->text(), "7");
    EXPECT_EQ(json::write(v), json::to_text(s));
}

}  // namespace
