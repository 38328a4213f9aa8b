// The commands as a page reaches them, through pondrik-dispatch.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "config/user_config.h"
#include "driver.h"

namespace pondrik {
namespace {

using testing::Driver;
using testing::read_file_text;
using testing::without_ts;
using testing::write_file_text;
using Lines = std::vector<std::string>;

TEST(DispatchNames, NamesMatchExactlyAndUnknownOnesRunNothing) {
    Driver driver;
    // A relative runtime folder is ignored: the shared picture stays in the test's data folder.
    driver.set_env("XDG_RUNTIME_DIR", "relative");
    const Lines answers = driver.run({
        R"({"cmd":"Get_config"})",
        R"({"cmd":"get_config "})",
        R"({"cmd":"Record_break_end","args":{"pomodoroNumber":1,"durationSecs":60}})",
        R"({"cmd":"record_break_end ","args":{"pomodoroNumber":1,"durationSecs":60}})",
        R"({"cmd":"share_chart_image","args":{"pngB64":"","fileName":"x.png"}})",
    });
    EXPECT_EQ(answers, (Lines{
                           R"({"err":"command Get_config not found"})",
                           R"({"err":"command get_config  not found"})",
                           R"({"err":"command Record_break_end not found"})",
                           R"({"err":"command record_break_end  not found"})",
                           R"({"err":"preferences window not open"})",
                       }));
    EXPECT_TRUE(driver.all_day_lines().empty());
}

struct ArgumentCase {
    const char* name;
    const char* args;
    const char* answer;  // exact line, or empty when only "err" and the key matter
};

TEST(DispatchArguments, BreakEndTakesItsArgumentsWithTheirExactTypes) {
    const ArgumentCase cases[] = {
        {"missing key", R"({"pomodoroNumber":2})",
         R"({"err":"invalid args `durationSecs` for command `record_break_end`: command record_break_end missing required key durationSecs"})"},
        {"fraction", R"({"pomodoroNumber":2,"durationSecs":1500.5})",
         R"({"err":"invalid args `durationSecs` for command `record_break_end`: invalid type: floating point `1500.5`, expected u64"})"},
        {"negative", R"({"pomodoroNumber":2,"durationSecs":-1})",
         R"({"err":"invalid args `durationSecs` for command `record_break_end`: invalid value: integer `-1`, expected u64"})"},
        {"text", R"({"pomodoroNumber":2,"durationSecs":"1500"})", ""},
        {"null", R"({"pomodoroNumber":2,"durationSecs":null})", ""},
        {"u32 overflow of the first key", R"({"pomodoroNumber":4294967296})", ""},
        {"no object", R"([2,1500])", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Driver driver;
        const std::string answer =
            driver.answer(std::string(R"({"cmd":"record_break_end","args":)") + c.args + "}");
        if (*c.answer != '\0') {
            EXPECT_EQ(answer, c.answer);
        } else {
            EXPECT_EQ(answer.rfind("{\"err\":\"invalid args `", 0), 0u) << answer;
        }
        EXPECT_TRUE(driver.all_day_lines().empty()) << "a rejected call wrote a record";
    }

    Driver driver;
    EXPECT_EQ(driver.answer(R"({"cmd":"record_break_end","args":{"pomodoroNumber":2,)"
                            R"("durationSecs":1500,"extra":[1,{"x":null}],"kind":"break"}})"),
              R"({"ok":null})");
    EXPECT_EQ(driver.all_day_lines().size(), 1u);
}

TEST(DispatchArguments, PomodoroDurationIsAWholeNonNegativeNumber) {
    const std::string head =
        R"({"cmd":"record_pomodoro","args":{"startTs":"2026-03-10T08:00:00.000Z",)"
        R"("primaryState":"coding","pomodoroNumber":1,"durationSecs":)";
    Driver driver;
    const Lines answers = driver.run({head + "1500.5}}", head + "-1}}", head + "1500}}"});
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_NE(answers[0].find("durationSecs"), std::string::npos);
    EXPECT_NE(answers[1].find("durationSecs"), std::string::npos);
    EXPECT_EQ(answers[2], R"({"ok":null})");
    EXPECT_EQ(driver.all_day_lines().size(), 1u);
}

TEST(DispatchArguments, StateNamesAndIntentKindsAreRefusedOutsideTheirLists) {
    Driver driver;
    const Lines answers = driver.run({
        R"({"cmd":"record_break_start","args":{"pomodoroNumber":1,"preBreakState":"Coding"}})",
        R"({"cmd":"record_intent","args":{"pomodoroNumber":1,"elapsedSecs":5,"text":"x",)"
        R"("primaryState":"coding","kind":"typed "}})",
    });
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].rfind(R"({"err":"invalid args `preBreakState`)", 0), 0u) << answers[0];
    EXPECT_EQ(answers[1].rfind(R"({"err":"invalid args `kind`)", 0), 0u) << answers[1];
    EXPECT_TRUE(driver.all_day_lines().empty());
}

TEST(DispatchConfig, SetGetAndResetRoundTripTheFile) {
    Driver driver;
    const std::string full = read_file_text(PONDRIK_FIXTURES_DIR "/config/full.json");
    const std::string full_compact =
        write_user_config(read_user_config_text(full).value(), json::Style::compact);

    Lines answers = driver.run({
        R"({"cmd":"set_config","args":{"newConfig":)" + json::write(json::parse(full).value()) +
            "}}",
        R"({"cmd":"get_config"})",
    });
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], R"({"ok":null})");
    EXPECT_EQ(answers[1], "{\"ok\":" + full_compact + "}");
    const auto config_file = driver.data_dir() / "config.json";
    EXPECT_EQ(read_user_config_text(read_file_text(config_file)).value(),
              read_user_config_text(full).value());

    // The reset keeps the user's choices beyond the rules and categories, here and on disk.
    UserConfig expected = read_user_config_text(full).value();
    expected.app_rules = {};
    expected.site_rules = {};
    expected.flow_categories = default_flow_categories();
    expected.tired_categories = default_tired_categories();
    expected.work_profile = default_work_profile();
    expected.custom_categories = {};
    const std::string expected_text = write_user_config(expected, json::Style::compact);
    answers = driver.run({R"({"cmd":"reset_activities_to_defaults"})", R"({"cmd":"get_config"})"});
    EXPECT_EQ(answers, (Lines{"{\"ok\":" + expected_text + "}", "{\"ok\":" + expected_text + "}"}));
    EXPECT_EQ(read_user_config_text(read_file_text(config_file)).value(), expected);

    // A configuration the reader refuses changes nothing; an empty one stores the defaults.
    answers = driver.run({
        R"({"cmd":"set_config","args":{"newConfig":{"app_rules":[{"pattern":"x"}]}}})",
        R"({"cmd":"get_config"})",
    });
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].rfind(R"({"err":"invalid args `newConfig`)", 0), 0u) << answers[0];
    EXPECT_NE(answers[0].find("category"), std::string::npos) << answers[0];
    EXPECT_EQ(answers[1], "{\"ok\":" + expected_text + "}");

    answers = driver.run({R"({"cmd":"set_config","args":{"newConfig":{}}})"});
    EXPECT_EQ(read_user_config_text(read_file_text(config_file)).value(), UserConfig::defaults());
}

TEST(DispatchConfig, FailedSaveIsAnErrorAndTheStoredConfigurationStaysCurrent) {
    Driver driver;
    driver.run({R"({"cmd":"get_config"})"});
    // A folder where the file goes: no write can replace it.
    const auto config_file = driver.data_dir() / "config.json";
    std::filesystem::create_directories(config_file / "held");
    const std::string rule =
        R"({"cmd":"set_config","args":{"newConfig":{"site_rules":[{"pattern":"news.example","category":"social"}]}}})";
    Lines answers =
        driver.run({rule, R"({"cmd":"get_config"})", R"({"cmd":"reset_activities_to_defaults"})"});
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].rfind(R"({"err":"the settings could not be saved: )", 0), 0u)
        << answers[0];
    EXPECT_EQ(answers[1],
              "{\"ok\":" + write_user_config(UserConfig::defaults(), json::Style::compact) + "}");
    EXPECT_EQ(answers[2].rfind(R"({"err":)", 0), 0u) << answers[2];

    std::filesystem::remove_all(config_file);
    answers = driver.run({rule});
    EXPECT_EQ(answers, (Lines{R"({"ok":null})"}));
    EXPECT_EQ(read_user_config_text(read_file_text(config_file)).value().site_rules.size(), 1u);
}

TEST(DispatchStart, StaleTemporaryStateFilesGo) {
    Driver driver;
    driver.run({R"({"cmd":"get_pause_state"})"});
    const auto stale = driver.data_dir() / ".pause_state.json.tmp-Ab12Cd";
    const auto stale_marker = driver.sessions_dir() / "..redacted_through.tmp-Ab12Cd";
    std::filesystem::create_directories(driver.sessions_dir());
    std::ofstream(stale) << "{";
    std::ofstream(stale_marker) << "2026";
    const auto kept = driver.data_dir() / "notes.tmp-Ab12Cd";
    std::ofstream(kept) << "mine";
    driver.run({R"({"cmd":"get_pause_state"})"});
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_FALSE(std::filesystem::exists(stale_marker));
    EXPECT_TRUE(std::filesystem::exists(kept));
}

TEST(DispatchPause, IndefinitePauseThenResume) {
    // An absent and a null untilSecs both pause until resumed.
    for (const char* request :
         {R"({"cmd":"pause_tracking"})", R"({"cmd":"pause_tracking","args":{"untilSecs":null}})"}) {
        SCOPED_TRACE(request);
        Driver driver;
        const auto pause_file = driver.data_dir() / "pause_state.json";
        Lines lines = driver.run({request, R"({"cmd":"get_pause_state"})"});
        EXPECT_EQ(lines, (Lines{
                             R"({"event":"tracking-paused","payload":{"until_secs":null}})",
                             R"({"ok":null})",
                             R"({"ok":{"paused":true,"until_secs":null}})",
                         }));
        EXPECT_EQ(read_file_text(pause_file), "{\n  \"indefinite\": true\n}");

        lines = driver.run({R"({"cmd":"resume_tracking"})", R"({"cmd":"get_pause_state"})"});
        EXPECT_EQ(lines, (Lines{
                             R"({"event":"tracking-resumed","payload":{}})",
                             R"({"ok":null})",
                             R"({"ok":{"paused":false,"until_secs":null}})",
                         }));
        EXPECT_EQ(read_file_text(pause_file), "{}");
        Lines records;
        for (const auto& line : driver.all_day_lines()) {
            records.push_back(without_ts(line));
        }
        EXPECT_EQ(records, (Lines{R"({"type":"pause-start"})", R"({"type":"pause-end"})"}));
    }
}

TEST(DispatchPause, AnUnreadableDeadlinePausesNothing) {
    // Unreadable numbers, and deadlines that no RFC 3339 time can write: past the year 9999 in
    // local time (the driver runs in Berlin time, an hour ahead of UTC in December), before the
    // year 0000, and the largest number, which would read as "until resumed".
    for (const char* until : {"1.5", "9223372036854775808", "-9223372036854775809", "\"soon\"",
                              "true", "[]", "9223372036854775807", "-9223372036854775808",
                              "253402300800", "253402297200", "-62198755200"}) {
        SCOPED_TRACE(until);
        Driver driver;
        const Lines lines = driver.run(
            {std::string(R"({"cmd":"pause_tracking","args":{"untilSecs":)") + until + "}}",
             R"({"cmd":"get_pause_state"})"});
        ASSERT_EQ(lines.size(), 2u) << "no event";
        EXPECT_EQ(lines[0].rfind(R"({"err":"invalid args `untilSecs`)", 0), 0u) << lines[0];
        EXPECT_EQ(lines[1], R"({"ok":{"paused":false,"until_secs":null}})");
        EXPECT_FALSE(std::filesystem::exists(driver.data_dir() / "pause_state.json"));
        EXPECT_TRUE(driver.all_day_lines().empty());
    }
    // The last second of 9999 and the first of the year 1 in local time are deadlines like any
    // other.
    for (const char* until : {"253402293599", "-62135596800"}) {
        SCOPED_TRACE(until);
        Driver driver;
        EXPECT_EQ(driver
                      .run({std::string(R"({"cmd":"pause_tracking","args":{"untilSecs":)") + until +
                            "}}"})
                      .back(),
                  R"({"ok":null})");
        EXPECT_EQ(driver.all_day_lines().size(), 1u);
    }
}

TEST(DispatchPause, TimedPauseCarriesItsLocalDeadline) {
    Driver driver;
    driver.set_clock("2026-03-10 09:00:00");  // 08:00:00 UTC; the driver runs in Berlin time
    const std::int64_t now = 1773129600;      // 2026-03-10T08:00:00Z
    const std::string hour_ahead = std::to_string(now + 3600);
    Lines lines = driver.run({
        R"({"cmd":"pause_tracking","args":{"untilSecs":)" + hour_ahead + "}}",
        R"({"cmd":"get_pause_state"})",
        R"({"cmd":"resume_tracking"})",
        R"({"cmd":"resume_tracking"})",
    });
    EXPECT_EQ(lines,
              (Lines{
                  R"({"event":"tracking-paused","payload":{"until_secs":)" + hour_ahead + "}}",
                  R"({"ok":null})",
                  R"({"ok":{"paused":true,"until_secs":)" + hour_ahead + "}}",
                  R"({"event":"tracking-resumed","payload":{}})",
                  R"({"ok":null})",
                  R"({"event":"tracking-resumed","payload":{}})",
                  R"({"ok":null})",
              }));
    const Lines day = driver.day_lines("2026-03-10");
    ASSERT_EQ(day.size(), 2u) << "resuming while running writes no record";
    EXPECT_EQ(without_ts(day[0]), R"({"type":"pause-start","until":"2026-03-10T10:00:00+01:00"})");
    EXPECT_EQ(day[0].rfind(R"({"type":"pause-start","ts":"2026-03-10T09:00:)", 0), 0u) << day[0];
    EXPECT_EQ(without_ts(day[1]), R"({"type":"pause-end"})");
    EXPECT_EQ(read_file_text(driver.data_dir() / "pause_state.json"), "{}");

    // A deadline already past is stored, but tracking counts as running at once.
    lines = driver.run({
        R"({"cmd":"pause_tracking","args":{"untilSecs":)" + std::to_string(now - 60) + "}}",
        R"({"cmd":"get_pause_state"})",
    });
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], R"({"ok":{"paused":false,"until_secs":null}})");
    EXPECT_EQ(read_file_text(driver.data_dir() / "pause_state.json"),
              "{\n  \"until_secs\": " + std::to_string(now - 60) + "\n}");
}

TEST(DispatchRecords, PagesOutcomesBecomeTheirRecords) {
    Driver driver;
    driver.set_clock("2026-03-10 17:30:00");
    const Lines answers = driver.run({
        R"({"cmd":"get_todays_pomodoro_count"})",
        R"({"cmd":"record_pomodoro","args":{"startTs":"2026-03-10T16:05:00.000Z","durationSecs":1500,)"
        R"("primaryState":"coding-music","pomodoroNumber":1,"focusMode":"monk"}})",
        R"({"cmd":"record_break_start","args":{"pomodoroNumber":1,"preBreakState":"coding"}})",
        R"({"cmd":"record_break_end","args":{"pomodoroNumber":1,"durationSecs":300}})",
        R"({"cmd":"record_pomodoro","args":{"startTs":"x","durationSecs":0,)"
        R"("primaryState":"idle","pomodoroNumber":4294967295,"focusMode":null}})",
        R"({"cmd":"record_reflection","args":{"pattern":"reddit","category":"reddit",)"
        R"("durationSecs":1800,"rating":"not-really"}})",
        R"({"cmd":"record_intent","args":{"pomodoroNumber":2,"elapsedSecs":90,)"
        R"("text":"Write \"the\" report ✓","primaryState":"writing"}})",
        R"({"cmd":"record_intent","args":{"pomodoroNumber":2,"elapsedSecs":0,"text":"",)"
        R"("primaryState":"social","kind":"distracted"}})",
        R"({"cmd":"get_todays_pomodoro_count"})",
    });
    EXPECT_EQ(answers, (Lines{R"({"ok":0})", R"({"ok":null})", R"({"ok":null})", R"({"ok":null})",
                              R"({"ok":null})", R"({"ok":null})", R"({"ok":null})",
                              R"({"ok":null})", R"({"ok":4294967295})"}));
    const Lines day = driver.day_lines("2026-03-10");
    Lines records;
    for (const auto& line : day) {
        records.push_back(without_ts(line));
        EXPECT_NE(line.find(R"("ts":"2026-03-10T17:3)"), std::string::npos) << line;
        EXPECT_NE(line.find("+01:00\""), std::string::npos) << line;
    }
    EXPECT_EQ(
        records,
        (Lines{
            R"({"type":"pomodoro","start_ts":"2026-03-10T16:05:00.000Z","duration_secs":1500,"primary_state":"coding-music","pomodoro_number":1,"focus_mode":"monk"})",
            R"({"type":"break-start","pomodoro_number":1,"pre_break_state":"coding"})",
            R"({"type":"break-end","pomodoro_number":1,"duration_secs":300})",
            R"({"type":"pomodoro","start_ts":"x","duration_secs":0,"primary_state":"idle","pomodoro_number":4294967295})",
            R"({"type":"reflection","pattern":"reddit","category":"reddit","duration_secs":1800,"rating":"not-really"})",
            R"({"type":"intent","pomodoro_number":2,"elapsed_secs":90,"text":"Write \"the\" report ✓","primary_state":"writing","kind":"typed"})",
            R"({"type":"intent","pomodoro_number":2,"elapsed_secs":0,"text":"","primary_state":"social","kind":"distracted"})",
        }));
}

TEST(DispatchDay, SessionsForDateAreReadBackWithTodaysRules) {
    Driver driver;
    std::filesystem::create_directories(driver.sessions_dir());
    const std::string site =
        R"({"type":"activity","ts":"2026-03-09T10:00:00+01:00","state":"browsing","bundle_id":"com.google.chrome","window_title":"Front page","browser_url":"https://news.example/today","music":false})";
    const std::string redacted =
        R"({"type":"activity","ts":"2026-03-09T10:01:00+01:00","state":"browsing","bundle_id":"com.google.chrome","window_title":null,"browser_url":"https://news.example","music":false,"redacted":true})";
    const std::string sleeping =
        R"({"type":"activity","ts":"2026-03-09T10:02:00+01:00","state":"sleeping","bundle_id":"com.google.chrome","window_title":"Front page","browser_url":"https://news.example/today","music":false})";
    const std::string pomodoro =
        R"({"type":"pomodoro","ts":"2026-03-09T10:30:00+01:00","start_ts":"2026-03-09T09:05:00Z","duration_secs":1500,"primary_state":"coding","pomodoro_number":1})";
    write_file_text(
        driver.sessions_dir() / "2026-03-09.jsonl",
        site + "\n" + "not a record\n" + redacted + "\n" + sleeping + "\n" + pomodoro + "\n");

    const std::string ask = R"({"cmd":"get_sessions_for_date","args":{"date":"2026-03-09"}})";
    const std::string rule =
        R"({"cmd":"set_config","args":{"newConfig":{"site_rules":[{"pattern":"news.example","category":"social"}]}}})";
    const Lines answers = driver.run({ask, rule, ask});
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0],
              "{\"ok\":[" + site + "," + redacted + "," + sleeping + "," + pomodoro + "]}");
    std::string social = site;
    social.replace(social.find("\"browsing\""), 10, "\"social\"");
    EXPECT_EQ(answers[2],
              "{\"ok\":[" + social + "," + redacted + "," + sleeping + "," + pomodoro + "]}");
    // The stored day stays as the monitor wrote it.
    EXPECT_EQ(driver.day_lines("2026-03-09")[0], site);

    for (const char* date :
         {"2026-3-9", "2026-03-09 ", "../config", "2026/03/09", "", "20260309xx"}) {
        SCOPED_TRACE(date);
        EXPECT_EQ(driver.answer(std::string(R"({"cmd":"get_sessions_for_date","args":{"date":")") +
                                date + "\"}}"),
                  R"({"ok":[]})");
    }
    EXPECT_EQ(driver.answer(R"({"cmd":"get_sessions_for_date","args":{"date":"2026-03-08"}})"),
              R"({"ok":[]})");
}

// Identifiers are named by the desktop entries of the environment's folders; the applications seen
// in the last seven days come most recent first, each once.
TEST(DispatchAppNames, NamesComeFromDesktopEntriesAndRecentDaysOfferTheirApps) {
    Driver driver;
    driver.set_clock("2026-03-10 12:00:00");
    driver.set_env(
        "XDG_DATA_DIRS",
        (std::filesystem::path(PONDRIK_FIXTURES_DIR) / "desktop_entries/system").string());
    std::filesystem::create_directories(driver.sessions_dir());
    const auto activity = [](const char* ts, const char* bundle) {
        return std::string(R"({"type":"activity","ts":")") + ts +
               R"(","state":"idle","bundle_id":)" + bundle +
               R"(,"window_title":null,"browser_url":null,"music":false})" + "\n";
    };
    write_file_text(driver.sessions_dir() / "2026-03-10.jsonl",
                    activity("2026-03-10T09:00:00+01:00", "\"chromium\"") +
                        activity("2026-03-10T09:01:00+01:00", "\"org.xfce.mousepad\"") +
                        activity("2026-03-10T09:02:00+01:00", "null") +
                        activity("2026-03-10T09:03:00+01:00", "\"chromium\""));
    write_file_text(driver.sessions_dir() / "2026-03-04.jsonl",
                    activity("2026-03-04T09:00:00+01:00", "\"gimp\""));
    write_file_text(driver.sessions_dir() / "2026-03-03.jsonl",
                    activity("2026-03-03T09:00:00+01:00", "\"too-old\""));

    const Lines answers = driver.run({
        R"({"cmd":"get_recent_apps"})",
        R"({"cmd":"get_app_names","args":{"bundleIds":["org.xfce.mousepad","kde4-okular","retired","nothing"]}})",
        R"({"cmd":"get_app_names","args":{"bundleIds":"chromium"}})",
    });
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(
        answers[0],
        R"({"ok":[{"bundle_id":"chromium","name":"Chromium Web Browser"},{"bundle_id":"org.xfce.mousepad","name":"Mousepad"},{"bundle_id":"gimp","name":null}]})");
    EXPECT_EQ(
        answers[1],
        R"({"ok":[{"bundle_id":"org.xfce.mousepad","name":"Mousepad"},{"bundle_id":"kde4-okular","name":"Okular"},{"bundle_id":"retired","name":"Retired"},{"bundle_id":"nothing","name":null}]})");
    EXPECT_EQ(
        answers[2].rfind(R"({"err":"invalid args `bundleIds` for command `get_app_names`)", 0), 0u)
        << answers[2];
}

TEST(DispatchDay, ClearingLogsDeletesDayFilesOnly) {
    Driver driver;
    std::filesystem::create_directories(driver.sessions_dir());
    for (const char* name : {"2026-03-08.jsonl", "2026-03-09.jsonl", "2026-03-10.jsonl"}) {
        write_file_text(driver.sessions_dir() / name, "{}\n");
    }
    write_file_text(driver.sessions_dir() / ".redacted_through", "2026-02-01");
    EXPECT_EQ(driver.answer(R"({"cmd":"clear_session_logs"})"), R"({"ok":3})");
    EXPECT_EQ(driver.answer(R"({"cmd":"clear_session_logs"})"), R"({"ok":0})");
    EXPECT_TRUE(std::filesystem::exists(driver.sessions_dir() / ".redacted_through"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(driver.sessions_dir()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(DispatchState, MonitorStateAndPromptsFlag) {
    Driver driver;
    EXPECT_EQ(driver.run({
                  R"({"cmd":"get_current_state","args":{"ignored":1}})",
                  R"({"cmd":"enable_permission_prompts"})",
                  R"({"cmd":"enable_permission_prompts"})",
              }),
              (Lines{R"({"ok":"idle"})", R"({"ok":null})", R"({"ok":null})"}));
    // The driver has no window to drag.
    EXPECT_EQ(driver.answer(R"({"cmd":"start_drag"})").rfind("{\"err\":", 0), 0u);
}

TEST(DispatchDriver, RequestLinesItCannotReadAreAnsweredWithAnError) {
    Driver driver;
    const Lines answers =
        driver.run({"not json", R"({"args":{}})", "", R"({"cmd":"get_current_state"})"});
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].rfind(R"({"err":"invalid request line: )", 0), 0u);
    EXPECT_NE(answers[1].find("cmd"), std::string::npos);
    EXPECT_EQ(answers[2], R"({"ok":"idle"})");
}

}  // namespace
}  // namespace pondrik
