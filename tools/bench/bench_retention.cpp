// Prints how fast observations are categorised and how long a first retention sweep takes over
// two years of day files. Run from the build tree: tools/bench/bench_retention [days] [records]
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "activity/categorize.h"
#include "config/config_manager.h"
#include "retention/retention.h"
#include "session_logger/session_logger.h"
#include "session_logger/session_record.h"
#include "time/local_time.h"

namespace fs = std::filesystem;
using namespace pondrik;
using Clock = std::chrono::steady_clock;

namespace {

struct Observation {
    std::optional<std::string> bundle;
    std::optional<std::string> title;
    std::optional<std::string> url;
    bool music;
};

// A day's worth of typical samples: editors, terminals, chat, and browsers on known and unknown
// pages, with titles as long as real ones.
std::vector<Observation> sample_observations() {
    return {
        {"com.microsoft.VSCode", "retention.cpp — pondrik — Visual Studio Code", {}, false},
        {"com.googlecode.iterm2", "ninja -C build — 120×40", {}, true},
        {"com.google.Chrome", "Pull request #42 · brightfen/pondrik",
         "https://github.com/brightfen/pondrik/pull/42/files?diff=split", false},
        {"com.google.Chrome", "Example Domain — a page nobody categorised",
         "https://www.example.org/articles/2026/03/some-long-article-title?utm_source=feed", false},
        {"com.apple.Safari", "(3) Home / X", "https://x.com/home", true},
        {"com.tinyspeck.slackmacgap", "#engineering — Brightfen — Slack", {}, false},
        {"org.mozilla.firefox", "Quarterly plan — Google Docs",
         "https://docs.google.com/document/d/1a2b3c4d5e6f/edit#heading=h.x", false},
        {"com.apple.mail", "Inbox — 12 messages", {}, false},
        {"com.spotify.client", "Spotify Premium", {}, true},
        {{}, {}, {}, false},
    };
}

UserConfig bench_config() {
    UserConfig config = UserConfig::defaults();
    config.app_rules.push_back(AppRule{"com.example.internal-tool", "coding"});
    config.app_rules.push_back(AppRule{"com.spotify", "entertainment"});
    config.site_rules.push_back(SiteRule{"intranet.brightfen.example", "writing"});
    config.site_rules.push_back(SiteRule{"news.example", "reading"});
    config.custom_categories.push_back(CustomCategory{"deep", "Deep work", RuleCategory::coding});
    return config;
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// CPU time of this thread: what the work costs on one core, whatever else the machine runs.
double thread_cpu_seconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// User and system CPU time of this thread, apart: the system part is what the file system's work
// (creating, flushing and renaming files) costs.
struct CpuTimes {
    double user = 0;
    double system = 0;
};

CpuTimes thread_cpu_times() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    auto seconds = [](const timeval& tv) {
        return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
    };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

// The machine's load over the last minute, printed beside every figure: a busy machine stretches
// CPU times too (shared caches, hyper-threads).
double load_average() {
    double load[1] = {0};
    return ::getloadavg(load, 1) == 1 ? load[0] : -1;
}

void bench_categorisation(const UserConfig& config) {
    const std::vector<Observation> observations = sample_observations();
    const std::size_t rounds = 200000;
    std::size_t sink = 0;
    const double cpu_start = thread_cpu_seconds();
    for (std::size_t i = 0; i < rounds; ++i) {
        const Observation& o = observations[i % observations.size()];
        sink +=
            static_cast<std::size_t>(determine_state(o.bundle, o.title, o.url, o.music, 0, config));
    }
    const double elapsed = thread_cpu_seconds() - cpu_start;
    std::printf(
        "categorisation: %.0f observations/s (%zu observations in %.3f s CPU, checksum %zu)\n",
        rounds / elapsed, rounds, elapsed, sink);
}

void write_day_files(const fs::path& sessions, const CivilDate& newest, int days, int records) {
    const std::vector<Observation> observations = sample_observations();
    for (int d = 0; d < days; ++d) {
        const CivilDate day = add_days(newest, -d);
        std::string content;
        for (int r = 0; r < records; ++r) {
            const Observation& o =
                observations[(static_cast<std::size_t>(r) * 7 + d) % observations.size()];
            // A title stays for about five records (a few minutes at the monitor's pace).
            std::optional<std::string> title = o.title;
            if (title) {
                title->append(" (" + std::to_string(r / 5) + ")");
            }
            SessionRecord record{SessionRecord::Activity{format_date(day) + "T09:00:00.123+01:00",
                                                         AnimationState::Browsing, o.bundle,
                                                         std::move(title), o.url, o.music, false}};
            record.serialize(content);
            content.push_back('\n');
        }
        std::ofstream(sessions / (format_date(day) + ".jsonl"), std::ios::binary) << content;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int days = argc > 1 ? std::atoi(argv[1]) : 730;
    const int records = argc > 2 ? std::atoi(argv[2]) : 2000;
    const UserConfig config = bench_config();

    bench_categorisation(config);

    const fs::path root =
        fs::temp_directory_path() / ("pondrik-bench-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "sessions");
    const CivilDate today{2028, 1, 1};
    const CivilDate cutoff = add_days(today, -30);
    write_day_files(root / "sessions", add_days(cutoff, -1), days, records);
    // After a long absence the day files lie on disk, not dirty in memory: the set-up's own writing
    // must not be flushed inside the measured span.
    ::sync();

    SessionLogger logger(root);
    const double load_before = load_average();
    const Clock::time_point start = Clock::now();
    const double cpu_start = thread_cpu_seconds();
    const CpuTimes times_start = thread_cpu_times();
    const Result<std::uint64_t> swept = redact_logs_before(logger, cutoff, config);
    const double cpu = thread_cpu_seconds() - cpu_start;
    const CpuTimes times_end = thread_cpu_times();
    const double elapsed = seconds_since(start);
    if (!swept) {
        std::printf("first sweep failed: %s\n", swept.error().c_str());
    } else {
        std::printf(
            "first sweep: %llu day files of %d records in %.3f s CPU (user %.3f s, system %.3f s), "
            "%.3f s wall, load %.1f before and %.1f after (target at most 3 s CPU on a quiet "
            "machine)\n",
            static_cast<unsigned long long>(*swept), records, cpu,
            times_end.user - times_start.user, times_end.system - times_start.system, elapsed,
            load_before, load_average());
    }
    const Clock::time_point again = Clock::now();
    const Result<std::uint64_t> second = redact_logs_before(logger, cutoff, config);
    std::printf("second sweep: %llu day files in %.3f s\n",
                static_cast<unsigned long long>(second ? *second : 0), seconds_since(again));
    fs::remove_all(root);
    return swept ? 0 : 1;
}
