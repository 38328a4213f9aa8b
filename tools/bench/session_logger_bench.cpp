// Measures the day log: appends per second, and the time to read back and parse a day file of
// 50,000 records, beside the time the JSON library's own lexer needs for the same lines (the floor
// of any reader built on it; useful when the machine is busy), and the quick reader of plain
// lines beside the general one on the same lines. CPU time of the thread is printed beside the
// wall time, which a busy machine stretches. Usage: bench_session_logger [records]  (default
// 50000). Works in a temporary folder that it removes afterwards.

#include <time.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "json/parse.h"
#include "session_logger/session_logger.h"
#include "time/local_time.h"
#include "time/rfc3339.h"

namespace {

using pondrik::AnimationState;
using pondrik::SessionRecord;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double thread_cpu_ms() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Best wall and best CPU time of five runs of `run`.
template <typename Fn>
std::pair<double, double> best_of_5(Fn&& run) {
    double wall = 1e300;
    double cpu = 1e300;
    for (int i = 0; i < 5; ++i) {
        const auto t = Clock::now();
        const double c = thread_cpu_ms();
        run();
        cpu = std::min(cpu, thread_cpu_ms() - c);
        wall = std::min(wall, ms_since(t));
    }
    return {wall, cpu};
}

// A realistic mix: mostly activity samples, with a pomodoro cycle now and then.
SessionRecord record_at(int i) {
    const std::string ts = pondrik::now_rfc3339_local();
    switch (i % 50) {
        case 10:
            return SessionRecord{SessionRecord::Pomodoro{
                ts, "2025-03-14T08:35:00.000Z", 1500, AnimationState::Coding,
                static_cast<std::uint32_t>(i / 50), std::string("normal")}};
        case 11:
            return SessionRecord{SessionRecord::BreakStart{ts, static_cast<std::uint32_t>(i / 50),
                                                           AnimationState::Coding}};
        case 20:
            return SessionRecord{SessionRecord::Intent{ts, 3, 600, "Finish the weekly report",
                                                       AnimationState::Writing,
                                                       pondrik::IntentKind::Typed}};
        default:
            return SessionRecord{SessionRecord::Activity{
                ts, i % 3 == 0 ? AnimationState::Browsing : AnimationState::Coding,
                i % 3 == 0 ? "com.google.chrome" : "com.microsoft.vscode",
                "session_logger.cpp — pondrik — Visual Studio Code",
                i % 3 == 0 ? std::optional<std::string>(
                                 "https://docs.example.com/reference/page?id=" + std::to_string(i))
                           : std::nullopt,
                i % 7 == 0, false}};
    }
}

// Accepts every event: what the library's lexer costs alone.
struct NullSax : nlohmann::json_sax<nlohmann::json> {
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }
};

std::string read_whole(const std::filesystem::path& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    std::string text(std::filesystem::file_size(file), '\0');
    const std::size_t got = std::fread(text.data(), 1, text.size(), f);
    std::fclose(f);
    text.resize(got);
    return text;
}

template <typename Fn>
void for_each_line(std::string_view rest, Fn&& fn) {
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        fn(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
}

void print_parsers(const std::filesystem::path& file) {
    const std::string text = read_whole(file);
    const auto [lexer_wall, lexer_cpu] = best_of_5([&] {
        for_each_line(text, [](std::string_view line) {
            NullSax sax;
            nlohmann::json::sax_parse(line.begin(), line.end(), &sax);
        });
    });
    std::printf("JSON library lexer alone over the same lines: %.1f ms wall, %.1f ms CPU\n",
                lexer_wall, lexer_cpu);
    std::size_t read = 0;
    const auto [general_wall, general_cpu] = best_of_5([&] {
        read = 0;
        for_each_line(text, [&](std::string_view line) {
            auto value = pondrik::json::parse(line);
            pondrik::json::ReadContext cx(pondrik::json::Form::text, line);
            SessionRecord record;
            read += value && SessionRecord::read_json(*value, record, cx) ? 1 : 0;
        });
    });
    std::printf("general reader (parse + read_json): %zu lines in %.1f ms wall, %.1f ms CPU\n",
                read, general_wall, general_cpu);
    const auto [quick_wall, quick_cpu] = best_of_5([&] {
        read = 0;
        for_each_line(text, [&](std::string_view line) {
            read += SessionRecord::read_plain_line(line) ? 1 : 0;
        });
    });
    std::printf("quick reader of plain lines: %zu lines in %.1f ms wall, %.1f ms CPU\n", read,
                quick_wall, quick_cpu);
}

}  // namespace

int main(int argc, char** argv) {
    const int records = argc > 1 ? std::atoi(argv[1]) : 50000;
    const auto root = std::filesystem::temp_directory_path() /
                      ("pondrik-bench-session-logger-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);

    {
        pondrik::SessionLogger logger(root);
        const auto start = Clock::now();
        for (int i = 0; i < records; ++i) {
            logger.append(record_at(i));
        }
        const double append_ms = ms_since(start);
        std::printf("appends: %d records in %.1f ms, %.0f appends/s\n", records, append_ms,
                    records / (append_ms / 1000.0));
        const auto bytes = std::filesystem::file_size(logger.today_file());

        const std::string today = pondrik::today_local_date();
        std::size_t read = 0;
        const auto [read_wall, read_cpu] =
            best_of_5([&] { read = logger.read_records_for_date(today).size(); });
        std::printf(
            "read back: %zu records (%.1f MB) in %.1f ms wall, %.1f ms CPU (best of 5; target < "
            "100 ms)\n",
            read, bytes / 1e6, read_wall, read_cpu);

        print_parsers(logger.today_file());

        const auto t = Clock::now();
        const auto pomodoros = logger.count_todays_pomodoros();
        std::printf("count pomodoros: %u in %.1f ms\n", pomodoros, ms_since(t));
    }
    std::filesystem::remove_all(root);
    return 0;
}
