// The quick reader of plain lines against the general one (parse + read_json): on every line both
// must accept or refuse alike, read the same record, and deserialize must word the same error.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "json/parse.h"
#include "json/writer.h"
#include "session_logger/session_record.h"

namespace pondrik {
namespace {

using R = SessionRecord;

Result<R> read_generally(std::string_view line) {
    Result<json::Value> parsed = json::parse(line);
    if (!parsed) {
        return Error{parsed.error()};
    }
    json::ReadContext cx(json::Form::text, line);
    R record{R::PauseEnd{}};
    if (!R::read_json(*parsed, record, cx)) {
        return Error{cx.error()};
    }
    return record;
}

std::string printable(std::string_view line) {
    std::ostringstream out;
    for (unsigned char c : line) {
        if (c < 0x20 || c >= 0x7f) {
            out << "\\x" << std::hex << static_cast<int>(c) << std::dec;
        } else {
            out << c;
        }
    }
    return out.str();
}

// Checks one line; answers whether the quick reader took it.
bool expect_same(std::string_view line) {
    const Result<R> general = read_generally(line);
    const std::optional<R> quick = R::read_plain_line(line);
    const Result<R> read = R::deserialize(line);
    if (quick) {
        EXPECT_TRUE(general) << printable(line) << ": quick reader took a line the general one "
                             << "refuses: " << general.error();
        if (general) {
            EXPECT_EQ(*quick, *general) << printable(line);
        }
    }
    EXPECT_EQ(static_cast<bool>(read), static_cast<bool>(general)) << printable(line);
    if (read && general) {
        EXPECT_EQ(*read, *general) << printable(line);
    } else if (!read && !general) {
        EXPECT_EQ(read.error(), general.error()) << printable(line);
    }
    return quick.has_value();
}

std::vector<std::string> lines_of(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

TEST(PlainLineTest, EveryFixtureDayFileReadsAlike) {
    std::size_t lines = 0;
    std::size_t quick = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(PONDRIK_FIXTURES_DIR)) {
        if (entry.path().extension() != ".jsonl") {
            continue;
        }
        for (const std::string& line : lines_of(entry.path())) {
            ++lines;
            quick += expect_same(line) ? 1 : 0;
        }
    }
    EXPECT_GT(lines, 500u);
    // The logger's own lines, escapes and all, take the quick way.
    for (const std::string& line :
         lines_of(std::string(PONDRIK_FIXTURES_DIR) + "/session_logger/records.jsonl")) {
        EXPECT_TRUE(R::read_plain_line(line)) << line;
    }
    EXPECT_GT(quick * 10, lines * 9);
}

// Records of every kind with texts that exercise the escapes and UTF-8 of every length.
class RecordMaker {
public:
    R make() {
        const std::string ts = text();
        switch (pick(8)) {
            case 0:
                return R{R::Activity{ts, state(), maybe_text(), maybe_text(), maybe_text(),
                                     pick(2) == 1, pick(2) == 1}};
            case 1:
                return R{R::Pomodoro{ts, text(), number(), state(),
                                     static_cast<std::uint32_t>(number()), maybe_text()}};
            case 2:
                return R{R::BreakStart{ts, static_cast<std::uint32_t>(number()), state()}};
            case 3:
                return R{R::BreakEnd{ts, static_cast<std::uint32_t>(number()), number()}};
            case 4:
                return R{R::PauseStart{ts, maybe_text()}};
            case 5:
                return R{R::PauseEnd{ts}};
            case 6:
                return R{R::Reflection{ts, text(), text(), number(), text()}};
            default:
                return R{R::Intent{ts, static_cast<std::uint32_t>(number()), number(), text(),
                                   state(), static_cast<IntentKind>(pick(3))}};
        }
    }

private:
    std::size_t pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
    }

    std::string text() {
        static constexpr std::string_view pieces[] = {"a",
                                                      "Z",
                                                      "0",
                                                      " ",
                                                      "\"",
                                                      "\\",
                                                      "/",
                                                      "\b",
                                                      "\f",
                                                      "\n",
                                                      "\r",
                                                      "\t",
                                                      std::string_view("\0", 1),
                                                      "\x1f",
                                                      "\x7f",
                                                      "é",
                                                      "—",
                                                      "€",
                                                      "🐊",
                                                      "\xef\xbf\xbf",
                                                      "https://example.com/?q=1&r=2",
                                                      "session_logger.cpp — pondrik"};
        std::string out;
        const std::size_t n = pick(12);
        for (std::size_t i = 0; i < n; ++i) {
            out += pieces[pick(std::size(pieces))];
        }
        return out;
    }
    std::optional<std::string> maybe_text() {
        return pick(3) == 0 ? std::nullopt : std::optional<std::string>(text());
    }
    std::uint64_t number() {
        switch (pick(4)) {
            case 0:
                return 0;
            case 1:
                return pick(100000);
            case 2:
                return 4294967295u;
            default:
                return pick(2) == 0 ? 18446744073709551615u : 1ull << 40;
        }
    }
    AnimationState state() { return static_cast<AnimationState>(pick(kAnimationStateCount)); }

    std::mt19937_64 rng_{20260317};
};

// Lines are written by a direct writer for activity records and through the JSON writer for the
// rest; both must give the JSON writer's text. Reading every line into one record must forget
// what the line before left in it (a member the line leaves out takes its default).
TEST(PlainLineTest, WrittenRecordsReadBackTheQuickWay) {
    RecordMaker maker;
    R reused;
    for (int i = 0; i < 5000; ++i) {
        const R record = maker.make();
        const std::string line = record.serialize();
        json::Writer writer(json::Style::compact);
        record.write_json(writer);
        EXPECT_EQ(line, writer.text());
        const std::optional<R> quick = R::read_plain_line(line);
        ASSERT_TRUE(quick) << printable(line);
        EXPECT_EQ(*quick, record) << printable(line);
        ASSERT_TRUE(R::read_plain_line(line, reused)) << printable(line);
        EXPECT_EQ(reused, record) << printable(line);
        expect_same(line);
    }
}

// Every torn end, and every byte replaced by or preceded with one that matters to the syntax,
// the escapes or the UTF-8 checks.
TEST(PlainLineTest, DamagedLinesReadAlike) {
    const std::string seeds[] = {
        R"({"type":"activity","ts":"2026-03-14T09:26:53.589+01:00","state":"coding","bundle_id":"com.x","window_title":"a — \"b\" \u00e9\ud83d\udc0a\n","browser_url":null,"music":false,"redacted":true})",
        R"({"type":"pomodoro","ts":"t","start_ts":"s","duration_secs":1500,"primary_state":"writing-music","pomodoro_number":4294967295,"focus_mode":"deep"})",
        R"({"type":"intent","ts":"t","pomodoro_number":2,"elapsed_secs":0,"text":"x","primary_state":"idle","kind":"break","extra":-12})",
    };
    const std::string bytes[] = {"\"",
                                 "\\",
                                 ",",
                                 ":",
                                 "}",
                                 "{",
                                 "[",
                                 " ",
                                 "\t",
                                 "0",
                                 "-",
                                 "9",
                                 ".",
                                 "e",
                                 "u",
                                 "n",
                                 "t",
                                 "f",
                                 std::string(1, '\0'),
                                 "\x1f",
                                 "\x7f",
                                 "\x80",
                                 "\xc0",
                                 "\xc3",
                                 "\xed",
                                 "\xf4",
                                 "\xff"};
    std::size_t quick = 0;
    std::size_t total = 0;
    for (const std::string& seed : seeds) {
        for (std::size_t cut = 0; cut <= seed.size(); ++cut) {
            quick += expect_same(seed.substr(0, cut)) ? 1 : 0;
            ++total;
        }
        for (std::size_t at = 0; at < seed.size(); ++at) {
            for (const std::string& b : bytes) {
                std::string replaced = seed;
                replaced.replace(at, 1, b);
                std::string inserted = seed;
                inserted.insert(at, b);
                quick += expect_same(replaced) ? 1 : 0;
                quick += expect_same(inserted) ? 1 : 0;
                total += 2;
            }
        }
    }
    // Most damage is refused by both; some of it still reads (a changed letter in a text).
    EXPECT_GT(quick, 100u);
    EXPECT_LT(quick, total);
}

TEST(PlainLineTest, OddLinesReadAlike) {
    struct Case {
        std::string line;
        bool quick;  // whether the quick reader takes it
    };
    const Case cases[] = {
        // Read the quick way.
        {" {\"ts\" : \"t\",\r\n\"type\":\"pause-end\"}\t ", true},
        {R"({"type":"pause-end","ts":"t","x":1,"x":"y","x":null,"x":true,"x":-9223372036854775808})",
         true},
        {R"({"type":"pause-end","ts":"t","type2":"a","duration_secs":-1})", true},
        {R"({"type":"pause-\u0065nd","ts":"\u00e9\uD83D\uDC0A\u0000\/"})", true},
        {R"({"type":"activity","ts":"t","state":"c\u006fding","music":true,"redacted":false})",
         true},
        {R"({"type":"pomodoro","ts":"t","start_ts":"s","duration_secs":0,"primary_state":"idle","pomodoro_number":0,"focus_mode":null})",
         true},
        // Left to the general reader, which may take them or not.
        {R"({"type":"pause-end","ts":"t","x":1.5})", false},
        {R"({"type":"pause-end","ts":"t","x":1e400})", false},
        {R"({"type":"pause-end","ts":"t","x":18446744073709551616})", false},
        {R"({"type":"pause-end","ts":"t","x":-9223372036854775809})", false},
        {R"({"type":"pause-end","ts":"t","x":[]})", false},
        {R"({"type":"pause-end","ts":"t","x":{}})", false},
        {R"({"type":"pause-end","\u0074s":"t"})", false},
        {R"({"type":"pause-end","ts":"t","ts":"u"})", false},
        {R"({"type":"pause-end","type":"pause-end","ts":"t"})", false},
        {R"({"type":"pause-end"})", false},
        {R"({"type":"pause-end","ts":"t",})", false},
        {R"({"type":"pause-end","ts":"t"} {})", false},
        {R"({"type":"pause-end","ts":"\ud83d"})", false},
        {R"({"type":"pause-end","ts":"\udc0a\ud83d"})", false},
        {R"({"type":"pause-end","ts":"\ud83d\u0041"})", false},
        {R"({"type":"pause-end","ts":"\u00G0"})", false},
        {R"({"type":"pause-end","ts":"\x"})", false},
        {"{\"type\":\"pause-end\",\"ts\":\"\xed\xa0\x80\"}", false},
        {"{\"type\":\"pause-end\",\"ts\":\"\xc0\xaf\"}", false},
        {"{\"type\":\"pause-end\",\"ts\":\"\xf4\x90\x80\x80\"}", false},
        {"{\"type\":\"pause-end\",\"ts\":\"a\tb\"}", false},
        {"\xEF\xBB\xBF{\"type\":\"pause-end\",\"ts\":\"t\"}", false},
        {R"({"type":"break-end","ts":"t","pomodoro_number":4294967296,"duration_secs":1})", false},
        {R"({"type":"break-end","ts":"t","pomodoro_number":-0,"duration_secs":1})", false},
        {R"({"type":"break-end","ts":"t","pomodoro_number":01,"duration_secs":1})", false},
        {R"({"type":"break-end","ts":"t","pomodoro_number":1,"duration_secs":1E2})", false},
        {R"({"type":"break-start","ts":"t","pomodoro_number":1,"pre_break_state":{"idle":null}})",
         false},
        {R"({"type":"activity","ts":"t","state":"idle","music":"false"})", false},
        {R"({"type":"activity","ts":"t","state":"idle","music":nul})", false},
        {R"({"type":"activity","ts":"t","state":"idle","music":truex})", false},
        {R"(["pause-end","t"])", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(expect_same(c.line), c.quick) << printable(c.line);
    }
    // More members than the quick reader holds.
    std::string wide = R"({"type":"pause-end","ts":"t")";
    for (int i = 0; i < 30; ++i) {
        wide += ",\"x" + std::to_string(i) + "\":" + std::to_string(i);
    }
    wide += "}";
    EXPECT_FALSE(expect_same(wide));
}

}  // namespace
}  // namespace pondrik
