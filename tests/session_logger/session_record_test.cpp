#include "session_logger/session_record.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace pondrik {
namespace {

using R = SessionRecord;

std::vector<std::string> fixture_lines(const char* name) {
    std::ifstream in(std::string(PONDRIK_FIXTURES_DIR) + "/session_logger/" + name,
                     std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

R read(std::string_view line) {
    auto r = R::deserialize(line);
    EXPECT_TRUE(r) << line << ": " << (r ? "" : r.error());
    return r ? *r : R{R::PauseEnd{"unreadable"}};
}

TEST(SessionRecordTest, FixtureLinesRoundTripByteForByte) {
    const auto lines = fixture_lines("records.jsonl");
    ASSERT_EQ(lines.size(), 15u);
    std::set<std::string_view> tags;
    for (const std::string& line : lines) {
        const R record = read(line);
        EXPECT_EQ(record.serialize(), line);
        tags.insert(record.tag());
    }
    EXPECT_EQ(tags.size(), 8u);
}

TEST(SessionRecordTest, WritesEachKindsMembersInOrder) {
    struct Case {
        R record;
        const char* line;
    };
    const Case cases[] = {
        {R{R::Activity{"t", AnimationState::Idle, std::nullopt, std::nullopt, std::nullopt, false,
                       false}},
         R"({"type":"activity","ts":"t","state":"idle","bundle_id":null,"window_title":null,"browser_url":null,"music":false})"},
        {R{R::Activity{"t", AnimationState::Email, "a", std::nullopt, "u", true, true}},
         R"({"type":"activity","ts":"t","state":"email","bundle_id":"a","window_title":null,"browser_url":"u","music":true,"redacted":true})"},
        {R{R::Pomodoro{"t", "s", 1500, AnimationState::Reading, 3, std::nullopt}},
         R"({"type":"pomodoro","ts":"t","start_ts":"s","duration_secs":1500,"primary_state":"reading","pomodoro_number":3})"},
        {R{R::BreakStart{"t", 3, AnimationState::Social}},
         R"({"type":"break-start","ts":"t","pomodoro_number":3,"pre_break_state":"social"})"},
        {R{R::BreakEnd{"t", 3, 0}},
         R"({"type":"break-end","ts":"t","pomodoro_number":3,"duration_secs":0})"},
        {R{R::PauseStart{"t", std::nullopt}}, R"({"type":"pause-start","ts":"t"})"},
        {R{R::PauseEnd{"t"}}, R"({"type":"pause-end","ts":"t"})"},
        {R{R::Reflection{"t", "p", "c", 60, "dismissed"}},
         R"({"type":"reflection","ts":"t","pattern":"p","category":"c","duration_secs":60,"rating":"dismissed"})"},
        {R{R::Intent{"t", 1, 2, "x", AnimationState::Idle, IntentKind::Typed}},
         R"({"type":"intent","ts":"t","pomodoro_number":1,"elapsed_secs":2,"text":"x","primary_state":"idle","kind":"typed"})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.record.serialize(), c.line);
        EXPECT_EQ(read(c.line), c.record) << c.line;
    }
}

TEST(SessionRecordTest, ListOfRecordsIsAnArrayOfTheirLines) {
    const std::vector<R> records = {R{R::PauseStart{"a", "b"}}, R{R::BreakEnd{"c", 1, 2}}};
    const std::string text = json::to_text(records);
    EXPECT_EQ(text, "[" + records[0].serialize() + "," + records[1].serialize() + "]");
    const auto back = json::read_text<std::vector<R>>(text);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, records);
}

TEST(SessionRecordTest, EscapesOnlyQuotesBackslashesAndControls) {
    const R record{R::Reflection{"t", "line\nfeed\ttab \"q\" back\\ / \x1f\x7f é", "c", 1, "r"}};
    EXPECT_EQ(
        record.serialize(),
        "{\"type\":\"reflection\",\"ts\":\"t\",\"pattern\":\"line\\nfeed\\ttab \\\"q\\\" "
        "back\\\\ / \\u001f\x7f é\",\"category\":\"c\",\"duration_secs\":1,\"rating\":\"r\"}");
}

TEST(SessionRecordTest, ReadsLinesTheWriterWouldNotProduce) {
    struct Case {
        const char* line;
        R expected;
    };
    const Case cases[] = {
        // Members in another order, the tag last, white space around and inside.
        {" {\"ts\":\"t\", \"music\":true, \"state\":\"coding\", \"type\":\"activity\"}\r",
         R{R::Activity{"t", AnimationState::Coding, std::nullopt, std::nullopt, std::nullopt, true,
                       false}}},
        // Members of other kinds and unknown ones, nested or twice, are ignored.
        {R"({"type":"activity","rating":5,"x":{"y":[1,{"z":null}]},"x":1,"ts":"t","state":{"idle":null},"music":false})",
         R{R::Activity{"t", AnimationState::Idle, std::nullopt, std::nullopt, std::nullopt, false,
                       false}}},
        {R"({"type":"break-start","ts":"t","pomodoro_number":0,"pre_break_state":{"browsing":{}}})",
         R{R::BreakStart{"t", 0, AnimationState::Browsing}}},
        {R"({"type":"intent","ts":"t","pomodoro_number":1,"elapsed_secs":2,"text":"x","primary_state":"idle"})",
         R{R::Intent{"t", 1, 2, "x", AnimationState::Idle, IntentKind::Typed}}},
        {R"({"type":"intent","ts":"t","pomodoro_number":1,"elapsed_secs":2,"text":"x","primary_state":"idle","kind":{"break":null}})",
         R{R::Intent{"t", 1, 2, "x", AnimationState::Idle, IntentKind::Break}}},
        {R"({"type":"pause-start","ts":"t","until":null})", R{R::PauseStart{"t", std::nullopt}}},
        // Array form: members by position; only `redacted` and `kind` may be left off the end.
        {R"(["pause-start","t",null])", R{R::PauseStart{"t", std::nullopt}}},
        {R"(["pause-end","t"])", R{R::PauseEnd{"t"}}},
        {R"(["intent","t",1,2,"x","idle"])",
         R{R::Intent{"t", 1, 2, "x", AnimationState::Idle, IntentKind::Typed}}},
        {R"(["activity","t","music",null,"w",null,true])",
         R{R::Activity{"t", AnimationState::Music, std::nullopt, "w", std::nullopt, true, false}}},
        {R"(["activity","t","music",null,"w",null,true,true])",
         R{R::Activity{"t", AnimationState::Music, std::nullopt, "w", std::nullopt, true, true}}},
        {R"(["pomodoro","t","s",5,"idle",7,null])",
         R{R::Pomodoro{"t", "s", 5, AnimationState::Idle, 7, std::nullopt}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read(c.line), c.expected) << c.line;
    }
}

TEST(SessionRecordTest, RejectsMalformedLines) {
    const char* lines[] = {
        "",
        "   ",
        "\xEF\xBB\xBF{\"type\":\"pause-end\",\"ts\":\"t\"}",
        "{\"type\":\"pause-end\",\"ts\":\"t\"",
        R"({"type":"pause-end","ts":"t"}{"type":"pause-end","ts":"t"})",
        R"({"type":"pause-end","ts":"t"} x)",
        R"("pause-end")",
        "null",
        "42",
        R"({"ts":"t"})",
        R"({"type":"pause-end","type":"pause-end","ts":"t"})",
        R"({"type":"Activity","ts":"t","state":"idle","music":false})",
        R"({"type":"break_start","ts":"t","pomodoro_number":1,"pre_break_state":"idle"})",
        R"({"type":"note","ts":"t"})",
        R"({"type":{"pause-end":null},"ts":"t"})",
        R"({"type":"pause-start"})",
        R"({"type":"pause-end","ts":"t","ts":"u"})",
        R"({"type":"pause-end","ts":null})",
        R"({"type":"activity","ts":"t","state":"idle"})",
        R"({"type":"activity","ts":"t","state":"Idle","music":false})",
        R"({"type":"activity","ts":"t","state":null,"music":false})",
        R"({"type":"activity","ts":"t","state":{"idle":null,"coding":null},"music":false})",
        R"({"type":"activity","ts":"t","state":"idle","music":0})",
        R"({"type":"activity","ts":"t","state":"idle","music":false,"bundle_id":5})",
        R"({"type":"break-end","ts":"t","pomodoro_number":4294967296,"duration_secs":1})",
        R"({"type":"break-end","ts":"t","pomodoro_number":-1,"duration_secs":1})",
        R"({"type":"break-end","ts":"t","pomodoro_number":2.0,"duration_secs":1})",
        R"({"type":"break-end","ts":"t","pomodoro_number":1,"duration_secs":1e3})",
        R"({"type":"break-end","ts":"t","pomodoro_number":1,"duration_secs":18446744073709551616})",
        R"({"type":"break-end","ts":"t","pomodoro_number":1,"duration_secs":-0})",
        R"({"type":"reflection","ts":"t","pattern":"p","category":"c","duration_secs":1,"rating":5})",
        R"({"type":"intent","ts":"t","pomodoro_number":1,"elapsed_secs":2,"text":"x","primary_state":"idle","kind":null})",
        R"({"type":"intent","ts":"t","pomodoro_number":1,"elapsed_secs":2,"text":"x","primary_state":"idle","kind":"Typed"})",
        "[]",
        R"(["pause-end"])",
        R"(["pause-start","t"])",
        R"(["activity","t","idle",null,null,null])",
        R"(["intent","t",1,2,"x","idle","typed",1])",
        R"([{"pause-end":null},"t"])",
    };
    for (const char* line : lines) {
        EXPECT_FALSE(R::deserialize(line)) << line;
    }
}

TEST(SessionRecordTest, RejectsNestingDeeperThan127) {
    auto nested = [](int depth) {
        return R"({"type":"pause-end","ts":"t","x":)" + std::string(depth - 1, '[') +
               std::string(depth - 1, ']') + "}";
    };
    EXPECT_TRUE(R::deserialize(nested(127)));
    EXPECT_FALSE(R::deserialize(nested(128)));
}

}  // namespace
}  // namespace pondrik
