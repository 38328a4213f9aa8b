// Times the Stats tab's analytics commands on a data folder of 15 local days (today and the 14
// before it) of 5,000 activity records each: get_goal_snapshot, suggest_goal_targets and
// get_distraction_summary, each with its JSON answer, and the weekly build of the summary thread
// for comparison. Prints the fastest, the median and the slowest of the runs.
//
//     bench_analytics [runs]    (default 20)

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "commands/analytics.h"
#include "commands/day_records.h"
#include "activity/recompute.h"
#include "goals/goal_metrics.h"
#include "json/record.h"
#include "time/local_time.h"
#include "time/rfc3339.h"

namespace pondrik {
namespace {

constexpr int kDays = 15;
constexpr int kRecordsPerDay = 5000;

struct App {
    const char* bundle_id;
    AnimationState state;
    const char* url;
};

// A mix of work, chat and distraction, with browser addresses for the site naming.
constexpr App kApps[] = {
    {"com.microsoft.VSCode", AnimationState::Coding, nullptr},
    {"com.apple.Terminal", AnimationState::Coding, nullptr},
    {"com.tinyspeck.slackmacgap", AnimationState::WorkChat, nullptr},
    {"com.google.Chrome", AnimationState::Browsing, "https://docs.example.org/guide/page"},
    {"com.google.Chrome", AnimationState::Social, "https://www.youtube.com/watch?v=abc"},
    {"com.apple.Safari", AnimationState::Social, "https://old.reddit.com/r/programming"},
    {"org.mozilla.firefox", AnimationState::Social, "https://news.ycombinator.com/item?id=1"},
    {"com.hnc.Discord", AnimationState::Chatting, nullptr},
    {"com.apple.mail", AnimationState::Email, nullptr},
};

void write_day(const std::filesystem::path& sessions, const std::string& date, unsigned seed) {
    const std::int64_t start = *day_start_local(date);
    std::ofstream out(sessions / (date + ".jsonl"), std::ios::binary);
    std::string line;
    for (int i = 0; i < kRecordsPerDay; ++i) {
        // Runs of a few records on one application, then a switch.
        seed = seed * 1103515245 + 12345;
        const App& app = kApps[(i / 7 + (seed >> 16) % 2) % std::size(kApps)];
        SessionRecord::Activity a;
        const std::int64_t ms = start + static_cast<std::int64_t>(i) * 86'400'000 / kRecordsPerDay;
        a.ts = format_rfc3339_local(Instant{ms / 1000, 0}).value();
        a.state = app.state;
        a.bundle_id = app.bundle_id;
        a.window_title = "Window " + std::to_string(i % 50);
        if (app.url != nullptr) {
            a.browser_url = app.url;
        }
        line.clear();
        SessionRecord{a}.serialize(line);
        out << line << '\n';
    }
}

struct Timing {
    double best_ms;  // the least disturbed run, steadier than the median on a busy machine
    double median_ms;
    double max_ms;
    std::size_t answer_bytes;
};

Timing time_runs(int runs, const std::function<std::string()>& call) {
    std::vector<double> ms;
    std::size_t bytes = 0;
    for (int r = 0; r < runs; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        bytes = call().size();
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return Timing{ms.front(), ms[ms.size() / 2], ms.back(), bytes};
}

int run(int runs) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("pondrik-bench-analytics-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "sessions");
    std::ofstream(dir / "config.json")
        << R"({"goal": {"enabled": true, "focus_target_secs": 7200, "distracting_categories": ["social", "entertainment"]}})";

    const std::string today = today_local_date();
    for (int k = 0; k < kDays; ++k) {
        write_day(dir / "sessions", *shift_date(today, -k), 17u + static_cast<unsigned>(k));
    }

    SessionLogger logger(dir);
    ConfigManager config(dir);
    DistractionSummaryManager summary(dir);
    summary.set(today, now_rfc3339_local(),
                build_distraction_summary(logger, config, {}).weekly.value(), std::nullopt);

    const UserConfig rules = config.get();
    const std::vector<SessionRecord> day = records_of_date(logger, rules, today);
    const StateSet distracting = distracting_states(rules.goal->distracting_categories, {});

    std::printf("analytics over %d days of %d activity records each, %d runs\n", kDays,
                kRecordsPerDay, runs);
    const struct {
        const char* name;
        std::function<std::string()> call;
    } cases[] = {
        {"get_goal_snapshot (today)",
         [&] { return json::to_text(get_goal_snapshot(logger, config, today)); }},
        {"get_goal_snapshot (yesterday)",
         [&] { return json::to_text(get_goal_snapshot(logger, config, *shift_date(today, -1))); }},
        {"suggest_goal_targets",
         [&] { return json::to_text(suggest_goal_targets(logger, config)); }},
        {"get_distraction_summary",
         [&] { return json::to_text(get_distraction_summary(logger, config, summary)); }},
        {"goal_focus_streak", [&] { return json::to_text(goal_focus_streak(logger, config)); }},
        {"get_insights_for_date",
         [&] { return json::to_text(get_insights_for_date(logger, config, today)); }},
        {"build_distraction_summary (thread, 7 days)",
         [&] { return json::to_text(build_distraction_summary(logger, config, {})); }},
        // Where a command's time goes, for one day.
        {"  one day: read and parse the file",
         [&] { return std::to_string(logger.read_records_for_date(today).size()); }},
        {"  one day: re-derive the states",
         [&] {
             std::vector<SessionRecord> copy = day;
             StateRederiver rederiver(rules);
             for (SessionRecord& r : copy) {
                 rederiver.recompute(r);
             }
             return std::to_string(copy.size());
         }},
        {"  one day: copy (inside the line above)",
         [&] { return std::to_string(std::vector<SessionRecord>(day).size()); }},
        {"  one day: day_metrics",
         [&] {
             return json::to_text(day_metrics(day, *day_start_local(today), 1440,
                                              *day_end_local(today), distracting));
         }},
        {"  one day: compute_insights", [&] { return json::to_text(compute_insights(day)); }},
        {"  one day: aggregate", [&] { return json::to_text(aggregate({day}, distracting)); }},
    };
    for (const auto& c : cases) {
        const Timing t = time_runs(runs, c.call);
        std::printf("%-44s best %8.2f ms   median %8.2f ms   max %8.2f ms   answer %zu bytes\n",
                    c.name, t.best_ms, t.median_ms, t.max_ms, t.answer_bytes);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}

}  // namespace
}  // namespace pondrik

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    return pondrik::run(runs);
}
